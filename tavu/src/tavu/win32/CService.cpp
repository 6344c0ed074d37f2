#include "tavu/win32/CService.h"

#include "tavu/CStringFormat.h"
#include "tavu/stringConv.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"

#include <memory>

namespace tavu::win32 {

namespace {

constexpr std::uint32_t MinimumPollMs = 1000;
constexpr std::uint32_t MaximumPollMs = 10000;

// Milliseconds of the library's clock; differences are taken as unsigned 32-bit values, as
// with tick counts.
std::uint32_t tickMs() { return static_cast<std::uint32_t>(currentTimeMicros() / 1000); }

std::uint32_t raisedTimeout(std::uint32_t timeoutMs)
{
    return timeoutMs < CService::MinimumTimeoutMs ? CService::MinimumTimeoutMs : timeoutMs;
}

// A pending state is polled at a tenth of the service's own estimate, within bounds.
std::uint32_t pollInterval(std::uint32_t waitHintMs)
{
    const std::uint32_t tenth = waitHintMs / 10;
    if (tenth < MinimumPollMs) return MinimumPollMs;
    if (tenth > MaximumPollMs) return MaximumPollMs;
    return tenth;
}

bool isSettled(std::uint32_t state) { return state == SERVICE_RUNNING || state == SERVICE_PAUSED; }

struct HeapFree {
    void operator()(void* block) const { ::HeapFree(GetProcessHeap(), 0, block); }
};

// Closes a dependant's handle on every way out of its stop.
class ServiceHandle {
public:
    ServiceHandle(ServiceCalls& calls, SC_HANDLE handle) : calls_(calls), handle_(handle) {}
    ~ServiceHandle()
    {
        if (handle_) calls_.closeHandle(handle_);
    }
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;
    SC_HANDLE get() const { return handle_; }

private:
    ServiceCalls& calls_;
    SC_HANDLE handle_;
};

} // namespace

CService::CService(const String& name, ServiceCalls& calls) : name_(name), calls_(calls) {}

void CService::report(const char* format)
{
    CStringFormat text{String(format)};
    calls_.debugText(wideText(toWChar(text.str())));
}

void CService::report(const char* format, std::int32_t number)
{
    CStringFormat text{String(format)};
    text.addInt32(number);
    calls_.debugText(wideText(toWChar(text.str())));
}

void CService::reportNamed(const char* format)
{
    CStringFormat text{String(format)};
    text << name_;
    calls_.debugText(wideText(toWChar(text.str())));
}

void CService::reportNamed(const char* format, std::int32_t number)
{
    CStringFormat text{String(format)};
    text << name_;
    text.addInt32(number);
    calls_.debugText(wideText(toWChar(text.str())));
}

void CService::failWithSystemError(const char* format)
{
    lastError_ = GetLastError();
    report(format, static_cast<std::int32_t>(lastError_));
}

std::uint32_t CService::queryState(SC_HANDLE service, bool noWait, std::uint32_t timeoutMs)
{
    const std::uint32_t startMs = tickMs();
    if (!service || service == INVALID_HANDLE_VALUE) {
        lastError_ = ERROR_INVALID_HANDLE;
        report("CService::GetRealServiceState -> invalid service handle\n");
        return 0;
    }
    SERVICE_STATUS_PROCESS status{};
    if (!calls_.queryStatus(service, status)) {
        failWithSystemError("CService::GetRealServiceState -> QueryServiceStatusEx failed (%d)\n");
        return 0;
    }
    std::uint32_t state = status.dwCurrentState;
    if (noWait || state == SERVICE_STOPPED || isSettled(state)) return state;
    const std::uint32_t limitMs = raisedTimeout(timeoutMs);
    for (;;) {
        if (isSettled(state)) return state;
        sleep(pollInterval(status.dwWaitHint));
        if (!calls_.queryStatus(service, status)) {
            failWithSystemError("CService::GetRealServiceState -> QueryServiceStatusEx failed (%d)\n");
            return 0;
        }
        if (tickMs() - startMs > limitMs) {
            lastError_ = ERROR_SERVICE_REQUEST_TIMEOUT;
            report("CService::GetRealServiceState -> QueryServiceStatusEx timed out (%d)\n",
                   ERROR_SERVICE_REQUEST_TIMEOUT);
            return state;
        }
        state = status.dwCurrentState;
        if (state == SERVICE_STOPPED) return state;
    }
}

std::uint32_t CService::getState(bool wait, std::uint32_t timeoutMs)
{
    SC_HANDLE manager = calls_.openManager(SC_MANAGER_CONNECT);
    if (!manager) {
        failWithSystemError("CService::getState -> OpenSCManager failed (%d)\n");
        return 0;
    }
    SC_HANDLE service = calls_.openService(manager, wideText(toWChar(name_)), SERVICE_QUERY_STATUS);
    if (!service) {
        failWithSystemError("CService::getState -> OpenService failed (%d)\n");
        calls_.closeHandle(manager);
        return 0;
    }
    const std::uint32_t state = queryState(service, !wait, raisedTimeout(timeoutMs));
    calls_.closeHandle(service);
    calls_.closeHandle(manager);
    reportNamed("CService::getState (%s) -> Returned: %d\n", static_cast<std::int32_t>(state));
    return state;
}

std::int32_t CService::getRunState()
{
    const std::uint32_t state = getState(false, DefaultTimeoutMs);
    if (state == 0) return 0;
    return state == SERVICE_STOPPED ? 1 : 2;
}

std::uint8_t CService::getRunStateFlag() { return static_cast<std::uint8_t>(getRunState()); }

// Both failure texts name Start, also when Stop opens.
bool CService::openForControl()
{
    manager_ = calls_.openManager(SC_MANAGER_ALL_ACCESS);
    if (!manager_) {
        failWithSystemError("CService::Start -> OpenSCManager failed (%d)\n");
        return false;
    }
    service_ = calls_.openService(manager_, wideText(toWChar(name_)), SERVICE_ALL_ACCESS);
    if (!service_) {
        failWithSystemError("CService::Start -> OpenService failed (%d)\n");
        calls_.closeHandle(manager_);
        manager_ = nullptr;
        return false;
    }
    return true;
}

void CService::closeControlHandles()
{
    if (service_) calls_.closeHandle(service_);
    if (manager_) calls_.closeHandle(manager_);
    service_ = nullptr;
    manager_ = nullptr;
}

bool CService::Start()
{
    const std::uint32_t state = getState(true, DefaultTimeoutMs);
    if (state == SERVICE_RUNNING) return true;
    if (state == SERVICE_PAUSED && !Stop()) return false;
    if (!openForControl()) return false;
    const std::uint32_t current = queryState(service_, true, DefaultTimeoutMs);
    if (current == 0) {
        closeControlHandles();
        return false;
    }
    if (current != SERVICE_STOPPED) {
        lastError_ = ERROR_SERVICE_ALREADY_RUNNING;
        reportNamed("CService::Start (%s) -> service already running\n");
        closeControlHandles();
        return false;
    }
    if (!calls_.start(service_)) {
        lastError_ = GetLastError();
        reportNamed("CService::Start (%s) -> can not start (%d)\n", static_cast<std::int32_t>(lastError_));
        closeControlHandles();
        return false;
    }
    const std::uint32_t after = queryState(service_, false, DefaultTimeoutMs);
    closeControlHandles();
    if (after == SERVICE_RUNNING) {
        reportNamed("CService::Start (%s) -> success\n");
        return true;
    }
    lastError_ = ERROR_SERVICE_REQUEST_TIMEOUT;
    reportNamed("CService::Start (%s) -> start wait timeout\n");
    return false;
}

bool CService::Stop()
{
    const std::uint32_t state = getState(true, DefaultTimeoutMs);
    if (state == SERVICE_STOPPED) return true;
    if (!openForControl()) return false;
    stopDependents();
    SERVICE_STATUS status{};
    if (!calls_.control(service_, SERVICE_CONTROL_STOP, status)) {
        lastError_ = GetLastError();
        reportNamed("CService::Stop (%s) -> can not stop (%d)\n", static_cast<std::int32_t>(lastError_));
        closeControlHandles();
        return false;
    }
    const std::uint32_t after = queryState(service_, false, DefaultTimeoutMs);
    closeControlHandles();
    if (after == SERVICE_STOPPED) {
        reportNamed("CService::Stop (%s) -> success\n");
        return true;
    }
    lastError_ = ERROR_SERVICE_REQUEST_TIMEOUT;
    reportNamed("CService::Stop (%s) -> stop wait timeout\n");
    return false;
}

bool CService::stopDependents()
{
    const std::uint32_t startMs = tickMs();
    DWORD needed = 0;
    DWORD count = 0;
    if (calls_.enumDependents(service_, SERVICE_ACTIVE, nullptr, 0, needed, count)) return true;
    if (GetLastError() != ERROR_MORE_DATA) return false;
    std::unique_ptr<void, HeapFree> buffer(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, needed));
    if (!buffer) return false;
    auto* dependents = static_cast<ENUM_SERVICE_STATUSW*>(buffer.get());
    if (!calls_.enumDependents(service_, SERVICE_ACTIVE, dependents, needed, needed, count)) return false;
    for (DWORD i = 0; i < count; ++i) {
        if (!stopDependent(dependents[i].lpServiceName, startMs)) return false;
    }
    return true;
}

bool CService::stopDependent(const wchar_t* name, std::uint32_t startMs)
{
    ServiceHandle dependent(calls_, calls_.openService(manager_, name, SERVICE_STOP | SERVICE_QUERY_STATUS));
    if (!dependent.get()) return false;
    SERVICE_STATUS status{};
    if (!calls_.control(dependent.get(), SERVICE_CONTROL_STOP, status)) return false;
    std::uint32_t state = status.dwCurrentState;
    std::uint32_t waitHintMs = status.dwWaitHint;
    while (state != SERVICE_STOPPED) {
        // The hint is the dependant's own word: INFINITE or any hint past the budget would
        // hold Stop beyond it (or for good), so no pause runs past the budget's end.
        const std::uint32_t spentMs = tickMs() - startMs;
        const std::uint32_t leftMs = spentMs < DefaultTimeoutMs ? DefaultTimeoutMs - spentMs : 0;
        sleep(waitHintMs <= leftMs ? waitHintMs : leftMs + 1);
        SERVICE_STATUS_PROCESS now{};
        if (!calls_.queryStatus(dependent.get(), now)) return false;
        state = now.dwCurrentState;
        waitHintMs = now.dwWaitHint;
        if (state == SERVICE_STOPPED) break;
        if (tickMs() - startMs > DefaultTimeoutMs) return false;
    }
    return true;
}

} // namespace tavu::win32
