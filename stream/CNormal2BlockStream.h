#pragma once
// A block stream that cuts a byte stream into blocks of a given size; the last block may
// be short.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"

namespace orbx {

class IStatusDevice;

class CNormal2BlockStream final : public CInterface_Impl<IBlockReadStream, iid::BlockReadStream> {
public:
    CNormal2BlockStream(IStatusDevice* sd, IReadStream* source, std::uint32_t blockSize);

    void* QuerySource(std::int32_t interfaceNumber) override;
    std::uint64_t GetBlockSize() override;
    std::uint64_t GetBlockCount() override;
    std::uint64_t GetSizeInBytes() override;
    bool Rewind() override;
    // The source's Read of blocks x block size bytes (in pieces when that passes 32 bits);
    // the bytes it delivered.
    std::uint64_t Read(void* buffer, std::uint64_t blocks) override;
    // Past the block count: -21, false. A skip into the last block stops at the end.
    bool Skip(std::uint64_t blocks) override;
    bool IsEOF() override;
    bool HasFailed() override;
    bool IsReadable() override;
    std::uint64_t GetPosition() override;
    std::uint64_t GetPositionInBytes() override;
    std::uint64_t GetReadGranularity() override;

private:
    std::uint64_t divisor() const { return blockSize_ ? blockSize_ : 1; }

    Ref<IReadStream> source_;
    Ref<IStatusDevice> statusDevice_;
    bool failed_ = false;
    std::uint32_t blockSize_;
};

} // namespace orbx
