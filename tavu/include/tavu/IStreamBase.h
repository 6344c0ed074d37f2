#pragma once
#include "tavu/IBase.h"
#include "tavu/P.h"

#include <cstdint>

namespace tavu {

class IURI;

// The part every byte stream shares. Positions and sizes are signed 64-bit byte counts;
// single transfers are signed 32-bit counts.
class IStreamBase : public virtual IBase {
public:
    // Offset of the next byte to be read or written, from the start of the stream.
    virtual std::int64_t getPosition() = 0;  // slot 0
    // Bytes in the stream; -1 when the stream cannot tell.
    virtual std::int64_t getSize() = 0;      // slot 1
    // True once close has been called.
    virtual bool isClosed() = 0;             // slot 2
    // Marks the stream closed; what a closed stream still accepts is up to its class.
    virtual void close() = 0;                // slot 3
    // What the stream was opened for, or null.
    virtual P<IURI> getURI() = 0;            // slot 4
};

} // namespace tavu
