#include "core/LastErrorTable.h"
#include "orbx/OrbxExports.h"

using namespace orbx;

extern "C" {

void ORBX_SetLastError(std::int32_t code, IProperties* properties)
{
    LastErrorTable::instance().set(code, properties);
}

std::int32_t ORBX_GetLastError()
{
    return LastErrorTable::instance().code();
}

IProperties* ORBX_GetLastErrorProperties()
{
    return LastErrorTable::instance().properties();
}

bool ORBX_IsErrorMessage(std::int32_t code)
{
    return code < 1;
}

} // extern "C"
