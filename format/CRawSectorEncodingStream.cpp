/*
 * Passes a source's blocks through and completes the whole ones from first_ on in the caller's
 * buffer. block_ counts the blocks gone by and placed_ tells whether the encoder stands at that
 * count; Read moves both forward, while Skip and Rewind clear placed_ so that the next Read seeks
 * the encoder again. The plain queries go to the source, with fixed answers when there is none.
 */
#include "format/CRawSectorEncodingStream.h"

namespace orbx {

CRawSectorEncodingStream::CRawSectorEncodingStream(IBlockReadStream* source, const SessionLayout& layout,
                                                   std::int32_t origin, std::uint64_t first)
    : source_(source), encoder_(layout, origin), first_(first), blockSize_(source ? source->GetBlockSize() : 0)
{
}

std::uint64_t CRawSectorEncodingStream::Read(void* buffer, std::uint64_t blocks)
{
    if (!source_ || blockSize_ == 0)
        return 0;
    const std::uint64_t got = source_->Read(buffer, blocks);
    // The source answers in bytes: 5000 bytes of 2352-byte blocks are two whole sectors and 296
    // bytes left over, which pass unencoded but count as a third block in block_.
    const std::uint64_t whole = got / blockSize_;
    auto* sector = static_cast<std::uint8_t*>(buffer);
    for (std::uint64_t i = 0; i < whole; ++i, sector += blockSize_) {
        const std::uint64_t at = block_ + i;
        if (at < first_)
            continue;
        // The encoder is sought once after a start, Skip or Rewind; from then on Next keeps it in
        // step with the sectors.
        if (!placed_) {
            encoder_.Seek(std::int32_t(at - first_));
            placed_ = true;
        }
        encoder_.EncodeSector(sector);
        encoder_.Next();
    }
    block_ += whole + (got % blockSize_ ? 1 : 0);
    return got;
}

bool CRawSectorEncodingStream::Skip(std::uint64_t blocks)
{
    if (!source_ || !source_->Skip(blocks))
        return false;
    block_ += blocks;
    placed_ = false;
    return true;
}

bool CRawSectorEncodingStream::Rewind()
{
    block_ = 0;
    placed_ = false;
    return source_ && source_->Rewind();
}

bool CRawSectorEncodingStream::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == kBlockSourceTakesAnyBuffer) {
        if (!queryAs<IBlockReadStream>(source_.get(), kBlockSourceTakesAnyBuffer)) {
            *out = nullptr;
            return false;
        }
        // The source's yes is answered with this object, asked for as a plain block stream;
        // handing out the source instead would let blocks past the encoder.
        interfaceNumber = iid::BlockReadStream;
    }
    return CInterface_Impl::QueryInterface(interfaceNumber, out);
}

void* CRawSectorEncodingStream::QuerySource(std::int32_t n) { return source_ ? source_->QuerySource(n) : nullptr; }
std::uint64_t CRawSectorEncodingStream::GetBlockSize() { return blockSize_; }
std::uint64_t CRawSectorEncodingStream::GetBlockCount() { return source_ ? source_->GetBlockCount() : 0; }
std::uint64_t CRawSectorEncodingStream::GetSizeInBytes() { return source_ ? source_->GetSizeInBytes() : 0; }
bool CRawSectorEncodingStream::IsEOF() { return !source_ || source_->IsEOF(); }
bool CRawSectorEncodingStream::HasFailed() { return source_ && source_->HasFailed(); }
bool CRawSectorEncodingStream::IsReadable() { return source_ && source_->IsReadable(); }
std::uint64_t CRawSectorEncodingStream::GetPosition() { return source_ ? source_->GetPosition() : 0; }
std::uint64_t CRawSectorEncodingStream::GetPositionInBytes() { return source_ ? source_->GetPositionInBytes() : 0; }
std::uint64_t CRawSectorEncodingStream::GetReadGranularity()
{
    return source_ ? source_->GetReadGranularity() : kNoReadGranularity;
}

} // namespace orbx
