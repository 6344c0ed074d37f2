#include "tavu/win32/clock.h"

#include "tavu/win32/fileTime.h"
#include "tavu/win32/windowsApi.h"

#include <objbase.h>

namespace tavu::win32 {

namespace {

std::int64_t systemClock()
{
    FILETIME now{};
    if (FAILED(CoFileTimeNow(&now))) GetSystemTimeAsFileTime(&now);
    return fileTimeToMicroseconds(now);
}

ClockFunction g_clock = systemClock;

} // namespace

std::int64_t currentTimeMicros()
{
    return __atomic_load_n(&g_clock, __ATOMIC_ACQUIRE)();
}

ClockFunction setClockFunction(ClockFunction function)
{
    return __atomic_exchange_n(&g_clock, function ? function : systemClock, __ATOMIC_ACQ_REL);
}

} // namespace tavu::win32
