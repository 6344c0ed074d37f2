#pragma once
#include "tavu/CObject.h"
#include "tavu/CPeekableInStream.h"

namespace tavu {

// Token readers over a look-ahead stream whose text is UTF-16 code units, two bytes each,
// low byte first; characters compare as numbers. Failures are CParseError.
class CParserBase : public CObject {
public:
    explicit CParserBase(CPeekableInStream* stream = nullptr);

    void setStream(CPeekableInStream* stream);

    // The next character, not consumed.
    std::uint16_t peekChar();
    // Consumes one character, which must be c.
    void expectChar(std::uint16_t c);
    // Consumes one character, which must be c in upper case, in lower case or unchanged.
    void expectCharIgnoreCase(std::uint16_t c);
    // Skips tab, line feed, carriage return and space; reaching the end is an error, even
    // when nothing was skipped.
    void skipWhitespace();
    bool hasMore();
    // 0 to 9 for "0" to "9"; otherwise -1, or CParseError when raise is set.
    static std::int32_t digitValue(std::uint16_t c, bool raise);
    bool isZeroDigitNext();
    bool isDigitNext();
    bool isNonZeroDigitNext();
    // Skips count characters, or the source's CEndOfStreamError.
    void skipChars(std::int32_t count);

protected:
    P<CPeekableInStream> stream_;
};

} // namespace tavu
