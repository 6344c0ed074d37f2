#pragma once
// Raw 2352-byte sectors completed on their way through: from the block given on, every whole
// block read gets the header, EDC and parity that a RawSectorEncoder gives it, in the reader's
// own buffer; the blocks before it pass as they are. Under a read-ahead the completion runs on
// the filler's thread, beside the writes of the thread that takes the data out.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "format/RawSectorEncoder.h"
#include "orbx/IBlockReadStream.h"

namespace orbx {

class CRawSectorEncodingStream final : public CInterface_Impl<IBlockReadStream, iid::BlockReadStream> {
public:
    // The encoder is made of layout and origin (see RawSectorEncoder); its address 0 is the
    // source's block `first`.
    CRawSectorEncodingStream(IBlockReadStream* source, const SessionLayout& layout, std::int32_t origin,
                             std::uint64_t first);

    // Also answers kBlockSourceTakesAnyBuffer where the source does: the sectors are completed
    // where the source put them.
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;
    void* QuerySource(std::int32_t interfaceNumber) override;
    std::uint64_t GetBlockSize() override;
    std::uint64_t GetBlockCount() override;
    std::uint64_t GetSizeInBytes() override;
    bool Rewind() override;
    // The source's Read, its whole blocks from `first` on completed; a short last block
    // passes as it came.
    std::uint64_t Read(void* buffer, std::uint64_t blocks) override;
    bool Skip(std::uint64_t blocks) override;
    bool IsEOF() override;
    bool HasFailed() override;
    bool IsReadable() override;
    std::uint64_t GetPosition() override;
    std::uint64_t GetPositionInBytes() override;
    std::uint64_t GetReadGranularity() override;

private:
    Ref<IBlockReadStream> source_;
    RawSectorEncoder encoder_;
    std::uint64_t first_;
    std::uint64_t blockSize_;
    // The next block's index, and whether the encoder stands at it (a Skip or Rewind moves
    // the blocks under it).
    std::uint64_t block_ = 0;
    bool placed_ = false;
};

} // namespace orbx
