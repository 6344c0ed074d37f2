#pragma once
// The library's zoned time and the two ECMA-119 date forms: the 17-byte form of the volume
// descriptors (8.4.26.1) and the 7-byte form of directory records (9.1.5).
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

// The library clock's instant with the machine's zone offset for it.
ZonedTime CurrentZonedTime();

void FormatVolumeDate(std::uint8_t out[17], const ZonedTime& time);
void FormatRecordDate(std::uint8_t out[7], const ZonedTime& time);
// Fields that name no calendar time (an unset all-zero date, month 0, a non-digit) or a
// time past the instant's range give the zero time {0, 0}.
ZonedTime ParseVolumeDate(const std::uint8_t in[17]);
ZonedTime ParseRecordDate(const std::uint8_t in[7]);

} // namespace orbx
