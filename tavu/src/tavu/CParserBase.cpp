#include "tavu/CParserBase.h"

#include "tavu/CParseError.h"
#include "tavu/stringConv.h"

#include <cwctype>
#include <string>

namespace tavu {

namespace {

constexpr std::int32_t CharBytes = 2;

bool isWhitespace(std::uint16_t c)
{
    return c == 9 || c == 10 || c == 13 || c == 32;
}

String oneChar(std::uint16_t c)
{
    wchar_t unit = static_cast<wchar_t>(c);
    return fromWChar(&unit, 1);
}

} // namespace

CParserBase::CParserBase(CPeekableInStream* stream) : stream_(stream) {}

void CParserBase::setStream(CPeekableInStream* stream)
{
    stream_ = stream;
}

std::uint16_t CParserBase::peekChar()
{
    if (stream_->isEndOfStream()) throw CParseError("unexpected end of stream");
    std::uint16_t c = 0;
    stream_->peek(&c, CharBytes);
    return c;
}

void CParserBase::expectChar(std::uint16_t c)
{
    if (stream_->isEndOfStream()) throw CParseError("unexspected end of stream");
    std::uint16_t found = 0;
    stream_->readFully(&found, CharBytes);
    if (found == c) return;
    String message = String("Expected char '") + oneChar(c) + "' not found at postion " +
                     fromLatin1(std::to_string(stream_->getStreamPosition()).c_str()) + " - found '" +
                     oneChar(found) + "'";
    throw CParseError(message);
}

void CParserBase::expectCharIgnoreCase(std::uint16_t c)
{
    std::uint16_t upper = static_cast<std::uint16_t>(std::towupper(c));
    std::uint16_t lower = static_cast<std::uint16_t>(std::towlower(c));
    std::uint16_t next = peekChar();
    if (next == upper) expectChar(upper);
    else if (next == lower) expectChar(lower);
    else expectChar(c);
}

void CParserBase::skipWhitespace()
{
    while (!stream_->isEndOfStream() && isWhitespace(peekChar())) stream_->skipFully(CharBytes);
    if (stream_->isEndOfStream()) throw CParseError("end of stream found while advancing ignored chars");
}

bool CParserBase::hasMore()
{
    return !stream_->isEndOfStream();
}

std::int32_t CParserBase::digitValue(std::uint16_t c, bool raise)
{
    std::uint32_t d = static_cast<std::uint32_t>(c) - static_cast<std::uint32_t>('0');
    if (d < 10) return static_cast<std::int32_t>(d);
    if (raise) throw CParseError("not a number value");
    return -1;
}

bool CParserBase::isZeroDigitNext()
{
    return hasMore() && peekChar() == '0';
}

bool CParserBase::isDigitNext()
{
    if (!hasMore()) return false;
    std::uint16_t c = peekChar();
    return c >= '0' && c <= '9';
}

bool CParserBase::isNonZeroDigitNext()
{
    if (!hasMore()) return false;
    std::uint16_t c = peekChar();
    return c >= '1' && c <= '9';
}

void CParserBase::skipChars(std::int32_t count)
{
    stream_->skipFully(count * CharBytes);
}

} // namespace tavu
