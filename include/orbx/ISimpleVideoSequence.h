#pragma once
// A sequence of a video-disc project: entries that name segments of its component by id,
// each with a value (-1.0: not set) that the video-disc creator gives its meaning. Entry
// indexes outside 0 to count - 1 give null, -1.0 or nothing.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class ISimpleVideoSegment;

class ISimpleVideoSequence : public IInterface {
public:
    // Appends an entry {the segment's id, -1.0}, then OnEntryAdded; the index of the new
    // entry. Only segments of the sequence's own component are taken: others give -1.
    virtual std::int32_t AddSegment(ISimpleVideoSegment* segment) = 0;       // slot 3
    // OnEntryRemoving, then the entry goes.
    virtual void RemoveEntry(std::int32_t index) = 0;                        // slot 4
    // The component's segment with the entry's id, referenced; null when none has it.
    virtual ISimpleVideoSegment* GetSegment(std::int32_t index) = 0;         // slot 5
    virtual std::int32_t GetCount() = 0;                                     // slot 6
    // OnEntryValueChanging with the new value, then stored.
    virtual void SetEntryValue(std::int32_t index, double value) = 0;        // slot 7
    virtual double GetEntryValue(std::int32_t index) = 0;                    // slot 8
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 9

protected:
    ~ISimpleVideoSequence() = default;
};

} // namespace orbx
