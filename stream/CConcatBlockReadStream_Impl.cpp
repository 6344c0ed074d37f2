#include "stream/CConcatBlockReadStream_Impl.h"

#include "stream/StreamStatusDevice.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace orbx {

CConcatBlockReadStream_Impl::CConcatBlockReadStream_Impl(IStatusDevice* sd, IBlockReadStream** parts,
                                                         std::uint32_t count)
    : statusDevice_(holdStatusDevice(sd))
{
    for (std::uint32_t i = 0; parts && i < count; ++i)
        if (parts[i])
            parts_.emplace_back(parts[i]);
    if (parts_.empty())
        return;
    blockSize_ = parts_.front()->GetBlockSize();
    for (const Ref<IBlockReadStream>& part : parts_) {
        totalBlocks_ += part->GetBlockCount();
        std::uint64_t g = part->GetReadGranularity();
        if (g == kNoReadGranularity || g == 0)
            continue;
        granularity_ = granularity_ == kNoReadGranularity ? g : std::lcm(granularity_, g);
    }
    current_ = parts_.front().get();
    nextIndex_ = 1;
    // A part may be shared with a stream read before (a track's stream over a disc that
    // several streams read): each part starts at its beginning.
    current_->Rewind();
}

bool CConcatBlockReadStream_Impl::PartsShareBlockSize(IBlockReadStream** parts, std::uint32_t count)
{
    IBlockReadStream* first = nullptr;
    for (std::uint32_t i = 0; parts && i < count; ++i) {
        if (!parts[i])
            continue;
        if (!first)
            first = parts[i];
        else if (parts[i]->GetBlockSize() != first->GetBlockSize())
            return false;
    }
    return true;
}

bool CConcatBlockReadStream_Impl::Fits(std::uint64_t blocks) { return position_ + blocks <= totalBlocks_; }

// The last part stays where it ended: rewound, it would hand its blocks out again to the
// reads that go on after a part ended short of its announced count.
bool CConcatBlockReadStream_Impl::AdvanceToNextPart()
{
    if (nextIndex_ >= parts_.size())
        return false;
    positionInPart_ = 0;
    if (current_ && !current_->Rewind())
        return false;
    current_ = parts_[nextIndex_++].get();
    current_->Rewind();
    return true;
}

std::uint64_t CConcatBlockReadStream_Impl::Read(void* buffer, std::uint64_t blocks)
{
    std::uint64_t n = std::min(blocks, totalBlocks_ - std::min(position_, totalBlocks_));
    if (n == 0 || !current_ || blockSize_ == 0)
        return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint64_t total = 0;
    while (n > 0) {
        std::uint64_t got = current_->Read(out + total, n);
        if (current_->HasFailed()) {
            failed_ = true;
            return total;
        }
        std::uint64_t k = got / blockSize_;
        if (std::uint64_t rest = got % blockSize_) {
            std::memset(out + total + got, 0, static_cast<std::size_t>(blockSize_ - rest));
            ++k;
        }
        total += k * blockSize_;
        position_ += k;
        positionInPart_ += k;
        n -= std::min(k, n);
        if (current_->IsEOF()) {
            if (!AdvanceToNextPart())
                return total;
        } else if (k == 0) {
            // A part that delivers nothing without ending would hold the read forever.
            return total;
        }
    }
    return total;
}

bool CConcatBlockReadStream_Impl::Skip(std::uint64_t blocks)
{
    if (!Fits(blocks)) {
        failed_ = true;
        return false;
    }
    std::uint64_t n = blocks;
    while (n > 0 && current_) {
        std::uint64_t count = current_->GetBlockCount();
        std::uint64_t available = count - std::min(positionInPart_, count);
        if (available > n) {
            positionInPart_ += n;
            position_ += n;
            return current_->Skip(n);
        }
        positionInPart_ += available;
        position_ += available;
        n -= available;
        if (!AdvanceToNextPart())
            return n == 0;
    }
    return n == 0;
}

bool CConcatBlockReadStream_Impl::Rewind()
{
    position_ = 0;
    positionInPart_ = 0;
    nextIndex_ = 0;
    if (current_)
        current_->Rewind();
    current_ = nullptr;
    bool advanced = AdvanceToNextPart();
    failed_ = !advanced;
    return advanced;
}

void* CConcatBlockReadStream_Impl::QuerySource(std::int32_t) { return nullptr; }
std::uint64_t CConcatBlockReadStream_Impl::GetBlockSize() { return blockSize_; }
std::uint64_t CConcatBlockReadStream_Impl::GetBlockCount() { return totalBlocks_; }
std::uint64_t CConcatBlockReadStream_Impl::GetSizeInBytes() { return blockSize_ * totalBlocks_; }
// Parts that ended before their counts leave the position short of the total: the last part
// at its end has nothing more to give all the same.
bool CConcatBlockReadStream_Impl::IsEOF()
{
    return position_ >= totalBlocks_ || (current_ && current_ == parts_.back().get() && current_->IsEOF());
}
bool CConcatBlockReadStream_Impl::HasFailed() { return failed_; }
bool CConcatBlockReadStream_Impl::IsReadable() { return !current_ || current_->IsReadable(); }
std::uint64_t CConcatBlockReadStream_Impl::GetPosition() { return position_; }
std::uint64_t CConcatBlockReadStream_Impl::GetPositionInBytes()
{
    return std::min(position_ * blockSize_, GetSizeInBytes());
}
std::uint64_t CConcatBlockReadStream_Impl::GetReadGranularity() { return granularity_; }

} // namespace orbx
