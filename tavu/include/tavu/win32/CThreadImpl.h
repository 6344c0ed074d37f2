#pragma once
#include "tavu/CObject.h"
#include "tavu/IThread.h"
#include "tavu/P.h"
#include "tavu/ThreadRoutine.h"
#include "tavu/win32/windowsApi.h"

namespace tavu {
class CThreadLocalStorageManager;
class ISignal;
}

namespace tavu::win32 {

// One operating-system thread that runs its routine, releases its thread-local entries,
// sets its end signal and drops the reference it holds to its own object. The thread starts
// inside the constructor. A routine must not let an exception escape: that ends the process.
class CThreadImpl : public CObject, public virtual IThread {
public:
    // Throws CError when the thread cannot be started; no thread is left behind.
    explicit CThreadImpl(const ThreadRoutine& routine);
    ~CThreadImpl() override;
    CThreadImpl(const CThreadImpl&) = delete;
    CThreadImpl& operator=(const CThreadImpl&) = delete;

    bool join(std::int32_t timeoutMs) override;
    void setPriority(ThreadPriority priority) override;
    std::uint64_t getId() override;

private:
    static unsigned __stdcall threadMain(void* self);

    P<CThreadLocalStorageManager> tlsManager_;
    P<ISignal> finished_;
    HANDLE handle_ = nullptr;
    unsigned threadId_ = 0;
    ThreadRoutine routine_;
};

} // namespace tavu::win32
