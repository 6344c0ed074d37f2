#pragma once
// A fragmented image read ahead into a transfer buffer: to its consumer it is a fragmented
// image whose fragments are one-pass views of the buffer (kind bit kFragmentReadOnce), handed
// out one after the other only once the previous one has delivered its last block. The
// filler runs the buffer's fill loop on a thread of its own choice:
//
//     image->SelectQueue(0);          // fills the buffer once
//     start the consumer;             // Next(-1), GetCurrentFragment, read the stream to its end
//     image->RunFillLoop();           // until the source is exhausted or Stop
#include "orbx/IFragmentedDiscImage.h"

namespace orbx {

class IBufferingFragmentedDiscImage : public IFragmentedDiscImage {
public:
    // Fills the buffer on the calling thread until the source is exhausted, the buffer
    // fails or Stop is called; false when the buffer has failed.
    virtual bool RunFillLoop() = 0;                                          // slot 16
    // Ends the filling and waits until the fill loop has left.
    virtual void Stop() = 0;                                                 // slot 17

protected:
    ~IBufferingFragmentedDiscImage() = default;
};

} // namespace orbx
