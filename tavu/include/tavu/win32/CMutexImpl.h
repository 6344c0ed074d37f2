#pragma once
#include "tavu/CObject.h"
#include "tavu/IMutex.h"
#include "tavu/win32/windowsApi.h"

namespace tavu::win32 {

// One critical section: re-entrant, and tryLock never waits whatever the time-out.
class CMutexImpl : public CObject, public virtual IMutex {
public:
    CMutexImpl();
    ~CMutexImpl() override;
    CMutexImpl(const CMutexImpl&) = delete;
    CMutexImpl& operator=(const CMutexImpl&) = delete;

    void lock() override;
    void unlock() override;
    bool tryLock(std::uint32_t timeoutMs) override;

private:
    CRITICAL_SECTION section_;
};

} // namespace tavu::win32
