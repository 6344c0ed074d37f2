#include "tavu/CLatin1CharEncoding.h"

#include "tavu/IString.h"

#include <cstring>

namespace tavu {

std::uint32_t CLatin1CharEncoding::getId() const { return EncodingIdLatin1; }
const char* CLatin1CharEncoding::getName() const { return "Latin-1"; }
std::int32_t CLatin1CharEncoding::getMaxCharSize() const { return 1; }

std::int32_t CLatin1CharEncoding::encode(std::uint32_t c, std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    if (pos < 0 || pos + 1 > len) return pos;
    buf[pos] = c < 256 ? static_cast<std::uint8_t>(c) : '?';
    return pos + 1;
}

std::int32_t CLatin1CharEncoding::getEncodedSize(std::uint32_t) const { return 1; }

std::int32_t CLatin1CharEncoding::getCharSize(const std::uint8_t*, std::int32_t len, std::int32_t pos) const
{
    return pos >= 0 && pos + 1 <= len ? 1 : -1;
}

std::int32_t CLatin1CharEncoding::countChars(const std::uint8_t*, std::int32_t len, std::int32_t pos) const
{
    if (pos < 0) pos = 0;
    return len > pos ? len - pos : 0;
}

std::int32_t CLatin1CharEncoding::getTerminatedLength(const std::uint8_t* buf) const
{
    return static_cast<std::int32_t>(std::strlen(reinterpret_cast<const char*>(buf)));
}

std::int32_t CLatin1CharEncoding::getByteOffset(const std::uint8_t*, std::int32_t len, std::int32_t index) const
{
    return index >= 0 && index <= len ? index : -1;
}

std::int32_t CLatin1CharEncoding::findCharStart(const std::uint8_t*, std::int32_t len, std::int32_t pos) const
{
    if (pos < 0) pos = 0;
    return pos < len ? pos : -1;
}

std::int32_t CLatin1CharEncoding::decodeAt(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    if (pos < 0 || pos >= len) return -1;
    c = buf[pos];
    return pos + 1;
}

std::int32_t CLatin1CharEncoding::decodeNext(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    return decodeAt(c, buf, len, pos);
}

bool CLatin1CharEncoding::canDecodeBackward() const { return true; }

std::int32_t CLatin1CharEncoding::findPrevCharStart(const std::uint8_t*, std::int32_t len, std::int32_t pos) const
{
    if (pos > len) pos = len;
    return pos >= 1 ? pos - 1 : -1;
}

std::int32_t CLatin1CharEncoding::decodeBefore(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    if (pos > len) pos = len;
    if (pos < 1) return -1;
    c = buf[pos - 1];
    return pos - 1;
}

std::int32_t CLatin1CharEncoding::decodePrevious(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    return decodeBefore(c, buf, len, pos);
}

} // namespace tavu
