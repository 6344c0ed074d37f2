#pragma once
// Blocks out of a caller's memory, repeated cyclically when the stream is longer than the
// memory: block k is memory block k mod the memory's blocks. The memory is not copied and
// must outlive the stream.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IBlockReadStream.h"

namespace orbx {

class IStatusDevice;

class CBufferBlockReadStream final : public CInterface_Impl<IBlockReadStream, iid::BlockReadStream> {
public:
    // sd null: the default status device.
    CBufferBlockReadStream(IStatusDevice* sd, const void* memory, std::uint64_t memoryBlocks,
                           std::uint64_t blockCount, std::uint64_t blockSize);

    void* QuerySource(std::int32_t interfaceNumber) override;
    std::uint64_t GetBlockSize() override;
    std::uint64_t GetBlockCount() override;
    std::uint64_t GetSizeInBytes() override;
    bool Rewind() override;
    // The blocks up to the end; nothing when the memory holds no block. Never fails.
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
    Ref<IStatusDevice> statusDevice_;
    std::uint64_t blockSize_;
    const unsigned char* memory_;
    std::uint64_t memoryBlocks_;
    std::uint64_t blockCount_;
    std::uint64_t sizeInBytes_;
    std::uint64_t position_ = 0;
};

} // namespace orbx
