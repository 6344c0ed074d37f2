/*
 * Converts between code points and UTF-16 held in byte buffers, with lengths and offsets counted
 * in bytes. Forward decoding rests on validAt, which accepts a single unit or a high and low
 * surrogate pair; on its -1, decodeAt gives up while decodeNext moves on by one unit. Forward
 * decoding returns the offset after the character and backward decoding the offset where it
 * starts, so either result can serve as the next pos.
 */
#include "tavu/CUTF16CharEncoding.h"

#include "tavu/IString.h"

#include <cstring>

namespace tavu {

namespace {

std::uint32_t unitAt(const std::uint8_t* buf, std::int32_t pos)
{
    std::uint16_t u;
    // memcpy lets the unit sit at an odd address; it is read in the machine's own byte order.
    std::memcpy(&u, buf + pos, 2);
    return u;
}

bool isHigh(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

std::uint32_t combine(std::uint32_t high, std::uint32_t low)
{
    // Each half carries ten bits: 0xD83D gives 0x3D and 0xDE00 gives 0x200, so the sum is 0x10000
    // + 0xF400 + 0x200 = 0x1F600.
    return 0x10000 + ((high & 0x3FF) << 10) + (low & 0x3FF);
}

// Size of the valid character at pos (2 or 4), or -1; c receives it.
std::int32_t validAt(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos)
{
    if (pos < 0 || pos + 2 > len) return -1;
    std::uint32_t u = unitAt(buf, pos);
    if (isLow(u)) return -1;
    if (!isHigh(u)) {
        c = u;
        return 2;
    }
    if (pos + 4 > len) return -1;
    std::uint32_t low = unitAt(buf, pos + 2);
    if (!isLow(low)) return -1;
    c = combine(u, low);
    return 4;
}

} // namespace

std::uint32_t CUTF16CharEncoding::getId() const { return EncodingIdUTF16; }
const char* CUTF16CharEncoding::getName() const { return "UTF-16"; }
std::int32_t CUTF16CharEncoding::getMaxCharSize() const { return 4; }

std::int32_t CUTF16CharEncoding::encode(std::uint32_t c, std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    // Getting pos back unchanged is the sign of failure: a surrogate value, a code point above
    // 0x10FFFF or too little room. Nothing is written then.
    if (pos < 0) return pos;
    if (c < 0x10000) {
        if ((c >= 0xD800 && c <= 0xDFFF) || pos + 2 > len) return pos;
        std::uint16_t u = static_cast<std::uint16_t>(c);
        std::memcpy(buf + pos, &u, 2);
        return pos + 2;
    }
    if (c > 0x10FFFF || pos + 4 > len) return pos;
    // The low half needs no subtraction, since the low ten bits of 0x10000 are zero.
    std::uint16_t units[2] = {static_cast<std::uint16_t>(((c - 0x10000) >> 10) | 0xD800),
                              static_cast<std::uint16_t>((c & 0x3FF) | 0xDC00)};
    std::memcpy(buf + pos, units, 4);
    return pos + 4;
}

std::int32_t CUTF16CharEncoding::getEncodedSize(std::uint32_t c) const
{
    if (c < 0x10000) return c >= 0xD800 && c <= 0xDFFF ? 0 : 2;
    return c <= 0x10FFFF ? 4 : 0;
}

std::int32_t CUTF16CharEncoding::getCharSize(const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    std::uint32_t c;
    return validAt(c, buf, len, pos);
}

std::int32_t CUTF16CharEncoding::getTerminatedLength(const std::uint8_t* buf) const
{
    // No length bounds this scan, so buf must contain a zero unit. The result leaves that unit
    // out.
    std::int32_t n = 0;
    while (unitAt(buf, n) != 0) n += 2;
    return n;
}

std::int32_t CUTF16CharEncoding::findCharStart(const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    if (pos < 0) pos = 0;
    std::uint32_t c;
    for (; pos + 2 <= len; pos += 2)
        if (validAt(c, buf, len, pos) > 0) return pos;
    return -1;
}

std::int32_t CUTF16CharEncoding::decodeAt(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    std::int32_t size = validAt(c, buf, len, pos);
    return size < 0 ? -1 : pos + size;
}

std::int32_t CUTF16CharEncoding::decodeNext(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    if (pos < 0) pos = 0;
    for (; pos + 2 <= len; pos += 2) {
        std::int32_t size = validAt(c, buf, len, pos);
        if (size > 0) return pos + size;
    }
    return -1;
}

bool CUTF16CharEncoding::canDecodeBackward() const { return true; }

std::int32_t CUTF16CharEncoding::findPrevCharStart(const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    if (pos > len) pos = len;
    for (pos -= 2; pos >= 0; pos -= 2) {
        std::uint32_t u = unitAt(buf, pos);
        if (!isLow(u)) return pos;
        // A low surrogate belongs to the high one before it, so the pair's start is returned; a
        // lone low one is passed over.
        if (pos >= 2 && isHigh(unitAt(buf, pos - 2))) return pos - 2;
    }
    return -1;
}

std::int32_t CUTF16CharEncoding::decodeBefore(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    if (pos > len) pos = len;
    if (pos < 2) return -1;
    std::uint32_t u = unitAt(buf, pos - 2);
    if (!isLow(u)) {
        c = u;
        return pos - 2;
    }
    if (pos < 4) return -1;
    std::uint32_t high = unitAt(buf, pos - 4);
    // A low surrogate without its high half ends the call here, where decodePrevious would search
    // on: for units 0x0061, 0xDC00 and pos 4 this returns -1, decodePrevious 0.
    if (!isHigh(high)) return -1;
    c = combine(high, u);
    return pos - 4;
}

std::int32_t CUTF16CharEncoding::decodePrevious(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    if (pos > len) pos = len;
    for (pos -= 2; pos >= 0; pos -= 2) {
        std::uint32_t u = unitAt(buf, pos);
        if (isLow(u)) {
            // The low half of a pair: the pair starts one unit earlier.
            if (pos >= 2 && isHigh(unitAt(buf, pos - 2))) {
                c = combine(unitAt(buf, pos - 2), u);
                return pos - 2;
            }
            continue;
        }
        // A high surrogate gets here too, and validAt turns it down unless a low one follows.
        if (validAt(c, buf, len, pos) > 0) return pos;
    }
    return -1;
}

} // namespace tavu
