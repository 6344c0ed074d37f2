#pragma once
// The threads the base library started that may still run. A thread that has set its end
// signal still releases its own object and leaves the runtime; if the process ends then, the
// singletons it still touches are destroyed under it. The registry's tear-down at process end
// therefore waits for every live thread, with a bound, before it destroys the singletons.
#include "tavu/win32/CriticalSection.h"
#include "tavu/win32/windowsApi.h"

#include <cstdint>
#include <vector>

namespace tavu::win32 {

class CLiveThreads {
public:
    // How long the tear-down waits for threads that have not ended.
    static constexpr std::uint32_t TearDownBoundMs = 2000;

    // The process-wide list. It is never destroyed: it must outlive every singleton, whose
    // tear-down consults it.
    static CLiveThreads& instance();

    CLiveThreads();
    ~CLiveThreads();
    CLiveThreads(const CLiveThreads&) = delete;
    CLiveThreads& operator=(const CLiveThreads&) = delete;

    // Keeps a handle of its own to the thread; entries of threads that have ended are
    // dropped on the way. A handle that cannot be duplicated or stored is not kept: the
    // thread is then only not waited for.
    void add(HANDLE thread);
    // Waits until every kept thread has ended or boundMs has passed; true when all ended.
    // Threads the system has already ended (at process exit) count as ended.
    bool waitForAll(std::uint32_t boundMs);
    // Threads kept and not yet seen to have ended.
    std::size_t count();

private:
    // Under the lock.
    void dropEnded();

    CriticalSection lock_;
    std::vector<HANDLE> threads_;
};

} // namespace tavu::win32
