#pragma once
#include "tavu/CObject.h"
#include "tavu/String.h"
#include "tavu/win32/IWin32Service.h"
#include "tavu/win32/ServiceCalls.h"
#include "tavu/win32/windowsApi.h"

#include <cstdint>

namespace tavu::win32 {

// One Windows service through the service control manager. Every step writes a fixed text to
// the debugger output; failures are kept in lastError instead of thrown. No handle stays open
// between calls. Waits sleep through the library's sleep and measure with its clock. One
// object is used by one thread at a time (Start and Stop keep their handles in it).
class CService : public CObject, public virtual IWin32Service {
public:
    // Every wait for a pending state is at least this long.
    static constexpr std::uint32_t MinimumTimeoutMs = 1000;
    // The wait of Start, Stop and the run-state queries, and the budget shared by the
    // dependants that Stop stops first.
    static constexpr std::uint32_t DefaultTimeoutMs = 30000;

    // Opens nothing. calls must outlive the object.
    explicit CService(const String& name, ServiceCalls& calls = systemServiceCalls());

    bool Start() override;
    bool Stop() override;
    std::uint32_t getState(bool wait, std::uint32_t timeoutMs) override;
    std::int32_t getRunState() override;
    std::uint8_t getRunStateFlag() override;
    std::uint32_t getLastError() override { return lastError_; }

private:
    // The service's state through a handle, waiting out a pending state unless noWait; 0
    // when none could be read.
    std::uint32_t queryState(SC_HANDLE service, bool noWait, std::uint32_t timeoutMs);
    bool openForControl();
    void closeControlHandles();
    // Stops the active dependants of the open service, each waited for within one shared
    // budget; false at the first one that fails.
    bool stopDependents();
    bool stopDependent(const wchar_t* name, std::uint32_t startMs);
    // Records the calling thread's last error and reports text with it.
    void failWithSystemError(const char* format);
    void report(const char* format);
    void report(const char* format, std::int32_t number);
    void reportNamed(const char* format);
    void reportNamed(const char* format, std::int32_t number);

    String name_;
    ServiceCalls& calls_;
    std::uint32_t lastError_ = 0;
    SC_HANDLE manager_ = nullptr;
    SC_HANDLE service_ = nullptr;
};

} // namespace tavu::win32
