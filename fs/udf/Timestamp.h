#pragma once
// The UDF timestamp (ECMA-167 1/7.3) and its conversions to and from Windows system times.
// Timestamps made here hold local standard time (daylight saving taken out) with the zone's
// offset from UTC; -2047 as offset means that no zone is given.
#include "core/Win32.h"

#include <cstdint>

namespace fs::udf {

// ECMA-167 1/7.3 Timestamp (12 bytes, little-endian).
struct Timestamp {
    static constexpr std::size_t kSize = 12;
    static constexpr std::int16_t kNoTimeZone = -2047;
    static constexpr std::uint16_t kLocalTime = 1;

    std::uint16_t typeAndTimeZone = 0;  // bits 12-15 type, bits 0-11 signed minutes from UTC
    std::int16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint8_t centiseconds = 0;
    std::uint8_t hundredsOfMicroseconds = 0;
    std::uint8_t microseconds = 0;

    std::uint16_t type() const { return typeAndTimeZone >> 12; }
    // The 12-bit offset sign-extended.
    std::int16_t timeZone() const;
    void setTypeAndTimeZone(std::uint16_t type, std::int16_t minutes);

    // From 12 bytes of a descriptor; false (and a zero timestamp) when fewer are there.
    static bool parse(const std::uint8_t* bytes, std::size_t size, Timestamp& out);
    void store(std::uint8_t* out) const;
};

// What the zone's rules say of a moment: none (the zone has no daylight saving), standard
// time or daylight time.
enum class DaylightState { None = 0, Standard = 1, Daylight = 2 };

// The system's local time in the system's zone.
void MakeCurrentTimestamp(Timestamp& out);
// A given local time in the system's zone.
void MakeTimestamp(Timestamp& out, const SYSTEMTIME& local);
// A given local time in the given zone; zoneId is what GetTimeZoneInformation answered with
// it (TIME_ZONE_ID_INVALID: no zone known).
void MakeTimestamp(Timestamp& out, const SYSTEMTIME& local, const TIME_ZONE_INFORMATION& zone, DWORD zoneId);

// Local nanoseconds since 1601 against the zone's transition rules.
DaylightState GetDaylightState(std::uint64_t localNanoseconds, const TIME_ZONE_INFORMATION& zone);

// The timestamp as a UTC system time (an offset of -2047 counts as UTC; the type is not
// consulted). False when the fields are no valid date.
bool TimestampToSystemTime(SYSTEMTIME& out, const Timestamp& timestamp);

} // namespace fs::udf
