#pragma once
// Windows file times (100 ns units since 1601-01-01 UTC) and the library's time values
// (microseconds or milliseconds since 1900-01-01 UTC).
#include "tavu/win32/windowsApi.h"

#include <cstdint>

namespace tavu::win32 {

// The 109,207 days from 1601-01-01 to 1900-01-01.
constexpr std::int64_t FileTimeAt1900 = 94354848000000000LL;
constexpr std::int64_t MicrosecondsFrom1601To1900 = FileTimeAt1900 / 10;

inline std::int64_t fileTimeValue(const FILETIME& fileTime)
{
    return static_cast<std::int64_t>((std::uint64_t{fileTime.dwHighDateTime} << 32) | fileTime.dwLowDateTime);
}

// Truncates towards zero, so times before 1900 give negative values.
std::int64_t fileTimeToMicroseconds(const FILETIME& fileTime);
std::int64_t fileTimeToMilliseconds(const FILETIME& fileTime);
void microsecondsToFileTime(std::int64_t microseconds, FILETIME& out);

// Through the file time; false when Windows rejects the value (before 1601, after 30827, or
// fields out of range). The system time is accurate to the millisecond.
bool microsecondsToSystemTime(std::int64_t microseconds, SYSTEMTIME& out);
bool systemTimeToMicroseconds(const SYSTEMTIME& time, std::int64_t& out);

} // namespace tavu::win32
