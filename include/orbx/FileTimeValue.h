#pragma once
// A moment as the file-system objects hand it out: UTC and the local offset that applied
// then. Local time = utc + localOffset.
#include <cstdint>

namespace orbx {

struct FileTimeValue {
    std::int64_t localOffset;  // local time minus UTC, nanoseconds
    std::uint64_t utc;         // nanoseconds since 1601-01-01 00:00 UTC
};
static_assert(sizeof(FileTimeValue) == 16);

} // namespace orbx
