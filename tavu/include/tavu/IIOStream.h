#pragma once
#include "tavu/IInStream.h"

namespace tavu {

// A stream that is read and written. It does not derive from IOutStream; it declares the
// writing operations again, with the same contracts, and a class that implements both
// answers both entries with one implementation.
class IIOStream : public virtual IInStream {
public:
    // Writes all count bytes or throws.
    virtual void write(const void* data, std::int32_t count) = 0;               // slot 0
    // Writes the bytes and returns how many; every stream of the library writes all.
    virtual std::int32_t writeSome(const void* data, std::int32_t count) = 0;   // slot 1
    // Passes buffered bytes on to where the stream leads.
    virtual void flush() = 0;                                                   // slot 2
};

} // namespace tavu
