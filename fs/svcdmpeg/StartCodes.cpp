/*
 * Finds start codes in memory or in a stream, and takes the packet behind one either into a buffer
 * or past it. The stream search consumes the four code bytes, so ReadPESPacket() and
 * SkipPESPacket() must be called directly after it, with the stream at the length field. The clock
 * readers take bit positions counted from the start code, as the rebuilt buffers provide.
 */
#include "fs/svcdmpeg/StartCodes.h"

#include "orbx/IReadStream.h"

#include <cstring>

namespace svcdmpeg {

std::int32_t FindStartCode(const std::uint8_t* data, std::int32_t length, std::int32_t* pos)
{
    std::int32_t i = *pos < 0 ? 0 : *pos;
    // Look for the 01 of the prefix with memchr and check the two zeros before it: the
    // prefix is rare in coded data, so almost every byte is passed over by memchr itself.
    i += 2;
    // The byte behind the 01 must exist, so the last byte is never searched. For 00 00 01 B3 from
    // position 0, the hit is at 2, *pos becomes 4 and 0x1B3 is returned.
    while (i + 1 < length) {
        const void* hit = std::memchr(data + i, 0x01, std::size_t(length - 1 - i));
        if (!hit)
            break;
        i = std::int32_t(static_cast<const std::uint8_t*>(hit) - data);
        if (data[i - 1] == 0 && data[i - 2] == 0) {
            *pos = i + 2;
            return std::int32_t(0x100 | data[i + 1]);
        }
        ++i;
    }
    return -1;
}

std::int32_t FindStartCodeInStream(orbx::IReadStream* stream, std::uint64_t limit)
{
    // All ones cannot pass for prefix zeros, so a match needs four bytes really read.
    std::uint32_t window = 0xFFFFFFFF;
    while (stream->GetPosition() < limit) {
        std::uint8_t b;
        if (stream->Read(&b, 1) != 1)
            return -1;
        window = window << 8 | b;
        if ((window & 0xFFFFFF00) == 0x00000100)
            return std::int32_t(window & 0x1FF);
    }
    return -1;
}

bool ReadPESPacket(std::uint32_t id, orbx::IReadStream* stream, std::vector<std::uint8_t>& buffer,
                   std::int32_t* length)
{
    std::uint8_t len[2];
    if (!stream->ReadExact(len, 2))
        return false;
    const std::int32_t body = len[0] << 8 | len[1];
    *length = body + 6;
    // At most 65535 + 6 bytes; a body length of 0 leaves just the head.
    buffer.resize(std::size_t(body) + 6);
    buffer[0] = 0;
    buffer[1] = 0;
    buffer[2] = 1;
    buffer[3] = std::uint8_t(id);
    buffer[4] = len[0];
    buffer[5] = len[1];
    return body == 0 || stream->ReadExact(buffer.data() + 6, std::uint32_t(body));
}

bool SkipPESPacket(orbx::IReadStream* stream, std::int32_t* length)
{
    std::uint8_t len[2];
    if (!stream->ReadExact(len, 2))
        return false;
    const std::int32_t body = len[0] << 8 | len[1];
    *length = body + 6;
    return body == 0 || stream->Skip(std::uint32_t(body));
}

std::uint64_t ReadSCR1(const CBitReader& r)
{
    return std::uint64_t(r.GetBits(36, 3)) << 30 | std::uint64_t(r.GetBits(40, 15)) << 15 |
           r.GetBits(56, 15);
}

std::uint64_t ReadSCR2(const CBitReader& r)
{
    // The 33 bits lie in pieces of 3, 15 and 15 with a marker bit after each. A base of 90000
    // times 300 is 27000000, one second.
    const std::uint64_t base = std::uint64_t(r.GetBits(34, 3)) << 30 |
                               std::uint64_t(r.GetBits(38, 15)) << 15 | r.GetBits(54, 15);
    return base * 300 + r.GetBits(70, 9);
}

} // namespace svcdmpeg
