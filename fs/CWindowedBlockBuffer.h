#pragma once
// A fixed range of another block buffer shown as a buffer of its own: the layout region that
// must sit at a known place in its parent lays its blocks out straight into the parent's.
// It stores nothing; every operation goes to the parent.
//
// Two numberings: every block passed to a window, and every block it hands back, counts from
// the window's start, while GetFirstBlock and GetEndBlock report its extent in parent blocks
// (offset and offset + length). A window-relative extent is [0, GetBlockCount()).
#include "fs/IBlockBuffer.h"

#include <cstdint>
#include <memory>

namespace fs {

class CWindowedBlockBuffer final : public IBlockBuffer {
public:
    // The parent is not owned and must outlive the window.
    CWindowedBlockBuffer(IBlockBuffer* parent, std::uint64_t offset, std::uint64_t length);
    ~CWindowedBlockBuffer() override = default;

    using IBlockBuffer::Allocate;
    using IBlockBuffer::AllocateAndMap;
    using IBlockBuffer::CreateEnum;
    using IBlockBuffer::FindEnd;
    using IBlockBuffer::FindFirst;
    using IBlockBuffer::GetSpan;
    using IBlockBuffer::MapBlocks;
    using IBlockBuffer::ReleaseBlocks;
    using IBlockBuffer::Reserve;

    std::uint64_t GetFirstBlock() override { return offset_; }
    std::uint64_t GetBlockCount() override { return length_; }
    std::uint64_t GetBlockSize() override { return parent_->GetBlockSize(); }
    void ReadBlocks(std::uint64_t first, void* buffer, std::uint64_t count) override;

    std::uint64_t GetEndBlock() override { return offset_ + length_; }
    void WriteBlocks(std::uint64_t first, const void* data, std::uint64_t count) override;
    void MaterializeBlocks(std::uint64_t first, std::uint64_t count) override;
    void* GetBlockPointer(std::uint64_t block) override;
    int GetBlockState(std::uint64_t block) override;
    void SplitRange(std::uint64_t first, std::uint64_t count) override;
    bool Reserve(std::uint64_t first, std::uint64_t count, BlockOwner owner, std::uint32_t state) override;
    std::uint64_t AllocateAndMap(IBlockSource* source, std::uint64_t sourceFirst, std::uint64_t count,
                                 BlockOwner owner, std::uint64_t lowest, std::uint64_t limit) override;
    std::uint64_t Allocate(std::uint64_t count, BlockOwner owner, std::uint32_t state, std::uint64_t lowest,
                           std::uint64_t limit) override;
    void ReleaseBlocks(std::uint64_t first, std::uint64_t count, BlockOwner owner) override;
    void MapBlocks(IBlockSource* source, std::uint64_t sourceFirst, std::uint64_t first, std::uint64_t count,
                   BlockOwner owner, std::uint32_t state) override;
    std::unique_ptr<IEnum> CreateEnum(BlockOwner owner, std::uint32_t stateMask) override;
    std::uint64_t FindFirst(BlockOwner owner, std::uint32_t stateMask, std::uint64_t from,
                            std::uint64_t limit) override;
    std::uint64_t FindEnd(BlockOwner owner, std::uint32_t stateMask, std::uint64_t from,
                          std::uint64_t limit) override;
    std::uint64_t GetSpan(BlockOwner owner, std::uint32_t stateMask, std::uint64_t from,
                          std::uint64_t limit) override;

private:
    class CWindowedEnum;

    // Whether the window-relative range lies inside the window; outside it nothing is done,
    // so that a window never reaches the parent's blocks around it.
    bool inside(std::uint64_t first, std::uint64_t count) const;
    std::uint64_t lower(std::uint64_t bound) const { return bound == kNoBlock ? offset_ : bound + offset_; }
    std::uint64_t upper(std::uint64_t bound) const { return bound == kNoBlock ? offset_ + length_ : bound + offset_; }
    std::uint64_t back(std::uint64_t parentBlock) const
    {
        return parentBlock == kNoBlock ? kNoBlock : parentBlock - offset_;
    }

    IBlockBuffer* parent_;
    std::uint64_t offset_;
    std::uint64_t length_;
};

} // namespace fs
