#pragma once
// The arithmetic of an audio CD made from segments: the pregap of each track, the estimated
// playing time and the room a disc has left. Pauses are seconds; a pause outside 0 to 5
// (the segments' -1.0 included) asks for the default, and a default outside 0 to 5 counts as
// the standard 2 seconds. Track 1 always has the standard pregap.
#include <cstdint>
#include <span>

namespace orbx {

inline constexpr std::int32_t kCDAudioBlockBytes = 2352;
inline constexpr std::int32_t kCDBlocksPerSecond = 75;
inline constexpr std::int32_t kStandardPregapBlocks = 150;
inline constexpr double kStandardPauseSeconds = 2.0;
inline constexpr std::int32_t kMaxAudioTracks = 99;

// What the estimates need of one segment.
struct AudioSegmentFacts {
    double pause = -1.0;     // seconds; -1.0: the default
    double duration = 0.0;   // seconds
    std::int64_t size = 0;   // bytes of CD audio; 0 or less: unknown
};

// Blocks of pregap in front of track index (0 for track 1).
std::int32_t TrackPregapBlocks(std::int32_t index, double pause, double defaultPause);
// Seconds of all segments with their pauses; track 1's pause counts as 2 seconds.
double EstimatedSeconds(std::span<const AudioSegmentFacts> segments, double defaultPause);
// (capacity - the segments' blocks - 150 per track after the first) x 2352, with trackCount
// tracks on the disc; a segment's blocks come from its size, else from its duration, rounded
// up. Pauses are not looked at.
std::int64_t RemainingPayloadBytes(std::span<const AudioSegmentFacts> segments, std::int32_t trackCount,
                                   std::uint64_t capacityBlocks);

} // namespace orbx
