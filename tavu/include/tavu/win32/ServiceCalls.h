#pragma once
// The service control manager as the service object sees it. The system's own answers cannot
// be steered (no service can be held pending on purpose), so the object reaches it only
// through these calls, and a test replays service states behind them. A failing call leaves
// its code for GetLastError, as the Windows function does.
#include "tavu/win32/windowsApi.h"

namespace tavu::win32 {

class ServiceCalls {
public:
    virtual ~ServiceCalls() = default;
    virtual SC_HANDLE openManager(DWORD access) = 0;
    virtual SC_HANDLE openService(SC_HANDLE manager, const wchar_t* name, DWORD access) = 0;
    virtual bool closeHandle(SC_HANDLE handle) = 0;
    virtual bool queryStatus(SC_HANDLE service, SERVICE_STATUS_PROCESS& status) = 0;
    virtual bool start(SC_HANDLE service) = 0;
    virtual bool control(SC_HANDLE service, DWORD code, SERVICE_STATUS& status) = 0;
    virtual bool enumDependents(SC_HANDLE service, DWORD state, ENUM_SERVICE_STATUSW* buffer, DWORD size,
                                DWORD& needed, DWORD& count) = 0;
    // The debugger output, where every step of the service object reports.
    virtual void debugText(const wchar_t* text) = 0;
};

// The process's real service control manager and debugger output; the object lives as long
// as the process.
ServiceCalls& systemServiceCalls();

} // namespace tavu::win32
