#include "stream/CProjectedBlockStream.h"

#include "orbx/IStatusDevice.h"

#include <algorithm>

namespace orbx {

CProjectedBlockStream::CProjectedBlockStream(IBlockReadStream* source, std::uint64_t firstBlock,
                                             std::uint64_t blockCount, std::uint64_t byteLimit, IStatusDevice* sd)
    : source_(source), blockCount_(blockCount), firstBlock_(firstBlock), sizeInBytes_(byteLimit), statusDevice_(sd)
{
    std::uint64_t sourceBlocks = source_ ? source_->GetBlockCount() : 0;
    std::uint64_t blockSize = GetBlockSize();
    if (blockCount_ == kToTheEnd)
        blockCount_ = sourceBlocks > firstBlock_ ? sourceBlocks - firstBlock_ : 0;
    if (sizeInBytes_ == kComputed) {
        std::uint64_t sourceBytes = source_ ? source_->GetSizeInBytes() : 0;
        std::uint64_t before = firstBlock_ * blockSize;
        sizeInBytes_ = std::min(sourceBytes > before ? sourceBytes - before : 0, blockCount_ * blockSize);
    }
    if (source_)
        source_->Rewind();
}

bool CProjectedBlockStream::positionSource()
{
    if (!source_)
        return false;
    std::uint64_t target = firstBlock_ + position_;
    std::uint64_t at = source_->GetPosition();
    if (at == target)
        return true;
    if (at < target)
        return source_->Skip(target - at);
    return source_->Rewind() && (target == 0 || source_->Skip(target));
}

std::uint64_t CProjectedBlockStream::Read(void* buffer, std::uint64_t blocks)
{
    if (!positionSource())
        return 0;
    std::uint64_t n = std::min(blocks, blockCount_ - position_);
    std::uint64_t got = source_->Read(buffer, n);
    std::uint64_t blockSize = GetBlockSize();
    std::uint64_t before = position_ * blockSize;
    std::uint64_t result = std::min(got, sizeInBytes_ > before ? sizeInBytes_ - before : 0);
    if (blockSize)
        position_ += (result + blockSize - 1) / blockSize;
    return result;
}

bool CProjectedBlockStream::Skip(std::uint64_t blocks)
{
    if (blocks > blockCount_ - position_ || !positionSource() || !source_->Skip(blocks))
        return false;
    position_ += blocks;
    return true;
}

bool CProjectedBlockStream::Rewind()
{
    position_ = 0;
    return source_ && source_->Rewind();
}

void* CProjectedBlockStream::QuerySource(std::int32_t n) { return source_ ? source_->QuerySource(n) : nullptr; }
std::uint64_t CProjectedBlockStream::GetBlockSize() { return source_ ? source_->GetBlockSize() : 0; }
std::uint64_t CProjectedBlockStream::GetBlockCount() { return blockCount_; }
std::uint64_t CProjectedBlockStream::GetSizeInBytes() { return sizeInBytes_; }
// A window that runs past its source's end (a track longer than the session that holds it)
// ends where the source does: its reads answer 0 there.
bool CProjectedBlockStream::IsEOF()
{
    const std::uint64_t sourceBlocks = source_ ? source_->GetBlockCount() : 0;
    return position_ >= blockCount_ || position_ >= sourceBlocks - std::min(firstBlock_, sourceBlocks);
}
bool CProjectedBlockStream::HasFailed() { return source_ && source_->HasFailed(); }
bool CProjectedBlockStream::IsReadable() { return source_ && source_->IsReadable(); }
std::uint64_t CProjectedBlockStream::GetPosition() { return position_; }
std::uint64_t CProjectedBlockStream::GetPositionInBytes() { return std::min(position_ * GetBlockSize(), sizeInBytes_); }
std::uint64_t CProjectedBlockStream::GetReadGranularity()
{
    return source_ ? source_->GetReadGranularity() : kNoReadGranularity;
}

} // namespace orbx
