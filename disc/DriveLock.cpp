#include "disc/DriveLock.h"

#include <new>

namespace orbx {

DriveLock::DriveLock() : freed_(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
    if (!freed_)
        throw std::bad_alloc();
    InitializeCriticalSection(&section_);
}

DriveLock::~DriveLock()
{
    DeleteCriticalSection(&section_);
    CloseHandle(freed_);
}

void DriveLock::enter()
{
    EnterCriticalSection(&section_);
    entered();
}

// The waiter announces itself before it tries, and a leave looks for waiters after it has let
// the section go (both through interlocked operations): a leave that falls between a failed
// try and the wait still finds the waiter and sets the event, which keeps until it is waited.
bool DriveLock::enterUnless(HANDLE stop)
{
    waiters_.fetch_add(1);
    const HANDLE wake[2] = {stop, freed_};
    for (;;) {
        if (TryEnterCriticalSection(&section_)) {
            waiters_.fetch_sub(1);
            entered();
            return true;
        }
        if (WaitForMultipleObjects(2, wake, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
            waiters_.fetch_sub(1);
            return false;
        }
    }
}

void DriveLock::entered()
{
    if (depth_++ == 0)
        owner_.store(GetCurrentThreadId(), std::memory_order_release);
}

void DriveLock::leave()
{
    const bool last = --depth_ == 0;
    if (last)
        owner_.store(0, std::memory_order_release);
    LeaveCriticalSection(&section_);
    if (last && waiters_.load() > 0)
        SetEvent(freed_);
}

} // namespace orbx
