#include "audio/AudioCDLayout.h"

#include <cmath>

namespace orbx {

namespace {

bool usablePause(double seconds)
{
    return seconds >= 0.0 && seconds <= 5.0;
}

double effectiveDefault(double defaultPause)
{
    return usablePause(defaultPause) ? defaultPause : kStandardPauseSeconds;
}

} // namespace

std::int32_t TrackPregapBlocks(std::int32_t index, double pause, double defaultPause)
{
    if (index == 0)
        return kStandardPregapBlocks;
    const double seconds = usablePause(pause) ? pause : effectiveDefault(defaultPause);
    return static_cast<std::int32_t>(seconds * kCDBlocksPerSecond);
}

double EstimatedSeconds(std::span<const AudioSegmentFacts> segments, double defaultPause)
{
    double total = 0.0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const double pause = i == 0 ? kStandardPauseSeconds
                             : usablePause(segments[i].pause) ? segments[i].pause
                                                              : effectiveDefault(defaultPause);
        total += pause + segments[i].duration;
    }
    return total;
}

std::int64_t RemainingPayloadBytes(std::span<const AudioSegmentFacts> segments, std::int32_t trackCount,
                                   std::uint64_t capacityBlocks)
{
    const std::int64_t gaps = trackCount >= 1 ? std::int64_t{trackCount} * kStandardPregapBlocks - kStandardPregapBlocks : 0;
    std::int64_t used = 0;
    for (const AudioSegmentFacts& s : segments)
        used += s.size > 0 ? (s.size + kCDAudioBlockBytes - 1) / kCDAudioBlockBytes
                           : static_cast<std::int64_t>(std::ceil(s.duration * kCDBlocksPerSecond));
    return (static_cast<std::int64_t>(capacityBlocks) - used - gaps) * kCDAudioBlockBytes;
}

} // namespace orbx
