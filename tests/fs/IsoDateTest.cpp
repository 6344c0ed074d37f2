#include <windows.h>

#include "fs/ISODate.h"
#include "tavu/win32/clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace orbx;

namespace {

constexpr std::int64_t kHourNs = 3'600'000'000'000ll;

// The instant by the system's own calendar, as the independent reference.
std::uint64_t utcOf(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s, WORD ms)
{
    SYSTEMTIME st{};
    st.wYear = y, st.wMonth = mo, st.wDay = d, st.wHour = h, st.wMinute = mi, st.wSecond = s, st.wMilliseconds = ms;
    FILETIME ft;
    EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
    return ((std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) * 100;
}

std::string digitsOf(const std::uint8_t* d) { return std::string(reinterpret_cast<const char*>(d), 16); }

} // namespace

TEST(IsoDate, WritesBothFormsInTheZonesClockTime)
{
    const ZonedTime t{kHourNs, utcOf(2024, 3, 5, 7, 8, 9, 120)};
    std::uint8_t v[17];
    FormatVolumeDate(v, t);
    EXPECT_EQ(digitsOf(v), "2024030508080912");
    EXPECT_EQ(v[16], 4);
    std::uint8_t r[7];
    FormatRecordDate(r, t);
    const std::uint8_t want[7] = {124, 3, 5, 8, 8, 9, 4};
    EXPECT_EQ(0, std::memcmp(r, want, 7));

    // Back again: the same offset, the instant to the hundredth (record: to the second).
    EXPECT_EQ(ParseVolumeDate(v), t);
    EXPECT_EQ(ParseRecordDate(r), (ZonedTime{kHourNs, utcOf(2024, 3, 5, 7, 8, 9, 0)}));
}

TEST(IsoDate, OffsetsTruncateAndTheNoZoneMarkerWritesUtc)
{
    const std::uint64_t utc = utcOf(2001, 12, 31, 23, 59, 59, 990);
    struct Case {
        std::int64_t offset;
        const char* digits;
        std::uint8_t offsetByte;
    } cases[] = {
        {kNoZoneOffset, "2001123123595999", 0},
        {-5 * kHourNs - 29 * 60'000'000'000ll, "2001123118305999", std::uint8_t(-21)},  // -5:29 -> -21 quarters
        {14 * 60'000'000'000ll, "2002010100135999", 0},                               // 14 minutes -> 0
    };
    for (const Case& c : cases) {
        std::uint8_t v[17];
        FormatVolumeDate(v, {c.offset, utc});
        EXPECT_EQ(digitsOf(v), c.digits);
        EXPECT_EQ(v[16], c.offsetByte);
    }
    std::uint8_t r[7];
    FormatRecordDate(r, {kNoZoneOffset, utc});
    EXPECT_EQ(r[0], 101);
    EXPECT_EQ(r[3], 23);
    EXPECT_EQ(r[6], 0);
}

TEST(IsoDate, RecordOffsetWestOfGreenwichAddsToTheClock)
{
    const std::uint8_t r[7] = {99, 7, 1, 10, 0, 0, 0xF8};
    EXPECT_EQ(ParseRecordDate(r), (ZonedTime{-2 * kHourNs, utcOf(1999, 7, 1, 12, 0, 0, 0)}));
}

// A record date outside the years 1900 to 2155 is held whole at the first or last second they
// hold, in the zone's clock time with its offset, also where the offset carries the clock past
// either end of the library's clock (1601 and 2185-07-21 23:34:33 UTC).
TEST(IsoDate, RecordDatesOutsideTheirYearsAreHeldWholeAtTheEnds)
{
    constexpr std::uint64_t kLast = ~std::uint64_t(0);
    struct Case {
        std::int64_t offset;
        std::uint64_t utc;
        std::uint8_t bytes[7];
    } cases[] = {
        {0, utcOf(1900, 6, 1, 0, 0, 0, 0), {0, 6, 1, 0, 0, 0, 0}},
        {0, utcOf(1750, 6, 1, 12, 30, 0, 0), {0, 1, 1, 0, 0, 0, 0}},
        {2 * kHourNs, utcOf(1899, 12, 31, 23, 0, 0, 0), {0, 1, 1, 1, 0, 0, 8}},
        {-2 * kHourNs, utcOf(1900, 1, 1, 1, 0, 0, 0), {0, 1, 1, 0, 0, 0, std::uint8_t(-8)}},
        {-5 * kHourNs, 0, {0, 1, 1, 0, 0, 0, std::uint8_t(-20)}},
        {0, utcOf(2156, 1, 1, 0, 0, 0, 0), {255, 12, 31, 23, 59, 59, 0}},
        {0, utcOf(2156, 7, 14, 9, 8, 7, 0), {255, 12, 31, 23, 59, 59, 0}},
        {kHourNs, utcOf(2155, 12, 31, 23, 30, 0, 0), {255, 12, 31, 23, 59, 59, 4}},
        {0, kLast, {255, 12, 31, 23, 59, 59, 0}},
        {14 * kHourNs, kLast, {255, 12, 31, 23, 59, 59, 56}},
    };
    for (const Case& c : cases) {
        std::uint8_t r[7];
        FormatRecordDate(r, {c.offset, c.utc});
        EXPECT_EQ(0, std::memcmp(r, c.bytes, 7))
            << int(r[0]) << "-" << int(r[1]) << "-" << int(r[2]) << " " << int(r[3]) << ":" << int(r[4]) << ":" << int(r[5]);
    }
}

TEST(IsoDate, EarlyVolumeYearsRaiseTo1601)
{
    const char* v = "1600020304050600";
    std::uint8_t d[17];
    std::memcpy(d, v, 16);
    d[16] = 0;
    EXPECT_EQ(ParseVolumeDate(d), (ZonedTime{0, utcOf(1601, 2, 3, 4, 5, 6, 0)}));
}

// Every year the record's byte can hold, 1900 to 2155, is written in the zone's clock time and
// read back to the same instant and offset: past 2^31 seconds after 1970, across a new year
// that the offset reaches, and over 2100, which has no 29 February.
TEST(IsoDate, RecordDatesFrom1900To2155KeepTheirInstant)
{
    struct Case {
        std::int64_t offset;
        std::uint64_t utc;
        std::uint8_t bytes[7];
    } cases[] = {
        {0, utcOf(1900, 1, 1, 0, 0, 0, 0), {0, 1, 1, 0, 0, 0, 0}},
        {kHourNs, utcOf(1970, 1, 2, 3, 4, 5, 0), {70, 1, 2, 4, 4, 5, 4}},
        {kHourNs, utcOf(1999, 12, 31, 23, 59, 58, 0), {100, 1, 1, 0, 59, 58, 4}},
        {2 * kHourNs, utcOf(2038, 1, 19, 3, 14, 9, 0), {138, 1, 19, 5, 14, 9, 8}},
        {kHourNs, utcOf(2100, 2, 28, 23, 30, 1, 0), {200, 3, 1, 0, 30, 1, 4}},
        {-5 * kHourNs, utcOf(2156, 1, 1, 4, 59, 59, 0), {255, 12, 31, 23, 59, 59, std::uint8_t(-20)}},
    };
    for (const Case& c : cases) {
        std::uint8_t r[7];
        FormatRecordDate(r, {c.offset, c.utc});
        EXPECT_EQ(0, std::memcmp(r, c.bytes, 7)) << int(r[0]) << "-" << int(r[1]) << "-" << int(r[2]);
        EXPECT_EQ(ParseRecordDate(r), (ZonedTime{c.offset, c.utc})) << int(c.bytes[0]);
    }
}

TEST(IsoDate, FieldsThatNameNoTimeGiveTheZeroTime)
{
    std::uint8_t unset[17] = {};
    EXPECT_EQ(ParseVolumeDate(unset), ZonedTime{});
    std::uint8_t zeros[17];
    std::memset(zeros, '0', 16);
    zeros[16] = 0;
    EXPECT_EQ(ParseVolumeDate(zeros), ZonedTime{});
    // Month 13, 29 February of a common year, hour 24, a letter, and a year past 2185.
    const char* bad[] = {"2024130100000000", "2023022900000000", "2024010124000000", "20240101000060x0",
                         "9999010100000000"};
    for (const char* b : bad) {
        std::uint8_t d[17];
        std::memcpy(d, b, 16);
        d[16] = 4;
        EXPECT_EQ(ParseVolumeDate(d), ZonedTime{}) << b;
    }
    const std::uint8_t records[][7] = {{0, 0, 0, 0, 0, 0, 0}, {100, 0, 1, 0, 0, 0, 4}, {100, 2, 30, 0, 0, 0, 0},
                                       {100, 1, 1, 0, 60, 0, 0}};
    for (const auto& rec : records)
        EXPECT_EQ(ParseRecordDate(rec), ZonedTime{});
}

TEST(IsoDate, CurrentTimeFollowsTheLibraryClock)
{
    // 2020-01-02 03:04:05 UTC in microseconds since 1900.
    static constexpr std::int64_t kMicros = 3'786'923'045'000'000ll;
    auto previous = tavu::win32::setClockFunction([]() -> std::int64_t { return kMicros; });
    const ZonedTime now = CurrentZonedTime();
    tavu::win32::setClockFunction(previous);
    EXPECT_EQ(now.utc, utcOf(2020, 1, 2, 3, 4, 5, 0));
    EXPECT_EQ(now.offset % (60'000'000'000ll), 0);
}
