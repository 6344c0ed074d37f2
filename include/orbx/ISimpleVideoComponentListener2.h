#pragma once
// The sequence notifications of a simple-video component. The component asks each listener
// for this interface before every such notification and tells only those that answer.
// No class of the library implements it.
#include "orbx/ISimpleVideoComponentListener.h"

namespace orbx {

class ISimpleVideoSequence;

class ISimpleVideoComponentListener2 : public ISimpleVideoComponentListener {
public:
    virtual void OnSequenceAdded(ISimpleVideoComponent* c, ISimpleVideoSequence* q) = 0;                      // slot 14
    virtual void OnSequenceRemoved(ISimpleVideoComponent* c, ISimpleVideoSequence* q) = 0;                    // slot 15
    // segment: null for an entry whose id no segment of the component has.
    virtual void OnEntryAdded(ISimpleVideoComponent* c, ISimpleVideoSequence* q, ISimpleVideoSegment* s,
                              std::int32_t index) = 0;                                                        // slot 16
    virtual void OnEntryRemoving(ISimpleVideoComponent* c, ISimpleVideoSequence* q, ISimpleVideoSegment* s,
                                 std::int32_t index) = 0;                                                     // slot 17
    virtual void OnEntryValueChanging(ISimpleVideoComponent* c, ISimpleVideoSequence* q, ISimpleVideoSegment* s,
                                      std::int32_t index, double value) = 0;                                  // slot 18

protected:
    ~ISimpleVideoComponentListener2() = default;
};

} // namespace orbx
