#include "stream/CConverterBlockReadStream.h"

#include "stream/StreamStatusDevice.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace orbx {

namespace {

std::vector<unsigned char> fillOf(std::int32_t length, const void* pattern)
{
    std::vector<unsigned char> fill(static_cast<std::size_t>(std::max(length, 0)), 0);
    if (pattern && !fill.empty())
        std::memcpy(fill.data(), pattern, fill.size());
    return fill;
}

} // namespace

CConverterBlockReadStream::CConverterBlockReadStream(IStatusDevice* sd, IBlockReadStream* source,
                                                     std::int32_t headerLength, std::int32_t trailerLength,
                                                     std::uint32_t chunkBlocks, const void* headerFill,
                                                     const void* trailerFill)
    : source_(source), statusDevice_(holdStatusDevice(sd)), headerLength_(headerLength),
      trailerLength_(trailerLength), sourceBlockSize_(source ? source->GetBlockSize() : 0),
      chunkBlocks_(std::max(chunkBlocks, 1u)), headerFill_(fillOf(headerLength, headerFill)),
      trailerFill_(fillOf(trailerLength, trailerFill))
{
    // What convertBlock writes of a whole source block: the body left between the cuts, which
    // is none when they take more than the block holds, and the fills on either side.
    const std::int64_t body = static_cast<std::int64_t>(sourceBlockSize_) + std::min(headerLength, 0) +
                              std::min(trailerLength, 0);
    blockSize_ = static_cast<std::uint64_t>(std::max<std::int64_t>(body, 0)) + headerFill_.size() + trailerFill_.size();
    // A chunk no address range holds is memory that cannot be had; cut to the address's
    // width it would be a buffer smaller than the reads into it.
    if (sourceBlockSize_ && chunkBlocks_ > chunk_.max_size() / sourceBlockSize_)
        throw std::bad_alloc();
    chunk_.resize(static_cast<std::size_t>(chunkBlocks_ * sourceBlockSize_));
}

std::uint64_t CConverterBlockReadStream::convertBlock(const unsigned char* input, std::uint64_t inputLength,
                                                      unsigned char* output) const
{
    unsigned char* out = output;
    std::uint64_t frontCut = headerLength_ < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(headerLength_)) : 0;
    std::uint64_t endCut = trailerLength_ < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(trailerLength_)) : 0;
    if (!headerFill_.empty()) {
        std::memcpy(out, headerFill_.data(), headerFill_.size());
        out += headerFill_.size();
    }
    // A short block may hold less than what is cut off it: only what it holds is copied.
    std::uint64_t front = std::min(frontCut, inputLength);
    std::uint64_t body = inputLength - front > endCut ? inputLength - front - endCut : 0;
    std::memcpy(out, input + front, static_cast<std::size_t>(body));
    out += body;
    if (!trailerFill_.empty()) {
        std::memcpy(out, trailerFill_.data(), trailerFill_.size());
        out += trailerFill_.size();
    }
    return static_cast<std::uint64_t>(out - output);
}

std::uint64_t CConverterBlockReadStream::Read(void* buffer, std::uint64_t blocks)
{
    if (!source_ || sourceBlockSize_ == 0)
        return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint64_t done = 0;
    std::uint64_t result = 0;
    while (done < blocks) {
        if (source_->IsEOF() || source_->HasFailed())
            break;
        std::uint64_t n = std::min<std::uint64_t>(blocks - done, chunkBlocks_);
        std::uint64_t got = source_->Read(chunk_.data(), n);
        if (got == 0)
            break;
        std::uint64_t whole = got / sourceBlockSize_;
        std::uint64_t partial = got % sourceBlockSize_;
        const unsigned char* in = chunk_.data();
        for (std::uint64_t i = 0; i < whole; ++i, in += sourceBlockSize_) {
            std::uint64_t written = convertBlock(in, sourceBlockSize_, out);
            out += written;
            result += written;
        }
        if (partial) {
            std::uint64_t written = convertBlock(in, partial, out);
            out += written;
            result += written;
        }
        done += whole + (partial ? 1 : 0);
    }
    if (source_->HasFailed())
        return 0;
    position_ += result;
    return result;
}

bool CConverterBlockReadStream::Skip(std::uint64_t blocks)
{
    if (!source_ || !source_->Skip(blocks))
        return false;
    position_ = std::min(position_ + blocks * blockSize_, GetSizeInBytes());
    return true;
}

bool CConverterBlockReadStream::Rewind()
{
    position_ = 0;
    return source_ && source_->Rewind();
}

bool CConverterBlockReadStream::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    return CInterface_Impl::QueryInterface(
        interfaceNumber == kBlockSourceTakesAnyBuffer ? iid::BlockReadStream : interfaceNumber, out);
}

void* CConverterBlockReadStream::QuerySource(std::int32_t n) { return source_ ? source_->QuerySource(n) : nullptr; }
std::uint64_t CConverterBlockReadStream::GetBlockSize() { return blockSize_; }
std::uint64_t CConverterBlockReadStream::GetBlockCount() { return source_ ? source_->GetBlockCount() : 0; }
std::uint64_t CConverterBlockReadStream::GetSizeInBytes() { return GetBlockCount() * blockSize_; }
bool CConverterBlockReadStream::IsEOF() { return !source_ || source_->IsEOF(); }
bool CConverterBlockReadStream::HasFailed() { return source_ && source_->HasFailed(); }
bool CConverterBlockReadStream::IsReadable() { return source_ && source_->IsReadable(); }
std::uint64_t CConverterBlockReadStream::GetPosition()
{
    return blockSize_ ? (position_ + blockSize_ - 1) / blockSize_ : 0;
}
std::uint64_t CConverterBlockReadStream::GetPositionInBytes() { return position_; }
std::uint64_t CConverterBlockReadStream::GetReadGranularity()
{
    return source_ ? source_->GetReadGranularity() : kNoReadGranularity;
}

} // namespace orbx
