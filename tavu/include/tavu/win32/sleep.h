#pragma once
// The library's one sleep. Everything that waits for time to pass goes through it, so that a
// test can put a fake clock in its place and nothing waits in real time.
#include <cstdint>

namespace tavu::win32 {

using SleepFunction = void (*)(std::uint32_t milliseconds);

// Suspends the calling thread (not alertable) through the installed sleep function.
void sleep(std::uint32_t milliseconds = 1);

// Sleeps at most `milliseconds`, ending early once `event` (a Win32 event handle) is signalled;
// no signal is a promise of anything, the caller looks again at what it waits for. With a
// sleep function installed, that function passes the whole time instead, as for sleep(), so
// that a fake clock still moves.
void sleepUntilSignalled(void* event, std::uint32_t milliseconds);

// Installs `function` (null restores the real sleep) and returns the one it replaces.
SleepFunction setSleepFunction(SleepFunction function);

} // namespace tavu::win32
