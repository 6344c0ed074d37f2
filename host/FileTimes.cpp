#include "host/FileTimes.h"

#include <cstdint>

namespace host {

namespace {

constexpr std::uint64_t kNsPerTick = 100;
constexpr std::int64_t kNsPerMinute = 60'000'000'000;
constexpr std::uint64_t kTicksPerMinute = 600'000'000;
constexpr std::uint64_t kTicksPerMs = 10'000;

std::uint64_t ticksOf(const FILETIME& ft)
{
    return (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME fileTimeOf(std::uint64_t ticks)
{
    return {DWORD(ticks), DWORD(ticks >> 32)};
}

// The zone offset at utc in ns.
std::int64_t offsetAt(const FILETIME& utc)
{
    // The offset is taken between whole milliseconds, as SYSTEMTIME holds no finer part.
    SYSTEMTIME st{}, local{};
    FILETIME whole{}, localFt{};
    if (FileTimeToSystemTime(&utc, &st) && SystemTimeToFileTime(&st, &whole) &&
        SystemTimeToTzSpecificLocalTime(nullptr, &st, &local) && SystemTimeToFileTime(&local, &localFt))
        return std::int64_t(ticksOf(localFt) - ticksOf(whole)) * std::int64_t(kNsPerTick);
    // A date the system does not convert keeps the zone's standard offset.
    TIME_ZONE_INFORMATION zone{};
    if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID)
        return 0;
    return -std::int64_t(zone.Bias + zone.StandardBias) * kNsPerMinute;
}

} // namespace

orbx::FileTimeValue FileTimeValues::of(const FILETIME& utc)
{
    const std::uint64_t ticks = ticksOf(utc);
    const std::uint64_t minute = ticks / kTicksPerMinute;
    if (minute != minute_) {
        const std::uint64_t first = minute * kTicksPerMinute;
        const std::uint64_t last = first + kTicksPerMinute - kTicksPerMs;
        offsetNs_ = offsetAt(fileTimeOf(first));
        steady_ = offsetAt(fileTimeOf(last)) == offsetNs_;
        minute_ = minute;
    }
    return {steady_ ? offsetNs_ : offsetAt(utc), ticks * kNsPerTick};
}

} // namespace host
