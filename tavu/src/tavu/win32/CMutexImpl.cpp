#include "tavu/win32/CMutexImpl.h"

namespace tavu::win32 {

CMutexImpl::CMutexImpl()
{
    InitializeCriticalSection(&section_);
}

CMutexImpl::~CMutexImpl()
{
    DeleteCriticalSection(&section_);
}

void CMutexImpl::lock()
{
    EnterCriticalSection(&section_);
}

void CMutexImpl::unlock()
{
    LeaveCriticalSection(&section_);
}

bool CMutexImpl::tryLock(std::uint32_t)
{
    return TryEnterCriticalSection(&section_) != FALSE;
}

} // namespace tavu::win32
