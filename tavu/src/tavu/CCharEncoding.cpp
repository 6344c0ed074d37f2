#include "tavu/CCharEncoding.h"

namespace tavu {

std::int32_t CCharEncoding::countChars(const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    std::int32_t count = 0;
    if (pos < 0) pos = 0;
    while (pos < len) {
        std::int32_t size = getCharSize(buf, len, pos);
        if (size < 0) {
            pos = findCharStart(buf, len, pos);
            if (pos < 0) break;
            size = getCharSize(buf, len, pos);
            if (size <= 0) break;
        }
        pos += size;
        ++count;
    }
    return count;
}

std::int32_t CCharEncoding::getByteOffset(const std::uint8_t* buf, std::int32_t len, std::int32_t index) const
{
    if (index < 0) return -1;
    std::int32_t pos = 0;
    std::uint32_t c;
    for (std::int32_t i = 0; i < index; ++i) {
        pos = decodeNext(c, buf, len, pos);
        if (pos < 0) return -1;
    }
    return pos;
}

std::int32_t CCharEncoding::decodeForward(std::uint32_t* codes, std::int32_t max, std::int32_t& count,
                                          const std::uint8_t* buf, std::int32_t len, std::int32_t pos,
                                          std::int32_t* starts) const
{
    count = 0;
    while (count < max) {
        if (starts) starts[count] = pos;
        std::int32_t next = decodeNext(codes[count], buf, len, pos);
        if (next < 0) break;
        pos = next;
        ++count;
    }
    return pos;
}

std::int32_t CCharEncoding::decodeBackward(std::uint32_t* codes, std::int32_t max, std::int32_t& count,
                                           const std::uint8_t* buf, std::int32_t len, std::int32_t pos,
                                           std::int32_t* starts) const
{
    count = 0;
    while (count < max) {
        std::int32_t start = decodePrevious(codes[count], buf, len, pos);
        if (start < 0) break;
        if (starts) starts[count] = start;
        pos = start;
        ++count;
    }
    return pos;
}

} // namespace tavu
