#include "stream/CBlockingBlockStream.h"

#include "orbx/IStatusDevice.h"

#include <algorithm>
#include <numeric>

namespace orbx {

CBlockingBlockStream::CBlockingBlockStream(IBlockReadStream* source, std::uint64_t factor, IStatusDevice* sd)
    : source_(source), factor_(std::max<std::uint64_t>(factor, 1)), statusDevice_(sd)
{
    if (source_)
        source_->Rewind();
}

void CBlockingBlockStream::advance(std::uint64_t blocks)
{
    position_ = std::min(position_ + blocks, GetBlockCount());
}

std::uint64_t CBlockingBlockStream::Read(void* buffer, std::uint64_t blocks)
{
    if (!source_)
        return 0;
    std::uint64_t got = source_->Read(buffer, blocks * factor_);
    if (!source_->HasFailed())
        advance(blocks);
    return got;
}

bool CBlockingBlockStream::Skip(std::uint64_t blocks)
{
    if (!source_ || !source_->Skip(blocks * factor_))
        return false;
    advance(blocks);
    return true;
}

bool CBlockingBlockStream::Rewind()
{
    if (!source_ || !source_->Rewind())
        return false;
    position_ = 0;
    return true;
}

std::uint64_t CBlockingBlockStream::GetReadGranularity()
{
    std::uint64_t g = source_ ? source_->GetReadGranularity() : kNoReadGranularity;
    if (g == kNoReadGranularity || g == 0)
        return g;
    return std::lcm(factor_, g) / factor_;
}

void* CBlockingBlockStream::QuerySource(std::int32_t n) { return source_ ? source_->QuerySource(n) : nullptr; }
std::uint64_t CBlockingBlockStream::GetBlockSize() { return source_ ? source_->GetBlockSize() * factor_ : 0; }
std::uint64_t CBlockingBlockStream::GetBlockCount()
{
    return source_ ? (source_->GetBlockCount() + factor_ - 1) / factor_ : 0;
}
std::uint64_t CBlockingBlockStream::GetSizeInBytes() { return source_ ? source_->GetSizeInBytes() : 0; }
bool CBlockingBlockStream::IsEOF() { return position_ == GetBlockCount(); }
bool CBlockingBlockStream::HasFailed() { return source_ && source_->HasFailed(); }
bool CBlockingBlockStream::IsReadable() { return source_ && source_->IsReadable(); }
std::uint64_t CBlockingBlockStream::GetPosition() { return position_; }
std::uint64_t CBlockingBlockStream::GetPositionInBytes()
{
    return std::min(position_ * GetBlockSize(), GetSizeInBytes());
}

} // namespace orbx
