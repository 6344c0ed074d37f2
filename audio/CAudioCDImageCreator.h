#pragma once
// The creator of audio CDs: one session of CD-DA tracks, one per segment of the project's
// "Audio" component. Its three faces share one count: the media creator (0, 76, 106, whose
// table ends in the destructor, slot 20), the component listener (69) and the segmented
// creator (128). It listens to its component to keep the write options' build parameters
// current. A plain count and no lock: one thread at a time.
#include "orbx/Ref.h"
#include "image/CCreatorFilterProviderCache.h"
#include "orbx/IMediaDiscImageCreator.h"
#include "orbx/ISegmentedDiscImageCreator.h"
#include "orbx/IAudioComponentListener.h"

#include <cstdint>
#include <vector>

namespace orbx {

class IAcceptableDiscTypes;
class IAudioComponent;
class IStatusDevice;
struct AudioSegmentFacts;

class CAudioCDImageCreator final : public IMediaDiscImageCreator,
                                   public IAudioComponentListener,
                                   public ISegmentedDiscImageCreator {
public:
    // statusDevice null: the audio manager's own. Null when a part cannot be made.
    static CAudioCDImageCreator* create(IStatusDevice* statusDevice);

    std::int32_t AddRef() override { return ++count_; }                     // slot 0
    std::int32_t Release() override;                                         // slot 1
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2

    // The creator's slots, the same on both creator faces.
    IOptionsFilterProviderAndListener* GetOptionsFilterProvider(ICDWriter* drive, std::int32_t discType) override;  // slot 3
    // A new image of the component's current segments; null without a component or when a
    // track cannot be made (the chain reports its own errors).
    IDiscImage* CreateDiscImage() override;                                  // slot 4
    std::int64_t GetImageSizeInBlocks() override;                            // slot 5
    std::int64_t GetImageSizeInBytes() override;                             // slot 6
    std::int64_t BlocksToBytes(std::int64_t blocks) override;                // slot 7
    // When no mask accepts the disc: -82 for a disc that is no CD, -77 for a finalised CD,
    // -78 for one that is not blank (class 31, level 1, "DT" the disc type), false without a
    // message for a blank CD.
    bool CheckTarget(ICDR* disc) override;                                   // slot 8
    // The creator's own list, referenced.
    IAcceptableDiscTypes* GetAcceptableDiscTypes() override;                 // slot 9
    bool NeedsImageFile(ICDR*) override { return false; }                    // slot 10
    bool NeedsErase(ICDR* disc) override;                                    // slot 11
    // Always true; a project without an "Audio" component leaves the creator without one.
    bool SetProject(IProject* project) override;                             // slot 12
    bool AcceptsProject(IProject* project) override;                         // slot 13
    IProject* GetProject() override;                                         // slot 14
    // The creation flags; bit 0 makes a track's read error fail the read.
    std::int32_t GetImageKind() override { return static_cast<std::int32_t>(creationFlags_); }  // slot 15
    bool SetImageKind(std::int32_t flags) override;                          // slot 16
    void SetStatusDevice(IStatusDevice* device) override;                    // slot 17

    double GetTotalDuration() override;                                      // slot 18 (106)
    double BlocksToSeconds(std::uint64_t blocks) override;                   // slot 19 (106)
    virtual void DeletingDestructor(std::uint32_t flags);                    // slot 20 (106)

    std::int64_t GetRemainingPayloadBytes(std::int32_t extraTracks, std::uint64_t capacityBlocks) override;  // slot 18 (128)
    void SetPauseTime(double seconds) override;                              // slot 19 (128)
    double GetPauseTime() override { return defaultPause_; }                 // slot 20 (128)

    // The listener's slots: a segment added or removed and a pause changed refresh the build
    // parameters; the others change nothing the parameters depend on.
    bool OnAttached(IInterface*) override { return true; }                   // slot 3
    void OnDetached(IInterface*) override {}                                 // slot 4
    void OnSegmentInserted(IAudioComponent*, IAudioSegment*, std::int32_t) override;  // slot 5
    void OnSegmentLengthChanging(IAudioComponent*, IAudioSegment*, std::uint64_t) override {}  // slot 6
    void OnSegmentSourceTimeChanging(IAudioComponent*, IAudioSegment*, FileTimeValue) override {}  // slot 7
    void OnSegmentDurationChanging(IAudioComponent*, IAudioSegment*, double) override {}  // slot 8
    void OnSegmentRemoving(IAudioComponent*, IAudioSegment* segment) override;  // slot 9
    void OnFilterInserted(IAudioComponent*, IAudioSegment*, IFilterDesc*, std::int32_t) override {}  // slot 10
    void OnSegmentMoved(IAudioComponent*, IAudioSegment*, std::int32_t) override {}  // slot 11
    void OnFilterRemoving(IAudioComponent*, IAudioSegment*, IFilterDesc*) override {}  // slot 12
    void OnSegmentPauseChanging(IAudioComponent*, IAudioSegment* segment, double seconds) override;  // slot 13

private:
    CAudioCDImageCreator() = default;
    ~CAudioCDImageCreator();

    // A change the component announces before it makes it: the segment about to go, or
    // the segment whose pause is about to become newPause.
    struct PendingChange {
        IAudioSegment* removing = nullptr;
        IAudioSegment* pauseOf = nullptr;
        double newPause = -1.0;
    };
    void RefreshFilterParameters(const PendingChange& change);
    void RefreshFilterParameters() { RefreshFilterParameters(PendingChange{}); }
    std::vector<AudioSegmentFacts> segmentFacts();
    void detachComponent();

    std::int32_t count_ = 1;
    Ref<IStatusDevice> statusDevice_;
    Ref<IStatusDevice> currentStatusDevice_;
    std::uint32_t creationFlags_ = 0;
    Ref<IProject> project_;
    Ref<IAudioComponent> component_;
    double defaultPause_ = 2.0;
    Ref<IAcceptableDiscTypes> acceptableDiscTypes_;
    CCreatorFilterProviderCache providers_;
};

} // namespace orbx
