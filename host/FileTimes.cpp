#include "host/FileTimes.h"

#include <cstdint>

namespace host {

namespace {

constexpr std::uint64_t kNsPerTick = 100;
constexpr std::int64_t kNsPerMinute = 60'000'000'000;

std::uint64_t ticksOf(const FILETIME& ft)
{
    return (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

} // namespace

orbx::FileTimeValue fileTimeValueOf(const FILETIME& utc)
{
    const std::uint64_t utcNs = ticksOf(utc) * kNsPerTick;
    // The offset is taken between whole milliseconds, as SYSTEMTIME holds no finer part.
    SYSTEMTIME st{}, local{};
    FILETIME whole{}, localFt{};
    if (FileTimeToSystemTime(&utc, &st) && SystemTimeToFileTime(&st, &whole) &&
        SystemTimeToTzSpecificLocalTime(nullptr, &st, &local) && SystemTimeToFileTime(&local, &localFt))
        return {std::int64_t(ticksOf(localFt) - ticksOf(whole)) * std::int64_t(kNsPerTick), utcNs};
    // A date the system does not convert keeps the zone's standard offset.
    TIME_ZONE_INFORMATION zone{};
    if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID)
        return {0, utcNs};
    return {-std::int64_t(zone.Bias + zone.StandardBias) * kNsPerMinute, utcNs};
}

} // namespace host
