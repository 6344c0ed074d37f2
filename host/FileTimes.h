#pragma once
// File times as the project's nodes take them: the UTC instant with the zone offset that
// applied on that date, not today's, so that a reader turning the recorded local time back
// gets the source's UTC time on either side of a daylight-saving change.
#include "orbx/FileTimeValue.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace host {

// 100-nanosecond ticks since 1601 as the library's nanoseconds: a time past their end
// (2185-07-21 23:34:33 UTC) is held there rather than wrapped round to 1615.
std::uint64_t nanosecondsOf(std::uint64_t ticks);

// What the image makes of a source's time, said to the user: empty when every tree records it
// as it is; otherwise "<what> <its UTC time>, recorded as ..." with the times held at the end
// of the library's clock (every tree) and, when the image has an ISO 9660 tree, at the years
// its records hold (1900 to 2155 of the zone's clock). what: "last written", "created".
// recorded: the value the node took for sourceTicks.
std::string heldTimeNote(const char* what, std::uint64_t sourceTicks, const orbx::FileTimeValue& recorded, bool isoTree);

// The system's conversion costs about 2 µs under Wine, twice a file, and the files of a tree
// mostly share a few minutes: the offset is kept for the minute last asked. A minute counts as
// one offset when its first and last milliseconds have the same one; one that holds a change
// of offset is left to the system, file by file.
class FileTimeValues {
public:
    orbx::FileTimeValue of(const FILETIME& utc);

private:
    std::uint64_t minute_ = ~std::uint64_t(0);
    std::int64_t offsetNs_ = 0;
    bool steady_ = false;
};

} // namespace host
