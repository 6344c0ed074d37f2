#pragma once
// The block buffer of a layout: a sparse range of up to 2^63 - 1 blocks that keeps memory
// only for the blocks written or materialised. Every other block reads as zeros or as the
// blocks of a source it was mapped onto, so a 4 GiB file mapped into a volume costs one slice.
//
// The slices sit in an ordered map keyed by their block interval; two indexes over the same
// descriptors hold the free slices (state bit 1, walked in block order by Allocate) and the
// written ones (bit 4, walked by CreateEnum(4)). A data slice is always one block with its
// bytes right behind its descriptor, so the address that GetBlockPointer hands out survives
// every later cut. Data slices are never joined; a range mapped onto a source joins the
// reference slices beside it that read on from the same source for the same owner in the
// same state, so that blocks mapped one at a time, such as the entries of a volume's files,
// do not keep a slice each.
#include "fs/IBlockBuffer.h"

#include <cstdint>
#include <map>
#include <memory>

namespace fs {

class CBlockBuffer final : public IBlockBuffer {
public:
    // Keys compare as intervals: A before B when A ends before B starts, so the key [x, x]
    // finds the slice holding block x.
    struct SSliceKey {
        std::uint64_t first;
        std::uint64_t last;  // inclusive
    };
    struct SKeyOrder {
        bool operator()(const SSliceKey& a, const SSliceKey& b) const { return a.last < b.first; }
    };
    struct SSliceValue;
    using SliceMap = std::map<SSliceKey, SSliceValue*, SKeyOrder>;

    // count is cut so that the buffer ends at 2^63 - 1 at the latest.
    CBlockBuffer(std::uint64_t blockSize, std::uint64_t first, std::uint64_t count, std::uint32_t state);
    ~CBlockBuffer() override;
    CBlockBuffer(const CBlockBuffer&) = delete;
    CBlockBuffer& operator=(const CBlockBuffer&) = delete;

    using IBlockBuffer::Allocate;
    using IBlockBuffer::AllocateAndMap;
    using IBlockBuffer::CreateEnum;
    using IBlockBuffer::FindEnd;
    using IBlockBuffer::FindFirst;
    using IBlockBuffer::GetSpan;
    using IBlockBuffer::MapBlocks;
    using IBlockBuffer::ReleaseBlocks;
    using IBlockBuffer::Reserve;

    std::uint64_t GetFirstBlock() override;
    std::uint64_t GetBlockCount() override;
    std::uint64_t GetBlockSize() override { return blockSize_; }
    void ReadBlocks(std::uint64_t first, void* buffer, std::uint64_t count) override;

    std::uint64_t GetEndBlock() override;
    void WriteBlocks(std::uint64_t first, const void* data, std::uint64_t count) override;
    void MaterializeBlocks(std::uint64_t first, std::uint64_t count) override;
    void* GetBlockPointer(std::uint64_t block) override;
    // 0 for a block outside the buffer.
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

    // Forgets everything: one source-less slice over [first, first + count) in that state.
    void Reset(std::uint64_t first, std::uint64_t count, std::uint32_t state);

private:
    class CEnum;
    struct SRange {
        SliceMap::iterator begin;
        SliceMap::iterator end;
    };

    bool inside(std::uint64_t first, std::uint64_t count);
    void clear();
    void enter(std::uint64_t first, std::uint64_t count, std::uint32_t state);
    SSliceValue* newDataSlice(BlockOwner owner);
    SSliceValue* newReferenceSlice(BlockOwner owner, IBlockSource* source, std::uint64_t sourceStart);
    void cutAt(std::uint64_t block);
    SRange split(std::uint64_t first, std::uint64_t count);
    SRange rangeOf(std::uint64_t first, std::uint64_t count);
    SRange materialize(std::uint64_t first, std::uint64_t count);
    void setState(SliceMap::iterator it, std::uint32_t state);
    void claim(std::uint64_t first, std::uint64_t count, BlockOwner owner, std::uint32_t state);
    // Joins the slice with the one after it when both read one source on; answers the slice
    // that holds the first one's blocks.
    SliceMap::iterator joinWithNext(SliceMap::iterator it);

    SliceMap slices_;
    SliceMap written_;
    SliceMap free_;
    std::uint64_t blockSize_;
};

} // namespace fs
