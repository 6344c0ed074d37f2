#include "tavu/win32/CLiveThreads.h"

#include <algorithm>
#include <new>

namespace tavu::win32 {

namespace {

bool hasEnded(HANDLE thread)
{
    return WaitForSingleObject(thread, 0) != WAIT_TIMEOUT;
}

using Hold = CriticalSection::Hold;

} // namespace

CLiveThreads& CLiveThreads::instance()
{
    static CLiveThreads* list = new CLiveThreads;
    return *list;
}

CLiveThreads::CLiveThreads() = default;

CLiveThreads::~CLiveThreads()
{
    for (HANDLE thread : threads_) CloseHandle(thread);
}

void CLiveThreads::dropEnded()
{
    auto ended = std::remove_if(threads_.begin(), threads_.end(), [](HANDLE thread) {
        if (!hasEnded(thread)) return false;
        CloseHandle(thread);
        return true;
    });
    threads_.erase(ended, threads_.end());
}

void CLiveThreads::add(HANDLE thread)
{
    HANDLE own = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &own, SYNCHRONIZE, FALSE, 0)) return;
    Hold hold(lock_);
    dropEnded();
    try {
        threads_.push_back(own);
    } catch (const std::bad_alloc&) {
        CloseHandle(own);
    }
}

bool CLiveThreads::waitForAll(std::uint32_t boundMs)
{
    // The handles are waited for outside the lock: an ending thread may still start another.
    std::vector<HANDLE> waiting;
    {
        Hold hold(lock_);
        dropEnded();
        try {
            waiting.reserve(threads_.size());
            for (HANDLE thread : threads_) {
                HANDLE own = nullptr;
                if (DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &own, SYNCHRONIZE, FALSE, 0))
                    waiting.push_back(own);
            }
        } catch (const std::bad_alloc&) {
        }
    }
    const DWORD start = GetTickCount();
    bool allEnded = true;
    for (HANDLE thread : waiting) {
        DWORD spent = GetTickCount() - start;
        DWORD left = spent < boundMs ? boundMs - spent : 0;
        if (allEnded && WaitForSingleObject(thread, left) == WAIT_TIMEOUT) allEnded = false;
        CloseHandle(thread);
    }
    if (!allEnded) return false;
    Hold hold(lock_);
    dropEnded();
    return threads_.empty();
}

std::size_t CLiveThreads::count()
{
    Hold hold(lock_);
    dropEnded();
    return threads_.size();
}

} // namespace tavu::win32
