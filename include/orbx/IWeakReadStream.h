#pragma once
// A byte stream that says what it can do instead of promising everything: it may or may
// not rewind, know its size, make a verifier or know how far it has come.
#include "orbx/IReadStreamBase.h"

namespace orbx {

class IVerifier;

// GetSize of a stream whose size is not known.
inline constexpr std::uint64_t kUnknownSize = ~std::uint64_t(0);

class IWeakReadStream : public IReadStreamBase {
public:
    virtual bool CanRewind() = 0;                                            // slot 8
    // Back to byte 0; false when the stream cannot rewind.
    virtual bool Rewind() = 0;                                               // slot 9
    // kUnknownSize when not known.
    virtual std::uint64_t GetSize() = 0;                                     // slot 10
    virtual bool CanVerify() = 0;                                            // slot 11
    // True with a new verifier (one reference for the caller) in out when the stream can
    // verify; false otherwise.
    virtual bool CreateVerifier(IVerifier** out) = 0;                        // slot 12
    // The fraction read, 0.0 to 1.0; -1.0 when not known.
    virtual double GetProgress() = 0;                                        // slot 13

protected:
    ~IWeakReadStream() = default;
};

} // namespace orbx
