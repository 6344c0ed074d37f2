#pragma once
// A range of a block buffer read as a block stream, so that a laid-out volume goes to the
// stream framework and from there to the writer.
#include "core/CInterface_Impl.h"
#include "orbx/IStatusDevice.h"
#include "orbx/Ref.h"
#include "fs/IBlockBuffer.h"
#include "orbx/IBlockReadStream.h"

#include <cstdint>

namespace orbx {

class CBlockBufferStream final : public CInterface_Impl<IBlockReadStream, iid::BlockReadStream> {
public:
    // The buffer is neither counted nor owned: it must outlive the stream. The status device
    // may be null (the library's default one is kept then).
    CBlockBufferStream(fs::IBlockBuffer* buffer, std::uint64_t first, std::uint64_t count, IStatusDevice* status);

    void* QuerySource(std::int32_t) override { return nullptr; }            // slot 3
    std::uint64_t GetBlockSize() override { return buffer_->GetBlockSize(); }  // slot 4
    std::uint64_t GetBlockCount() override { return count_; }               // slot 5
    std::uint64_t GetSizeInBytes() override { return count_ * GetBlockSize(); }  // slot 6
    bool Rewind() override;                                                 // slot 7
    // Cut to the blocks left in the range; 0 at the end. A mapped source that fails makes
    // the stream failed, records the failure as the last error and delivers nothing.
    std::uint64_t Read(void* buffer, std::uint64_t blocks) override;        // slot 8
    // Refused when it would pass the range's end.
    bool Skip(std::uint64_t blocks) override;                               // slot 9
    bool IsEOF() override { return position_ >= first_ + count_; }          // slot 10
    bool HasFailed() override { return failed_; }                           // slot 11
    bool IsReadable() override { return true; }                             // slot 12
    std::uint64_t GetPosition() override { return position_ - first_; }     // slot 13
    std::uint64_t GetPositionInBytes() override { return GetPosition() * GetBlockSize(); }  // slot 14
    std::uint64_t GetReadGranularity() override { return kNoReadGranularity; }  // slot 15

private:
    fs::IBlockBuffer* buffer_;
    Ref<IStatusDevice> status_;
    std::uint64_t position_;  // absolute block of the next read
    std::uint64_t first_;
    std::uint64_t count_;
    bool failed_ = false;
};

} // namespace orbx
