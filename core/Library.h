#pragma once
// The library's life inside its host: the module handle and the manager that the exports
// share.
#include "core/Win32.h"

class ScsiManager;

namespace orbx {

class IManager;

// Stored at process attach; the library's own folder is found through it.
void setModuleHandle(HMODULE module);
HMODULE moduleHandle();

// The manager as the drive stack reaches it: no reference of its own, written at every
// creation and cleared with the library's own pointer (by ORBX_Cleanup), so null while
// there is no manager.
IManager* driveStackManager();

// The process-wide SCSI manager of the drive stack, built with the library's other globals
// when it loads and destroyed when it unloads (the ASPI manager's adapters after it). The
// drive stack defines it, beside the class.
ScsiManager& scsiManager();

} // namespace orbx
