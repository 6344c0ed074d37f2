#include "fs/CReadStream2BlockSource.h"

#include "fs/CException.h"

#include <cstring>
#include <limits>

namespace fs {

namespace {

// Read and Skip take 32-bit lengths: larger moves go in pieces of whole blocks.
constexpr std::uint64_t kLargestPiece = std::numeric_limits<std::int32_t>::max();

} // namespace

CReadStream2BlockSource::CReadStream2BlockSource(orbx::IReadStream* stream, std::uint64_t blockSize,
                                                 orbx::IInterface* owner)
    : owner_(owner), stream_(stream), blockSize_(blockSize)
{
    if (owner_)
        owner_->AddRef();
    if (stream_)
        stream_->Rewind();
}

CReadStream2BlockSource::~CReadStream2BlockSource()
{
    stream_.reset();
    if (owner_)
        owner_->Release();
}

std::uint64_t CReadStream2BlockSource::GetBlockCount()
{
    return blockSize_ ? (stream_->GetSize() + blockSize_ - 1) / blockSize_ : 0;
}

void CReadStream2BlockSource::ReadBlocks(std::uint64_t first, void* buffer, std::uint64_t count)
{
    if (!stream_ || blockSize_ == 0)
        throw CException();
    // Positions are taken in bytes: after a short last block the stream stands inside a
    // block, and that block must still be readable again.
    const std::uint64_t target = first * blockSize_;
    if (stream_->GetPosition() > target && !stream_->Rewind())
        throw CException();
    const std::uint64_t position = stream_->GetPosition();
    if (position > target)
        throw CException();
    const std::uint64_t piece = (kLargestPiece / blockSize_) * blockSize_;
    if (piece == 0)
        throw CException();
    for (std::uint64_t left = target - position; left > 0;) {
        std::uint64_t n = left < piece ? left : piece;
        if (!stream_->Skip(static_cast<std::uint32_t>(n)))
            throw CException();
        left -= n;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    const std::uint64_t wanted = count * blockSize_;
    std::uint64_t got = 0;
    while (got < wanted) {
        std::uint64_t ask = wanted - got < piece ? wanted - got : piece;
        std::uint32_t r = stream_->Read(out + got, static_cast<std::uint32_t>(ask));
        got += r;
        if (r < ask)
            break;
    }
    if ((got + blockSize_ - 1) / blockSize_ != count)
        throw CException();
    std::memset(out + got, 0, wanted - got);
}

} // namespace fs
