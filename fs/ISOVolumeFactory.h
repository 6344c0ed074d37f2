#pragma once
// Where the ISO file-system object gets its volume objects: a new empty volume, or one over
// the parts read from an existing volume.
#include "fs/ISOVolumeParts.h"

#include <cstdint>

namespace orbx {

class CISOFilesystem;
class IManager;
class IReadStream;
class IStatusDevice;
class IVolume;

// Each answers the volume's IVolume with one reference, or null.
IVolume* MakeNewISOVolume(IManager* manager, IStatusDevice* status, CISOFilesystem* filesystem, std::uint32_t flags,
                          std::uint32_t startAddress);
IVolume* MakeAttachedISOVolume(IManager* manager, IStatusDevice* status, CISOFilesystem* filesystem,
                               IReadStream* stream, AttachedVolumeParts&& parts, std::uint32_t flags,
                               std::uint32_t startAddress);

} // namespace orbx
