#pragma once
// Reads JSON text into a variant tree. The root must be an object or an array: text before
// its opening bracket is skipped and text after its closing bracket is never read. Lenient
// in a few places (null in any letter case, a missing integer part after a minus sign),
// strict in others (true and false exactly, no trailing commas).
//
// Numbers without a decimal point, without a negative exponent and with an exponent of at
// most 1 become CVariantInt64 when they fit; every other number becomes a CVariantDouble
// read with full precision.
//
// Errors: CJsonParserError for what the parser itself refuses (nesting deeper than
// MaxNestingDepth among them), CParseError from the token readers (a missing expected
// character, the end of the text), CEndOfStreamError for a short fixed-size read.
#include "tavu/CParserBase.h"
#include "tavu/IVariant.h"

#include <cstdint>

namespace tavu {

class IURI;

class CJsonParser : public CParserBase {
public:
    // Objects and arrays nested deeper than this are refused instead of exhausting the stack.
    static constexpr std::int32_t MaxNestingDepth = 256;

    CJsonParser() = default;

    // The root value, a CVariantMap or a CVariantArray; null for an empty text. The text is
    // read up to its first NUL character.
    P<IVariant> parse(const String& text);
    // The root value of the file's text (UTF-8 unless a byte-order mark says otherwise).
    P<IVariant> parseFile(P<IURI> uri);

private:
    P<IVariant> parseValue(std::int32_t depth);
    P<IVariant> parseObject(std::int32_t depth);
    P<IVariant> parseArray(std::int32_t depth);
    P<IVariant> parseString();
    P<IVariant> parseNumber();
    P<IVariant> parseBoolean();
    P<IVariant> parseNull();
    std::uint16_t readChar();
    static void checkDepth(std::int32_t depth);
};

} // namespace tavu
