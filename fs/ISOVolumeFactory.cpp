#include "fs/ISOVolumeFactory.h"

#include "fs/CISOFilesystem.h"
#include "fs/CISOVolume.h"

namespace orbx {

IVolume* MakeNewISOVolume(IManager* manager, IStatusDevice* status, CISOFilesystem* filesystem, std::uint32_t flags,
                          std::uint32_t startAddress)
{
    CISOVolume* volume = new CISOVolume(manager, status, filesystem, flags, startAddress);
    return static_cast<IXAVolume*>(volume);
}

IVolume* MakeAttachedISOVolume(IManager* manager, IStatusDevice* status, CISOFilesystem* filesystem,
                               IReadStream* stream, AttachedVolumeParts&& parts, std::uint32_t flags,
                               std::uint32_t startAddress)
{
    if (parts.primary >= parts.descriptors.size())
        return nullptr;
    CISOVolume* volume = new CISOVolume(manager, status, filesystem, stream, std::move(parts), flags, startAddress);
    return static_cast<IXAVolume*>(volume);
}

} // namespace orbx
