/*
 * Converts between code points and UTF-8 sequences of one to four bytes. The lead byte sets the
 * length, and validAt checks the sequence and assembles its value for the decoding methods.
 * Searches step one byte at a time past whatever validAt rejects, while decodeAt looks at pos
 * alone. Decoding forward returns the offset after the character, decoding backward the offset of
 * its lead byte, and -1 means none was found.
 */
#include "tavu/CUTF8CharEncoding.h"

#include "tavu/IString.h"

#include <cstring>

namespace tavu {

namespace {

bool isContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// Bytes that the lead byte announces: 1 to 4, 0 for a continuation byte or 0xF8 to 0xFF.
std::int32_t sequenceLength(std::uint8_t lead)
{
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

// Length of the valid sequence at pos, or -1; c receives its code point. Reads nothing at or
// beyond len.
std::int32_t validAt(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos)
{
    if (pos < 0 || pos >= len) return -1;
    std::uint8_t lead = buf[pos];
    std::int32_t n = sequenceLength(lead);
    // Since pos lies below len here, len - pos is positive and cannot overflow. This test also
    // keeps the loop below inside the buffer.
    if (n == 0 || n > len - pos) return -1;
    if (n == 1) {
        c = lead;
        return 1;
    }
    // A two-byte lead whose payload is all zero (0xC0) only spells an overlong zero.
    if (lead == 0xC0) return -1;
    // The mask strips the length bits from the lead: 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. For E2 82 AC the value goes 0x2, 0x82, 0x20AC.
    std::uint32_t value = lead & (0x7F >> n);
    for (std::int32_t i = 1; i < n; ++i) {
        std::uint8_t b = buf[pos + i];
        if (!isContinuation(b)) return -1;
        value = (value << 6) | (b & 0x3F);
    }
    // Four bytes can carry 21 bits, more than Unicode uses: F4 90 80 80 would be 0x110000. Shorter
    // sequences cannot reach that far.
    if (n == 4 && value >= 0x110000) return -1;
    // Assigned only after the checks, so a rejected sequence leaves the caller's c as it was.
    c = value;
    return n;
}

} // namespace

std::uint32_t CUTF8CharEncoding::getId() const { return EncodingIdUTF8; }
const char* CUTF8CharEncoding::getName() const { return "UTF-8"; }
std::int32_t CUTF8CharEncoding::getMaxCharSize() const { return 4; }

std::int32_t CUTF8CharEncoding::encode(std::uint32_t c, std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    std::int32_t n = getEncodedSize(c);
    // A size of 0 marks a code point above 0x10FFFF. That, or too little room, returns pos
    // unchanged with nothing written.
    if (n == 0 || pos < 0 || pos + n > len) return pos;
    std::uint8_t* out = buf + pos;
    switch (n) {
    case 1:
        out[0] = static_cast<std::uint8_t>(c);
        break;
    case 2:
        // For example, 0xE9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
        out[0] = static_cast<std::uint8_t>(0xC0 | (c >> 6));
        out[1] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
        break;
    case 3:
        out[0] = static_cast<std::uint8_t>(0xE0 | (c >> 12));
        out[1] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
        break;
    default:
        out[0] = static_cast<std::uint8_t>(0xF0 | (c >> 18));
        out[1] = static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
        break;
    }
    return pos + n;
}

std::int32_t CUTF8CharEncoding::getEncodedSize(std::uint32_t c) const
{
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c < 0x10000) return 3;
    return c <= 0x10FFFF ? 4 : 0;
}

std::int32_t CUTF8CharEncoding::getCharSize(const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    std::uint32_t c;
    return validAt(c, buf, len, pos);
}

std::int32_t CUTF8CharEncoding::getTerminatedLength(const std::uint8_t* buf) const
{
    // Bytes of a multi-byte sequence are 0x80 or more, so the first zero byte is the terminator.
    // The buffer must contain one.
    return static_cast<std::int32_t>(std::strlen(reinterpret_cast<const char*>(buf)));
}

std::int32_t CUTF8CharEncoding::findCharStart(const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    if (pos < 0) pos = 0;
    std::uint32_t c;
    // A stray continuation byte fails as a lead, so a search begun inside a character moves on to
    // the next: in E2 82 41 it returns 2.
    for (; pos < len; ++pos)
        if (validAt(c, buf, len, pos) > 0) return pos;
    return -1;
}

std::int32_t CUTF8CharEncoding::decodeAt(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    std::int32_t n = validAt(c, buf, len, pos);
    return n < 0 ? -1 : pos + n;
}

std::int32_t CUTF8CharEncoding::decodeNext(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    if (pos < 0) pos = 0;
    for (; pos < len; ++pos) {
        std::int32_t n = validAt(c, buf, len, pos);
        if (n > 0) return pos + n;
    }
    return -1;
}

bool CUTF8CharEncoding::canDecodeBackward() const { return true; }

std::int32_t CUTF8CharEncoding::findPrevCharStart(const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    if (pos > len) pos = len;
    std::uint32_t c;
    for (std::int32_t p = pos - 1; p >= 0; --p) {
        if (buf[p] < 0x80 || validAt(c, buf, len, p) > 0) return p;
    }
    return -1;
}

std::int32_t CUTF8CharEncoding::decodeBefore(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    if (pos > len) pos = len;
    std::int32_t p = pos - 1;
    while (p >= 0 && isContinuation(buf[p])) --p;
    if (p < 0) return -1;
    if (buf[p] < 0x80) {
        c = buf[p];
        return p;
    }
    std::int32_t n = validAt(c, buf, len, p);
    // The sequence has to end exactly at pos. With C3 A9 A9 and pos 3, the walk reaches C3, but
    // its character ends at 2, so the result is -1.
    return n > 0 && p + n == pos ? p : -1;
}

std::int32_t CUTF8CharEncoding::decodePrevious(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    if (pos > len) pos = len;
    for (std::int32_t p = pos - 1; p >= 0; --p) {
        std::uint8_t b = buf[p];
        if (b < 0x80) {
            c = b;
            return p;
        }
        if (isContinuation(b)) continue;
        std::int32_t n = validAt(c, buf, len, p);
        // A character that runs past pos does not count as previous: for E2 82 AC with pos 2, the
        // three bytes end at 3 and the search continues. One that ends earlier is accepted, so C3
        // A9 A9 with pos 3 returns 0.
        if (n > 0 && p + n <= pos) return p;
    }
    return -1;
}

} // namespace tavu
