#pragma once
// The time stamp of the device-enumeration report: "YYYY-MM-DD hh:mm:ss" in UTC.
#include <cstdint>
#include <string>

namespace orbx {

std::string FormatUtcTimestamp();
// The same for a moment in seconds since 1970-01-01 UTC; a moment that cannot be broken
// down gives 1900-01-01 00:00:00.
std::string formatUtcTimestamp(std::int64_t secondsSince1970);

} // namespace orbx
