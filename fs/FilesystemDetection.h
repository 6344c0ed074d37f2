#pragma once
// What the disc object calls to learn which file systems a disc carries (its disc-info
// kind 8): a new analysis of the disc, with one reference for the caller.
#include <cstdint>

namespace orbx {

class ICDRom;
class IFilesystemDiscInfo;
class IManager;
class IStatusDevice;

// The disc read through its 2048-byte blocks; status null: the library's default device.
// Null only when memory runs out.
IFilesystemDiscInfo* AnalyzeDiscFilesystems(IManager* manager, IStatusDevice* status, ICDRom* disc);

} // namespace orbx
