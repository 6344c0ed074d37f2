#include "tavu/win32/CSignalImpl.h"

#include "tavu/String.h"
#include "tavu/win32/win32Error.h"

namespace tavu::win32 {

CSignalImpl::CSignalImpl() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    if (!handle_) throwWin32Error(GetLastError(), String("Error creating event (%ERRORDESC%)."), nullptr);
}

CSignalImpl::~CSignalImpl()
{
    CloseHandle(handle_);
}

void CSignalImpl::set()
{
    SetEvent(handle_);
}

void CSignalImpl::reset()
{
    ResetEvent(handle_);
}

bool CSignalImpl::isSet()
{
    return wait(0);
}

bool CSignalImpl::wait(std::int64_t timeoutMs)
{
    // Beyond what the platform can count (or below zero) only "no limit" makes sense; cutting
    // such a value to its low 32 bits could turn a long wait into a poll.
    DWORD limit = timeoutMs < 0 || timeoutMs >= static_cast<std::int64_t>(INFINITE) ? INFINITE
                                                                                 : static_cast<DWORD>(timeoutMs);
    return WaitForSingleObject(handle_, limit) == WAIT_OBJECT_0;
}

} // namespace tavu::win32
