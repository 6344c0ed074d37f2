#pragma once
// The burst cutting area of a disc as "ReadMediaBCAInfo" reports it.
#include <cstdint>

struct MediaBCARecord {
    std::int32_t discType = 0;
    std::uint8_t bca[64] = {};
};
