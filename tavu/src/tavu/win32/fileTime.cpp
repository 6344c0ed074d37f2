#include "tavu/win32/fileTime.h"

namespace tavu::win32 {

std::int64_t fileTimeToMicroseconds(const FILETIME& fileTime)
{
    return (fileTimeValue(fileTime) - FileTimeAt1900) / 10;
}

std::int64_t fileTimeToMilliseconds(const FILETIME& fileTime)
{
    return (fileTimeValue(fileTime) - FileTimeAt1900) / 10000;
}

void microsecondsToFileTime(std::int64_t microseconds, FILETIME& out)
{
    auto value = static_cast<std::uint64_t>((microseconds + MicrosecondsFrom1601To1900) * 10);
    out.dwLowDateTime = static_cast<DWORD>(value);
    out.dwHighDateTime = static_cast<DWORD>(value >> 32);
}

bool microsecondsToSystemTime(std::int64_t microseconds, SYSTEMTIME& out)
{
    FILETIME fileTime;
    microsecondsToFileTime(microseconds, fileTime);
    return FileTimeToSystemTime(&fileTime, &out) != FALSE;
}

bool systemTimeToMicroseconds(const SYSTEMTIME& time, std::int64_t& out)
{
    FILETIME fileTime;
    if (!SystemTimeToFileTime(&time, &fileTime)) return false;
    out = fileTimeToMicroseconds(fileTime);
    return true;
}

} // namespace tavu::win32
