#pragma once
#include "tavu/IStreamBase.h"

namespace tavu {

class IInStream;
class ISignal;

// A stream that bytes are written to.
class IOutStream : public virtual IStreamBase {
public:
    // Copies source to this stream in pieces of at most bufferSize bytes, through the
    // caller's buffer or, when it is null, one of the call's own, until source reports its end
    // after a pass or stop is set (tested before each read). A source that has nothing yet
    // makes the thread yield between tries. Flushes nothing; what was written stays written
    // when either stream throws.
    virtual void copyFrom(IInStream* source, void* buffer, std::int32_t bufferSize,
                          ISignal* stop);                                        // slot 0
    // Writes all count bytes or throws.
    virtual void write(const void* data, std::int32_t count) = 0;               // slot 1
    // Writes the bytes and returns how many; every stream of the library writes all.
    virtual std::int32_t writeSome(const void* data, std::int32_t count) = 0;   // slot 2
    // Passes buffered bytes on to where the stream leads.
    virtual void flush() = 0;                                                   // slot 3
};

} // namespace tavu
