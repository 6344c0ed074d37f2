#pragma once
// File times as the project's nodes take them: the UTC instant with the zone offset that
// applied on that date, not today's, so that a reader turning the recorded local time back
// gets the source's UTC time on either side of a daylight-saving change.
#include "orbx/FileTimeValue.h"

#include <windows.h>

#include <cstdint>

namespace host {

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
