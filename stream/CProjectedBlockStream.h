#pragma once
// A window of a source: block count blocks from a first block on, cut at a byte limit.
// The source is brought to the window's position before every read and skip, so that
// others may move it in between.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IBlockReadStream.h"

namespace orbx {

class IStatusDevice;

class CProjectedBlockStream final : public CInterface_Impl<IBlockReadStream, iid::BlockReadStream> {
public:
    static constexpr std::uint64_t kToTheEnd = ~std::uint64_t(0);
    static constexpr std::uint64_t kComputed = ~std::uint64_t(0);

    // blockCount kToTheEnd: up to the source's end; byteLimit kComputed: the window's
    // blocks, cut at the source's size. Rewinds the source; sd may be null.
    CProjectedBlockStream(IBlockReadStream* source, std::uint64_t firstBlock, std::uint64_t blockCount,
                          std::uint64_t byteLimit, IStatusDevice* sd);

    void* QuerySource(std::int32_t interfaceNumber) override;
    std::uint64_t GetBlockSize() override;
    std::uint64_t GetBlockCount() override;
    std::uint64_t GetSizeInBytes() override;
    bool Rewind() override;
    // Up to the window's end; bytes past the byte limit may land in the buffer but are
    // not counted. 0 when the source cannot be brought to the position.
    std::uint64_t Read(void* buffer, std::uint64_t blocks) override;
    // Refused past the window's end or when the source cannot be positioned.
    bool Skip(std::uint64_t blocks) override;
    // At the window's end, or where the source ends before it.
    bool IsEOF() override;
    bool HasFailed() override;
    bool IsReadable() override;
    std::uint64_t GetPosition() override;
    std::uint64_t GetPositionInBytes() override;
    std::uint64_t GetReadGranularity() override;

private:
    bool positionSource();

    Ref<IBlockReadStream> source_;
    std::uint64_t position_ = 0;
    std::uint64_t blockCount_;
    std::uint64_t firstBlock_;
    std::uint64_t sizeInBytes_;
    Ref<IStatusDevice> statusDevice_;
};

} // namespace orbx
