#pragma once
// The common base of byte streams and weak read streams. Sizes and positions count bytes.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IReadStreamBase : public IInterface {
public:
    // Delivers up to length bytes, reading its source again and again until they are all
    // there: fewer than length means the end or a failure (HasFailed tells which). 0 at
    // the end; most streams also answer 0 at once after a failure.
    virtual std::uint32_t Read(void* buffer, std::uint32_t length) = 0;     // slot 3
    // At most what one step of the source yields, so it may deliver fewer bytes than
    // asked before the end. Streams without such steps answer it as Read.
    virtual std::uint32_t ReadSome(void* buffer, std::uint32_t length) = 0; // slot 4
    // The position has reached the size; several streams also answer true once failed.
    virtual bool IsEOF() = 0;                                               // slot 5
    // A read or positioning error happened; reaching the end is no failure.
    virtual bool HasFailed() = 0;                                           // slot 6
    // Bytes delivered or skipped since the start or the last Rewind.
    virtual std::uint64_t GetPosition() = 0;                                // slot 7

protected:
    ~IReadStreamBase() = default;
};

} // namespace orbx
