#include "HelperProcess.h"

#include <vector>

namespace {

std::wstring helperPath()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n < buffer.size()) break;
        buffer.resize(buffer.size() * 2);
    }
    std::wstring path(buffer.data());
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"tavu_helper.exe";
}

} // namespace

HelperProcess::HelperProcess(const std::wstring& arguments)
{
    std::wstring path = helperPath();
    std::wstring commandLine = L"\"" + path + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        CloseHandle(info.hThread);
        process_ = info.hProcess;
    }
}

HelperProcess::~HelperProcess()
{
    if (!process_) return;
    if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
    CloseHandle(process_);
}

int HelperProcess::wait(DWORD timeoutMs)
{
    if (!process_ || WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return static_cast<int>(code);
}

std::wstring uniqueName(const std::wstring& purpose)
{
    static LONG counter = 0;
    return L"orbx-test-" + purpose + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-"
           + std::to_wstring(InterlockedIncrement(&counter));
}

NamedEvent::NamedEvent(const std::wstring& purpose)
    : name_(uniqueName(purpose)), handle_(CreateEventW(nullptr, TRUE, FALSE, name_.c_str()))
{
}

NamedEvent::~NamedEvent()
{
    if (handle_) CloseHandle(handle_);
}
