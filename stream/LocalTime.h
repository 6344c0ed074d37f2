#pragma once
// UTC to local time for the file time values of the file-system objects, by the system's
// conversion or by the time zone's own rules. Times are nanoseconds since 1601-01-01 UTC.
#include "core/Win32.h"
#include "orbx/FileTimeValue.h"

#include <cstdint>

namespace orbx {

// ns / 100, the remainder dropped.
std::uint64_t NanosecondsToFileTime(std::uint64_t ns);
// Local nanoseconds of the moment in the active time zone. Without ownRules the system's
// conversion is used, and the zone's rules only when it fails.
std::uint64_t UtcToLocalNanoseconds(std::uint64_t utcNs, bool ownRules);
// ticks * 100; a file time past the nanoseconds' range (2185-07-21 23:34:33 UTC) is held at
// its end rather than wrapped round to 1601.
std::uint64_t FileTimeToNanoseconds(std::uint64_t ticks);
// A system file time (100-nanosecond ticks, UTC) with the local offset that applied then.
FileTimeValue FileTimeValueOf(const FILETIME& ft);
// The current moment so.
FileTimeValue CurrentFileTimeValue();
// The same computed from the given zone's rules.
std::uint64_t UtcToLocalByRules(std::uint64_t utcNs, const TIME_ZONE_INFORMATION& zone);
// -1, 0 or 1: t before, at or after the transition that rule names in t's year (day 1 to 5
// of the rule is the occurrence of its weekday in the month, 5 the last one).
int CompareWithTransitionDate(const SYSTEMTIME& t, const SYSTEMTIME& rule);

} // namespace orbx
