#include "core/UtcTimestamp.h"

#include <cstdio>
#include <ctime>

namespace orbx {

std::string formatUtcTimestamp(std::int64_t secondsSince1970)
{
    __time64_t t = secondsSince1970;
    int year = 1900, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    if (const std::tm* utc = _gmtime64(&t)) {
        year = utc->tm_year + 1900;
        month = utc->tm_mon + 1;
        day = utc->tm_mday;
        hour = utc->tm_hour;
        minute = utc->tm_min;
        second = utc->tm_sec;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buffer;
}

std::string FormatUtcTimestamp()
{
    return formatUtcTimestamp(_time64(nullptr));
}

} // namespace orbx
