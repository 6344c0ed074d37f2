#include "core/LastErrorEntry.h"

#include "orbx/IProperties.h"

namespace orbx {

LastErrorEntry::~LastErrorEntry()
{
    closeHandle();
    clear();
}

void LastErrorEntry::clear()
{
    code = 0;
    if (IProperties* old = properties) {
        properties = nullptr;
        old->Release();
    }
}

void LastErrorEntry::assign(std::int32_t newCode, IProperties* newProperties)
{
    if (newProperties)
        newProperties->AddRef();
    IProperties* old = properties;
    properties = newProperties;
    code = newCode;
    if (old)
        old->Release();
}

bool LastErrorEntry::threadAlive() const
{
    DWORD exitCode = 0;
    return thread != INVALID_HANDLE_VALUE && GetExitCodeThread(thread, &exitCode) && exitCode == STILL_ACTIVE;
}

void LastErrorEntry::closeHandle()
{
    if (thread != INVALID_HANDLE_VALUE) {
        CloseHandle(thread);
        thread = INVALID_HANDLE_VALUE;
    }
}

} // namespace orbx
