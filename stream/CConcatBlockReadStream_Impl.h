#pragma once
// The blocks of several block streams one after the other, with the first part's block
// size and a read granularity that suits every part (their least common multiple). A part
// is rewound when it becomes the current one and when it is passed, so that parts shared
// with other streams read from their start; a short last block of a part is filled up with
// zeros.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IBlockReadStream.h"

#include <vector>

namespace orbx {

class IStatusDevice;

class CConcatBlockReadStream_Impl final : public CInterface_Impl<IBlockReadStream, iid::BlockReadStream> {
public:
    // Null parts are left out. sd null: the default status device. Every part must have
    // the first part's block size (PartsShareBlockSize).
    CConcatBlockReadStream_Impl(IStatusDevice* sd, IBlockReadStream** parts, std::uint32_t count);

    // Whether the parts that are not null all have the first one's block size: the stream
    // counts and places every block at that size, so a part of larger blocks would write
    // past the caller's buffer and one of smaller blocks would shift every block after it.
    static bool PartsShareBlockSize(IBlockReadStream** parts, std::uint32_t count);

    void* QuerySource(std::int32_t interfaceNumber) override;
    std::uint64_t GetBlockSize() override;
    std::uint64_t GetBlockCount() override;
    std::uint64_t GetSizeInBytes() override;
    // Back to block 0 of the first part, the failure cleared.
    bool Rewind() override;
    // Whole blocks across the parts. A part that fails ends the read with the bytes of
    // the steps before and fails the stream until Rewind.
    std::uint64_t Read(void* buffer, std::uint64_t blocks) override;
    // Past the end: refused and failed until Rewind.
    bool Skip(std::uint64_t blocks) override;
    // At the total, or once the last part is at its end.
    bool IsEOF() override;
    bool HasFailed() override;
    bool IsReadable() override;
    std::uint64_t GetPosition() override;
    std::uint64_t GetPositionInBytes() override;
    std::uint64_t GetReadGranularity() override;

    // Whether n more blocks fit before the end.
    virtual bool Fits(std::uint64_t blocks);
    // Rewinds the current part and makes the next one current; false after the last or
    // when the rewind fails.
    virtual bool AdvanceToNextPart();

private:
    Ref<IStatusDevice> statusDevice_;
    std::vector<Ref<IBlockReadStream>> parts_;
    IBlockReadStream* current_ = nullptr;
    std::uint32_t nextIndex_ = 0;
    bool failed_ = false;
    std::uint64_t position_ = 0;
    std::uint64_t positionInPart_ = 0;
    std::uint64_t totalBlocks_ = 0;
    std::uint64_t blockSize_ = 0;
    std::uint64_t granularity_ = kNoReadGranularity;
};

} // namespace orbx
