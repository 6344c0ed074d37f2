#include "tavu/CDateTime.h"
#include "tavu/ITimeManager.h"
#include "tavu/P.h"
#include "tavu/stringConv.h"
#include "tavu/win32/CTimeManager.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/fileTime.h"
#include "tavu/win32/timeZoneFallback.h"
#include "tavu/win32/versionTests.h"
#include "tavu/win32/windowsApi.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavu;
using win32::CTimeManager;

namespace {

constexpr std::int64_t MicrosPerMinute = 60000000LL;
constexpr std::int64_t MicrosPerHour = 60 * MicrosPerMinute;
constexpr std::int64_t MicrosPerDay = 24 * MicrosPerHour;

std::string utf8(const String& s)
{
    String u = toUTF8(s);
    return std::string(reinterpret_cast<const char*>(u.data()), static_cast<std::size_t>(u.byteLength()));
}

SYSTEMTIME at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0)
{
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    time.wMilliseconds = static_cast<WORD>(millisecond);
    return time;
}

std::int64_t micros(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    std::int64_t value = 0;
    EXPECT_TRUE(win32::systemTimeToMicroseconds(at(year, month, day, hour, minute, second), value));
    return value;
}

TIME_ZONE_INFORMATION fixedZone(LONG bias)
{
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = bias;
    return zone;
}

// A transition rule: the occurrence of a weekday in a month, at an hour.
SYSTEMTIME rule(int month, int occurrence, int weekday, int hour)
{
    SYSTEMTIME time{};
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(occurrence);
    time.wDayOfWeek = static_cast<WORD>(weekday);
    time.wHour = static_cast<WORD>(hour);
    return time;
}

// One hour ahead in winter, two in summer: last Sunday of March 02:00 to last Sunday of
// October 03:00.
TIME_ZONE_INFORMATION centralEurope()
{
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = -60;
    zone.DaylightBias = -60;
    zone.DaylightDate = rule(3, 5, 0, 2);
    zone.StandardDate = rule(10, 5, 0, 3);
    return zone;
}

// Ten hours ahead, eleven in the southern summer: first Sunday of October 02:00 to first
// Sunday of April 03:00.
TIME_ZONE_INFORMATION southEastAustralia()
{
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = -600;
    zone.DaylightBias = -60;
    zone.DaylightDate = rule(10, 1, 0, 2);
    zone.StandardDate = rule(4, 1, 0, 3);
    return zone;
}

std::int64_t g_now = 0;
std::int64_t fakeClock()
{
    return g_now;
}

// Puts a fixed clock in place for one scope.
class FixedClock {
public:
    explicit FixedClock(std::int64_t now) : previous_(win32::setClockFunction(fakeClock)) { g_now = now; }
    ~FixedClock() { win32::setClockFunction(previous_); }

private:
    win32::ClockFunction previous_;
};

bool windows9x(win32::WindowsVersion& out)
{
    out = {1, 4, 90, 0};
    return true;
}

TEST(TimeManagerTest, TimeValuesToUTCFields)
{
    P<CTimeManager> manager = P<CTimeManager>::adopt(new CTimeManager(fixedZone(0)));
    DateTimeFields fields;
    manager->microsToSystemFields(fields, 0);
    EXPECT_EQ(fields.year, 1900);
    EXPECT_EQ(fields.month, 1);
    EXPECT_EQ(fields.day, 1);
    EXPECT_EQ(fields.hour, 0);
    EXPECT_EQ(fields.dayOfWeek, 1);
    manager->microsToSystemFields(fields, MicrosPerDay);
    EXPECT_EQ(fields.day, 2);
    manager->microsToSystemFields(fields, 7 * 1000000LL + 1500);
    EXPECT_EQ(fields.second, 7);
    EXPECT_EQ(fields.millisecond, 1);
    EXPECT_EQ(fields.microsecond, 500);
    EXPECT_EQ(fields.offsetMinutes, 0);
    EXPECT_EQ(fields.appliedOffset, 0);
    manager->millisToSystemFields(fields, 1500);
    EXPECT_EQ(fields.second, 1);
    EXPECT_EQ(fields.millisecond, 500);
}

TEST(TimeManagerTest, LocalFieldsInAZoneTwoHoursAhead)
{
    P<CTimeManager> manager = P<CTimeManager>::adopt(new CTimeManager(fixedZone(-120)));
    // Late in the UTC day, with a fraction below the millisecond.
    std::int64_t value = micros(2023, 12, 31, 23, 10, 5) + 1500;
    DateTimeFields utc;
    DateTimeFields local;
    manager->microsToSystemFields(utc, value);
    manager->microsToLocalFields(local, value);
    EXPECT_EQ(local.year, 2024);
    EXPECT_EQ(local.month, 1);
    EXPECT_EQ(local.day, 1);
    EXPECT_EQ(local.hour, 1);
    EXPECT_EQ(local.minute, utc.minute);
    EXPECT_EQ(local.millisecond, 1);
    EXPECT_EQ(local.microsecond, 500);
    EXPECT_EQ(local.offsetMinutes, 120);
    EXPECT_EQ(local.appliedOffset, 7200000000LL);
    EXPECT_EQ(local.standardOffset, 7200000000LL);
    EXPECT_EQ(utc.offsetMinutes, 0);
    EXPECT_EQ(utc.standardOffset, 0);
    EXPECT_EQ(manager->getOffsetAt(value), 2 * MicrosPerHour);
    EXPECT_EQ(manager->getStandardOffset(), 2 * MicrosPerHour);
    EXPECT_EQ(manager->localToSystemMicros(manager->systemToLocalMicros(value)), value);
}

TEST(TimeManagerTest, LocalTimeNowCarriesTheZoneOffset)
{
    struct Case { LONG bias; std::int32_t offset; int localDay; int localHour; int localMinute; };
    const Case cases[] = {
        {-120, 120, 2, 0, 20},
        {-330, 330, 2, 3, 50},
        {0, 0, 1, 22, 20},
        {300, -300, 1, 17, 20},
    };
    FixedClock clock(micros(2024, 3, 1, 22, 20, 30) + 250000);
    for (const Case& c : cases) {
        P<CTimeManager> manager = P<CTimeManager>::adopt(new CTimeManager(fixedZone(c.bias)));
        DateTimeFields local;
        manager->getLocalTime(local);
        EXPECT_EQ(local.offsetMinutes, c.offset) << c.bias;
        EXPECT_EQ(local.month, 3);
        EXPECT_EQ(local.day, c.localDay) << c.bias;
        EXPECT_EQ(local.hour, c.localHour) << c.bias;
        EXPECT_EQ(local.minute, c.localMinute) << c.bias;
        EXPECT_EQ(local.second, 30);
        EXPECT_EQ(local.millisecond, 0);
        DateTimeFields utc;
        manager->getSystemTime(utc);
        EXPECT_EQ(utc.day, 1);
        EXPECT_EQ(utc.hour, 22);
        EXPECT_EQ(utc.millisecond, 0);
        EXPECT_EQ(utc.offsetMinutes, 0);
        EXPECT_EQ(manager->getCurrentTimeMicros() / 1000, manager->getCurrentTimeMillis());
    }
}

TEST(TimeManagerTest, RecordsRoundTripAndTheirCallersRecords)
{
    P<CTimeManager> manager = P<CTimeManager>::adopt(new CTimeManager(fixedZone(-60)));
    const SYSTEMTIME dates[] = {at(1900, 1, 1), at(1900, 2, 28, 23, 59, 59, 999), at(1970, 1, 1, 12),
                                at(2000, 2, 29, 6, 30, 15, 123), at(2038, 1, 19, 3, 14, 8), at(9999, 12, 31, 23, 59, 59)};
    for (const SYSTEMTIME& date : dates) {
        DateTimeFields record;
        record.year = date.wYear;
        record.month = date.wMonth;
        record.day = date.wDay;
        record.hour = date.wHour;
        record.minute = date.wMinute;
        record.second = date.wSecond;
        record.millisecond = date.wMilliseconds;
        record.dayOfWeek = 9;
        std::int64_t value = manager->systemFieldsToMicros(record);
        EXPECT_NE(record.dayOfWeek, 9) << date.wYear;
        DateTimeFields back;
        manager->microsToSystemFields(back, value);
        EXPECT_EQ(back.year, record.year);
        EXPECT_EQ(back.month, record.month);
        EXPECT_EQ(back.day, record.day);
        EXPECT_EQ(back.hour, record.hour);
        EXPECT_EQ(back.minute, record.minute);
        EXPECT_EQ(back.second, record.second);
        EXPECT_EQ(back.millisecond, record.millisecond);
        EXPECT_EQ(back.dayOfWeek, record.dayOfWeek);
        EXPECT_EQ(manager->systemFieldsToMillis(record), value / 1000);

        // The local reading is a copy: the caller's record keeps its weekday.
        DateTimeFields local = record;
        local.dayOfWeek = 9;
        EXPECT_EQ(manager->localFieldsToMicros(local), value - MicrosPerHour);
        EXPECT_EQ(manager->localFieldsToMillis(local), (value - MicrosPerHour) / 1000);
        EXPECT_EQ(local.dayOfWeek, 9);
    }
    DateTimeFields invalid;
    invalid.year = 2020;
    invalid.month = 13;
    invalid.day = 1;
    EXPECT_EQ(manager->systemFieldsToMicros(invalid), 0);
}

TEST(TimeManagerTest, RecordConversionsBetweenUTCAndLocal)
{
    P<CTimeManager> manager = P<CTimeManager>::adopt(new CTimeManager(fixedZone(-120)));
    DateTimeFields utc;
    utc.year = 2024;
    utc.month = 6;
    utc.day = 30;
    utc.hour = 23;
    utc.minute = 5;
    utc.millisecond = 700;
    DateTimeFields local;
    manager->systemToLocalTime(local, utc);
    EXPECT_EQ(local.month, 7);
    EXPECT_EQ(local.day, 1);
    EXPECT_EQ(local.hour, 1);
    EXPECT_EQ(local.millisecond, 0);
    DateTimeFields back;
    manager->localToSystemTime(back, local);
    EXPECT_EQ(back.day, 30);
    EXPECT_EQ(back.hour, 23);
    EXPECT_EQ(back.minute, 5);
}

TEST(TimeManagerTest, FormattedDateAndTimeAreJoinedByOneBlank)
{
    P<CTimeManager> manager = P<CTimeManager>::adopt(new CTimeManager(fixedZone(0)));
    std::int64_t value = micros(2024, 5, 17, 14, 45, 33);
    std::string date = utf8(manager->formatDate(value));
    std::string time = utf8(manager->formatTime(value));
    ASSERT_FALSE(date.empty());
    ASSERT_FALSE(time.empty());
    EXPECT_NE(date.find("17"), std::string::npos) << date;
    EXPECT_NE(time.find("45"), std::string::npos) << time;
    EXPECT_EQ(time.find("33"), std::string::npos) << "no seconds: " << time;
    EXPECT_EQ(utf8(manager->formatDateTime(value)), date + " " + time);
}

TEST(TimeManagerTest, TransitionComparison)
{
    const SYSTEMTIME lastSundayOfMarch = rule(3, 5, 0, 2);
    const SYSTEMTIME firstSundayOfMarch = rule(3, 1, 0, 2);
    struct Case { SYSTEMTIME moment; SYSTEMTIME rule; int expected; };
    const Case cases[] = {
        {at(2024, 3, 31, 2, 0), lastSundayOfMarch, 0},
        {at(2024, 3, 31, 1, 59), lastSundayOfMarch, -1},
        {at(2024, 3, 31, 2, 0, 1), lastSundayOfMarch, 1},
        {at(2024, 3, 31, 2, 0, 0, 1), lastSundayOfMarch, 1},
        {at(2024, 3, 30, 23, 0), lastSundayOfMarch, -1},
        {at(2024, 2, 29), lastSundayOfMarch, -1},
        {at(2024, 4, 1), lastSundayOfMarch, 1},
        // 2023's last Sunday of March is the 26th; in 2024 the first Sunday is the 3rd.
        {at(2023, 3, 26, 2, 0), lastSundayOfMarch, 0},
        {at(2023, 3, 27, 0, 0), lastSundayOfMarch, 1},
        {at(2024, 3, 3, 2, 0), firstSundayOfMarch, 0},
        {at(2024, 3, 2, 23, 0), firstSundayOfMarch, -1},
        // Occurrence 0 names day 0: every day of the month is after it.
        {at(2024, 3, 1, 0, 0), rule(3, 0, 0, 2), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win32::compareWithTransition(c.moment, c.rule), c.expected)
            << c.moment.wYear << "-" << c.moment.wMonth << "-" << c.moment.wDay << " " << c.moment.wHour << ":"
            << c.moment.wMinute;
}

// The fallback rules agree with the system's own conversions for the same zone record.
void expectFallbackAgreesWithWindows(const TIME_ZONE_INFORMATION& zone, int year)
{
    for (std::int64_t t = micros(year, 1, 1) + 17 * MicrosPerMinute; t < micros(year + 1, 1, 1); t += 5 * MicrosPerHour) {
        SYSTEMTIME utc{};
        SYSTEMTIME local{};
        ASSERT_TRUE(win32::microsecondsToSystemTime(t, utc));
        ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&zone, &utc, &local));
        std::int64_t expectedLocal = 0;
        win32::systemTimeToMicroseconds(local, expectedLocal);
        std::int64_t fallbackLocal = t - win32::fallbackBiasForUTC(zone, t) * MicrosPerMinute;
        ASSERT_EQ(fallbackLocal, expectedLocal) << "UTC " << utc.wYear << "-" << utc.wMonth << "-" << utc.wDay << " "
                                                << utc.wHour;

        // Local moments whose reading is unambiguous map back to their UTC moment.
        SYSTEMTIME again{};
        ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(&zone, &local, &again));
        std::int64_t roundTrip = 0;
        win32::systemTimeToMicroseconds(again, roundTrip);
        if (roundTrip != t) continue;
        ASSERT_EQ(expectedLocal + win32::fallbackBiasForLocal(zone, local) * MicrosPerMinute, t)
            << "local " << local.wMonth << "-" << local.wDay << " " << local.wHour;
    }
}

TEST(TimeManagerTest, FallbackRulesMatchTheSystemConversions)
{
    expectFallbackAgreesWithWindows(centralEurope(), 2023);
    expectFallbackAgreesWithWindows(centralEurope(), 2024);
    expectFallbackAgreesWithWindows(southEastAustralia(), 2024);
    expectFallbackAgreesWithWindows(fixedZone(-330), 2024);
}

TEST(TimeManagerTest, FallbackAtTheTransitions)
{
    TIME_ZONE_INFORMATION zone = centralEurope();
    // 2024-03-31 01:00 UTC is 03:00 summer time; a minute before it is 01:59 winter time.
    EXPECT_EQ(win32::fallbackBiasForUTC(zone, micros(2024, 3, 31, 1, 0)), -120);
    EXPECT_EQ(win32::fallbackBiasForUTC(zone, micros(2024, 3, 31, 0, 59)), -60);
    // 2024-10-27 01:00 UTC is 02:00 winter time again.
    EXPECT_EQ(win32::fallbackBiasForUTC(zone, micros(2024, 10, 27, 0, 59)), -120);
    EXPECT_EQ(win32::fallbackBiasForUTC(zone, micros(2024, 10, 27, 1, 0)), -60);
    EXPECT_EQ(win32::fallbackBiasForLocal(zone, at(2024, 7, 1, 12)), -120);
    EXPECT_EQ(win32::fallbackBiasForLocal(zone, at(2024, 12, 1, 12)), -60);
    // Southern summer spans the turn of the year.
    TIME_ZONE_INFORMATION south = southEastAustralia();
    EXPECT_EQ(win32::fallbackBiasForUTC(south, micros(2024, 12, 31, 13, 30)), -660);
    EXPECT_EQ(win32::fallbackBiasForUTC(south, micros(2024, 7, 1)), -600);
    EXPECT_EQ(win32::fallbackBiasForLocal(south, at(2025, 1, 1, 0, 30)), -660);
    // Without a daylight rule the bias stands alone.
    EXPECT_EQ(win32::fallbackBiasForUTC(fixedZone(-330), micros(2024, 7, 1)), -330);
}

TEST(TimeManagerTest, SystemsWithoutZoneConversionsUseTheFallback)
{
    win32::VersionProvider previous = win32::setVersionProvider(windows9x);
    P<CTimeManager> manager = P<CTimeManager>::adopt(new CTimeManager(centralEurope()));
    win32::setVersionProvider(previous);

    std::int64_t summer = micros(2024, 7, 1, 10) + 1500;
    std::int64_t winter = micros(2024, 1, 15, 10);
    DateTimeFields fields;
    manager->microsToLocalFields(fields, summer);
    EXPECT_EQ(fields.hour, 12);
    EXPECT_EQ(fields.offsetMinutes, 120);
    EXPECT_EQ(fields.microsecond, 500);
    EXPECT_EQ(fields.standardOffset, MicrosPerHour);
    manager->microsToLocalFields(fields, winter);
    EXPECT_EQ(fields.hour, 11);
    EXPECT_EQ(fields.offsetMinutes, 60);
    EXPECT_EQ(manager->localToSystemMicros(manager->systemToLocalMicros(summer)), summer);

    // Without the conversions the record forms hand the input back.
    DateTimeFields utc;
    utc.year = 2024;
    utc.month = 7;
    utc.day = 1;
    utc.hour = 10;
    DateTimeFields local;
    manager->systemToLocalTime(local, utc);
    EXPECT_EQ(local.hour, 10);
    manager->localToSystemTime(local, utc);
    EXPECT_EQ(local.hour, 10);
}

TEST(TimeManagerTest, RegistryTimeManagerAndDateTimeValues)
{
    ITimeManager* first = getTimeManager();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(getTimeManager(), first);

    std::int64_t value = micros(2024, 2, 29, 13, 14, 15) + 999999;
    CDateTime utc = CDateTime::fromSystemMicros(value);
    EXPECT_EQ(utc.getYear(), 2024);
    EXPECT_EQ(utc.getMonth(), 2);
    EXPECT_EQ(utc.getDay(), 29);
    EXPECT_EQ(utc.getHour(), 13);
    EXPECT_EQ(utc.getMinute(), 14);
    EXPECT_EQ(utc.getSecond(), 15);
    EXPECT_EQ(utc.getOffset(), CDateTime::UTCOffset);
    EXPECT_TRUE(utc.isUTC());
    CDateTime fromMillis = CDateTime::fromSystemMillis(value / 1000);
    EXPECT_EQ(fromMillis.getSecond(), 15);

    CDateTime local = CDateTime::fromLocalMicros(value);
    DateTimeFields fields;
    first->microsToLocalFields(fields, value);
    EXPECT_EQ(local.getOffset(), fields.offsetMinutes);
    EXPECT_EQ(local.getHour(), fields.hour);
    EXPECT_FALSE(local.isUTC());
    EXPECT_EQ(CDateTime::fromLocalMillis(value / 1000).getHour(), fields.hour);
}

} // namespace
