#include "stream/CNormal2BlockStream.h"

#include "stream/StreamMessage.h"
#include "stream/StreamStatusDevice.h"

#include <algorithm>

namespace orbx {

namespace {

// The source's operations take 32-bit counts: longer requests go in pieces of this size.
constexpr std::uint64_t kPiece = 0x40000000;

std::uint64_t up(std::uint64_t bytes, std::uint64_t size)
{
    return bytes / size + (bytes % size ? 1 : 0);
}

} // namespace

CNormal2BlockStream::CNormal2BlockStream(IStatusDevice* sd, IReadStream* source, std::uint32_t blockSize)
    : source_(source), statusDevice_(holdStatusDevice(sd)), blockSize_(blockSize)
{
}

void* CNormal2BlockStream::QuerySource(std::int32_t n) { return source_ ? source_->QuerySource(n) : nullptr; }
std::uint64_t CNormal2BlockStream::GetBlockSize() { return blockSize_; }
std::uint64_t CNormal2BlockStream::GetBlockCount() { return blockSize_ ? up(GetSizeInBytes(), blockSize_) : 0; }
std::uint64_t CNormal2BlockStream::GetSizeInBytes() { return source_ ? source_->GetSize() : 0; }
bool CNormal2BlockStream::Rewind() { return source_ && source_->Rewind(); }

std::uint64_t CNormal2BlockStream::Read(void* buffer, std::uint64_t blocks)
{
    if (!source_ || blockSize_ == 0)
        return 0;
    blocks = std::min(blocks, GetBlockCount());
    std::uint64_t wanted = blocks * blockSize_;
    std::uint64_t total = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    while (total < wanted) {
        auto piece = static_cast<std::uint32_t>(std::min(wanted - total, kPiece));
        std::uint32_t got = source_->Read(out + total, piece);
        total += got;
        if (got < piece)
            break;
    }
    return total;
}

bool CNormal2BlockStream::Skip(std::uint64_t blocks)
{
    if (!source_)
        return false;
    std::uint64_t count = GetBlockCount();
    std::uint64_t at = source_->GetPosition();
    if (blocks <= count && (at + blocks * blockSize_) / divisor() <= count) {
        std::uint64_t size = source_->GetSize();
        std::uint64_t bytes = std::min(blocks * blockSize_, size - std::min(at, size));
        do {
            auto piece = static_cast<std::uint32_t>(std::min(bytes, kPiece));
            if (!source_->Skip(piece))
                return false;
            bytes -= piece;
        } while (bytes > 0);
        return true;
    }
    reportPastTheEnd(statusDevice_.get());
    return false;
}

bool CNormal2BlockStream::IsEOF() { return !source_ || source_->IsEOF(); }
bool CNormal2BlockStream::HasFailed() { return failed_ || !source_ || source_->HasFailed(); }
bool CNormal2BlockStream::IsReadable() { return source_ && source_->IsReadable(); }
std::uint64_t CNormal2BlockStream::GetPosition() { return up(GetPositionInBytes(), divisor()); }
std::uint64_t CNormal2BlockStream::GetPositionInBytes() { return source_ ? source_->GetPosition() : 0; }
std::uint64_t CNormal2BlockStream::GetReadGranularity() { return kNoReadGranularity; }

} // namespace orbx
