#pragma once
// The four video targets and what can be wrong for each of them.
#include <cstdint>

namespace svcdmpeg {

enum Target : int { TargetVideoCD11 = 0, TargetVideoCD20 = 1, TargetSuperVideoCD = 2, TargetDVDVideo = 3 };
constexpr int TargetCount = 4;

namespace problem {
constexpr std::uint64_t PictureSize = 0x01;
constexpr std::uint64_t FrameRate = 0x02;
constexpr std::uint64_t VideoBitRate = 0x04;
constexpr std::uint64_t AudioBitRate = 0x08;
constexpr std::uint64_t PixelAspect = 0x10;
constexpr std::uint64_t VideoLayout = 0x20;
constexpr std::uint64_t AudioLayout = 0x40;
constexpr std::uint64_t Multiplex = 0x80;
} // namespace problem

// Problem bits of one packet (or of a whole source) per target.
struct TargetProblems {
    std::uint64_t bits[TargetCount] = {};

    void AddVideoCDs(std::uint64_t b) { bits[0] |= b; bits[1] |= b; }
    void AddVideoCDsAndSuper(std::uint64_t b) { AddVideoCDs(b); bits[2] |= b; }
    void AddAll(std::uint64_t b) { AddVideoCDsAndSuper(b); bits[3] |= b; }
};

} // namespace svcdmpeg
