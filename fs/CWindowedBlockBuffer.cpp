/*
 * Translates between window-relative block numbers and the parent's by adding offset_ on the way
 * in and taking it off on the way out. Calls that name a block range ask inside first, and a range
 * not wholly in the window does not reach the parent. Searches and allocations convert their
 * bounds with lower and upper and the answer with back. Slices are listed through CWindowedEnum,
 * which wraps the parent's enumerator and clips what it yields.
 */
#include "fs/CWindowedBlockBuffer.h"

namespace fs {

// The parent's slices clipped to the window and moved to window-relative numbers.
class CWindowedBlockBuffer::CWindowedEnum final : public IBlockBuffer::IEnum {
public:
    CWindowedEnum(std::unique_ptr<IEnum> parent, std::uint64_t offset, std::uint64_t length)
        : parent_(std::move(parent)), offset_(offset), length_(length)
    {
        // Finds the first visible slice now, so the getters can be used without a Reset or Next
        // before them.
        settle();
    }

    std::uint64_t GetFirst() override { return first_; }
    std::uint64_t GetCount() override { return count_; }
    int GetState() override { return state_; }
    BlockOwner GetOwner() override { return owner_; }
    bool IsValid() override { return valid_; }

    bool Reset() override
    {
        parent_->Reset();
        settle();
        return valid_;
    }

    bool Next() override
    {
        // At the end the parent enumerator stays put, possibly on a slice beyond the window; only
        // Reset starts the listing again.
        if (valid_) {
            parent_->Next();
            settle();
        }
        return valid_;
    }

private:
    // Moves the parent on, from where it stands, to the next slice that overlaps the window, and
    // stores its clipped form. With offset_ 100 and length_ 50, a slice of blocks 90 to 119
    // becomes first 0, count 20, and one of 140 to 169 becomes first 40, count 10.
    void settle()
    {
        valid_ = false;
        for (; parent_->IsValid(); parent_->Next()) {
            std::uint64_t first = parent_->GetFirst(), count = parent_->GetCount();
            std::uint64_t end = first + count;
            if (first >= offset_ + length_)
                return;  // the slices are in block order: none further can be seen
            // end is exclusive, so a slice that ends exactly at offset_ has no block in the
            // window.
            if (end <= offset_)
                continue;
            std::uint64_t clippedFirst = first < offset_ ? offset_ : first;
            std::uint64_t clippedEnd = end > offset_ + length_ ? offset_ + length_ : end;
            first_ = clippedFirst - offset_;
            count_ = clippedEnd - clippedFirst;
            state_ = parent_->GetState();
            owner_ = parent_->GetOwner();
            valid_ = true;
            return;
        }
    }

    std::unique_ptr<IEnum> parent_;
    std::uint64_t offset_;
    std::uint64_t length_;
    bool valid_ = false;
    std::uint64_t first_ = 0;
    std::uint64_t count_ = 0;
    int state_ = 0;
    BlockOwner owner_ = kAnyOwner;
};

CWindowedBlockBuffer::CWindowedBlockBuffer(IBlockBuffer* parent, std::uint64_t offset, std::uint64_t length)
    : parent_(parent), offset_(offset), length_(length)
{
}

// Testing first before subtracting keeps the difference from wrapping, and first + count, which
// could overflow, is never formed. With length_ 50, first 40 passes with count 10 and fails with
// 11. An empty range counts as outside.
bool CWindowedBlockBuffer::inside(std::uint64_t first, std::uint64_t count) const
{
    return count != 0 && first < length_ && count <= length_ - first;
}

// A range that lies partly outside is not cut down: nothing is read and the buffer keeps its
// contents.
void CWindowedBlockBuffer::ReadBlocks(std::uint64_t first, void* buffer, std::uint64_t count)
{
    if (inside(first, count))
        parent_->ReadBlocks(first + offset_, buffer, count);
}

void CWindowedBlockBuffer::WriteBlocks(std::uint64_t first, const void* data, std::uint64_t count)
{
    if (inside(first, count))
        parent_->WriteBlocks(first + offset_, data, count);
}

void CWindowedBlockBuffer::MaterializeBlocks(std::uint64_t first, std::uint64_t count)
{
    if (inside(first, count))
        parent_->MaterializeBlocks(first + offset_, count);
}

void* CWindowedBlockBuffer::GetBlockPointer(std::uint64_t block)
{
    return inside(block, 1) ? parent_->GetBlockPointer(block + offset_) : nullptr;
}

int CWindowedBlockBuffer::GetBlockState(std::uint64_t block)
{
    // A block outside the window reads as state 0.
    return inside(block, 1) ? parent_->GetBlockState(block + offset_) : 0;
}

void CWindowedBlockBuffer::SplitRange(std::uint64_t first, std::uint64_t count)
{
    if (inside(first, count))
        parent_->SplitRange(first + offset_, count);
}

bool CWindowedBlockBuffer::Reserve(std::uint64_t first, std::uint64_t count, BlockOwner owner, std::uint32_t state)
{
    // inside rejects an empty range, so reserving nothing has to be answered as a success before
    // asking it.
    if (count == 0)
        return true;
    return inside(first, count) && parent_->Reserve(first + offset_, count, owner, state);
}

std::uint64_t CWindowedBlockBuffer::AllocateAndMap(IBlockSource* source, std::uint64_t sourceFirst,
                                                   std::uint64_t count, BlockOwner owner, std::uint64_t lowest,
                                                   std::uint64_t limit)
{
    // sourceFirst counts in the source's own blocks and is not shifted. A bound of kNoBlock stands
    // for the window's own edge: with offset_ 100 and length_ 50 the two become 100 and 150. An
    // answer of 130 comes back as 30, while kNoBlock passes through unchanged.
    return back(parent_->AllocateAndMap(source, sourceFirst, count, owner, lower(lowest), upper(limit)));
}

std::uint64_t CWindowedBlockBuffer::Allocate(std::uint64_t count, BlockOwner owner, std::uint32_t state,
                                             std::uint64_t lowest, std::uint64_t limit)
{
    return back(parent_->Allocate(count, owner, state, lower(lowest), upper(limit)));
}

void CWindowedBlockBuffer::ReleaseBlocks(std::uint64_t first, std::uint64_t count, BlockOwner owner)
{
    if (inside(first, count))
        parent_->ReleaseBlocks(first + offset_, count, owner);
}

void CWindowedBlockBuffer::MapBlocks(IBlockSource* source, std::uint64_t sourceFirst, std::uint64_t first,
                                     std::uint64_t count, BlockOwner owner, std::uint32_t state)
{
    if (inside(first, count))
        parent_->MapBlocks(source, sourceFirst, first + offset_, count, owner, state);
}

// The parent selects by owner and state; the wrapper only clips. It holds its own copies of
// offset_ and length_.
std::unique_ptr<IBlockBuffer::IEnum> CWindowedBlockBuffer::CreateEnum(BlockOwner owner, std::uint32_t stateMask)
{
    return std::make_unique<CWindowedEnum>(parent_->CreateEnum(owner, stateMask), offset_, length_);
}

std::uint64_t CWindowedBlockBuffer::FindFirst(BlockOwner owner, std::uint32_t stateMask, std::uint64_t from,
                                              std::uint64_t limit)
{
    return back(parent_->FindFirst(owner, stateMask, lower(from), upper(limit)));
}

std::uint64_t CWindowedBlockBuffer::FindEnd(BlockOwner owner, std::uint32_t stateMask, std::uint64_t from,
                                            std::uint64_t limit)
{
    return back(parent_->FindEnd(owner, stateMask, lower(from), upper(limit)));
}

std::uint64_t CWindowedBlockBuffer::GetSpan(BlockOwner owner, std::uint32_t stateMask, std::uint64_t from,
                                            std::uint64_t limit)
{
    // Both ends are window-relative, so the offset cancels out. If neither search finds a block,
    // both give kNoBlock and the span is 0.
    return FindEnd(owner, stateMask, from, limit) - FindFirst(owner, stateMask, from, limit);
}

} // namespace fs
