#pragma once
// The search and comparison algorithms behind the IString families. All of them work on code
// points read with StringReader, so the storage encodings of the two sides do not matter.
#include "tavu/IString.h"
#include "tavu/String.h"
#include "tavu/StringReader.h"
#include "tavu/UnicodeTables.h"

#include <vector>

namespace tavu {

class CString;

// A list of texts (wide, narrow or String) read element by element.
class TextList {
public:
    virtual ~TextList() = default;
    virtual std::int32_t size() const = 0;
    virtual StringReader element(std::int32_t i) const = 0;
};

class WideTextList : public TextList {
public:
    explicit WideTextList(const WideList& list) : list_(list) {}
    std::int32_t size() const override { return list_.size(); }
    StringReader element(std::int32_t i) const override { return StringReader::overWide(list_[i]); }
private:
    const WideList& list_;
};

class NarrowTextList : public TextList {
public:
    explicit NarrowTextList(const NarrowList& list) : list_(list) {}
    std::int32_t size() const override { return list_.size(); }
    StringReader element(std::int32_t i) const override { return StringReader::overNarrow(list_[i]); }
private:
    const NarrowList& list_;
};

class StringTextList : public TextList {
public:
    explicit StringTextList(const StringList& list) : list_(list) {}
    std::int32_t size() const override { return list_.size(); }
    StringReader element(std::int32_t i) const override;
private:
    const StringList& list_;
};

// A set of characters; the set is read from its beginning for every character tested.
class CharSet {
public:
    explicit CharSet(const WideSet& set) : reader_(StringReader::overSet(set)) {}
    explicit CharSet(const Latin1Set& set) : reader_(StringReader::overSet(set)) {}
    explicit CharSet(const UTF32Set& set) : reader_(StringReader::overSet(set)) {}
    // The index of the first member equal to c (ignoring case: with an equal lower-case
    // form), -1 when none.
    std::int32_t indexOf(std::uint32_t c, bool ignoreCase) const;
private:
    StringReader reader_;
};

inline bool sameChar(std::uint32_t a, std::uint32_t b, bool ignoreCase)
{
    return a == b || (ignoreCase && toLowerCase(a) == toLowerCase(b));
}

class StringSearch {
public:
    // -1, 0 or 1; limit -1 = no limit; with prefix, the other text ending first gives 0.
    static std::int32_t compare(const CString& s, StringPosition start, StringReader& other, std::int32_t limit,
                                bool prefix, bool ignoreCase);
    static bool equals(const CString& s, StringPosition start, StringReader& other, std::int32_t limit, bool ignoreCase);
    static bool startsWith(const CString& s, StringPosition start, StringReader& other, bool ignoreCase);
    static bool endsWith(const CString& s, StringReader& other, bool ignoreCase);
    static std::int32_t collate(const CString& s, IString* other, bool ignoreCase);

    static StringPosition findChar(const CString& s, std::uint32_t c, StringPosition start, bool ignoreCase);
    static StringPosition findText(const CString& s, StringReader& needle, StringPosition start, bool ignoreCase);
    static StringPosition findAny(const CString& s, const TextList& list, StringPosition start, std::int32_t* matchIndex,
                                  bool ignoreCase);
    static StringPosition findAny(const CString& s, const CharSet& set, StringPosition start, std::int32_t* matchIndex,
                                  bool ignoreCase);
    static StringPosition findLastText(const CString& s, StringReader& needle, StringPosition from, bool ignoreCase);
    static StringPosition findLastChar(const CString& s, std::uint32_t c, StringPosition from, bool ignoreCase);
    static StringPosition findLastAny(const CString& s, const TextList& list, StringPosition from,
                                      std::int32_t* matchIndex, bool ignoreCase);
    static StringPosition findLastAny(const CString& s, const CharSet& set, StringPosition from,
                                      std::int32_t* matchIndex, bool ignoreCase);

    static std::int32_t countText(const CString& s, StringReader& needle, bool ignoreCase);
    static std::int32_t countChar(const CString& s, std::uint32_t c, bool ignoreCase);
    static std::int32_t countAny(const CString& s, const TextList& list, bool ignoreCase);
    static std::int32_t countAny(const CString& s, const CharSet& set, bool ignoreCase);

    // The first character from start, or the last one at or before from (index -1: no
    // limit), for which test answers an index >= 0; that index goes to matchIndex. The
    // backward search walks backward where the encoding can.
    class CharTest {
    public:
        virtual std::int32_t test(std::uint32_t c) const = 0;
    protected:
        ~CharTest() = default;
    };
    static StringPosition findFirstMatching(const CString& s, StringPosition start, const CharTest& test,
                                            std::int32_t* matchIndex);
    static StringPosition findLastMatching(const CString& s, StringPosition from, const CharTest& test,
                                           std::int32_t* matchIndex);
};

} // namespace tavu

namespace tavu {

// The non-empty elements of a list, with their indexes in the original list: an empty
// element would match everywhere without moving on.
class NonEmptyTextList : public TextList {
public:
    explicit NonEmptyTextList(const TextList& list);
    std::int32_t size() const override { return static_cast<std::int32_t>(indexes_.size()); }
    StringReader element(std::int32_t i) const override { return list_.element(indexes_[i]); }
    std::int32_t originalIndex(std::int32_t i) const { return i < 0 ? -1 : indexes_[i]; }
private:
    const TextList& list_;
    std::vector<std::int32_t> indexes_;
};

} // namespace tavu
