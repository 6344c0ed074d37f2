#pragma once
// The exports of the drive layer.
#include <cstdint>

namespace orbx {
class ICDReader;
class IString;
}

extern "C" {

// Tells every registered disc cache to forget the drive's address, as its GetDeviceInfo
// gives it; nothing when the drive gives none.
void ORBX_ClearDiscCacheByDrive(orbx::ICDReader* drive);

// "%s: %s" of the key's name and the pair's description as a new library string; null
// before the library's manager exists. The one export of __stdcall.
orbx::IString* __stdcall ORBX_SCSISenseToString(int senseKey, int asc, int ascq);

} // extern "C"
