#pragma once
// The graphics adapters of the machine, as WMI lists them, as the system object hands them out.
#include "tavu/IArray.h"
#include "tavu/P.h"

namespace tavu::win32 {

// An array of CGraphicsAdapter objects, one for each instance of Win32_VideoController; empty
// when WMI cannot be reached or queried, never an error. COM is initialised for the
// multithreaded apartment on the calling thread for the duration of the call.
P<IArray> listGraphicsAdapters();

} // namespace tavu::win32
