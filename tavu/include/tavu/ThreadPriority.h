#pragma once
#include <cstdint>

namespace tavu {

// Any value outside this list selects normal.
enum class ThreadPriority : std::int32_t {
    idle = 0,
    lowest = 1,
    belowNormal = 2,
    normal = 3,
    aboveNormal = 4,
    highest = 5,
    timeCritical = 6,
};

} // namespace tavu
