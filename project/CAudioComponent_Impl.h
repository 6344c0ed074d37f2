#pragma once
// The audio component ("Audio"): segments in track order, each held by one reference of the
// list, and listeners held without a reference. Segments point back at the component
// without a reference; the component clears those pointers when it goes, so a segment that
// outlives it only stores. No lock.
#include "orbx/InterfaceNumbers.h"
#include "orbx/IAudioComponent.h"
#include "orbx/IAudioSegment.h"
#include "project/TComponent.h"

#include <vector>

namespace orbx {

class IMediaSourceInfo;

class CAudioComponent_Impl final : public TComponent<IAudioComponent, iid::AudioComponent> {
public:
    class CSegment;

    // A new component with one reference; null when it cannot be made.
    static CAudioComponent_Impl* create(IManager* manager, IInterface* project);

    // Without memory for the entry nothing is registered and nobody told (-120).
    void AddListener(IAudioComponentListener* listener) override;                            // slot 6
    void RemoveListener(IAudioComponentListener* listener) override;                         // slot 7
    IEnum* EnumSegments() override;                                                          // slot 8
    IAudioSegment* GetSegment(std::int32_t index) override;                                  // slot 9
    std::uint32_t GetSegmentCount() override;                                                // slot 10
    IAudioSegment* InsertSegment(std::int32_t index, IString* source, bool readSourceInfo) override;  // slot 11
    void MoveSegment(IAudioSegment* segment, std::int32_t newIndex) override;                // slot 12
    void RemoveSegment(IAudioSegment* segment) override;                                     // slot 13

    // The fan-outs that segments call when they change: each tells every listener in order.
    void NotifyFilterInserted(IAudioSegment* segment, IFilterDesc* filter, std::int32_t index);
    void NotifyFilterRemoving(IAudioSegment* segment, IFilterDesc* filter);
    void NotifyLengthChanging(IAudioSegment* segment, std::uint64_t length);
    void NotifySourceTimeChanging(IAudioSegment* segment, FileTimeValue time);
    void NotifyDurationChanging(IAudioSegment* segment, double seconds);
    void NotifyPauseChanging(IAudioSegment* segment, double seconds);

private:
    CAudioComponent_Impl(IManager* manager, IInterface* project);
    ~CAudioComponent_Impl() override;

    // The list position of segment, or -1.
    std::ptrdiff_t find(IAudioSegment* segment) const;
    template <class F> void tell(F&& call);

    // A segment that goes takes itself out of known_.
    void forget(CSegment* segment) noexcept;

    std::vector<CSegment*> segments_;                       // one reference each
    // Every live segment that points here, in the list or not; not referenced.
    std::vector<CSegment*> known_;
    std::vector<IAudioComponentListener*> listeners_;
};

class CAudioComponent_Impl::CSegment final : public IAudioSegment {
public:
    // Copies duration, source time and length from info when it is not null.
    CSegment(CAudioComponent_Impl* component, IString* source, IMediaSourceInfo* info);
    CSegment(const CSegment&) = delete;
    CSegment& operator=(const CSegment&) = delete;

    std::int32_t AddRef() override { return ++count_; }                                      // slot 0
    std::int32_t Release() override;                                                         // slot 1
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;                  // slot 2
    IString* GetSource() override;                                                           // slot 3
    void GetSourceTime(FileTimeValue* out) override;                                         // slot 4
    void SetSourceTime(FileTimeValue time) override;                                         // slot 5
    std::uint64_t GetLength() override { return length_; }                                   // slot 6
    void SetLength(std::uint64_t length) override;                                           // slot 7
    double GetDuration() override { return duration_; }                                      // slot 8
    void SetDuration(double seconds) override;                                               // slot 9
    void InsertFilter(std::int32_t index, IFilterDesc* filter) override;                     // slot 10
    void RemoveFilter(IFilterDesc* filter) override;                                         // slot 11
    IEnum* EnumFilters() override;                                                           // slot 12
    double GetPause() override { return pause_; }                                            // slot 13
    void SetPause(double seconds) override;                                                  // slot 14
    void DeletingDestructor(std::uint32_t flags) override;                                   // slot 15
    // A copy for the same component, outside its list: the source and the filters are
    // shared, each filter inserted (and told) in turn. One reference; null without memory.
    virtual IAudioSegment* Clone();                                                          // slot 16

    // The list's reference and the one a caller hands over with RemoveSegment, in one step.
    void releaseTwice();
    // The component calls it when it goes.
    void clearComponent() noexcept { component_ = nullptr; }

private:
    ~CSegment();

    std::int32_t count_ = 1;
    double pause_ = -1.0;
    double duration_ = 0.0;
    IString* source_;                                      // one reference
    CAudioComponent_Impl* component_;
    FileTimeValue sourceTime_{};
    std::uint64_t length_ = 0;
    std::vector<IFilterDesc*> filters_;                    // one reference each
};

} // namespace orbx
