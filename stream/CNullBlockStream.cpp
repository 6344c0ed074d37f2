#include "stream/CNullBlockStream.h"

#include "orbx/IStatusDevice.h"

#include <algorithm>
#include <cstring>

namespace orbx {

CNullBlockStream::CNullBlockStream(std::uint64_t blockSize, std::uint64_t blockCount, IStatusDevice* sd)
    : blockCount_(blockCount), blockSize_(blockSize), statusDevice_(sd)
{
}

std::uint64_t CNullBlockStream::Read(void* buffer, std::uint64_t blocks)
{
    std::uint64_t n = std::min(blocks, blockCount_ - position_);
    std::memset(buffer, 0, static_cast<std::size_t>(n * blockSize_));
    position_ += n;
    return n * blockSize_;
}

bool CNullBlockStream::Skip(std::uint64_t blocks)
{
    if (blocks > blockCount_ - position_)
        return false;
    position_ += blocks;
    return true;
}

bool CNullBlockStream::Rewind()
{
    position_ = 0;
    return true;
}

void* CNullBlockStream::QuerySource(std::int32_t) { return nullptr; }
std::uint64_t CNullBlockStream::GetBlockSize() { return blockSize_; }
std::uint64_t CNullBlockStream::GetBlockCount() { return blockCount_; }
std::uint64_t CNullBlockStream::GetSizeInBytes() { return blockCount_ * blockSize_; }
bool CNullBlockStream::IsEOF() { return position_ == blockCount_; }
bool CNullBlockStream::HasFailed() { return false; }
bool CNullBlockStream::IsReadable() { return true; }
std::uint64_t CNullBlockStream::GetPosition() { return position_; }
std::uint64_t CNullBlockStream::GetPositionInBytes() { return position_ * blockSize_; }
std::uint64_t CNullBlockStream::GetReadGranularity() { return 1; }

} // namespace orbx
