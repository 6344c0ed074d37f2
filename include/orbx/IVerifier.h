#pragma once
// Compares data handed to it with the next bytes of a stream, to check what was written.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IVerifier : public IInterface {
public:
    // Drops the compare buffer and rewinds the stream; the stream's Rewind answer.
    virtual bool Restart() = 0;                                              // slot 3
    virtual std::uint64_t GetPosition() = 0;                                 // slot 4
    virtual std::uint64_t GetSize() = 0;                                     // slot 5
    // Reads the next length bytes of the stream: true only when all came and equal data.
    virtual bool Verify(const void* data, std::uint64_t length) = 0;         // slot 6

protected:
    ~IVerifier() = default;
};

} // namespace orbx
