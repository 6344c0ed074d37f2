#include "tavu/win32/CTimeManager.h"

#include "tavu/CGlobalObjFactory.h"
#include "tavu/stringConv.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/fileTime.h"
#include "tavu/win32/timeZoneFallback.h"
#include "tavu/win32/versionTests.h"

#include <memory>

namespace tavu {

void createTimeManager(P<ITimeManager>& out)
{
    out = P<ITimeManager>::adopt(new win32::CTimeManager);
}

ITimeManager* getTimeManager()
{
    static const char key = 0;
    return CGlobalObjFactory::access<ITimeManager>(&key, createTimeManager).get();
}

} // namespace tavu

namespace tavu::win32 {

namespace {

constexpr std::int64_t MicrosPerMilli = 1000;
constexpr std::int64_t MicrosPerMinute = 60000000LL;
// Room the formatting buffers get beyond the length Windows asked for.
constexpr int FormatSlack = 3;

SYSTEMTIME toSystemTime(const DateTimeFields& fields)
{
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(fields.year);
    time.wMonth = static_cast<WORD>(fields.month);
    time.wDay = static_cast<WORD>(fields.day);
    time.wHour = static_cast<WORD>(fields.hour);
    time.wMinute = static_cast<WORD>(fields.minute);
    time.wSecond = static_cast<WORD>(fields.second);
    time.wMilliseconds = static_cast<WORD>(fields.millisecond);
    return time;
}

// Fields 0 to 5 and the weekday; everything else 0.
void wholeSecondFields(DateTimeFields& out, const SYSTEMTIME& time)
{
    out = DateTimeFields();
    out.year = time.wYear;
    out.month = time.wMonth;
    out.day = time.wDay;
    out.hour = time.wHour;
    out.minute = time.wMinute;
    out.second = time.wSecond;
    out.dayOfWeek = time.wDayOfWeek;
}

using Formatter = int(WINAPI*)(LCID, DWORD, const SYSTEMTIME*, const wchar_t*, wchar_t*, int);

String formatWith(Formatter format, DWORD flags, const SYSTEMTIME& time)
{
    int length = format(LOCALE_USER_DEFAULT, flags, &time, nullptr, nullptr, 0);
    if (length < 1) return String(L"");
    std::unique_ptr<wchar_t[]> buffer(new wchar_t[length + FormatSlack]());
    if (format(LOCALE_USER_DEFAULT, flags, &time, nullptr, buffer.get(), length + 1) == 0) return String(L"");
    return fromWChar(buffer.get());
}

} // namespace

CTimeManager::CTimeManager()
{
    lookUpConversions();
}

CTimeManager::CTimeManager(const TIME_ZONE_INFORMATION& zone) : fixedZone_(zone)
{
    lookUpConversions();
}

void CTimeManager::lookUpConversions()
{
    WindowsVersion version = getWindowsVersion();
    if (!version.isNT()) return;
    // Never freed: kernel32 stays for the life of the process anyway.
    HMODULE kernel32 = LoadLibraryA("kernel32.dll");
    if (!kernel32) return;
    auto find = [kernel32](const char* name) { return reinterpret_cast<void*>(GetProcAddress(kernel32, name)); };
    systemToTzLocal_ = reinterpret_cast<ZoneConversion>(find("SystemTimeToTzSpecificLocalTime"));
    if (isOSVersionAtLeast(version, 5, 1, NoVersion, NoVersion))
        tzLocalToSystem_ = reinterpret_cast<ZoneConversion>(find("TzSpecificLocalTimeToSystemTime"));
    if (isOSVersionAtLeast(version, 6, 0, NoVersion, NoVersion))
        zoneForYear_ = reinterpret_cast<ZoneForYear>(find("GetTimeZoneInformationForYear"));
}

bool CTimeManager::currentZone(TIME_ZONE_INFORMATION& out) const
{
    if (fixedZone_) {
        out = *fixedZone_;
        return true;
    }
    out = TIME_ZONE_INFORMATION{};
    return GetTimeZoneInformation(&out) != TIME_ZONE_ID_INVALID;
}

std::int64_t CTimeManager::getCurrentTimeMillis()
{
    return getCurrentTimeMicros() / MicrosPerMilli;
}

std::int64_t CTimeManager::getCurrentTimeMicros()
{
    return currentTimeMicros();
}

void CTimeManager::getSystemTime(DateTimeFields& out)
{
    SYSTEMTIME now{};
    microsecondsToSystemTime(getCurrentTimeMicros(), now);
    wholeSecondFields(out, now);
}

void CTimeManager::getLocalTime(DateTimeFields& out)
{
    // Both readings from one clock reading, so that a second boundary between them cannot
    // tilt the offset.
    std::int64_t utc = getCurrentTimeMicros();
    std::int64_t local = systemToLocalMicros(utc);
    SYSTEMTIME now{};
    microsecondsToSystemTime(local, now);
    wholeSecondFields(out, now);
    std::int64_t difference = local - utc;
    std::int64_t half = difference < 0 ? -MicrosPerMinute / 2 : MicrosPerMinute / 2;
    out.offsetMinutes = static_cast<std::int32_t>((difference + half) / MicrosPerMinute);
}

void CTimeManager::localToSystemTime(DateTimeFields& out, const DateTimeFields& local)
{
    SYSTEMTIME in = toSystemTime(local);
    SYSTEMTIME converted{};
    if (tzLocalToSystem_ && tzLocalToSystem_(conversionZone(), &in, &converted)) {
        wholeSecondFields(out, converted);
        return;
    }
    out = local;
}

void CTimeManager::systemToLocalTime(DateTimeFields& out, const DateTimeFields& utc)
{
    SYSTEMTIME in = toSystemTime(utc);
    SYSTEMTIME converted{};
    TIME_ZONE_INFORMATION yearZone{};
    const TIME_ZONE_INFORMATION* zone = conversionZone();
    if (!fixedZone_ && zoneForYear_ && zoneForYear_(in.wYear, nullptr, &yearZone)) zone = &yearZone;
    if (systemToTzLocal_ && systemToTzLocal_(zone, &in, &converted)) {
        wholeSecondFields(out, converted);
        return;
    }
    out = utc;
}

void CTimeManager::millisToLocalFields(DateTimeFields& out, std::int64_t millis)
{
    microsToFields(out, millis * MicrosPerMilli, true);
}

void CTimeManager::microsToLocalFields(DateTimeFields& out, std::int64_t micros)
{
    microsToFields(out, micros, true);
}

void CTimeManager::millisToSystemFields(DateTimeFields& out, std::int64_t millis)
{
    microsToFields(out, millis * MicrosPerMilli, false);
}

void CTimeManager::microsToSystemFields(DateTimeFields& out, std::int64_t micros)
{
    microsToFields(out, micros, false);
}

void CTimeManager::microsToFields(DateTimeFields& out, std::int64_t micros, bool local)
{
    out = DateTimeFields();
    std::int64_t offset = local ? getOffsetAt(micros) : 0;
    std::int64_t sum = micros + offset;
    SYSTEMTIME time{};
    if (!microsecondsToSystemTime(sum, time)) return;
    out.year = time.wYear;
    out.month = time.wMonth;
    out.day = time.wDay;
    out.hour = time.wHour;
    out.minute = time.wMinute;
    out.second = time.wSecond;
    out.millisecond = time.wMilliseconds;
    out.dayOfWeek = time.wDayOfWeek;
    std::int64_t whole = 0;
    if (systemTimeToMicroseconds(time, whole) && whole < sum) out.microsecond = static_cast<std::int32_t>(sum - whole);
    out.standardOffset = local ? getStandardOffset() : 0;
    out.appliedOffset = offset;
    out.offsetMinutes = static_cast<std::int32_t>(offset / MicrosPerMinute);
}

std::int64_t CTimeManager::systemFieldsToMicros(DateTimeFields& utc)
{
    std::int64_t micros = 0;
    if (!systemTimeToMicroseconds(toSystemTime(utc), micros)) return 0;
    SYSTEMTIME normalised{};
    if (microsecondsToSystemTime(micros, normalised)) utc.dayOfWeek = normalised.wDayOfWeek;
    return micros;
}

std::int64_t CTimeManager::systemFieldsToMillis(DateTimeFields& utc)
{
    return systemFieldsToMicros(utc) / MicrosPerMilli;
}

std::int64_t CTimeManager::localFieldsToMicros(DateTimeFields local)
{
    std::int64_t asUTC = systemFieldsToMicros(local);
    return asUTC - getOffsetAt(asUTC);
}

std::int64_t CTimeManager::localFieldsToMillis(DateTimeFields local)
{
    return localFieldsToMicros(local) / MicrosPerMilli;
}

std::int64_t CTimeManager::getStandardOffset()
{
    TIME_ZONE_INFORMATION zone{};
    if (!currentZone(zone)) return 0;
    return -static_cast<std::int64_t>(zone.Bias) * MicrosPerMinute;
}

std::int64_t CTimeManager::getOffsetAt(std::int64_t micros)
{
    return systemToLocalMicros(micros) - micros;
}

std::int64_t CTimeManager::withSubMillisecond(const SYSTEMTIME& converted, std::int64_t original,
                                              const SYSTEMTIME& originalTime)
{
    std::int64_t convertedMicros = 0;
    std::int64_t truncated = 0;
    if (!systemTimeToMicroseconds(converted, convertedMicros) || !systemTimeToMicroseconds(originalTime, truncated))
        return original;
    return convertedMicros + (original - truncated);
}

std::int64_t CTimeManager::systemToLocalMicros(std::int64_t utcMicros)
{
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    if (systemToTzLocal_ && microsecondsToSystemTime(utcMicros, utc) && systemToTzLocal_(conversionZone(), &utc, &local))
        return withSubMillisecond(local, utcMicros, utc);
    TIME_ZONE_INFORMATION zone{};
    if (!currentZone(zone)) return utcMicros;
    return utcMicros - fallbackBiasForUTC(zone, utcMicros) * MicrosPerMinute;
}

std::int64_t CTimeManager::localToSystemMicros(std::int64_t localMicros)
{
    TIME_ZONE_INFORMATION zone{};
    if (!currentZone(zone)) return localMicros;
    SYSTEMTIME local{};
    if (!microsecondsToSystemTime(localMicros, local)) return localMicros;
    SYSTEMTIME utc{};
    if (tzLocalToSystem_ && tzLocalToSystem_(&zone, &local, &utc)) return withSubMillisecond(utc, localMicros, local);
    return localMicros + fallbackBiasForLocal(zone, local) * MicrosPerMinute;
}

String CTimeManager::formatDate(std::int64_t micros)
{
    DateTimeFields fields;
    microsToSystemFields(fields, micros);
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(fields.year);
    time.wMonth = static_cast<WORD>(fields.month);
    time.wDay = static_cast<WORD>(fields.day);
    return formatWith(GetDateFormatW, DATE_SHORTDATE, time);
}

String CTimeManager::formatTime(std::int64_t micros)
{
    DateTimeFields fields;
    microsToSystemFields(fields, micros);
    SYSTEMTIME time{};
    time.wHour = static_cast<WORD>(fields.hour);
    time.wMinute = static_cast<WORD>(fields.minute);
    time.wSecond = static_cast<WORD>(fields.second);
    time.wMilliseconds = static_cast<WORD>(fields.millisecond);
    return formatWith(GetTimeFormatW, TIME_NOSECONDS, time);
}

String CTimeManager::formatDateTime(std::int64_t micros)
{
    String date = formatDate(micros);
    if (date.isEmpty()) return date;
    String time = formatTime(micros);
    if (time.isEmpty()) return date;
    return date + " " + time;
}

} // namespace tavu::win32
