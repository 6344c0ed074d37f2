#pragma once
// Compares data handed to it with the next bytes of a byte stream.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IReadStream.h"
#include "orbx/IVerifier.h"

namespace orbx {

class CReadStreamVerifier final : public CInterface_Impl<IVerifier, iid::Verifier> {
public:
    explicit CReadStreamVerifier(IReadStream* stream);

    bool Restart() override;
    std::uint64_t GetPosition() override;
    std::uint64_t GetSize() override;
    // False when fewer than length bytes remain, the compare buffer cannot grow, or any
    // byte differs.
    bool Verify(const void* data, std::uint64_t length) override;

private:
    ~CReadStreamVerifier() override;

    void* compare_ = nullptr;
    std::int32_t capacity_ = 0;
    Ref<IReadStream> stream_;
};

} // namespace orbx
