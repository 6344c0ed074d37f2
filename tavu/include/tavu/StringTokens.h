#pragma once
// The algorithms behind the token and trimming families: both cut slices, never copy text.
#include "tavu/IString.h"
#include "tavu/StringReader.h"
#include "tavu/StringSearch.h"

namespace tavu {

class CString;

class StringTokens {
public:
    // The field from the cursor up to the next separator (or the end); the cursor moves past
    // the separator, or becomes the end constant when none is left. Null once it is.
    // An empty separator text never matches: the rest of the string is one token.
    static P<IString> nextToken(const CString& s, StringPosition& cursor, StringReader& separator, bool ignoreCase);
    static P<IString> nextToken(const CString& s, StringPosition& cursor, std::uint32_t separator, bool ignoreCase);
    // Empty list elements never match.
    static P<IString> nextTokenAny(const CString& s, StringPosition& cursor, const TextList& separators,
                                   std::int32_t* matchIndex, bool ignoreCase);
    static P<IString> nextTokenAny(const CString& s, StringPosition& cursor, const CharSet& separators,
                                   std::int32_t* matchIndex, bool ignoreCase);

    enum class Ends { both, start, end };
    static P<IString> trim(const CString& s, std::uint32_t c, Ends ends, bool ignoreCase);
    static P<IString> trimChars(const CString& s, const CharSet& set, Ends ends, bool ignoreCase);
};

} // namespace tavu
