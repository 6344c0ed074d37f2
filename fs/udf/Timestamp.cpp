#include "fs/udf/Timestamp.h"

#include "stream/LocalTime.h"
#include "tavu/ByteReader.h"

namespace fs::udf {

namespace {

constexpr std::int64_t kTicksPerMinute = 600'000'000;
constexpr std::uint64_t kNanosecondsPerTick = 100;

std::uint64_t ticksOf(const FILETIME& ft)
{
    return (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME fileTimeOf(std::uint64_t ticks)
{
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

} // namespace

std::int16_t Timestamp::timeZone() const
{
    std::int16_t raw = static_cast<std::int16_t>(typeAndTimeZone & 0x0FFF);
    return raw & 0x0800 ? static_cast<std::int16_t>(raw - 0x1000) : raw;
}

void Timestamp::setTypeAndTimeZone(std::uint16_t type, std::int16_t minutes)
{
    typeAndTimeZone = static_cast<std::uint16_t>((type << 12) | (static_cast<std::uint16_t>(minutes) & 0x0FFF));
}

bool Timestamp::parse(const std::uint8_t* bytes, std::size_t size, Timestamp& out)
{
    tavu::ByteReader r(bytes, size);
    Timestamp t;
    t.typeAndTimeZone = r.readU16LE();
    t.year = static_cast<std::int16_t>(r.readU16LE());
    t.month = r.readU8();
    t.day = r.readU8();
    t.hour = r.readU8();
    t.minute = r.readU8();
    t.second = r.readU8();
    t.centiseconds = r.readU8();
    t.hundredsOfMicroseconds = r.readU8();
    t.microseconds = r.readU8();
    out = r.ok() ? t : Timestamp{};
    return r.ok();
}

void Timestamp::store(std::uint8_t* out) const
{
    out[0] = static_cast<std::uint8_t>(typeAndTimeZone);
    out[1] = static_cast<std::uint8_t>(typeAndTimeZone >> 8);
    out[2] = static_cast<std::uint8_t>(year);
    out[3] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(year) >> 8);
    out[4] = month;
    out[5] = day;
    out[6] = hour;
    out[7] = minute;
    out[8] = second;
    out[9] = centiseconds;
    out[10] = hundredsOfMicroseconds;
    out[11] = microseconds;
}

namespace {

// By ticks: the local time of the last day of the library's clock in a zone east of
// Greenwich lies past the nanoseconds' range.
DaylightState daylightStateAt(std::uint64_t localTicks, const TIME_ZONE_INFORMATION& zone)
{
    if (zone.DaylightDate.wMonth == 0)
        return DaylightState::None;
    FILETIME ft = fileTimeOf(localTicks);
    SYSTEMTIME t{};
    if (!FileTimeToSystemTime(&ft, &t))
        return DaylightState::Standard;
    const bool afterDaylightStart = orbx::CompareWithTransitionDate(t, zone.DaylightDate) >= 0;
    const bool beforeStandardStart = orbx::CompareWithTransitionDate(t, zone.StandardDate) < 0;
    // Daylight saving across the new year, as south of the equator.
    const bool daylight = zone.DaylightDate.wMonth >= zone.StandardDate.wMonth
                              ? afterDaylightStart || beforeStandardStart
                              : afterDaylightStart && beforeStandardStart;
    return daylight ? DaylightState::Daylight : DaylightState::Standard;
}

} // namespace

DaylightState GetDaylightState(std::uint64_t localNanoseconds, const TIME_ZONE_INFORMATION& zone)
{
    return daylightStateAt(localNanoseconds / kNanosecondsPerTick, zone);
}

void MakeTimestamp(Timestamp& out, const SYSTEMTIME& local, const TIME_ZONE_INFORMATION& zone, DWORD zoneId)
{
    out = Timestamp{};
    const std::int16_t offset = zoneId == TIME_ZONE_ID_INVALID ? Timestamp::kNoTimeZone
                                                                : static_cast<std::int16_t>(-zone.Bias);
    FILETIME ft{};
    if (!SystemTimeToFileTime(&local, &ft)) {
        out.setTypeAndTimeZone(Timestamp::kLocalTime, offset);
        return;
    }
    std::int64_t ticks = static_cast<std::int64_t>(ticksOf(ft));
    switch (daylightStateAt(std::uint64_t(ticks), zone)) {
    case DaylightState::Standard:
        ticks += std::int64_t(zone.StandardBias) * kTicksPerMinute;
        break;
    case DaylightState::Daylight:
        ticks += std::int64_t(zone.DaylightBias) * kTicksPerMinute;
        break;
    case DaylightState::None:
        break;
    }
    SYSTEMTIME t{};
    FILETIME standard = fileTimeOf(static_cast<std::uint64_t>(ticks));
    if (!FileTimeToSystemTime(&standard, &t))
        t = local;
    out.setTypeAndTimeZone(Timestamp::kLocalTime, offset);
    out.year = static_cast<std::int16_t>(t.wYear);
    out.month = static_cast<std::uint8_t>(t.wMonth);
    out.day = static_cast<std::uint8_t>(t.wDay);
    out.hour = static_cast<std::uint8_t>(t.wHour);
    out.minute = static_cast<std::uint8_t>(t.wMinute);
    out.second = static_cast<std::uint8_t>(t.wSecond);
    out.centiseconds = static_cast<std::uint8_t>(t.wMilliseconds / 10);
    out.hundredsOfMicroseconds = static_cast<std::uint8_t>((t.wMilliseconds % 10) * 10);
    out.microseconds = 0;
}

void MakeTimestamp(Timestamp& out, const SYSTEMTIME& local)
{
    TIME_ZONE_INFORMATION zone{};
    DWORD id = GetTimeZoneInformation(&zone);
    MakeTimestamp(out, local, zone, id);
}

void MakeCurrentTimestamp(Timestamp& out)
{
    SYSTEMTIME local{};
    GetLocalTime(&local);
    MakeTimestamp(out, local);
}

bool TimestampToSystemTime(SYSTEMTIME& out, const Timestamp& timestamp)
{
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(timestamp.year);
    t.wMonth = timestamp.month;
    t.wDay = timestamp.day;
    t.wHour = timestamp.hour;
    t.wMinute = timestamp.minute;
    t.wSecond = timestamp.second;
    t.wMilliseconds = static_cast<WORD>(timestamp.centiseconds * 10 + timestamp.hundredsOfMicroseconds / 10);
    FILETIME ft{};
    if (!SystemTimeToFileTime(&t, &ft))
        return false;
    std::int16_t zone = timestamp.timeZone();
    if (zone == Timestamp::kNoTimeZone)
        zone = 0;
    std::int64_t ticks = static_cast<std::int64_t>(ticksOf(ft)) - std::int64_t(zone) * kTicksPerMinute;
    if (ticks < 0)
        return false;
    FILETIME utc = fileTimeOf(static_cast<std::uint64_t>(ticks));
    return FileTimeToSystemTime(&utc, &out) != 0;
}

} // namespace fs::udf
