#include "core/LastErrorTable.h"
#include "core/Library.h"
#include "orbx/OrbxExports.h"
#include "core/ProcessWide.h"
#include "core/Win32.h"

// Process detach while the process exits (reserved not null) runs under the loader lock
// after the other threads are gone; tearing the manager down there can wait on a drive
// thread that will never answer, so the clean-up is left to the system, and so is that of
// the process-wide tables, whose destructors run after this. Hosts call ORBX_Cleanup before
// FreeLibrary; a FreeLibrary without it still cleans up here.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH)
        orbx::setModuleHandle(module);
    else if (reason == DLL_PROCESS_DETACH && reserved == nullptr)
        ORBX_Cleanup();
    else if (reason == DLL_PROCESS_DETACH)
        orbx::noteProcessExit();
    else if (reason == DLL_THREAD_DETACH)
        orbx::LastErrorTable::noteThreadEnded();
    return TRUE;
}
