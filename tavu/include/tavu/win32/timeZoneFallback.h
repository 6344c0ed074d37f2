#pragma once
// The daylight-saving rules of a zone record, for systems without the Windows conversions
// between UTC and a zone's local time. Biases are minutes as the zone record counts them:
// UTC = local time + bias.
#include "tavu/win32/windowsApi.h"

#include <cstdint>

namespace tavu::win32 {

// Where a moment stands against a transition rule of the zone record (month, occurrence 1 to
// 5 of a weekday in it, hour, minute): -1 before, 0 at, +1 after. Occurrence 5 means the last
// such weekday of the month.
int compareWithTransition(const SYSTEMTIME& moment, const SYSTEMTIME& rule);

// The bias in force at a local wall-clock moment.
std::int32_t fallbackBiasForLocal(const TIME_ZONE_INFORMATION& zone, const SYSTEMTIME& local);

// The bias in force at a UTC moment (microseconds since 1900).
std::int32_t fallbackBiasForUTC(const TIME_ZONE_INFORMATION& zone, std::int64_t utcMicros);

} // namespace tavu::win32
