#pragma once
// Changes the size of every block of a source: a positive header or trailer length puts
// that many bytes of a fill pattern in front of or behind each block, a negative one cuts
// that many bytes off its front or end. The source is fetched a chunk of blocks at a time
// into one buffer made at construction and converted with plain copies.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IBlockReadStream.h"

#include <vector>

namespace orbx {

class IStatusDevice;

class CConverterBlockReadStream final : public CInterface_Impl<IBlockReadStream, iid::BlockReadStream> {
public:
    // Null fills stand for zeros; sd null: the default status device. A chunk of 0 blocks
    // is taken as 1; one that no memory holds throws std::bad_alloc.
    CConverterBlockReadStream(IStatusDevice* sd, IBlockReadStream* source, std::int32_t headerLength,
                              std::int32_t trailerLength, std::uint32_t chunkBlocks, const void* headerFill,
                              const void* trailerFill);

    // Also answers kBlockSourceTakesAnyBuffer: the converted blocks are copied out of the
    // stream's own chunk into any buffer.
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;
    void* QuerySource(std::int32_t interfaceNumber) override;
    // The source's block size with the header and trailer lengths added; when the cuts take
    // more than a block holds, only the fills on the other side.
    std::uint64_t GetBlockSize() override;
    std::uint64_t GetBlockCount() override;
    std::uint64_t GetSizeInBytes() override;
    bool Rewind() override;
    // Converted blocks; a short last source block is converted around its short body.
    // 0, position unchanged, when the source has failed by the end of the call.
    std::uint64_t Read(void* buffer, std::uint64_t blocks) override;
    // The source's Skip; the position follows it, clamped to the size.
    bool Skip(std::uint64_t blocks) override;
    bool IsEOF() override;
    bool HasFailed() override;
    bool IsReadable() override;
    std::uint64_t GetPosition() override;
    std::uint64_t GetPositionInBytes() override;
    std::uint64_t GetReadGranularity() override;

private:
    // Writes one converted block of a source block of inputLength bytes; returns the
    // bytes written.
    std::uint64_t convertBlock(const unsigned char* input, std::uint64_t inputLength, unsigned char* output) const;

    Ref<IBlockReadStream> source_;
    Ref<IStatusDevice> statusDevice_;
    std::uint64_t position_ = 0;
    std::uint64_t blockSize_;
    std::int32_t headerLength_;
    std::int32_t trailerLength_;
    std::uint64_t sourceBlockSize_;
    std::vector<unsigned char> chunk_;
    std::uint32_t chunkBlocks_;
    std::vector<unsigned char> headerFill_;
    std::vector<unsigned char> trailerFill_;
};

} // namespace orbx
