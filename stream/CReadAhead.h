#pragma once
// The transfer buffer of a read-ahead stream and the state around it: whether its filler
// thread runs and whether the stream failed. The thread-buffered read stream and the
// threaded weak stream share it; they differ only in their source and in when they wait.
#include "core/CBuffer.h"
#include "orbx/Ref.h"

#include <cstdint>

namespace orbx {

class IStatusDevice;

class CReadAhead {
public:
    // A ring of bufferBytes bytes; without memory -120 is reported through sd and the
    // read-ahead is failed from the start.
    CReadAhead(IStatusDevice* sd, std::uint32_t bufferBytes);

    CBuffer& buffer() const { return *buffer_; }
    bool failed() const { return failed_; }
    void fail() { failed_ = true; }

    // Starts the filler thread once; false (and failed) when the memory cannot be locked
    // or the thread not started.
    bool start();
    // Fills the ring once on the calling thread before the filler runs; true when it ran
    // already. False (and failed) when the fill failed.
    bool prefill();
    void stop();
    // Copies up to length bytes that the filler delivered into destination and returns
    // how many. With wait, it waits for the filler until length bytes came, the source
    // ended or failed; a filler that is gone without an end fails the read-ahead instead
    // of being waited for. Without wait it takes only what is ready, possibly 0.
    std::uint32_t take(void* destination, std::uint32_t length, bool wait);
    // Stops the filler and empties the ring; the owner adds its rewound source again and
    // calls restarted.
    void rewind();
    void restarted() { failed_ = !buffer_->HasMemory(); }
    // Stops everything before the owner goes; the ring is released with the last reference.
    void shutdown();

private:
    Ref<CBuffer> buffer_;
    bool failed_ = false;
    bool started_ = false;
};

} // namespace orbx
