#pragma once
#include "tavu/CObject.h"
#include "tavu/IThreadManager.h"

#include <cstdint>

namespace tavu::win32 {

class CThreadManager : public CObject, public virtual IThreadManager {
public:
    // Null when the thread object cannot be allocated; the thread's own failures throw.
    P<IThread> createThread(const ThreadRoutine& routine) override;
    void yield(bool atLeastOneMillisecond) override;
    void sleep(std::uint32_t milliseconds) override;
    std::uint64_t getCurrentThreadId() override;
    // The earliest-created thread of the process, found once and cached.
    bool isMainThread() override;

private:
    static std::uint32_t findMainThreadId();

    // 0 until found; every thread that computes it stores the same value.
    std::uint32_t mainThreadId_ = 0;
};

} // namespace tavu::win32
