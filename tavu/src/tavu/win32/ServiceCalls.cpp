#include "tavu/win32/ServiceCalls.h"

namespace tavu::win32 {

namespace {

class SystemServiceCalls final : public ServiceCalls {
public:
    SC_HANDLE openManager(DWORD access) override { return OpenSCManagerW(nullptr, SERVICES_ACTIVE_DATABASEW, access); }
    SC_HANDLE openService(SC_HANDLE manager, const wchar_t* name, DWORD access) override
    {
        return OpenServiceW(manager, name, access);
    }
    bool closeHandle(SC_HANDLE handle) override { return CloseServiceHandle(handle) != FALSE; }
    bool queryStatus(SC_HANDLE service, SERVICE_STATUS_PROCESS& status) override
    {
        DWORD needed = 0;
        return QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                                    sizeof status, &needed) != FALSE;
    }
    bool start(SC_HANDLE service) override { return StartServiceW(service, 0, nullptr) != FALSE; }
    bool control(SC_HANDLE service, DWORD code, SERVICE_STATUS& status) override
    {
        return ControlService(service, code, &status) != FALSE;
    }
    bool enumDependents(SC_HANDLE service, DWORD state, ENUM_SERVICE_STATUSW* buffer, DWORD size, DWORD& needed,
                        DWORD& count) override
    {
        return EnumDependentServicesW(service, state, buffer, size, &needed, &count) != FALSE;
    }
    void debugText(const wchar_t* text) override { OutputDebugStringW(text); }
};

} // namespace

ServiceCalls& systemServiceCalls()
{
    static SystemServiceCalls calls;
    return calls;
}

} // namespace tavu::win32
