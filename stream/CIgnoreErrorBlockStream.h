#pragma once
// Reads a primary block stream and, when it fails, goes on from a replacement that holds
// the same blocks: the replacement is kept in step by skips and takes the primary's place
// once (only when both have the same block count and the replacement is sound).
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IBlockReadStream.h"

namespace orbx {

class IStatusDevice;

class CIgnoreErrorBlockStream final : public CInterface_Impl<IBlockReadStream, iid::BlockReadStream> {
public:
    // Switches at once when the primary has already failed. sd null: the default one.
    CIgnoreErrorBlockStream(IStatusDevice* sd, IBlockReadStream* primary, IBlockReadStream* replacement);

    void* QuerySource(std::int32_t interfaceNumber) override;
    std::uint64_t GetBlockSize() override;
    std::uint64_t GetBlockCount() override;
    std::uint64_t GetSizeInBytes() override;
    // The primary active again; the replacement's answer when the primary cannot rewind.
    bool Rewind() override;
    // The blocks that the active stream cannot give are re-read one by one and taken from
    // the replacement from the first bad one on. 0, position unchanged, when even that
    // fails (HasFailed then tells).
    std::uint64_t Read(void* buffer, std::uint64_t blocks) override;
    bool Skip(std::uint64_t blocks) override;
    bool IsEOF() override;
    bool HasFailed() override;
    bool IsReadable() override;
    std::uint64_t GetPosition() override;
    std::uint64_t GetPositionInBytes() override;
    std::uint64_t GetReadGranularity() override;

private:
    bool switchToReplacement();
    std::uint64_t recover(unsigned char* buffer, std::uint64_t blocks);
    void advance(std::uint64_t bytes);

    Ref<IStatusDevice> statusDevice_;
    std::uint64_t position_ = 0;
    IBlockReadStream* active_;
    IBlockReadStream* other_;
    Ref<IBlockReadStream> primary_;
    Ref<IBlockReadStream> replacement_;
};

} // namespace orbx
