#pragma once
// A verifier entry of a disc image: where to read back, in which read mode, and the
// verifier that compares what comes back with the expected bytes.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IDiscImageVerifier.h"
#include "orbx/IVerifier.h"

namespace orbx {

class IBlockReadStream;
class IReadStream;
class IStatusDevice;

class CDiscImageVerifier_Impl : public CInterface_Impl<IDiscImageVerifier, iid::DiscImageVerifier> {
public:
    // Compares with the bytes of the block stream, read through a buffer of its read
    // granularity (256 blocks when it has none). The stream keeps a reference.
    CDiscImageVerifier_Impl(std::int64_t start, IBlockReadStream* stream, std::int32_t readMode, double weight,
                            IStatusDevice* sd);
    // Compares with the bytes of the stream.
    CDiscImageVerifier_Impl(std::int64_t start, IReadStream* stream, std::int32_t readMode, double weight);
    // The given verifier, with a reference.
    CDiscImageVerifier_Impl(std::int64_t start, IVerifier* verifier, std::int32_t readMode, double weight);

    std::int64_t GetStart() override { return start_; }
    std::int32_t GetReadMode() override { return readMode_; }
    // Null only when the manager could not make the verifier.
    IVerifier* GetVerifier() override { return Ref<IVerifier>(verifier_).detach(); }
    double GetWeight() override { return weight_; }
    void DeletingDestructor(std::uint32_t flags) override;

protected:
    ~CDiscImageVerifier_Impl() override = default;

private:
    std::int64_t start_;
    Ref<IVerifier> verifier_;
    std::int32_t readMode_;
    double weight_;
};

// Blocks per read of a fragment's or session's stream: its read granularity, or 256
// blocks when it asks for none.
std::uint32_t ImageReadBufferBlocks(IBlockReadStream* stream);

} // namespace orbx
