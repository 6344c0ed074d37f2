#pragma once
// The sparse in-memory image of a volume, or of part of one, while it is laid out.
//
// Blocks are partitioned into slices, runs of blocks that share one state and one owner.
// State bits (callers may add their own; the buffer reads them only through masks):
//   1 free: may be reserved or allocated (Reserve wants exactly 1, Allocate the bit)
//   2 claimed: reserved or allocated, and every block just materialised
//   4 written: to go out (written, handed out for filling in place, a child region mapped in)
//  16 allocated and mapped onto a source by AllocateAndMap
// kUsedBlocks (30) selects every block that is not free.
//
// Owners are opaque identities compared for equality. The short forms that claim (Reserve,
// Allocate, AllocateAndMap, MapBlocks) claim under the buffer's own identity, so a window
// claims in its parent as itself; the short forms that look (ReleaseBlocks, CreateEnum,
// FindFirst, FindEnd, GetSpan) pass kAnyOwner, which matches every owner.
//
// Operations on a range that is empty or not wholly inside the buffer do nothing (reads leave
// the caller's bytes as they were); nothing here throws except a mapped source's own failure,
// which passes through ReadBlocks, and exhausted memory.
#include "fs/IBlockSource.h"

#include <cstdint>
#include <memory>

namespace fs {

using BlockOwner = const void*;
inline constexpr BlockOwner kAnyOwner = nullptr;

namespace block_state {
inline constexpr std::uint32_t Free = 1;
inline constexpr std::uint32_t Claimed = 2;
inline constexpr std::uint32_t Written = 4;
inline constexpr std::uint32_t Mapped = 16;
// Mapped into a parent region: counts as written.
inline constexpr std::uint32_t MappedWritten = Mapped | Written;
inline constexpr std::uint32_t Used = 30;
} // namespace block_state

class IBlockBuffer : public IBlockSource {
public:
    // An enumeration of slices in block order; valid only while the buffer is not changed.
    class IEnum {
    public:
        virtual ~IEnum() = default;
        virtual std::uint64_t GetFirst() = 0;
        virtual std::uint64_t GetCount() = 0;
        virtual int GetState() = 0;
        virtual BlockOwner GetOwner() = 0;
        virtual bool IsValid() = 0;
        // Back to the first matching slice; answers IsValid.
        virtual bool Reset() = 0;
        virtual bool Next() = 0;
    };

    virtual ~IBlockBuffer() = default;

    // One past the last block.
    virtual std::uint64_t GetEndBlock() = 0;
    // Stores the blocks; they become data blocks in state 4. Writing over a mapped range
    // replaces the reference by the stored bytes.
    virtual void WriteBlocks(std::uint64_t first, const void* data, std::uint64_t count) = 0;
    // Gives every block of the range bytes of its own, so that it can be filled in place:
    // blocks without stored data become zero blocks in state 2, stored blocks stay as they are.
    virtual void MaterializeBlocks(std::uint64_t first, std::uint64_t count) = 0;
    // The bytes of a materialised block, for filling in place; a claimed block turns into
    // state 4. Null for a block without stored data or outside the buffer. The address stays
    // valid until the block is mapped, or the buffer reset or destroyed.
    virtual void* GetBlockPointer(std::uint64_t block) = 0;
    virtual int GetBlockState(std::uint64_t block) = 0;
    // Cuts the slices at both ends of the range so that it stands in slices of its own;
    // what any block reads back does not change.
    virtual void SplitRange(std::uint64_t first, std::uint64_t count) = 0;

    // Claims the range when every block of it is in state exactly 1; otherwise false and no
    // block changes state.
    bool Reserve(std::uint64_t first, std::uint64_t count) { return Reserve(first, count, this, block_state::Claimed); }
    virtual bool Reserve(std::uint64_t first, std::uint64_t count, BlockOwner owner, std::uint32_t state) = 0;

    // Allocate(count, owner, 16, lowest, limit), then the range mapped onto the source's
    // blocks from sourceFirst. The first block, or kNoBlock.
    std::uint64_t AllocateAndMap(IBlockSource* source, std::uint64_t sourceFirst, std::uint64_t count,
                                 std::uint64_t lowest = kNoBlock, std::uint64_t limit = kNoBlock)
    {
        return AllocateAndMap(source, sourceFirst, count, this, lowest, limit);
    }
    virtual std::uint64_t AllocateAndMap(IBlockSource* source, std::uint64_t sourceFirst, std::uint64_t count,
                                         BlockOwner owner, std::uint64_t lowest, std::uint64_t limit) = 0;

    // First fit over the free blocks in block order, inside [lowest, limit) where they are
    // given: the first block of the claimed range, or kNoBlock with nothing changed.
    std::uint64_t Allocate(std::uint64_t count, std::uint32_t state = block_state::Claimed,
                           std::uint64_t lowest = kNoBlock, std::uint64_t limit = kNoBlock)
    {
        return Allocate(count, this, state, lowest, limit);
    }
    virtual std::uint64_t Allocate(std::uint64_t count, BlockOwner owner, std::uint32_t state,
                                   std::uint64_t lowest, std::uint64_t limit) = 0;

    // Frees the range again; its bytes and references stay readable.
    void ReleaseBlocks(std::uint64_t first, std::uint64_t count) { ReleaseBlocks(first, count, kAnyOwner); }
    virtual void ReleaseBlocks(std::uint64_t first, std::uint64_t count, BlockOwner owner) = 0;

    // Makes the range read the source's blocks from sourceFirst, whatever was there before.
    void MapBlocks(IBlockSource* source, std::uint64_t sourceFirst, std::uint64_t first, std::uint64_t count,
                   std::uint32_t state)
    {
        MapBlocks(source, sourceFirst, first, count, this, state);
    }
    virtual void MapBlocks(IBlockSource* source, std::uint64_t sourceFirst, std::uint64_t first,
                           std::uint64_t count, BlockOwner owner, std::uint32_t state) = 0;

    // The slices whose state shares a bit with the mask (the free runs: CreateEnum(1)).
    std::unique_ptr<IEnum> CreateEnum(std::uint32_t stateMask) { return CreateEnum(kAnyOwner, stateMask); }
    virtual std::unique_ptr<IEnum> CreateEnum(BlockOwner owner, std::uint32_t stateMask) = 0;

    // The first matching block at or after from and below limit, or kNoBlock.
    std::uint64_t FindFirst(std::uint32_t stateMask, std::uint64_t from = kNoBlock, std::uint64_t limit = kNoBlock)
    {
        return FindFirst(kAnyOwner, stateMask, from, limit);
    }
    virtual std::uint64_t FindFirst(BlockOwner owner, std::uint32_t stateMask, std::uint64_t from,
                                    std::uint64_t limit) = 0;

    // One past the last matching block, above from and at most limit, or kNoBlock.
    std::uint64_t FindEnd(std::uint32_t stateMask, std::uint64_t from = kNoBlock, std::uint64_t limit = kNoBlock)
    {
        return FindEnd(kAnyOwner, stateMask, from, limit);
    }
    virtual std::uint64_t FindEnd(BlockOwner owner, std::uint32_t stateMask, std::uint64_t from,
                                  std::uint64_t limit) = 0;

    // FindEnd - FindFirst; 0 when nothing matches.
    std::uint64_t GetSpan(std::uint32_t stateMask, std::uint64_t from = kNoBlock, std::uint64_t limit = kNoBlock)
    {
        return GetSpan(kAnyOwner, stateMask, from, limit);
    }
    virtual std::uint64_t GetSpan(BlockOwner owner, std::uint32_t stateMask, std::uint64_t from,
                                  std::uint64_t limit) = 0;
};

} // namespace fs
