#pragma once
// What the data-disc images learn from the disc they are to be written to: whether it is
// ready, its recommended alignment, and where the next track goes when the disc already
// holds a session and is written once, in order.
#include <cstdint>

namespace orbx {

class ICDR;
class IFilesystemDiscInfo;

struct DataDiscTrackPlace {
    std::int32_t mode = 1;    // the track's mode, 1 for mode-1 data
    std::int64_t gap = 0;     // blocks of gap right before the track
    std::int64_t start = 0;   // the track's first block: the new session's start
};

// Fills place from the target's own state; alignment keeps its value when the target
// recommends none. False when the target is not ready, or when a written-once disc with a
// session tells no session/track state or its model takes no further track.
bool FindDataDiscTrackPlace(ICDR* target, std::uint32_t& alignment, DataDiscTrackPlace& place);

// The target's free blocks from the new session's start on (its writable blocks).
std::uint64_t DataDiscTargetCapacity(ICDR* target);

// A CD of any kind: padding and post-gap of 150 blocks.
bool IsCDTarget(ICDR* target);

// UDF revisions from 2.50 on want the volume's data aligned to at least 32 blocks.
inline constexpr std::uint32_t kUdfAlignedRevision = 0x250;
inline constexpr std::uint32_t kUdfMinAlignment = 32;

} // namespace orbx
