#pragma once
// The content of an audio project: its segments in track order. No lock.
#include "orbx/IComponent.h"

#include <cstdint>

namespace orbx {

class IAudioComponentListener;
class IAudioSegment;
class IEnum;
class IString;

class IAudioComponent : public IComponent {
public:
    // Appended without a reference, then OnAttached.
    virtual void AddListener(IAudioComponentListener* listener) = 0;         // slot 6
    // Its first entry: OnDetached, then removed; nothing when absent.
    virtual void RemoveListener(IAudioComponentListener* listener) = 0;      // slot 7
    // Keeps the component alive; the list must not change while it is in use.
    virtual IEnum* EnumSegments() = 0;                                       // slot 8
    // Referenced; null outside 0 to count - 1.
    virtual IAudioSegment* GetSegment(std::int32_t index) = 0;               // slot 9
    virtual std::uint32_t GetSegmentCount() = 0;                             // slot 10
    // A new segment before the one at index (a negative index or the count appends; above
    // the count: null, nothing made), referenced for the caller; then OnSegmentInserted
    // with the index used. readSourceInfo asks the audio layer about the source.
    virtual IAudioSegment* InsertSegment(std::int32_t index, IString* source, bool readSourceInfo) = 0;  // slot 11
    // Before the segment at newIndex counted without the moved one (-1 or the remaining
    // count: last); then OnSegmentMoved with newIndex as passed. Segments of other
    // components and other indexes are ignored.
    virtual void MoveSegment(IAudioSegment* segment, std::int32_t newIndex) = 0;  // slot 12
    // OnSegmentRemoving, then the entry goes and two references are released: the list's and
    // the caller's, which the call takes over. A segment not in the list: nothing.
    virtual void RemoveSegment(IAudioSegment* segment) = 0;                  // slot 13

protected:
    ~IAudioComponent() = default;
};

} // namespace orbx
