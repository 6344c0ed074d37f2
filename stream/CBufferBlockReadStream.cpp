#include "stream/CBufferBlockReadStream.h"

#include "stream/StreamStatusDevice.h"

#include <algorithm>
#include <cstring>

namespace orbx {

CBufferBlockReadStream::CBufferBlockReadStream(IStatusDevice* sd, const void* memory, std::uint64_t memoryBlocks,
                                               std::uint64_t blockCount, std::uint64_t blockSize)
    : statusDevice_(holdStatusDevice(sd)), blockSize_(blockSize), memory_(static_cast<const unsigned char*>(memory)),
      memoryBlocks_(memoryBlocks), blockCount_(blockCount), sizeInBytes_(blockCount * blockSize)
{
}

std::uint64_t CBufferBlockReadStream::Read(void* buffer, std::uint64_t blocks)
{
    if (!memory_ || memoryBlocks_ == 0 || blockSize_ == 0)
        return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint64_t n = std::min(blocks, blockCount_ > position_ ? blockCount_ - position_ : 0);
    std::uint64_t copied = 0;
    // Whole runs up to the memory's end at a time.
    while (n > 0) {
        std::uint64_t inMemory = position_ % memoryBlocks_;
        std::uint64_t run = std::min(n, memoryBlocks_ - inMemory);
        std::memcpy(out + copied, memory_ + inMemory * blockSize_, static_cast<std::size_t>(run * blockSize_));
        copied += run * blockSize_;
        position_ += run;
        n -= run;
    }
    return copied;
}

bool CBufferBlockReadStream::Skip(std::uint64_t blocks)
{
    if (blocks > blockCount_ - std::min(position_, blockCount_))
        return false;
    position_ += blocks;
    return true;
}

bool CBufferBlockReadStream::Rewind()
{
    position_ = 0;
    return true;
}

void* CBufferBlockReadStream::QuerySource(std::int32_t) { return nullptr; }
std::uint64_t CBufferBlockReadStream::GetBlockSize() { return blockSize_; }
std::uint64_t CBufferBlockReadStream::GetBlockCount() { return blockCount_; }
std::uint64_t CBufferBlockReadStream::GetSizeInBytes() { return sizeInBytes_; }
bool CBufferBlockReadStream::IsEOF() { return position_ >= blockCount_; }
bool CBufferBlockReadStream::HasFailed() { return false; }
bool CBufferBlockReadStream::IsReadable() { return true; }
std::uint64_t CBufferBlockReadStream::GetPosition() { return position_; }
std::uint64_t CBufferBlockReadStream::GetPositionInBytes() { return std::min(position_ * blockSize_, sizeInBytes_); }
std::uint64_t CBufferBlockReadStream::GetReadGranularity() { return 1; }

} // namespace orbx
