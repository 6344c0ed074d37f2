#include "fs/CBlockBufferStream.h"

#include "core/ErrorBoundary.h"
#include "stream/StreamStatusDevice.h"

namespace orbx {

CBlockBufferStream::CBlockBufferStream(fs::IBlockBuffer* buffer, std::uint64_t first, std::uint64_t count,
                                       IStatusDevice* status)
    : buffer_(buffer), status_(holdStatusDevice(status)), position_(first), first_(first), count_(count)
{
}

bool CBlockBufferStream::Rewind()
{
    position_ = first_;
    failed_ = false;
    return true;
}

std::uint64_t CBlockBufferStream::Read(void* buffer, std::uint64_t blocks)
{
    std::uint64_t left = first_ + count_ - position_;
    std::uint64_t n = blocks < left ? blocks : left;
    if (n == 0)
        return 0;
    // The blocks of files mapped into the buffer come from their own sources, which report
    // a failure by throwing; it must not leave this slot.
    try {
        buffer_->ReadBlocks(position_, buffer, n);
    } catch (...) {
        recordCurrentException();
        failed_ = true;
        return 0;
    }
    position_ += n;
    return n * GetBlockSize();
}

bool CBlockBufferStream::Skip(std::uint64_t blocks)
{
    if (blocks > first_ + count_ - position_)
        return false;
    position_ += blocks;
    return true;
}

} // namespace orbx
