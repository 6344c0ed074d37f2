#pragma once
// The volume file-system control that the fragmented data-disc image hands to the host's
// stream listener: files added, directories made, nodes removed and paths tested by path in
// the image's volume, until the volume is built.
#include "core/CInterface_Impl.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "orbx/IFilesystemControl.h"
#include "orbx/IReadStreamLocatorMap.h"

#include <cstdint>

namespace orbx {

class CISOVolume;
class CStreamToNodeMap;
class INode;

class CVolumeFilesystem final : public CInterface_Impl<IFilesystemControl, iid::FilesystemControl> {
public:
    // freeSpace: the bytes the target offers for the volume, all ones without a target disc.
    // streamToNode is the image's and must outlive this object.
    CVolumeFilesystem(IStatusDevice* status, IString* baseDiscLocator, CISOVolume* volume,
                      IReadStreamLocatorMap* locators, CStreamToNodeMap* streamToNode, std::uint32_t freeSpaceLow,
                      std::uint32_t freeSpaceHigh);

    bool AddFile(IString* directoryPath, IString* name, IString* source) override;  // slot 3
    void CreatePath(IString* path) override;                                       // slot 4
    bool CreateDirectory(IString* parentPath, IString* name) override;            // slot 5
    bool Remove(IString* path) override;                                           // slot 6
    bool Exists(IString* path) override;                                           // slot 7
    std::int64_t GetFreeSpace() override;                                          // slot 8
    void DeletingDestructor(std::uint32_t flags) override;                         // slot 9

private:
    ~CVolumeFilesystem() override = default;
    bool built() const;
    // The node the path names, with a reference, or null.
    Ref<INode> resolve(const wchar_t* path);

    Ref<CISOVolume> volume_;
    std::uint64_t freeSpace_;
    CStreamToNodeMap* streamToNode_;
    Ref<IReadStreamLocatorMap> locators_;
    Ref<IString> baseDisc_;
    Ref<IStatusDevice> status_;
};

// The control of the image's volume, as CVolumeFilesystem's constructor takes it; one
// reference for the caller.
IFilesystemControl* CreateVolumeFilesystem(IStatusDevice* status, IString* baseDiscLocator, CISOVolume* volume,
                                           IReadStreamLocatorMap* locators, CStreamToNodeMap* streamToNode,
                                           std::uint64_t freeSpace);

} // namespace orbx
