#include "host/FileTimes.h"

#include <cstdint>
#include <cstdio>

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

constexpr std::uint64_t kLastTicks = ~std::uint64_t(0) / kNsPerTick;

std::string textOf(std::uint64_t ticks)
{
    SYSTEMTIME st{};
    const FILETIME ft = fileTimeOf(ticks);
    if (!FileTimeToSystemTime(&ft, &st))
        return "?";
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", unsigned(st.wYear), unsigned(st.wMonth),
                  unsigned(st.wDay), unsigned(st.wHour), unsigned(st.wMinute), unsigned(st.wSecond));
    return text;
}

// The year of the zone's clock time of a recorded value, 0 before 1601.
int localYear(const orbx::FileTimeValue& value)
{
    const std::int64_t ticks = std::int64_t(value.utc / kNsPerTick) + value.localOffset / std::int64_t(kNsPerTick);
    SYSTEMTIME st{};
    const FILETIME ft = fileTimeOf(std::uint64_t(ticks));
    return ticks >= 0 && FileTimeToSystemTime(&ft, &st) ? st.wYear : 0;
}

} // namespace

std::uint64_t nanosecondsOf(std::uint64_t ticks) { return ticks > kLastTicks ? ~std::uint64_t(0) : ticks * kNsPerTick; }

std::string heldTimeNote(const char* what, std::uint64_t sourceTicks, const orbx::FileTimeValue& recorded, bool isoTree)
{
    // No zone's offset reaches a day: a time between these days is recorded as it is.
    constexpr std::uint64_t kTicksPerDay = 864'000'000'000;
    if (sourceTicks >= 109'208 * kTicksPerDay && sourceTicks < 202'708 * kTicksPerDay)  // 1900-01-02, 2155-12-31
        return {};
    const bool pastClock = sourceTicks > kLastTicks;
    const int year = localYear(recorded);
    const bool early = isoTree && year < 1900, late = isoTree && year > 2155;
    if (!pastClock && !early && !late)
        return {};
    std::string note = std::string(what) + " " + textOf(sourceTicks) + " UTC, recorded";
    if (pastClock)
        note += " as " + textOf(kLastTicks) + " UTC (the latest time the library holds)";
    if (pastClock && (early || late))
        note += " and";
    if (early || late)
        note += std::string(" in ISO 9660 and Joliet as ") + (early ? "1900-01-01 00:00:00" : "2155-12-31 23:59:59")
                + " local time (the " + (early ? "earliest" : "latest") + " their records hold)";
    return note;
}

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
    return {steady_ ? offsetNs_ : offsetAt(utc), nanosecondsOf(ticks)};
}

} // namespace host
