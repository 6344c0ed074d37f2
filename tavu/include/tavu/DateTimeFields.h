#pragma once
#include <cstdint>

namespace tavu {

// A broken-down date and time. Which operation fills which field is said with each
// operation of ITimeManager.
struct DateTimeFields {
    std::int32_t year = 0;
    std::int32_t month = 0;        // 1 to 12
    std::int32_t day = 0;          // 1 to 31
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::int32_t millisecond = 0;
    std::int32_t microsecond = 0;  // within the millisecond
    std::int32_t dayOfWeek = 0;    // 0 = Sunday
    // Minutes of local time ahead of UTC.
    std::int32_t offsetMinutes = 0;
    // The zone's standard offset, microseconds.
    std::int64_t standardOffset = 0;
    // The offset that was added to the UTC time value to obtain the fields, microseconds.
    std::int64_t appliedOffset = 0;
};

static_assert(sizeof(DateTimeFields) == 14 * 4, "fourteen 32-bit fields");

} // namespace tavu
