#pragma once
// The simple-video component ("SimpleVideo"): target type, volume label, segments in play
// order and sequences in creation order, each list holding one reference per element, and
// listeners held without a reference. Segments and sequences point back at the component
// without a reference; the component clears those pointers when it goes, so one that
// outlives it only works on its own fields. No lock.
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/ISimpleVideoComponent2.h"
#include "orbx/ISimpleVideoSegment.h"
#include "orbx/ISimpleVideoSequence.h"
#include "project/TComponent.h"

#include <vector>

namespace orbx {

class IMediaSourceInfo;
class ISimpleVideoComponentListener2;

class CSimpleVideoComponent_Impl final : public TComponent<ISimpleVideoComponent2, iid::SimpleVideoComponent2> {
public:
    class CSegment;
    class CSequence;

    // A new component with one reference; null when it cannot be made.
    static CSimpleVideoComponent_Impl* create(IManager* manager, IInterface* project);

    // 0, 56, 121 and 140, all with the same pointer.
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;                  // slot 2
    // Without memory for the entry nothing is registered and nobody told (-120).
    void AddListener(ISimpleVideoComponentListener* listener) override;                      // slot 6
    void RemoveListener(ISimpleVideoComponentListener* listener) override;                   // slot 7
    void SetTargetType(IString* type) override;                                              // slot 8
    IString* GetTargetType() override;                                                       // slot 9
    void SetVolumeLabel(IString* label) override;                                            // slot 10
    IString* GetVolumeLabel() override;                                                      // slot 11
    IEnum* EnumSegments() override;                                                          // slot 12
    ISimpleVideoSegment* GetSegment(std::int32_t index) override;                            // slot 13
    std::uint32_t GetSegmentCount() override;                                                // slot 14
    ISimpleVideoSegment* InsertSegment(std::int32_t index, IString* source, bool readSourceInfo) override;  // slot 15
    void RemoveSegment(ISimpleVideoSegment* segment) override;                               // slot 16
    void MoveSegment(ISimpleVideoSegment* segment, std::int32_t newIndex) override;          // slot 17
    ISimpleVideoSequence* CreateSequence() override;                                         // slot 18
    void RemoveSequence(ISimpleVideoSequence* sequence) override;                            // slot 19
    IEnum* EnumSequences() override;                                                         // slot 20

    // The first segment of the list with that id, referenced, or null.
    ISimpleVideoSegment* FindSegmentById(std::uint32_t id);
    // The fan-outs that segments and sequences call. The segment ones tell every listener;
    // the sequence ones only the listeners that answer 142, asked each time.
    void NotifyLengthChanging(ISimpleVideoSegment* segment, std::uint64_t length);
    void NotifySourceTimeChanging(ISimpleVideoSegment* segment, FileTimeValue time);
    void NotifyDurationChanging(ISimpleVideoSegment* segment, double seconds);
    void NotifySequenceAdded(ISimpleVideoSequence* sequence);
    void NotifySequenceRemoved(ISimpleVideoSequence* sequence);
    void NotifyEntryAdded(ISimpleVideoSequence* sequence, ISimpleVideoSegment* segment, std::int32_t index);
    void NotifyEntryRemoving(ISimpleVideoSequence* sequence, ISimpleVideoSegment* segment, std::int32_t index);
    void NotifyEntryValueChanging(ISimpleVideoSequence* sequence, ISimpleVideoSegment* segment, std::int32_t index,
                                  double value);

private:
    CSimpleVideoComponent_Impl(IManager* manager, IInterface* project);
    ~CSimpleVideoComponent_Impl() override;

    ISimpleVideoComponent* self() { return this; }
    // List positions, or -1.
    std::ptrdiff_t find(ISimpleVideoSegment* segment) const;
    std::ptrdiff_t find(ISimpleVideoSequence* sequence) const;
    template <class F> void tell(F&& call);
    template <class F> void tellSequenceListeners(F&& call);
    // Whether segment is one of this component's, in the list or not.
    bool owns(ISimpleVideoSegment* segment) const;

    // Segments and sequences that go take themselves out of the known lists.
    void forget(CSegment* segment) noexcept;
    void forget(CSequence* sequence) noexcept;

    std::uint32_t nextId_ = 0;
    Ref<IString> targetType_;
    Ref<IString> label_;
    std::vector<CSegment*> segments_;                      // one reference each
    std::vector<CSequence*> sequences_;                    // one reference each
    // Every live segment and sequence that points here, listed or not; not referenced.
    std::vector<CSegment*> knownSegments_;
    std::vector<CSequence*> knownSequences_;
    std::vector<ISimpleVideoComponentListener*> listeners_;
};

class CSimpleVideoComponent_Impl::CSegment final : public ISimpleVideoSegment {
public:
    // Copies duration, source time and length from info when it is not null. component may
    // be null: a segment that belongs to no component.
    CSegment(CSimpleVideoComponent_Impl* component, std::uint32_t id, IString* source, IMediaSourceInfo* info);
    CSegment(const CSegment&) = delete;
    CSegment& operator=(const CSegment&) = delete;

    std::int32_t AddRef() override { return ++count_; }                                      // slot 0
    std::int32_t Release() override;                                                         // slot 1
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;                  // slot 2
    IString* GetSource() override;                                                           // slot 3
    double GetDuration() override { return duration_; }                                      // slot 4
    void SetDuration(double seconds) override;                                               // slot 5
    void GetSourceTime(FileTimeValue* out) override;                                         // slot 6
    void SetSourceTime(FileTimeValue time) override;                                         // slot 7
    std::uint64_t GetLength() override { return length_; }                                   // slot 8
    void SetLength(std::uint64_t length) override;                                           // slot 9
    void DeletingDestructor(std::uint32_t flags) override;                                   // slot 10
    // A copy with the same id, source (shared) and values, owned by component (null: by
    // none) and put into no list. One reference; null without memory.
    virtual ISimpleVideoSegment* Clone(CSimpleVideoComponent_Impl* component);               // slot 11
    virtual std::uint32_t GetId() { return id_; }                                            // slot 12

    // The list's reference and the one a caller hands over with RemoveSegment, in one step.
    void releaseTwice();
    void clearComponent() noexcept { component_ = nullptr; }
    CSimpleVideoComponent_Impl* component() const { return component_; }

private:
    ~CSegment();

    std::int32_t count_ = 1;
    std::uint32_t id_;
    double duration_ = 0.0;
    IString* source_;                                      // one reference
    CSimpleVideoComponent_Impl* component_;
    FileTimeValue sourceTime_{};
    std::uint64_t length_ = 0;
};

class CSimpleVideoComponent_Impl::CSequence final : public ISimpleVideoSequence {
public:
    // component may be null: a sequence that belongs to no component.
    explicit CSequence(CSimpleVideoComponent_Impl* component);
    CSequence(const CSequence&) = delete;
    CSequence& operator=(const CSequence&) = delete;

    std::int32_t AddRef() override { return ++count_; }                                      // slot 0
    std::int32_t Release() override;                                                         // slot 1
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;                  // slot 2
    std::int32_t AddSegment(ISimpleVideoSegment* segment) override;                          // slot 3
    void RemoveEntry(std::int32_t index) override;                                           // slot 4
    ISimpleVideoSegment* GetSegment(std::int32_t index) override;                            // slot 5
    std::int32_t GetCount() override { return static_cast<std::int32_t>(entries_.size()); } // slot 6
    void SetEntryValue(std::int32_t index, double value) override;                           // slot 7
    double GetEntryValue(std::int32_t index) override;                                       // slot 8
    void DeletingDestructor(std::uint32_t flags) override;                                   // slot 9
    // A copy of the entries for component (null: for none), put into no list. One
    // reference; null without memory.
    virtual ISimpleVideoSequence* Clone(CSimpleVideoComponent_Impl* component);              // slot 10

    void releaseTwice();
    void clearComponent() noexcept { component_ = nullptr; }
    // The id of the entry at index; the caller checks the index.
    std::uint32_t idAt(std::size_t index) const { return entries_[index].id; }

private:
    struct Entry {
        std::uint32_t id;
        double value;
    };

    ~CSequence();
    bool inRange(std::int32_t index) const
    {
        return index >= 0 && static_cast<std::size_t>(index) < entries_.size();
    }

    std::int32_t count_ = 1;
    CSimpleVideoComponent_Impl* component_;
    std::vector<Entry> entries_;
};

} // namespace orbx
