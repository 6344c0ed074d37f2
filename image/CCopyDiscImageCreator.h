#pragma once
// The creator of a copy project: the image is the source disc's sessions as the disc layer
// reads them, one session data per session, so that the writer records the same sessions
// and tracks on the target. The targets are the recordable types whose blank model can take
// the source's structure. Without a source it is disabled: no providers, sizes of 0, no
// image and no targets.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "image/CCreatorFilterProviderCache.h"
#include "orbx/ICopyDiscImageCreator.h"

namespace orbx {

class ICDR;
class IProject;
class IStatusDevice;

class CCopyDiscImageCreator : public CInterface_Impl<ICopyDiscImageCreator, iid::CopyDiscImageCreator> {
public:
    // statusDevice null: the project family's manager's. Null when a part cannot be made.
    static CCopyDiscImageCreator* create(IStatusDevice* statusDevice);

    // 0, 76, 77 and 79.
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;

    IOptionsFilterProviderAndListener* GetOptionsFilterProvider(ICDWriter* drive, std::int32_t discType) override;  // slot 3
    // A new image at every call, read from the source anew; null without project or source.
    IDiscImage* CreateDiscImage() override;                                  // slot 4
    // The source's recorded end.
    std::int64_t GetImageSizeInBlocks() override;                            // slot 5
    std::int64_t GetImageSizeInBytes() override;                             // slot 6
    // Negative below the recorded end, 0 from it on.
    std::int64_t BlocksToBytes(std::int64_t blocks) override;                // slot 7
    // Refusals: -82 (overwritten in place), -77 (not writable), -78 (not blank), else -82,
    // origin 31.
    bool CheckTarget(ICDR* disc) override;                                   // slot 8
    // A copy with the image's size as every mask's minimum.
    IAcceptableDiscTypes* GetAcceptableDiscTypes() override;                 // slot 9
    // True without a disc and for a disc in the source's drive.
    bool NeedsImageFile(ICDR* disc) override;                                // slot 10
    bool NeedsErase(ICDR* disc) override;                                    // slot 11
    bool SetProject(IProject* project) override;                             // slot 12
    bool AcceptsProject(IProject* project) override;                         // slot 13
    IProject* GetProject() override;                                         // slot 14
    std::int32_t GetImageKind() override { return 1; }                       // slot 15
    bool SetImageKind(std::int32_t kind) override { return kind == 1; }      // slot 16
    // The creator reports through the device it was made with.
    void SetStatusDevice(IStatusDevice*) override {}                         // slot 17

    // The creator's own list, not a copy.
    IAcceptableDiscTypes* GetSourceAcceptableDiscTypes() override;           // slot 18
    // Any disc that is not blank; -82 for an object that is no disc, -80 for a blank one,
    // origin 30.
    bool CheckSource(ICDR* disc) override;                                   // slot 19
    bool SetSource(ICDR* disc) override;                                     // slot 20
    bool IsSourceDisc(ICDR* disc) override;                                  // slot 21
    ICDR* GetSource() override;                                              // slot 22

    const BuildParameters* GetBuildParameters() const { return providers_.GetParameters(); }
    bool IsEnabled() const { return providers_.IsEnabled(); }

protected:
    CCopyDiscImageCreator() = default;
    ~CCopyDiscImageCreator() override;

    // Fills the parts; false when one cannot be made.
    bool init(IStatusDevice* statusDevice);
    bool hasProjectType(IProject* project, const wchar_t* type) const;

    Ref<IAcceptableDiscTypes> targetDiscTypes_;

private:
    void rebuildTargetDiscTypes();
    // 2352 bytes per block on a CD, 2048 on any other; 0 without source or disc-type object.
    std::int64_t sourceBlockSize();

    Ref<IStatusDevice> statusDevice_;
    Ref<ICDR> source_;
    Ref<IProject> project_;
    Ref<IAcceptableDiscTypes> sourceDiscTypes_;
    CCreatorFilterProviderCache providers_;
};

} // namespace orbx
