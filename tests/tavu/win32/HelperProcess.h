#pragma once
// Starts the helper program that lies beside the test program, and ends it if a test leaves
// it running.
#include "tavu/win32/windowsApi.h"

#include <string>

class HelperProcess {
public:
    explicit HelperProcess(const std::wstring& arguments);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    bool started() const { return process_ != nullptr; }
    // The exit code, or -1 when the process has not ended within the time-out.
    int wait(DWORD timeoutMs);

private:
    HANDLE process_ = nullptr;
};

// A named manual-reset event that this test owns, with a name unique to the process.
class NamedEvent {
public:
    explicit NamedEvent(const std::wstring& purpose);
    ~NamedEvent();
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    const std::wstring& name() const { return name_; }
    HANDLE handle() const { return handle_; }

private:
    std::wstring name_;
    HANDLE handle_;
};

// A name unique to this test process and call.
std::wstring uniqueName(const std::wstring& purpose);
