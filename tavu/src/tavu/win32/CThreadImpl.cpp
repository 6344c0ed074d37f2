#include "tavu/win32/CThreadImpl.h"

#include "tavu/CError.h"
#include "tavu/CThreadLocalStorageManager.h"
#include "tavu/ISignal.h"
#include "tavu/ISignalFactory.h"
#include "tavu/String.h"
#include "tavu/mutex.h"
#include "tavu/win32/CLiveThreads.h"
#include "tavu/win32/win32Error.h"

#include <process.h>

namespace tavu::win32 {

namespace {

int windowsPriority(ThreadPriority priority)
{
    switch (priority) {
    case ThreadPriority::idle: return THREAD_PRIORITY_IDLE;
    case ThreadPriority::lowest: return THREAD_PRIORITY_LOWEST;
    case ThreadPriority::belowNormal: return THREAD_PRIORITY_BELOW_NORMAL;
    case ThreadPriority::normal: return THREAD_PRIORITY_NORMAL;
    case ThreadPriority::aboveNormal: return THREAD_PRIORITY_ABOVE_NORMAL;
    case ThreadPriority::highest: return THREAD_PRIORITY_HIGHEST;
    case ThreadPriority::timeCritical: return THREAD_PRIORITY_TIME_CRITICAL;
    }
    return THREAD_PRIORITY_NORMAL;
}

} // namespace

CThreadImpl::CThreadImpl(const ThreadRoutine& routine)
{
    finished_ = getSignalFactory()->createSignal();
    getGlobalMutex();
    routine_ = routine;
    tlsManager_ = getThreadLocalStorageManager();

    // The running thread's own reference, dropped as its last action.
    addRef();
    SetLastError(0);
    handle_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, threadMain, this, 0, &threadId_));
    if (!handle_) {
        release();
        DWORD code = GetLastError();
        if (code == 0) throw CError(String("Error creating thread."), String());
        throwWin32Error(code, String("Error creating thread (%ERRORDESC%)."), nullptr);
    }
    CLiveThreads::instance().add(handle_);
}

CThreadImpl::~CThreadImpl()
{
    if (handle_) CloseHandle(handle_);
}

unsigned __stdcall CThreadImpl::threadMain(void* self)
{
    auto* thread = static_cast<CThreadImpl*>(self);
    thread->routine_.run();
    // Entries first, so that a joiner never sees a finished thread whose entries still exist.
    thread->tlsManager_->threadEnded(CThreadLocalStorageManager::CurrentThread);
    thread->finished_->set();
    thread->release();
    return 0;
}

bool CThreadImpl::join(std::int32_t timeoutMs)
{
    const std::int64_t limit = timeoutMs == 0 ? -1 : timeoutMs;
    const ULONGLONG start = GetTickCount64();
    if (!finished_->wait(limit)) throw CError(String("timeout for thread join reached"), String());
    // The signal comes before the thread has dropped its own reference and left the runtime;
    // only its handle tells that it has ended. A caller that returns from here may end the
    // process, which must not find the thread still running. Both waits share the caller's
    // one limit.
    DWORD left = INFINITE;
    if (limit >= 0) {
        const ULONGLONG spent = GetTickCount64() - start;
        left = spent < static_cast<ULONGLONG>(limit) ? static_cast<DWORD>(limit - spent) : 0;
    }
    if (WaitForSingleObject(handle_, left) != WAIT_OBJECT_0)
        throw CError(String("timeout for thread join reached"), String());
    return true;
}

void CThreadImpl::setPriority(ThreadPriority priority)
{
    if (!SetThreadPriority(handle_, windowsPriority(priority)))
        throw CError(String("Error setting thread priority"), String());
}

std::uint64_t CThreadImpl::getId()
{
    return threadId_;
}

} // namespace tavu::win32
