/*
 * Converts between code points and UTF-32, where a character is one four-byte unit in the
 * machine's byte order. The fixed width lets sizes, counts and offsets come from arithmetic alone,
 * without reading the buffer. Decoding forward returns the offset after the unit and decoding
 * backward the offset of its start, with -1 when fewer than four bytes remain on that side.
 */
#include "tavu/CUTF32CharEncoding.h"

#include "tavu/IString.h"

#include <cstring>

namespace tavu {

namespace {
std::uint32_t unitAt(const std::uint8_t* buf, std::int32_t pos)
{
    std::uint32_t u;
    // Copying bytes avoids an aligned read, which buf + pos need not satisfy.
    std::memcpy(&u, buf + pos, 4);
    return u;
}
}

std::uint32_t CUTF32CharEncoding::getId() const { return EncodingIdUTF32; }
const char* CUTF32CharEncoding::getName() const { return "UTF-32"; }
std::int32_t CUTF32CharEncoding::getMaxCharSize() const { return 4; }

std::int32_t CUTF32CharEncoding::encode(std::uint32_t c, std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    // Without room for a whole unit, pos comes back unchanged and the buffer stays untouched.
    if (pos < 0 || pos + 4 > len) return pos;
    std::memcpy(buf + pos, &c, 4);
    return pos + 4;
}

std::int32_t CUTF32CharEncoding::getEncodedSize(std::uint32_t) const { return 4; }

std::int32_t CUTF32CharEncoding::getCharSize(const std::uint8_t*, std::int32_t len, std::int32_t pos) const
{
    return pos >= 0 && pos + 4 <= len ? 4 : -1;
}

std::int32_t CUTF32CharEncoding::countChars(const std::uint8_t*, std::int32_t len, std::int32_t pos) const
{
    if (pos < 0) pos = 0;
    // The division drops an incomplete tail: 10 bytes from pos 0 count as 2 characters.
    return len > pos ? (len - pos) / 4 : 0;
}

std::int32_t CUTF32CharEncoding::getTerminatedLength(const std::uint8_t* buf) const
{
    std::int32_t n = 0;
    while (unitAt(buf, n) != 0) n += 4;
    return n;
}

std::int32_t CUTF32CharEncoding::getByteOffset(const std::uint8_t*, std::int32_t len, std::int32_t index) const
{
    // An index equal to the character count is accepted and gives the end offset, so 8 bytes and
    // index 2 yield 8.
    if (index < 0 || index > len / 4) return -1;
    return index * 4;
}

std::int32_t CUTF32CharEncoding::findCharStart(const std::uint8_t*, std::int32_t len, std::int32_t pos) const
{
    if (pos < 0) pos = 0;
    return pos + 4 <= len ? pos : -1;
}

std::int32_t CUTF32CharEncoding::decodeAt(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    if (pos < 0 || pos + 4 > len) return -1;
    c = unitAt(buf, pos);
    return pos + 4;
}

std::int32_t CUTF32CharEncoding::decodeNext(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    // There are no malformed sequences to skip at this width, so the next character is the one at
    // pos.
    return decodeAt(c, buf, len, pos);
}

bool CUTF32CharEncoding::canDecodeBackward() const { return true; }

std::int32_t CUTF32CharEncoding::findPrevCharStart(const std::uint8_t*, std::int32_t len, std::int32_t pos) const
{
    if (pos > len) pos = len;
    return pos >= 4 ? pos - 4 : -1;
}

std::int32_t CUTF32CharEncoding::decodeBefore(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    if (pos > len) pos = len;
    if (pos < 4) return -1;
    c = unitAt(buf, pos - 4);
    return pos - 4;
}

std::int32_t CUTF32CharEncoding::decodePrevious(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    return decodeBefore(c, buf, len, pos);
}

} // namespace tavu
