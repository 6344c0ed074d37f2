#include "stream/LocalTime.h"

namespace orbx {

namespace {

constexpr std::uint64_t kNsPerTick = 100;
constexpr std::int64_t kNsPerMinute = 60'000'000'000;
constexpr std::int64_t kTicksPerMinute = 600'000'000;
constexpr int kWeekDays = 7;

FILETIME toFileTime(std::uint64_t ticks)
{
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

std::uint64_t ticksOf(const FILETIME& ft)
{
    return (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

bool systemTimeOf(std::uint64_t ticks, SYSTEMTIME& st)
{
    FILETIME ft = toFileTime(ticks);
    return FileTimeToSystemTime(&ft, &st) != 0;
}

int daysInMonth(int year, int month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[(month - 1) % 12];
}

int sign(int a, int b)
{
    return a < b ? -1 : 1;
}

} // namespace

std::uint64_t NanosecondsToFileTime(std::uint64_t ns)
{
    return ns / kNsPerTick;
}

std::uint64_t FileTimeToNanoseconds(std::uint64_t ticks)
{
    return ticks > ~std::uint64_t(0) / kNsPerTick ? ~std::uint64_t(0) : ticks * kNsPerTick;
}

FileTimeValue FileTimeValueOf(const FILETIME& ft)
{
    const std::uint64_t ticks = ticksOf(ft);
    const std::uint64_t utc = FileTimeToNanoseconds(ticks);
    if (utc / kNsPerTick == ticks)
        return {static_cast<std::int64_t>(UtcToLocalNanoseconds(utc, false) - utc), utc};
    // A time held at the clock's end keeps the offset of its own date, as a reader turning
    // the recorded local time back expects.
    SYSTEMTIME st{}, local{};
    FILETIME localFt{};
    if (FileTimeToSystemTime(&ft, &st) && SystemTimeToTzSpecificLocalTime(nullptr, &st, &local)
        && SystemTimeToFileTime(&local, &localFt))
        return {std::int64_t(ticksOf(localFt) - ticks) * std::int64_t(kNsPerTick), utc};
    TIME_ZONE_INFORMATION zone{};
    GetTimeZoneInformation(&zone);
    return {-std::int64_t(zone.Bias + zone.StandardBias) * kNsPerMinute, utc};
}

FileTimeValue CurrentFileTimeValue()
{
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    return FileTimeValueOf(ft);
}

int CompareWithTransitionDate(const SYSTEMTIME& t, const SYSTEMTIME& rule)
{
    if (t.wMonth != rule.wMonth)
        return sign(t.wMonth, rule.wMonth);
    int firstWeekday = ((t.wDayOfWeek - (t.wDay - 1)) % kWeekDays + kWeekDays) % kWeekDays;
    int day = 1 + ((rule.wDayOfWeek - firstWeekday) % kWeekDays + kWeekDays) % kWeekDays;
    int last = daysInMonth(t.wYear, t.wMonth);
    for (int occurrence = 1; occurrence < rule.wDay && day + kWeekDays <= last; ++occurrence)
        day += kWeekDays;
    if (t.wDay != day)
        return sign(t.wDay, day);
    if (t.wHour != rule.wHour)
        return sign(t.wHour, rule.wHour);
    if (t.wMinute != rule.wMinute)
        return sign(t.wMinute, rule.wMinute);
    return (t.wSecond || t.wMilliseconds) ? 1 : 0;
}

std::uint64_t UtcToLocalByRules(std::uint64_t utcNs, const TIME_ZONE_INFORMATION& zone)
{
    std::int64_t bias = zone.Bias;
    if (zone.DaylightDate.wMonth != 0) {
        std::uint64_t ticks = NanosecondsToFileTime(utcNs);
        SYSTEMTIME st1{}, st2{};
        systemTimeOf(ticks - std::int64_t(zone.Bias + zone.StandardBias) * kTicksPerMinute, st1);
        systemTimeOf(ticks - std::int64_t(zone.Bias + zone.DaylightBias) * kTicksPerMinute, st2);
        int r1 = CompareWithTransitionDate(st1, zone.DaylightDate);
        int r2 = CompareWithTransitionDate(st2, zone.StandardDate);
        if (st1.wYear != st2.wYear) {
            if (st2.wYear <= st1.wYear)
                r1 = 1;
            else
                r2 = 1;
        }
        bool standard = zone.DaylightDate.wMonth < zone.StandardDate.wMonth ? (r1 < 0 || r2 >= 0)
                                                                             : (r1 < 0 && r2 >= 0);
        bias += standard ? zone.StandardBias : zone.DaylightBias;
    }
    return utcNs - static_cast<std::uint64_t>(bias * kNsPerMinute);
}

std::uint64_t UtcToLocalNanoseconds(std::uint64_t utcNs, bool ownRules)
{
    SYSTEMTIME st{};
    FILETIME t{};
    // Whole milliseconds, as the system conversion works in them.
    if (systemTimeOf(NanosecondsToFileTime(utcNs), st) && SystemTimeToFileTime(&st, &t) && !ownRules) {
        SYSTEMTIME local{};
        FILETIME localFt{};
        if (SystemTimeToTzSpecificLocalTime(nullptr, &st, &local) && SystemTimeToFileTime(&local, &localFt))
            return utcNs + (ticksOf(localFt) - ticksOf(t)) * kNsPerTick;
    }
    TIME_ZONE_INFORMATION zone{};
    GetTimeZoneInformation(&zone);
    return UtcToLocalByRules(utcNs, zone);
}

} // namespace orbx
