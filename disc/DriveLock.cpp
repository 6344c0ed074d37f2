#include "disc/DriveLock.h"

#include <new>

namespace orbx {

DriveLock::DriveLock() : mutex_(CreateMutexW(nullptr, FALSE, nullptr))
{
    if (!mutex_)
        throw std::bad_alloc();
}

DriveLock::~DriveLock() { CloseHandle(mutex_); }

// An abandoned mutex (its holder's thread ended without leaving) is owned all the same.
void DriveLock::enter()
{
    WaitForSingleObject(mutex_, INFINITE);
    entered();
}

bool DriveLock::enterUnless(HANDLE stop)
{
    const HANDLE handles[2] = {stop, mutex_};
    const DWORD woke = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (woke != WAIT_OBJECT_0 + 1 && woke != WAIT_ABANDONED_0 + 1)
        return false;
    entered();
    return true;
}

void DriveLock::entered()
{
    if (depth_++ == 0)
        owner_.store(GetCurrentThreadId(), std::memory_order_release);
}

void DriveLock::leave()
{
    if (--depth_ == 0)
        owner_.store(0, std::memory_order_release);
    ReleaseMutex(mutex_);
}

} // namespace orbx
