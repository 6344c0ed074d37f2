#pragma once
// The exported function of the drive layer.
#include <cstdint>

namespace orbx {
class ICDReader;
}

extern "C" {

// Tells every registered disc cache to forget the drive's address, as its GetDeviceInfo
// gives it; nothing when the drive gives none.
void ORBX_ClearDiscCacheByDrive(orbx::ICDReader* drive);

} // extern "C"
