#pragma once
// Minute/second/frame triples of the drive classes (75 frames a second). An address triple
// counts from 150 blocks before logical block 0, so block 0 is 00:02:00; a count triple is a
// plain number of blocks.
#include <cstdint>

struct Msf {
    std::uint8_t m = 0, s = 0, f = 0;
    constexpr Msf() = default;
    constexpr Msf(std::uint8_t minute, std::uint8_t second, std::uint8_t frame) : m(minute), s(second), f(frame) {}
    bool operator==(const Msf&) const = default;
};

// Address triple to logical block: (m x 60 + s - 2) x 75 + f.
std::int32_t MsfToLba(const Msf& msf);
// Count triple to blocks: (m x 60 + s) x 75 + f.
std::int32_t MsfToBlocks(const Msf& msf);
// Both divide truncating toward zero and store each part as a byte, so minutes wrap above
// 255 and a negative number gives wrapped bytes.
Msf LbaToMsf(std::int32_t lba);
Msf FramesToMsf(std::int32_t blocks);
