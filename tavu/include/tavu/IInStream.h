#pragma once
#include "tavu/IStreamBase.h"

namespace tavu {

class IOutStream;
class ISignal;

// A stream that bytes are read from.
class IInStream : public virtual IStreamBase {
public:
    // Copies the rest of this stream to target in pieces of at most bufferSize bytes, through
    // the caller's buffer or, when it is null, one of the call's own. Stops at the end of this
    // stream or once stop is set (the end is tested first). Flushes nothing. Errors of either
    // stream pass through; what was written stays written. A source that has nothing yet
    // makes the thread yield between tries; a negative count ends the copy with a CException.
    virtual void copyTo(IOutStream* target, void* buffer, std::int32_t bufferSize,
                        ISignal* stop);                                   // slot 0
    // Reads exactly count bytes. When fewer remain it throws CEndOfStreamError; the bytes
    // read before the error stay consumed and the buffer holds them.
    virtual void readFully(void* buffer, std::int32_t count) = 0;         // slot 1
    // Reads at most count bytes and returns how many: fewer only when the stream holds
    // fewer, 0 at the end, never negative.
    virtual std::int32_t read(void* buffer, std::int32_t count) = 0;      // slot 2
    // The contract of read; a wrapping stream asks its source's readSome.
    virtual std::int32_t readSome(void* buffer, std::int32_t count) = 0;  // slot 3
    // Skips exactly count bytes; fewer remaining throws CEndOfStreamError after skipping
    // what there was.
    virtual void skipFully(std::int32_t count) = 0;                       // slot 4
    // Skips at most count bytes and returns how many: 0 at the end.
    virtual std::int32_t skip(std::int32_t count) = 0;                    // slot 5
    // The contract of skip; a wrapping stream asks its source's skipSome.
    virtual std::int32_t skipSome(std::int32_t count) = 0;                // slot 6
    // True when no byte remains to be read.
    virtual bool isEndOfStream() = 0;                                     // slot 7
};

} // namespace tavu
