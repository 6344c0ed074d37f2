#include "fs/ISOVolumeFactory.h"

namespace orbx {

// The volume model is not part of the library yet: no volume object can be made, so every
// creating and attaching operation answers null (after an attach has read and checked the
// volume's descriptors and path tables).
IVolume* MakeNewISOVolume(IManager*, IStatusDevice*, CISOFilesystem*, std::uint32_t, std::uint32_t)
{
    return nullptr;
}

IVolume* MakeAttachedISOVolume(IManager*, IStatusDevice*, CISOFilesystem*, IReadStream*, AttachedVolumeParts&&,
                               std::uint32_t, std::uint32_t)
{
    return nullptr;
}

} // namespace orbx
