#pragma once
// Any byte stream as a weak stream with a chosen set of capabilities.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IReadStream.h"
#include "orbx/IWeakReadStream.h"

namespace orbx {

enum class WeakCapability : std::uint32_t {
    Rewind = 1,
    SizeKnown = 2,
    Verify = 4,
    ProgressKnown = 8,
};

inline constexpr std::uint32_t kAllWeakCapabilities = 15;

class CReadStream2WeakReadStream final : public CInterface_Impl<IWeakReadStream, iid::WeakReadStream> {
public:
    // capabilities: a set of WeakCapability bits.
    CReadStream2WeakReadStream(IReadStream* source, std::uint32_t capabilities);

    // Read, ReadSome, IsEOF, HasFailed and GetPosition are the source's.
    std::uint32_t Read(void* buffer, std::uint32_t length) override;
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override;
    bool IsEOF() override;
    bool HasFailed() override;
    std::uint64_t GetPosition() override;
    bool CanRewind() override;
    // The source's Rewind when the stream can rewind, else false.
    bool Rewind() override;
    std::uint64_t GetSize() override;
    bool CanVerify() override;
    // A verifier over the source; out null when it could not be made (still true).
    bool CreateVerifier(IVerifier** out) override;
    // The source's position over its size (1.0 for an empty one), or -1.0.
    double GetProgress() override;

private:
    bool has(WeakCapability c) const { return capabilities_ & static_cast<std::uint32_t>(c); }

    Ref<IReadStream> source_;
    std::uint32_t capabilities_;
};

} // namespace orbx
