#include "tavu/win32/CGlobalMutexImpl.h"

#include "tavu/CException.h"
#include "tavu/stringConv.h"

namespace tavu::win32 {

CGlobalMutexImpl::CGlobalMutexImpl(const String& name) : handle_(nullptr), name_(name)
{
    String wide = toWChar(name_);
    handle_ = CreateMutexW(nullptr, FALSE, wideText(wide));
    if (!handle_) throw CException(String("Error createing global mutex ") + name_, String(""));
}

CGlobalMutexImpl::~CGlobalMutexImpl()
{
    CloseHandle(handle_);
}

DWORD CGlobalMutexImpl::waitTakingOverAbandoned(DWORD timeoutMs)
{
    DWORD result = WaitForSingleObject(handle_, timeoutMs);
    if (result == WAIT_ABANDONED) {
        // The previous owner ended while holding it and the wait made us the owner: give
        // that ownership back once and wait like any other caller.
        ReleaseMutex(handle_);
        result = WaitForSingleObject(handle_, timeoutMs);
    }
    return result;
}

void CGlobalMutexImpl::lock()
{
    if (waitTakingOverAbandoned(INFINITE) != WAIT_OBJECT_0)
        throw CException(String("Error locking global mutex ") + name_, String(""));
}

void CGlobalMutexImpl::unlock()
{
    ReleaseMutex(handle_);
}

bool CGlobalMutexImpl::tryLock(std::uint32_t timeoutMs)
{
    return waitTakingOverAbandoned(timeoutMs) == WAIT_OBJECT_0;
}

} // namespace tavu::win32
