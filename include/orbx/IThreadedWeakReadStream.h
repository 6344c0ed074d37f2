#pragma once
// A weak stream with a read-ahead buffer that a thread of its own fills.
#include "orbx/IWeakReadStream.h"

namespace orbx {

class IThreadedWeakReadStream : public IWeakReadStream {
public:
    // Locks the buffer memory and fills the buffer once on the calling thread.
    virtual bool Prefill() = 0;                                              // slot 14
    // Locks the buffer memory and starts the filler thread; true when it runs or ran.
    virtual bool StartReadAhead() = 0;                                       // slot 15
    // Stops the filler thread; it is not started again before Rewind.
    virtual void StopReadAhead() = 0;                                        // slot 16

protected:
    ~IThreadedWeakReadStream() = default;
};

} // namespace orbx
