#pragma once
// The library's life inside its host: the module handle and the manager that the exports
// share.
#include "core/Win32.h"

namespace orbx {

class IManager;

// Stored at process attach; the library's own folder is found through it.
void setModuleHandle(HMODULE module);
HMODULE moduleHandle();

// The manager as the drive stack reaches it: no reference of its own, written at every
// creation and never cleared.
IManager* driveStackManager();

} // namespace orbx
