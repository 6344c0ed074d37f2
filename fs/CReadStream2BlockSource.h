#pragma once
// A byte stream read as numbered blocks, so that the file-system readers read a disc or an
// image file block by block. Forward reads skip ahead; a read behind the position rewinds
// the stream and skips from its start.
#include "orbx/IInterface.h"
#include "orbx/Ref.h"
#include "fs/IBlockSource.h"
#include "orbx/IReadStream.h"

#include <cstdint>

namespace fs {

class CReadStream2BlockSource final : public IBlockSource {
public:
    // Holds a reference to the stream and to the owner (the object that keeps the stream's
    // source alive; may be null), and rewinds the stream.
    CReadStream2BlockSource(orbx::IReadStream* stream, std::uint64_t blockSize, orbx::IInterface* owner);
    ~CReadStream2BlockSource();
    CReadStream2BlockSource(const CReadStream2BlockSource&) = delete;
    CReadStream2BlockSource& operator=(const CReadStream2BlockSource&) = delete;

    std::uint64_t GetFirstBlock() override { return 0; }
    // The stream size in blocks, taken upwards.
    std::uint64_t GetBlockCount() override;
    std::uint64_t GetBlockSize() override { return blockSize_; }
    // A last block that the stream fills only partly comes back padded with zeros; a
    // failed rewind or skip, or any shortfall of whole blocks, throws fs::CException.
    void ReadBlocks(std::uint64_t first, void* buffer, std::uint64_t count) override;

private:
    orbx::IInterface* owner_;
    orbx::Ref<orbx::IReadStream> stream_;
    std::uint64_t blockSize_;
};

} // namespace fs
