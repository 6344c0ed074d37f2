#pragma once
// The state of a random-access area as "ReadTrackState" fills it (caller-allocated). The
// implementations set blockSize to 2048 and every other field to 0 before reading anything.
#include <cstdint>

struct TrackState {
    std::int64_t start = 0;      // first block of the area
    std::int64_t size = 0;       // blocks of the area
    std::int64_t blockSize = 2048;
    std::int64_t used = 0;       // blocks that hold data or are usable
    // [0] background format has not covered the area, [1] background formatting runs,
    // [2] random-writable feature current, [3]..[6] usability ([4] write, [5] read).
    std::uint8_t flags[7] = {};
    std::uint32_t maxWriteSpeed = 0;  // kB/s
    std::uint32_t maxReadSpeed = 0;   // kB/s
};
