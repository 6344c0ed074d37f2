#pragma once
// A given number of zero-filled blocks.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IBlockReadStream.h"

namespace orbx {

class IStatusDevice;

class CNullBlockStream final : public CInterface_Impl<IBlockReadStream, iid::BlockReadStream> {
public:
    // sd may be null and is then kept null.
    CNullBlockStream(std::uint64_t blockSize, std::uint64_t blockCount, IStatusDevice* sd);

    void* QuerySource(std::int32_t interfaceNumber) override;
    std::uint64_t GetBlockSize() override;
    std::uint64_t GetBlockCount() override;
    std::uint64_t GetSizeInBytes() override;
    bool Rewind() override;
    // Zeros for the blocks up to the end; never fails.
    std::uint64_t Read(void* buffer, std::uint64_t blocks) override;
    // Refused past the end.
    bool Skip(std::uint64_t blocks) override;
    bool IsEOF() override;
    bool HasFailed() override;
    bool IsReadable() override;
    std::uint64_t GetPosition() override;
    std::uint64_t GetPositionInBytes() override;
    std::uint64_t GetReadGranularity() override;

private:
    std::uint64_t position_ = 0;
    std::uint64_t blockCount_;
    std::uint64_t blockSize_;
    Ref<IStatusDevice> statusDevice_;
};

} // namespace orbx
