#include "tavu/win32/sleep.h"

#include "tavu/win32/windowsApi.h"

namespace tavu::win32 {

namespace {

void realSleep(std::uint32_t milliseconds)
{
    SleepEx(milliseconds, FALSE);
}

SleepFunction g_sleep = realSleep;

} // namespace

void sleep(std::uint32_t milliseconds)
{
    __atomic_load_n(&g_sleep, __ATOMIC_ACQUIRE)(milliseconds);
}

void sleepUntilSignalled(void* event, std::uint32_t milliseconds)
{
    const SleepFunction installed = __atomic_load_n(&g_sleep, __ATOMIC_ACQUIRE);
    if (installed != realSleep) {
        installed(milliseconds);
        return;
    }
    // A handle the system refuses must not turn the caller's wait into a busy loop.
    if (WaitForSingleObject(static_cast<HANDLE>(event), milliseconds) == WAIT_FAILED)
        SleepEx(milliseconds, FALSE);
}

SleepFunction setSleepFunction(SleepFunction function)
{
    return __atomic_exchange_n(&g_sleep, function ? function : realSleep, __ATOMIC_ACQ_REL);
}

} // namespace tavu::win32
