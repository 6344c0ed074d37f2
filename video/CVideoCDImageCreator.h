#pragma once
// The creator of video discs from a project's "SimpleVideo" component: a video CD 1.1, a
// video CD 2.0 or a super video CD through the video-CD imager, a DVD-video disc through the
// DVD-video imager. Its three faces share one count: the media creator (0, 76, 106, whose
// table ends in the destructor, slot 20), the segmented creator (128) and the component
// listener (122). It reads the component's target on every call and listens to it to keep
// the write options' build parameters current. A plain count and no lock.
#include "orbx/Ref.h"
#include "image/CCreatorFilterProviderCache.h"
#include "orbx/IMediaDiscImageCreator.h"
#include "orbx/ISegmentedDiscImageCreator.h"
#include "orbx/ISimpleVideoComponentListener.h"

#include <cstdint>
#include <vector>

namespace orbx {

class IAcceptableDiscTypes;
class IDiscImage;
class ISimpleVideoComponent;
class IStatusDevice;

// What the component's target text makes of the image.
struct VideoDiscTarget {
    bool dvd = false;
    std::int32_t kind = 2; // the video-CD kind: 1 video CD 1.1, 2 video CD 2.0, 4 super video CD
};
VideoDiscTarget VideoDiscTargetOf(const char* text);

class CVideoCDImageCreator final : public IMediaDiscImageCreator,
                                   public ISegmentedDiscImageCreator,
                                   public ISimpleVideoComponentListener {
public:
    // statusDevice null: the video manager's own. Null when a part cannot be made.
    static CVideoCDImageCreator* create(IStatusDevice* statusDevice);

    std::int32_t AddRef() override { return ++count_; }                     // slot 0
    std::int32_t Release() override;                                         // slot 1
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2

    IOptionsFilterProviderAndListener* GetOptionsFilterProvider(ICDWriter* drive, std::int32_t discType) override;  // slot 3
    // A new imager built from the component's segments; null when its build fails (the
    // imagers send no message of their own).
    IDiscImage* CreateDiscImage() override;                                  // slot 4
    std::int64_t GetImageSizeInBlocks() override;                            // slot 5
    std::int64_t GetImageSizeInBytes() override;                             // slot 6
    std::int64_t BlocksToBytes(std::int64_t blocks) override;                // slot 7
    // When no mask accepts the disc: -82 for a disc overwritten in place, else -77 when
    // finalised, -78 when not blank, -82 otherwise (class 0x1F, level 1, "DT" the type).
    bool CheckTarget(ICDR* disc) override;                                   // slot 8
    // A clone of the target's list with the image's size required on every mask.
    IAcceptableDiscTypes* GetAcceptableDiscTypes() override;                 // slot 9
    bool NeedsImageFile(ICDR*) override { return false; }                    // slot 10
    bool NeedsErase(ICDR* disc) override;                                    // slot 11
    bool SetProject(IProject* project) override;                             // slot 12
    bool AcceptsProject(IProject* project) override;                         // slot 13
    IProject* GetProject() override;                                         // slot 14
    // The writer takes another path for 1; nothing sets this creator's value.
    std::int32_t GetImageKind() override { return imageKind_; }              // slot 15
    bool SetImageKind(std::int32_t kind) override { return kind == 1; }      // slot 16
    void SetStatusDevice(IStatusDevice* device) override;                    // slot 17

    double GetTotalDuration() override;                                      // slot 18 (106)
    double BlocksToSeconds(std::uint64_t blocks) override;                   // slot 19 (106)
    virtual void DeletingDestructor(std::uint32_t flags);                    // slot 20 (106)

    std::int64_t GetRemainingPayloadBytes(std::int32_t extraSegments, std::uint64_t capacityBlocks) override;  // slot 18 (128)
    // Stored as given; the video-CD imager gets it clamped to 0-10 s.
    void SetPauseTime(double seconds) override { pauseTime_ = seconds; }     // slot 19 (128)
    double GetPauseTime() override { return pauseTime_; }                    // slot 20 (128)

    // The listener's slots: segments inserted or removed change the track count.
    bool OnAttached(IInterface*) override { return true; }                   // slot 3
    void OnDetached(IInterface*) override {}                                 // slot 4
    void OnTargetTypeChanging(ISimpleVideoComponent*, IString*) override {}  // slot 5
    void Unused6() override { RefreshFilterParameters(); }                   // slot 6
    void OnVolumeLabelChanging(ISimpleVideoComponent*, IString*) override {}  // slot 7
    void OnSegmentLengthChanging(ISimpleVideoComponent*, ISimpleVideoSegment*, std::uint64_t) override {}  // slot 8
    void OnSegmentSourceTimeChanging(ISimpleVideoComponent*, ISimpleVideoSegment*, FileTimeValue) override {}  // slot 9
    void OnSegmentDurationChanging(ISimpleVideoComponent*, ISimpleVideoSegment*, double) override {}  // slot 10
    void OnSegmentInserted(ISimpleVideoComponent*, ISimpleVideoSegment*, std::int32_t) override;  // slot 11
    void OnSegmentMoved(ISimpleVideoComponent*, ISimpleVideoSegment*, std::int32_t) override {}  // slot 12
    void OnSegmentRemoving(ISimpleVideoComponent*, ISimpleVideoSegment* segment) override;  // slot 13

    // The build parameters last handed to the providers, null before.
    const BuildParameters* buildParameters() const { return providers_.GetParameters(); }

private:
    CVideoCDImageCreator() = default;
    ~CVideoCDImageCreator();

    struct SegmentFacts {
        Ref<ISimpleVideoSegment> segment;
        double duration;
        std::int64_t size;
    };
    // Calls visit with each of the component's segments in order, the one about to be
    // removed left out. It allocates nothing, so that the slots that only count can fail
    // through no shortage of memory.
    template <class Visit> void forEachSegment(Visit&& visit, ISimpleVideoSegment* removing = nullptr);
    // The segments, for a build.
    std::vector<SegmentFacts> segments();
    VideoDiscTarget target();
    IAcceptableDiscTypes* listFor(const VideoDiscTarget& t) { return t.dvd ? cdAndDvdTypes_.get() : cdTypes_.get(); }
    void RefreshFilterParameters(ISimpleVideoSegment* removing = nullptr);
    IDiscImage* CreateVideoCDImage(const std::vector<SegmentFacts>& segs, std::int32_t kind);
    IDiscImage* CreateDVDImage(const std::vector<SegmentFacts>& segs);
    void detachComponent();

    std::int32_t count_ = 1;
    Ref<IStatusDevice> statusDevice_;
    Ref<IProject> project_;
    Ref<ISimpleVideoComponent> component_;
    Ref<IAcceptableDiscTypes> cdTypes_;
    Ref<IAcceptableDiscTypes> cdAndDvdTypes_;
    Ref<IStatusDevice> messageDevice_;
    double pauseTime_ = 5.0;
    std::int32_t imageKind_ = 0;
    CCreatorFilterProviderCache providers_;
};

} // namespace orbx
