#pragma once
// The creator of an erase project: an image with no session, a target that must be erased
// first and may be any erasable disc. Its filter providers offer the erase modes and hold
// simulation off.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "image/CCreatorFilterProviderCache.h"
#include "orbx/IDiscImageCreator.h"

namespace orbx {

class CSessionedDiscImage_Impl;
class IAcceptableDiscTypes;
class IProject;
class IStatusDevice;

class CEraseDiscImageCreator final : public CInterface_Impl<IDiscImageCreator, iid::DiscImageCreator> {
public:
    // statusDevice null: the project family's manager's. Null when a part cannot be made.
    static CEraseDiscImageCreator* create(IStatusDevice* statusDevice);

    IOptionsFilterProviderAndListener* GetOptionsFilterProvider(ICDWriter* drive, std::int32_t discType) override;  // slot 3
    // Always the same empty image.
    IDiscImage* CreateDiscImage() override;                                  // slot 4
    std::int64_t GetImageSizeInBlocks() override { return 0; }               // slot 5
    std::int64_t GetImageSizeInBytes() override { return 0; }                // slot 6
    std::int64_t BlocksToBytes(std::int64_t) override { return 0; }          // slot 7
    // -81 (31, 1) with the disc type when no mask accepts the disc.
    bool CheckTarget(ICDR* disc) override;                                   // slot 8
    IAcceptableDiscTypes* GetAcceptableDiscTypes() override;                 // slot 9
    bool NeedsImageFile(ICDR*) override { return false; }                    // slot 10
    // True for every disc, a blank one too.
    bool NeedsErase(ICDR*) override { return true; }                         // slot 11
    bool SetProject(IProject* project) override;                             // slot 12
    // By the project's type id, letter case ignored.
    bool AcceptsProject(IProject* project) override;                         // slot 13
    IProject* GetProject() override;                                         // slot 14
    std::int32_t GetImageKind() override { return 1; }                       // slot 15
    bool SetImageKind(std::int32_t kind) override { return kind == 1; }      // slot 16
    void SetStatusDevice(IStatusDevice* device) override;                    // slot 17

private:
    CEraseDiscImageCreator() = default;
    ~CEraseDiscImageCreator() override;

    Ref<CSessionedDiscImage_Impl> image_;
    Ref<IStatusDevice> statusDevice_;
    Ref<IProject> project_;
    Ref<IAcceptableDiscTypes> acceptableDiscTypes_;
    // What SetStatusDevice set; nothing in this creator reports through it.
    Ref<IStatusDevice> loadStatusDevice_;
    CCreatorFilterProviderCache providers_;
};

} // namespace orbx
