#pragma once
#include "tavu/CObject.h"
#include "tavu/IMutex.h"
#include "tavu/String.h"
#include "tavu/win32/windowsApi.h"

namespace tavu::win32 {

// A named mutex of the operating system, shared by every process that opens the same name.
// When an owner ends without releasing it, the next waiter takes it over.
class CGlobalMutexImpl : public CObject, public virtual IMutex {
public:
    // The name goes to the system unchanged. Throws CException when no handle results.
    explicit CGlobalMutexImpl(const String& name);
    ~CGlobalMutexImpl() override;
    CGlobalMutexImpl(const CGlobalMutexImpl&) = delete;
    CGlobalMutexImpl& operator=(const CGlobalMutexImpl&) = delete;

    // Throws CException when the wait fails.
    void lock() override;
    void unlock() override;
    // Waits up to the time-out; never throws.
    bool tryLock(std::uint32_t timeoutMs) override;

private:
    DWORD waitTakingOverAbandoned(DWORD timeoutMs);

    HANDLE handle_;
    String name_;
};

} // namespace tavu::win32
