#pragma once
// The zoned time that file-system nodes give and take (INode slots 9 and 12).
#include <cstdint>

namespace orbx {

// Local time minus UTC, and the UTC instant, both in nanoseconds; the instant counts from
// 1601-01-01 00:00 UTC. The instant is unsigned: 2^63 ns after 1601 is already 1893, and
// 2^64 ns reaches into 2185, past every date a directory record can hold.
struct ZonedTime {
    std::int64_t offset = 0;
    std::uint64_t utc = 0;
    friend bool operator==(const ZonedTime&, const ZonedTime&) = default;
};

// An offset that marks a time without zone: it is written as the UTC clock with offset 0.
inline constexpr std::int64_t kNoZoneOffset = std::int64_t(0xE000000000000001ull);

} // namespace orbx
