#include "tavu/win32/CThreadManager.h"

#include "tavu/CGlobalObjFactory.h"
#include "tavu/win32/CThreadImpl.h"
#include "tavu/win32/sleep.h"
#include "tavu/win32/windowsApi.h"

#include <tlhelp32.h>

#include <new>

namespace tavu {

void createThreadManager(P<IThreadManager>& out)
{
    out = P<IThreadManager>::adopt(new win32::CThreadManager);
}

P<IThreadManager>& getThreadManager()
{
    static const char key = 0;
    return CGlobalObjFactory::access<IThreadManager>(&key, createThreadManager);
}

} // namespace tavu

namespace tavu::win32 {

P<IThread> CThreadManager::createThread(const ThreadRoutine& routine)
{
    return P<IThread>::adopt(new (std::nothrow) CThreadImpl(routine));
}

void CThreadManager::yield(bool atLeastOneMillisecond)
{
    SleepEx(atLeastOneMillisecond ? 1 : 0, TRUE);
}

void CThreadManager::sleep(std::uint32_t milliseconds)
{
    win32::sleep(milliseconds);
}

std::uint64_t CThreadManager::getCurrentThreadId()
{
    return ::GetCurrentThreadId();
}

bool CThreadManager::isMainThread()
{
    std::uint32_t mainId = __atomic_load_n(&mainThreadId_, __ATOMIC_RELAXED);
    if (mainId == 0) {
        mainId = findMainThreadId();
        __atomic_store_n(&mainThreadId_, mainId, __ATOMIC_RELAXED);
    }
    std::uint64_t current = getThreadManager()->getCurrentThreadId();
    return (current >> 32) == 0 && static_cast<std::uint32_t>(current) == mainId;
}

std::uint32_t CThreadManager::findMainThreadId()
{
    std::uint32_t bestId = 0;
    std::uint64_t bestCreation = ~std::uint64_t{0};
    DWORD processId = GetCurrentProcessId();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != processId) continue;
        HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, TRUE, entry.th32ThreadID);
        if (!thread) continue;
        FILETIME creation{}, exitTime{}, kernel{}, user{};
        if (GetThreadTimes(thread, &creation, &exitTime, &kernel, &user)) {
            std::uint64_t created = (std::uint64_t{creation.dwHighDateTime} << 32) | creation.dwLowDateTime;
            if (created != 0 && created < bestCreation) {
                bestCreation = created;
                bestId = entry.th32ThreadID;
            }
        }
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return bestId;
}

} // namespace tavu::win32
