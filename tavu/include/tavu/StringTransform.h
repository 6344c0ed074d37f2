#pragma once
// The algorithms behind the IString families that build strings: splicing, replacing and
// case mapping. A built result is measured first and allocated once; when nothing changes,
// the same object is returned.
#include "tavu/IString.h"
#include "tavu/StringReader.h"
#include "tavu/StringSearch.h"

namespace tavu {

class CString;

// Finds the next range to replace at or after a place.
class MatchFinder {
public:
    // False when there is none; else the range [start, end).
    virtual bool next(const CString& s, StringPosition from, StringPosition& start, StringPosition& end) const = 0;
protected:
    ~MatchFinder() = default;
};

class TextMatch : public MatchFinder {
public:
    TextMatch(StringReader& needle, bool ignoreCase) : needle_(needle), length_(needle.total()), ignoreCase_(ignoreCase) {}
    bool next(const CString& s, StringPosition from, StringPosition& start, StringPosition& end) const override;
private:
    StringReader& needle_;
    std::int32_t length_;
    bool ignoreCase_;
};

class CharMatch : public MatchFinder {
public:
    CharMatch(std::uint32_t c, bool ignoreCase) : c_(c), ignoreCase_(ignoreCase) {}
    bool next(const CString& s, StringPosition from, StringPosition& start, StringPosition& end) const override;
private:
    std::uint32_t c_;
    bool ignoreCase_;
};

class AnyTextMatch : public MatchFinder {
public:
    AnyTextMatch(const TextList& list, bool ignoreCase) : list_(list), ignoreCase_(ignoreCase) {}
    bool next(const CString& s, StringPosition from, StringPosition& start, StringPosition& end) const override;
private:
    NonEmptyTextList list_;
    bool ignoreCase_;
};

class SetMatch : public MatchFinder {
public:
    SetMatch(const CharSet& set, bool ignoreCase) : set_(set), ignoreCase_(ignoreCase) {}
    bool next(const CString& s, StringPosition from, StringPosition& start, StringPosition& end) const override;
private:
    const CharSet& set_;
    bool ignoreCase_;
};

class StringTransform {
public:
    // count characters from place replaced by text; count -1 = up to the end.
    static P<IString> splice(const CString& s, StringPosition place, std::int32_t count, StringReader& text);
    // Every range that the finder gives, left to right and not overlapping, replaced by text.
    static P<IString> replaceMatches(const CString& s, const MatchFinder& finder, StringReader& text);
    static P<IString> mapCase(const CString& s, bool upper);
    // A reader over one code point held by the caller.
    static StringReader overChar(const std::uint32_t& c);
};

} // namespace tavu
