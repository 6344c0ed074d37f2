/*
 * Walks a file's allocation descriptors as one sequence, though they lie in several windows:
 * window 0 is the area inside the file entry, and each later one is a block from GetAedBlocks().
 * InitCursor() must come first, as it sets the descriptor kind and size that the moves and reads
 * rely on. The cursor points into the node's own memory, so SetCurrentLength() changes the node
 * directly, and the window must be loaded again if that memory moves.
 */
#include "fs/udf/CAllocationCursor.h"

#include "fs/udf/CFileNode.h"

namespace fs::udf {

namespace {

// ECMA-167 4/14.5 Allocation Extent Descriptor: L_AD at 20, descriptors from 24.
constexpr std::uint32_t kAedHeader = 24, kAedLength = 20;

// The top byte is widened before its shift, which would otherwise reach the sign bit of an int.
std::uint32_t le32(const std::uint8_t* p) { return std::uint32_t(p[0] | p[1] << 8 | p[2] << 16) | std::uint32_t(p[3]) << 24; }
std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

} // namespace

std::uint32_t CAllocationCursor::AdSize(std::uint32_t type)
{
    switch (type) {
    case 0: return 8;
    case 1: return 16;
    case 2: return 20;
    // A size of 0 makes Inside() false everywhere, so the cursor never rests on a descriptor.
    default: return 0;
    }
}

std::size_t CAllocationCursor::windowCount() const { return 1 + node_->GetAedBlocks().size(); }

void CAllocationCursor::InitCursor()
{
    kind_ = node_->GetAllocationType();
    size_ = AdSize(kind_);
    window_ = 0;
    LoadCursorWindow();
    current_ = begin_;
}

void CAllocationCursor::LoadCursorWindow()
{
    std::uint8_t* entry = node_->GetEntry();
    if (!entry) {
        begin_ = end_ = current_ = nullptr;
        return;
    }
    // A window number past the last falls back to the file entry.
    if (window_ == 0 || window_ >= windowCount()) {
        window_ = 0;
        begin_ = entry + node_->Layout().fixedPart + node_->GetExtendedAttributesLength();
        end_ = begin_ + node_->GetDescriptorLength();
        return;
    }
    std::uint8_t* aed = node_->GetAedBlocks()[window_ - 1];
    begin_ = aed + kAedHeader;
    end_ = begin_ + le32(aed + kAedLength);
}

std::uint8_t* CAllocationCursor::LengthField() const
{
    if (window_ == 0)
        return node_->GetEntry() + node_->Layout().lengthOfDescriptors;
    return node_->GetAedBlocks()[window_ - 1] + kAedLength;
}

std::uint8_t* CAllocationCursor::lastOfWindow() const
{
    if (size_ == 0 || std::size_t(end_ - begin_) < size_)
        return begin_;
    // 100 bytes of 16-byte descriptors hold six; the last starts at 80 and the four bytes left
    // over are ignored.
    return begin_ + (std::size_t(end_ - begin_) / size_ - 1) * size_;
}

bool CAllocationCursor::Inside() const
{
    return size_ != 0 && current_ && current_ >= begin_ && current_ + size_ <= end_;
}

bool CAllocationCursor::CursorToFirst()
{
    window_ = 0;
    LoadCursorWindow();
    current_ = begin_;
    return Inside();
}

bool CAllocationCursor::CursorToLastUsed()
{
    window_ = windowCount() - 1;
    LoadCursorWindow();
    current_ = lastOfWindow();
    // A step back can land in a window without a full descriptor, so Inside() is tested again each
    // round.
    while (!Inside() || CurrentIsEmpty() || CurrentIsContinuation())
        if (!CursorStepBack()) {
            CursorToFirst();
            return false;
        }
    return true;
}

bool CAllocationCursor::CursorStepBack()
{
    if (size_ == 0)
        return false;
    if (current_ && current_ >= begin_ + size_) {
        current_ -= size_;
        return true;
    }
    if (window_ == 0)
        return false;
    --window_;
    LoadCursorWindow();
    current_ = lastOfWindow();
    return true;
}

bool CAllocationCursor::CursorStepForward()
{
    if (!Inside())
        return false;
    // Kept so that a failed step leaves the cursor where it was.
    const std::size_t window = window_;
    std::uint8_t* const current = current_;
    bool continuation = CurrentIsContinuation();
    current_ += size_;
    for (;;) {
        // A continuation descriptor ends its window at once, whatever follows it. The next window
        // is taken by its order in the node, not by the address in the descriptor.
        if (continuation || current_ + size_ > end_) {
            if (window_ + 1 >= windowCount())
                break;
            ++window_;
            LoadCursorWindow();
            current_ = begin_;
            continuation = false;
            continue;
        }
        if (CurrentIsContinuation()) {
            continuation = true;
            continue;
        }
        // A length of 0 ends the sequence.
        if (CurrentLength() == 0)
            break;
        return true;
    }
    window_ = window;
    // Loading must precede restoring current_, because begin_ and end_ may still belong to a later
    // window.
    LoadCursorWindow();
    current_ = current;
    return false;
}

CAllocationCursor::Extent CAllocationCursor::CurrentExtent() const
{
    if (!Inside())
        return {0, 0};
    switch (kind_) {
    case 0:
        // Short descriptors carry no partition, so the node's is filled in below. An all-zero one
        // must give partition 0 instead, or CurrentIsEmpty() would miss it on other partitions.
        if (le32(current_) == 0 && le32(current_ + 4) == 0)
            return {0, 0};
        return {node_->GetPartitionIndex(), le32(current_ + 4)};
    case 1: return {le16(current_ + 8), le32(current_ + 4)};
    case 2: return {le16(current_ + 16), le32(current_ + 12)};
    default: return {0, 0};
    }
}

std::uint64_t CAllocationCursor::CurrentLength() const
{
    return Inside() ? le32(current_) & 0x3FFFFFFFu : 0;
}

bool CAllocationCursor::CurrentIsEmpty() const
{
    if (!Inside())
        return true;
    const Extent e = CurrentExtent();
    return e.partition == 0 && e.block == 0 && CurrentLength() == 0;
}

bool CAllocationCursor::CurrentIsContinuation() const { return Inside() && le32(current_) >> 30 == 3; }

void CAllocationCursor::SetCurrentLength(std::uint64_t length)
{
    if (!Inside())
        return;
    // Keeps the two type bits and cuts the length to 30 bits: 0x40000800 set to 4096 becomes
    // 0x40001000.
    const std::uint32_t word = (le32(current_) & ~0x3FFFFFFFu) | std::uint32_t(length & 0x3FFFFFFFu);
    for (int i = 0; i < 4; ++i)
        current_[i] = std::uint8_t(word >> (8 * i));
}

} // namespace fs::udf
