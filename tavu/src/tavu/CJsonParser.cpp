#include "tavu/CJsonParser.h"

#include "tavu/CJsonParserError.h"
#include "tavu/CStringFormat.h"
#include "tavu/CStringInStream.h"
#include "tavu/CTextFileReader.h"
#include "tavu/CVariantArray.h"
#include "tavu/CVariantBoolean.h"
#include "tavu/CVariantDouble.h"
#include "tavu/CVariantInt64.h"
#include "tavu/CVariantMap.h"
#include "tavu/CVariantNull.h"
#include "tavu/CVariantString.h"
#include "tavu/IURI.h"
#include "tavu/numberConv.h"
#include "tavu/stringConv.h"

#include <limits>
#include <string>

namespace tavu {

namespace {

constexpr std::int32_t CharBytes = 2;
constexpr std::int32_t UnicodeEscapeChars = 4;
// Exponent digits beyond this value change nothing about the kind of a number.
constexpr std::int32_t ExponentCap = 100000;

bool isDigit(std::uint16_t c) { return c >= '0' && c <= '9'; }

std::int32_t hexValue(std::uint16_t c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

P<IVariant> CJsonParser::parse(const String& text)
{
    if (text.isEmpty()) return nullptr;
    String wide = toWChar(text);
    P<CStringInStream> source = P<CStringInStream>::adopt(new CStringInStream(wideText(wide)));
    stream_ = P<CPeekableInStream>::adopt(new CPeekableInStream(source.get()));

    while (hasMore()) {
        const std::uint16_t c = peekChar();
        if (c == '{' || c == '[') break;
        skipChars(1);
    }
    return peekChar() == '{' ? parseObject(0) : parseArray(0);
}

P<IVariant> CJsonParser::parseFile(P<IURI> uri)
{
    P<CTextFileReader> reader = P<CTextFileReader>::adopt(new CTextFileReader(*uri, TextEncoding::UTF8));
    return parse(reader->getText());
}

std::uint16_t CJsonParser::readChar()
{
    std::uint16_t c = 0;
    stream_->readFully(&c, CharBytes);
    return c;
}

void CJsonParser::checkDepth(std::int32_t depth)
{
    if (depth >= MaxNestingDepth) {
        CStringFormat message(String("objects and arrays nested deeper than %d levels"));
        message.addInt32(MaxNestingDepth);
        throw CJsonParserError(message.str());
    }
}

P<IVariant> CJsonParser::parseValue(std::int32_t depth)
{
    skipWhitespace();
    const std::uint16_t c = peekChar();
    if (c == '"') return parseString();
    if (c == '-' || isDigit(c)) return parseNumber();
    if (c == 't' || c == 'T' || c == 'f' || c == 'F') return parseBoolean();
    if (c == '{') return parseObject(depth);
    if (c == '[') return parseArray(depth);
    if (c == 'n' || c == 'N') return parseNull();
    throw CJsonParserError(String("unknown object for parse value"));
}

P<IVariant> CJsonParser::parseObject(std::int32_t depth)
{
    checkDepth(depth);
    skipWhitespace();
    expectChar('{');
    P<CVariantMap> map = P<CVariantMap>::adopt(new CVariantMap);
    skipWhitespace();
    if (peekChar() == '}') {
        skipChars(1);
        return map;
    }
    for (;;) {
        skipWhitespace();
        P<IVariant> key = parseString();
        skipWhitespace();
        expectChar(':');
        skipWhitespace();
        P<IVariant> value = parseValue(depth + 1);
        map->set(key->asString(), value);
        skipWhitespace();
        if (peekChar() != ',') break;
        skipChars(1);
    }
    skipWhitespace();
    expectChar('}');
    return map;
}

P<IVariant> CJsonParser::parseArray(std::int32_t depth)
{
    checkDepth(depth);
    skipWhitespace();
    expectChar('[');
    skipWhitespace();
    P<CVariantArray> array = P<CVariantArray>::adopt(new CVariantArray);
    if (peekChar() == ']') {
        skipChars(1);
        return array;
    }
    array->append(parseValue(depth + 1));
    skipWhitespace();
    while (peekChar() == ',') {
        skipChars(1);
        array->append(parseValue(depth + 1));
        skipWhitespace();
    }
    expectChar(']');
    return array;
}

P<IVariant> CJsonParser::parseString()
{
    skipWhitespace();
    expectChar('"');
    std::wstring text;
    if (peekChar() == '"') {
        skipChars(1);
        return P<IVariant>::adopt(new CVariantString(String::emptyUTF8()));
    }
    bool escaped = false;
    for (;;) {
        if (!hasMore()) throw CJsonParserError(String("unexspected end of stream"));
        const std::uint16_t c = readChar();
        if (!escaped) {
            if (c == '\\') {
                escaped = true;
                continue;
            }
            text += static_cast<wchar_t>(c);
        } else {
            escaped = false;
            switch (c) {
            case 'u':
            case 'U': {
                std::uint16_t digits[UnicodeEscapeChars];
                if (stream_->read(digits, sizeof digits) < static_cast<std::int32_t>(sizeof digits))
                    throw CJsonParserError(String("stream size to small for reading unicode char"));
                std::uint32_t unit = 0;
                for (std::uint16_t digit : digits) {
                    const std::int32_t v = hexValue(digit);
                    if (v < 0) throw CJsonParserError(String("could not parse unicode escaped string"));
                    unit = unit * 16 + static_cast<std::uint32_t>(v);
                }
                text += static_cast<wchar_t>(unit);
                break;
            }
            case '"': case '\\': case '/': text += static_cast<wchar_t>(c); break;
            case 'b': text += L'\b'; break;
            case 'f': text += L'\f'; break;
            case 'n': text += L'\n'; break;
            case 'r': text += L'\r'; break;
            case 't': text += L'\t'; break;
            default: {
                CStringFormat message(String("unknown char in excaped string: %s"));
                const wchar_t unit = static_cast<wchar_t>(c);
                message << fromWChar(&unit, 1);
                throw CJsonParserError(message.str());
            }
            }
        }
        if (peekChar() == '"') {
            skipChars(1);
            return P<IVariant>::adopt(new CVariantString(fromWChar(text.data(), static_cast<std::int32_t>(text.size()))));
        }
    }
}

P<IVariant> CJsonParser::parseNumber()
{
    std::string integerDigits;
    std::string fractionDigits;
    std::string exponentDigits;
    bool negative = false;
    bool negativeExponent = false;

    if (peekChar() == '-') {
        negative = true;
        skipChars(1);
    }
    if (isZeroDigitNext()) {
        skipChars(1);
        integerDigits = "0";
    } else if (isNonZeroDigitNext()) {
        while (isDigitNext()) integerDigits += static_cast<char>(readChar());
    }
    bool hasPoint = false;
    if (hasMore() && peekChar() == '.') {
        hasPoint = true;
        skipChars(1);
        while (isDigitNext()) fractionDigits += static_cast<char>(readChar());
    }
    if (hasMore() && (peekChar() == 'e' || peekChar() == 'E')) {
        skipChars(1);
        if (hasMore() && peekChar() == '-') {
            negativeExponent = true;
            skipChars(1);
        }
        if (hasMore() && peekChar() == '+') skipChars(1);
        while (isDigitNext()) exponentDigits += static_cast<char>(readChar());
    }

    std::int32_t exponent = 0;
    for (char d : exponentDigits)
        if (exponent < ExponentCap) exponent = exponent * 10 + (d - '0');

    // A written point makes a double, so doubles keep their kind through a file; integers are
    // read exactly, never through a double.
    if (!hasPoint && !negativeExponent && exponent <= 1) {
        std::uint64_t magnitude = 0;
        bool fits = true;
        constexpr std::uint64_t Limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
        for (char d : integerDigits) {
            const std::uint64_t digit = static_cast<std::uint64_t>(d - '0');
            if (magnitude > (Limit - digit) / 10) { fits = false; break; }
            magnitude = magnitude * 10 + digit;
        }
        if (fits && exponent == 1) {
            if (magnitude > Limit / 10) fits = false;
            else magnitude *= 10;
        }
        if (fits && (negative || magnitude < Limit)) {
            const std::int64_t value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
            return P<IVariant>::adopt(new CVariantInt64(value));
        }
    }

    std::string text = negative ? "-" : "";
    text += integerDigits.empty() ? "0" : integerDigits;
    text += '.';
    text += fractionDigits.empty() ? "0" : fractionDigits;
    text += negativeExponent ? "e-" : "e";
    text += exponentDigits.empty() ? "0" : exponentDigits;
    return P<IVariant>::adopt(new CVariantDouble(parseDouble(fromLatin1(text.c_str(), static_cast<std::int32_t>(text.size())))));
}

P<IVariant> CJsonParser::parseBoolean()
{
    peekChar();
    std::uint16_t word[4];
    stream_->readFully(word, sizeof word);
    const auto is = [&word](const char* expected) {
        for (int i = 0; i < 4; ++i)
            if (word[i] != static_cast<std::uint16_t>(expected[i])) return false;
        return true;
    };
    if (is("true")) return P<IVariant>::adopt(new CVariantBoolean(true));
    if (is("fals") && hasMore() && peekChar() == 'e') {
        skipChars(1);
        return P<IVariant>::adopt(new CVariantBoolean(false));
    }
    throw CJsonParserError(String("could not parse boolean value"));
}

P<IVariant> CJsonParser::parseNull()
{
    expectCharIgnoreCase('n');
    expectCharIgnoreCase('u');
    expectCharIgnoreCase('l');
    expectCharIgnoreCase('l');
    return P<IVariant>::adopt(new CVariantNull);
}

} // namespace tavu
