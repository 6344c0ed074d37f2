#pragma once
// A byte stream with a read-ahead buffer that a thread of its own fills.
#include "orbx/IReadStream.h"

namespace orbx {

class IThreadedReadStream : public IReadStream {
public:
    // Locks the buffer memory and fills the buffer once on the calling thread; the first
    // Read starts the filler thread. True at once after a Read; false when the fill failed.
    virtual bool Prefill() = 0;                                              // slot 14

protected:
    ~IThreadedReadStream() = default;
};

} // namespace orbx
