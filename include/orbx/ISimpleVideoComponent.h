#pragma once
// The content of a video-disc project: the target format, the volume label and the video
// segments in play order. Its sequences are on ISimpleVideoComponent2, which every
// component answers with the same pointer. No lock.
#include "orbx/Win32MacroGuard.h"
#include "orbx/IComponent.h"

#include <cstdint>

namespace orbx {

class IEnum;
class ISimpleVideoComponentListener;
class ISimpleVideoSegment;
class IString;

class ISimpleVideoComponent : public IComponent {
public:
    // Appended without a reference, then OnAttached.
    virtual void AddListener(ISimpleVideoComponentListener* listener) = 0;       // slot 6
    // Its first entry: OnDetached, then removed; nothing when absent.
    virtual void RemoveListener(ISimpleVideoComponentListener* listener) = 0;    // slot 7
    // OnTargetTypeChanging with the new value, then stored; null is stored as absence.
    virtual void SetTargetType(IString* type) = 0;                               // slot 8
    virtual IString* GetTargetType() = 0;                                        // slot 9, referenced or null
    // OnVolumeLabelChanging with the new label, then stored. The label is never null: a
    // null argument changes nothing.
    virtual void SetVolumeLabel(IString* label) = 0;                             // slot 10
    virtual IString* GetVolumeLabel() = 0;                                       // slot 11, referenced
    // Keeps the component alive; the list must not change while it is in use.
    virtual IEnum* EnumSegments() = 0;                                           // slot 12
    // Referenced; null outside 0 to count - 1.
    virtual ISimpleVideoSegment* GetSegment(std::int32_t index) = 0;             // slot 13
    virtual std::uint32_t GetSegmentCount() = 0;                                 // slot 14
    // A new segment with the next id before the one at index (a negative index or the count
    // appends; above the count: null, nothing made), referenced for the caller; then
    // OnSegmentInserted with the index used. readSourceInfo asks the video analysis about
    // the source.
    virtual ISimpleVideoSegment* InsertSegment(std::int32_t index, IString* source, bool readSourceInfo) = 0;  // slot 15
    // OnSegmentRemoving; then every entry naming the segment's id goes from every sequence
    // of the component (each sequence walked from its last entry to its first); then the
    // list entry goes and two references are released: the list's and the caller's, which
    // the call takes over. A segment not in the list: nothing.
    virtual void RemoveSegment(ISimpleVideoSegment* segment) = 0;                // slot 16
    // Before the segment at newIndex counted without the moved one (-1 or the remaining
    // count: last); then OnSegmentMoved with newIndex as passed. Segments not in the list
    // and other indexes are ignored.
    virtual void MoveSegment(ISimpleVideoSegment* segment, std::int32_t newIndex) = 0;  // slot 17

protected:
    ~ISimpleVideoComponent() = default;
};

} // namespace orbx
