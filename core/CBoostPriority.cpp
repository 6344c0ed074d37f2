#include "core/CBoostPriority.h"

#include "core/Win32.h"

#include <mutex>

namespace orbx {

namespace {

struct ProcessBoost {
    std::mutex lock;
    int scopes = 0;
    DWORD savedClass = NORMAL_PRIORITY_CLASS;
};

ProcessBoost& processBoost()
{
    static ProcessBoost boost;
    return boost;
}

} // namespace

CBoostPriority::CBoostPriority(std::uint32_t priorityClass, std::int32_t threadPriority)
    : savedThreadPriority_(GetThreadPriority(GetCurrentThread()))
{
    ProcessBoost& boost = processBoost();
    {
        std::lock_guard<std::mutex> guard(boost.lock);
        if (boost.scopes++ == 0) {
            DWORD current = GetPriorityClass(GetCurrentProcess());
            boost.savedClass = current ? current : NORMAL_PRIORITY_CLASS;
            SetPriorityClass(GetCurrentProcess(), priorityClass);
        }
    }
    SetThreadPriority(GetCurrentThread(), threadPriority);
}

CBoostPriority::~CBoostPriority()
{
    ProcessBoost& boost = processBoost();
    {
        std::lock_guard<std::mutex> guard(boost.lock);
        if (--boost.scopes == 0)
            SetPriorityClass(GetCurrentProcess(), boost.savedClass);
    }
    if (savedThreadPriority_ != THREAD_PRIORITY_ERROR_RETURN)
        SetThreadPriority(GetCurrentThread(), savedThreadPriority_);
}

} // namespace orbx
