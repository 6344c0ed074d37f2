#include "tavu/StringTokens.h"

#include "tavu/CString.h"
#include "tavu/UnicodeTables.h"
#include "tavu/charEncodings.h"

namespace tavu {

namespace {

void setMatch(std::int32_t* matchIndex, std::int32_t value)
{
    if (matchIndex) *matchIndex = value;
}

// The token from cursor to match; the cursor moves past a separator of sepLength characters.
P<IString> cut(const CString& s, StringPosition& cursor, StringPosition match, std::int32_t sepLength)
{
    P<IString> token = s.substring(cursor, match);
    cursor = match.index == -1 ? match : s.movePosition(match, sepLength);
    return token;
}

// A character is kept unless it matches the trimmed character or set.
class Kept : public StringSearch::CharTest {
public:
    Kept(const CharSet* set, std::uint32_t c, bool ignoreCase)
        : set_(set), c_(c), lower_(toLowerCase(c)), ignoreCase_(ignoreCase) {}
    std::int32_t test(std::uint32_t x) const override
    {
        bool stripped = set_ ? set_->indexOf(x, ignoreCase_) >= 0
                             : x == c_ || (ignoreCase_ && toLowerCase(x) == lower_);
        return stripped ? -1 : 0;
    }
private:
    const CharSet* set_;
    std::uint32_t c_;
    std::uint32_t lower_;
    bool ignoreCase_;
};

P<IString> emptyTrimResult()
{
    static const char empty[] = "";
    return P<IString>::adopt(new CString(empty, 0, 0, false, getLatin1CharEncoding().get(), StorageMode::reference));
}

P<IString> trimCore(const CString& s, const Kept& kept, StringTokens::Ends ends)
{
    StringPosition start = StringPosition::start();
    StringPosition end = StringPosition::end();
    if (ends != StringTokens::Ends::end) {
        start = StringSearch::findFirstMatching(s, StringPosition::start(), kept, nullptr);
        if (start.index == -1) return emptyTrimResult();
    }
    if (ends != StringTokens::Ends::start) {
        StringPosition last = StringSearch::findLastMatching(s, StringPosition::end(), kept, nullptr);
        if (last.index == -1) return emptyTrimResult();
        end = s.movePosition(last, 1);
    }
    return s.substring(start, end);
}

} // namespace

P<IString> StringTokens::nextToken(const CString& s, StringPosition& cursor, StringReader& separator, bool ignoreCase)
{
    if (cursor.index == -1) return nullptr;
    const std::int32_t length = separator.total();
    StringPosition match = length == 0 ? StringPosition::notFound()
                                       : StringSearch::findText(s, separator, cursor, ignoreCase);
    return cut(s, cursor, match, length);
}

P<IString> StringTokens::nextToken(const CString& s, StringPosition& cursor, std::uint32_t separator, bool ignoreCase)
{
    if (cursor.index == -1) return nullptr;
    return cut(s, cursor, StringSearch::findChar(s, separator, cursor, ignoreCase), 1);
}

P<IString> StringTokens::nextTokenAny(const CString& s, StringPosition& cursor, const TextList& separators,
                                      std::int32_t* matchIndex, bool ignoreCase)
{
    setMatch(matchIndex, -1);
    if (cursor.index == -1) return nullptr;
    NonEmptyTextList list(separators);
    std::int32_t k = -1;
    StringPosition match = StringSearch::findAny(s, list, cursor, &k, ignoreCase);
    std::int32_t length = k >= 0 ? list.element(k).total() : 0;
    setMatch(matchIndex, list.originalIndex(k));
    return cut(s, cursor, match, length);
}

P<IString> StringTokens::nextTokenAny(const CString& s, StringPosition& cursor, const CharSet& separators,
                                      std::int32_t* matchIndex, bool ignoreCase)
{
    setMatch(matchIndex, -1);
    if (cursor.index == -1) return nullptr;
    std::int32_t k = -1;
    StringPosition match = StringSearch::findAny(s, separators, cursor, &k, ignoreCase);
    setMatch(matchIndex, k);
    return cut(s, cursor, match, 1);
}

P<IString> StringTokens::trim(const CString& s, std::uint32_t c, Ends ends, bool ignoreCase)
{
    return trimCore(s, Kept(nullptr, c, ignoreCase), ends);
}

P<IString> StringTokens::trimChars(const CString& s, const CharSet& set, Ends ends, bool ignoreCase)
{
    return trimCore(s, Kept(&set, 0, ignoreCase), ends);
}

} // namespace tavu
