#include "fs/udf/Timestamp.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fs::udf;

namespace {

SYSTEMTIME at(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second = 0, WORD ms = 0)
{
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    t.wMilliseconds = ms;
    return t;
}

// Daylight time from the last Sunday of March, 2:00, to the last Sunday of October, 3:00.
TIME_ZONE_INFORMATION centralEurope()
{
    TIME_ZONE_INFORMATION z{};
    z.Bias = -60;
    z.StandardBias = 0;
    z.DaylightBias = -60;
    z.DaylightDate = at(0, 3, 5, 2, 0);
    z.StandardDate = at(0, 10, 5, 3, 0);
    return z;
}

// Daylight time across the new year: from the first Sunday of October to the first of April.
TIME_ZONE_INFORMATION southern()
{
    TIME_ZONE_INFORMATION z{};
    z.Bias = -600;
    z.DaylightBias = -60;
    z.DaylightDate = at(0, 10, 1, 2, 0);
    z.StandardDate = at(0, 4, 1, 3, 0);
    return z;
}

Timestamp stamp(std::int16_t zone, std::uint8_t hour, std::uint8_t minute = 0)
{
    Timestamp t;
    t.setTypeAndTimeZone(Timestamp::kLocalTime, zone);
    t.year = 2026;
    t.month = 7;
    t.day = 1;
    t.hour = hour;
    t.minute = minute;
    return t;
}

std::uint64_t nanoseconds(const SYSTEMTIME& t)
{
    FILETIME ft{};
    SystemTimeToFileTime(&t, &ft);
    return ((std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) * 100;
}

TEST(UdfTimestamp, TurnsIntoUtcByItsZoneOffset)
{
    struct Case {
        std::int16_t zone;
        WORD hour, minute;
    } cases[] = {{60, 11, 0}, {Timestamp::kNoTimeZone, 12, 0}, {-90, 13, 30}, {0, 12, 0}};
    for (const Case& c : cases) {
        SYSTEMTIME utc{};
        ASSERT_TRUE(TimestampToSystemTime(utc, stamp(c.zone, 12)));
        EXPECT_EQ(utc.wHour, c.hour) << c.zone;
        EXPECT_EQ(utc.wMinute, c.minute) << c.zone;
        EXPECT_EQ(utc.wDay, 1) << c.zone;
    }
    Timestamp fraction = stamp(0, 12);
    fraction.centiseconds = 12;
    fraction.hundredsOfMicroseconds = 30;
    SYSTEMTIME utc{};
    ASSERT_TRUE(TimestampToSystemTime(utc, fraction));
    EXPECT_EQ(utc.wMilliseconds, 123);
    Timestamp invalid = stamp(0, 25);
    EXPECT_FALSE(TimestampToSystemTime(utc, invalid));
}

TEST(UdfTimestamp, HoldsLocalStandardTimeWithTheZonesOffset)
{
    TIME_ZONE_INFORMATION zone = centralEurope();
    Timestamp summer;
    MakeTimestamp(summer, at(2026, 7, 1, 12, 0, 5, 678), zone, TIME_ZONE_ID_DAYLIGHT);
    EXPECT_EQ(summer.type(), 1);
    EXPECT_EQ(summer.timeZone(), 60);
    EXPECT_EQ(summer.hour, 11);
    EXPECT_EQ(summer.second, 5);
    EXPECT_EQ(summer.centiseconds, 67);
    EXPECT_EQ(summer.hundredsOfMicroseconds, 80);
    EXPECT_EQ(summer.microseconds, 0);
    // Back to UTC: 10:00, as 12:00 of central European summer time is.
    SYSTEMTIME utc{};
    ASSERT_TRUE(TimestampToSystemTime(utc, summer));
    EXPECT_EQ(utc.wHour, 10);

    Timestamp winter;
    MakeTimestamp(winter, at(2026, 1, 15, 12, 0), zone, TIME_ZONE_ID_STANDARD);
    EXPECT_EQ(winter.hour, 12);
    EXPECT_EQ(winter.timeZone(), 60);

    Timestamp unknown;
    MakeTimestamp(unknown, at(2026, 1, 15, 12, 0), zone, TIME_ZONE_ID_INVALID);
    EXPECT_EQ(unknown.timeZone(), Timestamp::kNoTimeZone);

    // The summer night after the library's clock ends (2185-07-21 23:34:33 UTC) is summer time
    // too, though its local time lies past the clock.
    Timestamp last;
    MakeTimestamp(last, at(2185, 7, 22, 1, 34, 33, 709), zone, TIME_ZONE_ID_DAYLIGHT);
    EXPECT_EQ(last.day, 22);
    EXPECT_EQ(last.hour, 0);
    EXPECT_EQ(last.timeZone(), 60);

    // Just after midnight on the first of the month the day moves back too.
    Timestamp early;
    MakeTimestamp(early, at(2026, 7, 1, 0, 30), zone, TIME_ZONE_ID_DAYLIGHT);
    EXPECT_EQ(early.month, 6);
    EXPECT_EQ(early.day, 30);
    EXPECT_EQ(early.hour, 23);
}

TEST(UdfTimestamp, DaylightStateFollowsTheZonesRules)
{
    struct Case {
        TIME_ZONE_INFORMATION zone;
        SYSTEMTIME local;
        DaylightState expected;
    } cases[] = {
        {centralEurope(), at(2026, 7, 1, 12, 0), DaylightState::Daylight},
        {centralEurope(), at(2026, 1, 1, 12, 0), DaylightState::Standard},
        {centralEurope(), at(2026, 3, 29, 2, 0), DaylightState::Daylight},  // the last Sunday of March 2026
        {centralEurope(), at(2026, 3, 29, 1, 59), DaylightState::Standard},
        {southern(), at(2026, 1, 10, 12, 0), DaylightState::Daylight},
        {southern(), at(2026, 6, 10, 12, 0), DaylightState::Standard},
        {TIME_ZONE_INFORMATION{}, at(2026, 7, 1, 12, 0), DaylightState::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDaylightState(nanoseconds(c.local), c.zone), c.expected)
            << c.local.wMonth << "-" << c.local.wDay << " " << c.local.wHour << ":" << c.local.wMinute;
}

TEST(UdfTimestamp, StoresAndParsesTheTwelveBytes)
{
    Timestamp t = stamp(-60, 9, 41);
    t.second = 7;
    t.centiseconds = 3;
    t.hundredsOfMicroseconds = 40;
    t.microseconds = 9;
    std::uint8_t bytes[Timestamp::kSize];
    t.store(bytes);
    const std::uint8_t expected[] = {0xC4, 0x1F, 0xEA, 0x07, 7, 1, 9, 41, 7, 3, 40, 9};
    EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof expected));
    Timestamp back;
    ASSERT_TRUE(Timestamp::parse(bytes, sizeof bytes, back));
    EXPECT_EQ(back.timeZone(), -60);
    EXPECT_EQ(back.year, 2026);
    EXPECT_EQ(back.minute, 41);
    EXPECT_EQ(back.microseconds, 9);
    EXPECT_FALSE(Timestamp::parse(bytes, 11, back));
}

TEST(UdfTimestamp, CurrentTimeIsStampedAsLocalTime)
{
    Timestamp now;
    MakeCurrentTimestamp(now);
    EXPECT_EQ(now.type(), 1);
    EXPECT_GE(now.year, 2000);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
}

} // namespace
