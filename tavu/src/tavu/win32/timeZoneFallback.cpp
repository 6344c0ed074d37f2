#include "tavu/win32/timeZoneFallback.h"

#include "tavu/win32/fileTime.h"

namespace tavu::win32 {

namespace {

constexpr std::int64_t MicrosPerMinute = 60000000LL;
constexpr int DaysPerWeek = 7;

int sign(int difference)
{
    return difference < 0 ? -1 : 1;
}

int daysInMonth(int year, int month)
{
    static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && leap) return 29;
    return month >= 1 && month <= 12 ? Days[month - 1] : 0;
}

int weekdayOfFirst(const SYSTEMTIME& moment)
{
    SYSTEMTIME first{};
    first.wYear = moment.wYear;
    first.wMonth = moment.wMonth;
    first.wDay = 1;
    std::int64_t micros = 0;
    SYSTEMTIME normalised{};
    if (!systemTimeToMicroseconds(first, micros) || !microsecondsToSystemTime(micros, normalised)) return 0;
    return normalised.wDayOfWeek;
}

// The day of the rule's occurrence in the moment's month; 0 for occurrence 0.
int transitionDay(const SYSTEMTIME& moment, const SYSTEMTIME& rule)
{
    int firstWeekday = weekdayOfFirst(moment);
    int wanted = rule.wDayOfWeek;
    int candidate = 1 + wanted - firstWeekday + (firstWeekday > wanted ? DaysPerWeek : 0);
    int last = daysInMonth(moment.wYear, moment.wMonth);
    int day = 0;
    for (int occurrence = 1; occurrence <= rule.wDay && candidate <= last; ++occurrence) {
        day = candidate;
        candidate += DaysPerWeek;
    }
    return day;
}

bool hasDaylightSaving(const TIME_ZONE_INFORMATION& zone)
{
    return zone.DaylightDate.wMonth != 0;
}

bool isNorthern(const TIME_ZONE_INFORMATION& zone)
{
    return zone.DaylightDate.wMonth < zone.StandardDate.wMonth;
}

} // namespace

int compareWithTransition(const SYSTEMTIME& moment, const SYSTEMTIME& rule)
{
    if (moment.wMonth != rule.wMonth) return sign(moment.wMonth - rule.wMonth);
    int day = transitionDay(moment, rule);
    if (moment.wDay != day) return sign(moment.wDay - day);
    if (moment.wHour != rule.wHour) return sign(moment.wHour - rule.wHour);
    if (moment.wMinute != rule.wMinute) return sign(moment.wMinute - rule.wMinute);
    return moment.wSecond != 0 || moment.wMilliseconds != 0 ? 1 : 0;
}

std::int32_t fallbackBiasForLocal(const TIME_ZONE_INFORMATION& zone, const SYSTEMTIME& local)
{
    if (!hasDaylightSaving(zone)) return zone.Bias;
    int toDaylight = compareWithTransition(local, zone.DaylightDate);
    int toStandard = compareWithTransition(local, zone.StandardDate);
    bool daylight = isNorthern(zone) ? toDaylight >= 0 && toStandard < 0 : !(toDaylight < 0 && toStandard >= 0);
    return zone.Bias + (daylight ? zone.DaylightBias : zone.StandardBias);
}

std::int32_t fallbackBiasForUTC(const TIME_ZONE_INFORMATION& zone, std::int64_t utcMicros)
{
    if (!hasDaylightSaving(zone)) return zone.Bias;
    SYSTEMTIME asStandard{};
    SYSTEMTIME asDaylight{};
    if (!microsecondsToSystemTime(utcMicros - (zone.Bias + zone.StandardBias) * MicrosPerMinute, asStandard) ||
        !microsecondsToSystemTime(utcMicros - (zone.Bias + zone.DaylightBias) * MicrosPerMinute, asDaylight))
        return zone.Bias + zone.StandardBias;
    int a = compareWithTransition(asStandard, zone.DaylightDate);
    int b = compareWithTransition(asDaylight, zone.StandardDate);
    bool northern = isNorthern(zone);
    bool daylight;
    if (asStandard.wYear == asDaylight.wYear) {
        daylight = northern ? a >= 0 && b < 0 : a >= 0 || b < 0;
    } else if (asDaylight.wYear > asStandard.wYear) {
        daylight = northern ? false : a >= 0;
    } else {
        daylight = northern ? b < 0 : true;
    }
    return zone.Bias + (daylight ? zone.DaylightBias : zone.StandardBias);
}

} // namespace tavu::win32
