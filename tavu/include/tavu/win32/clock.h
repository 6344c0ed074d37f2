#pragma once
// The library's one clock. Everything that reads the current time goes through it, so that a
// test can put a fake clock in its place.
#include <cstdint>

namespace tavu::win32 {

// Microseconds since 1900-01-01 00:00:00 UTC.
using ClockFunction = std::int64_t (*)();

std::int64_t currentTimeMicros();

// Installs `function` (null restores the system clock) and returns the one it replaces.
ClockFunction setClockFunction(ClockFunction function);

} // namespace tavu::win32
