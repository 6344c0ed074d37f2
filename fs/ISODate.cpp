#include "fs/ISODate.h"

#include "stream/LocalTime.h"
#include "tavu/win32/clock.h"

namespace orbx {

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
constexpr std::uint64_t kNsPerDay = 86'400ull * kNsPerSecond;
// Days from 1601 up to which an instant of nanoseconds fits in 64 bits (into 2185).
constexpr std::int64_t kMaxDays = std::int64_t(~0ull / kNsPerDay) - 1;
constexpr std::int64_t kQuarterHourNs = 900 * kNsPerSecond;
// 1601-01-01 to 1900-01-01, the start of the library clock.
constexpr std::int64_t kDays1601To1900 = 109'207;

struct Fields {
    std::int64_t year;
    int month, day, hour, minute, second, millisecond;
};

// Days from 1601-01-01 of a proleptic Gregorian date (the civil-days algorithm, shifted so
// that years start in March).
std::int64_t daysFrom1601(std::int64_t y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    constexpr std::int64_t k1970 = 719'468;       // 0000-03-01 to 1970-01-01
    constexpr std::int64_t k1601To1970 = 134'774;
    return era * 146'097 + doe - k1970 + k1601To1970;
}

Fields fieldsOf(std::uint64_t ns)
{
    const std::int64_t days = std::int64_t(ns / kNsPerDay);
    const std::int64_t inDay = std::int64_t(ns % kNsPerDay);
    std::int64_t z = days - 134'774 + 719'468;
    const std::int64_t era = z / 146'097;
    const std::int64_t doe = z - era * 146'097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    Fields f{};
    f.day = int(doy - (153 * mp + 2) / 5 + 1);
    f.month = int(mp < 10 ? mp + 3 : mp - 9);
    f.year = yoe + era * 400 + (f.month <= 2);
    const std::int64_t ms = inDay / 1'000'000;
    f.hour = int(ms / 3'600'000);
    f.minute = int(ms / 60'000 % 60);
    f.second = int(ms / 1000 % 60);
    f.millisecond = int(ms % 1000);
    return f;
}

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(std::int64_t y, int m)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// The clock nanoseconds of valid fields, false for fields that name no time in range.
bool clockOf(const Fields& f, std::uint64_t& clock)
{
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > daysInMonth(f.year, f.month) || f.hour > 23 ||
        f.minute > 59 || f.second > 59 || f.millisecond > 999)
        return false;
    const std::int64_t days = daysFrom1601(f.year, f.month, f.day);
    if (days < 0 || days > kMaxDays)
        return false;
    clock = std::uint64_t(days) * kNsPerDay +
            std::uint64_t((f.hour * 60 + f.minute) * 60 + f.second) * kNsPerSecond +
            std::uint64_t(f.millisecond) * 1'000'000;
    return true;
}

// The clock fields to write and the offset byte.
Fields toWrite(const ZonedTime& time, std::uint8_t& offsetByte)
{
    if (time.offset == kNoZoneOffset) {
        offsetByte = 0;
        return fieldsOf(time.utc);
    }
    offsetByte = std::uint8_t(std::int8_t(time.offset / kQuarterHourNs));
    // Near either end of the clock the local time lies beyond it: it is held at the end.
    const std::uint64_t utc = time.utc;
    if (time.offset >= 0)
        return fieldsOf(utc > ~std::uint64_t(0) - std::uint64_t(time.offset) ? ~std::uint64_t(0)
                                                                             : utc + std::uint64_t(time.offset));
    const std::uint64_t west = std::uint64_t(-(time.offset + 1)) + 1;
    return fieldsOf(utc < west ? 0 : utc - west);
}

ZonedTime zoned(const Fields& f, std::uint8_t offsetByte)
{
    std::uint64_t clock = 0;
    if (!clockOf(f, clock))
        return {};
    const std::int64_t offset = std::int64_t(std::int8_t(offsetByte)) * kQuarterHourNs;
    return {offset, clock - std::uint64_t(offset)};
}

// The decimal number of n digits, or -1 when one is no digit.
int digits(const std::uint8_t* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

void putDigits(std::uint8_t* p, std::int64_t v, int n)
{
    for (int i = n - 1; i >= 0; --i, v /= 10)
        p[i] = std::uint8_t('0' + v % 10);
}

} // namespace

ZonedTime CurrentZonedTime()
{
    const std::int64_t micros = tavu::win32::currentTimeMicros();
    const std::uint64_t utc = std::uint64_t(micros + kDays1601To1900 * 86'400'000'000ll) * 1000;
    // Every node of a new volume starts with "now", and the system's zone conversion is a
    // good part of making one. The offset it gives is a whole number of minutes and changes
    // only at a whole minute (the zones' rules name their changes by hour and minute), so it
    // is asked once a minute on each thread.
    thread_local std::uint64_t minuteAsked = ~std::uint64_t(0);
    thread_local std::int64_t offset = 0;
    const std::uint64_t minute = utc / 60'000'000'000ull;
    if (minute != minuteAsked) {
        offset = std::int64_t(UtcToLocalNanoseconds(utc, false) - utc);
        minuteAsked = minute;
    }
    return {offset, utc};
}

void FormatVolumeDate(std::uint8_t out[17], const ZonedTime& time)
{
    std::uint8_t offsetByte = 0;
    const Fields f = toWrite(time, offsetByte);
    putDigits(out, f.year % 10000, 4);
    putDigits(out + 4, f.month, 2);
    putDigits(out + 6, f.day, 2);
    putDigits(out + 8, f.hour, 2);
    putDigits(out + 10, f.minute, 2);
    putDigits(out + 12, f.second, 2);
    putDigits(out + 14, f.millisecond / 10, 2);
    out[16] = offsetByte;
}

void FormatRecordDate(std::uint8_t out[7], const ZonedTime& time)
{
    std::uint8_t offsetByte = 0;
    Fields f = toWrite(time, offsetByte);
    // The byte holds the years 1900 to 2155: a date outside them is held at the first or the
    // last second they hold, whole, so that no reader sees a day of another year.
    if (f.year < 1900)
        f = {1900, 1, 1, 0, 0, 0, 0};
    else if (f.year > 2155)
        f = {2155, 12, 31, 23, 59, 59, 0};
    out[0] = std::uint8_t(f.year - 1900);
    out[1] = std::uint8_t(f.month);
    out[2] = std::uint8_t(f.day);
    out[3] = std::uint8_t(f.hour);
    out[4] = std::uint8_t(f.minute);
    out[5] = std::uint8_t(f.second);
    out[6] = offsetByte;
}

ZonedTime ParseVolumeDate(const std::uint8_t in[17])
{
    Fields f{};
    f.year = digits(in, 4);
    f.month = digits(in + 4, 2);
    f.day = digits(in + 6, 2);
    f.hour = digits(in + 8, 2);
    f.minute = digits(in + 10, 2);
    f.second = digits(in + 12, 2);
    const int hundredths = digits(in + 14, 2);
    if (f.year < 0 || f.hour < 0 || f.minute < 0 || f.second < 0 || hundredths < 0)
        return {};
    if (f.year < 1601)
        f.year = 1601;
    f.millisecond = hundredths * 10;
    return zoned(f, in[16]);
}

ZonedTime ParseRecordDate(const std::uint8_t in[7])
{
    const Fields f{1900 + std::int64_t(in[0]), in[1], in[2], in[3], in[4], in[5], 0};
    return zoned(f, in[6]);
}

} // namespace orbx
