#pragma once
// Groups a fixed number of source blocks into one larger block; reads and skips go to the
// source in multiples of that factor.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IBlockReadStream.h"

namespace orbx {

class IStatusDevice;

class CBlockingBlockStream final : public CInterface_Impl<IBlockReadStream, iid::BlockReadStream> {
public:
    // Rewinds the source. A factor of 0 is taken as 1. sd may be null and is then kept null.
    CBlockingBlockStream(IBlockReadStream* source, std::uint64_t factor, IStatusDevice* sd);

    void* QuerySource(std::int32_t interfaceNumber) override;
    std::uint64_t GetBlockSize() override;
    // The source's count divided by the factor, taken upwards.
    std::uint64_t GetBlockCount() override;
    std::uint64_t GetSizeInBytes() override;
    bool Rewind() override;
    // What the source delivers for blocks x factor of its blocks; a source that fails
    // leaves the position where it was.
    std::uint64_t Read(void* buffer, std::uint64_t blocks) override;
    bool Skip(std::uint64_t blocks) override;
    bool IsEOF() override;
    bool HasFailed() override;
    bool IsReadable() override;
    std::uint64_t GetPosition() override;
    std::uint64_t GetPositionInBytes() override;
    // lcm(factor, source's) / factor; none when the source has none.
    std::uint64_t GetReadGranularity() override;

private:
    void advance(std::uint64_t blocks);

    Ref<IBlockReadStream> source_;
    std::uint64_t position_ = 0;
    std::uint64_t factor_;
    Ref<IStatusDevice> statusDevice_;
};

} // namespace orbx
