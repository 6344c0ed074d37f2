#pragma once
// Patching the structures of an image in place: little-endian fields, and a UDF descriptor's
// tag made valid again after a patch, so that the reader meets the patched value itself and
// not a bad CRC.
#include "fs/udf/DescriptorTag.h"

#include <cstdint>

namespace fstest {

inline std::uint32_t le32(const std::uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}

inline void setLe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

// ECMA-167 3/7.2: the tag's CRC over its CRC length, then its checksum.
inline void refreshTag(std::uint8_t* d)
{
    const int crcLength = d[10] | d[11] << 8;
    const std::uint32_t crc = fs::udf::CalcDescriptorCrc(d + 16, crcLength);
    d[8] = std::uint8_t(crc);
    d[9] = std::uint8_t(crc >> 8);
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i)
        if (i != 4)
            sum += d[i];
    d[4] = std::uint8_t(sum);
}

} // namespace fstest
