#include "stream/CSectionedReadStream.h"

#include "stream/StreamStatusDevice.h"

#include <algorithm>
#include <limits>

namespace orbx {

namespace {

// The source's Skip takes 32-bit counts; long moves go in pieces of this size.
constexpr std::uint64_t kSkipPiece = 0x7FFFFFFF;

bool skipInPieces(IReadStream* s, std::uint64_t bytes)
{
    do {
        auto piece = static_cast<std::uint32_t>(std::min(bytes, kSkipPiece));
        if (!s->Skip(piece))
            return false;
        bytes -= piece;
    } while (bytes > 0);
    return true;
}

} // namespace

CSectionedReadStream::CSectionedReadStream(IStatusDevice* sd, IReadStream* source, std::uint64_t offset,
                                           std::uint64_t length)
    : statusDevice_(holdStatusDevice(sd)), source_(source), offset_(offset),
      length_(std::min(length, std::numeric_limits<std::uint64_t>::max() - offset)), absolute_(offset),
      end_(offset + length_)
{
    failed_ = !source;
}

bool CSectionedReadStream::seek()
{
    if (!source_)
        return false;
    std::uint64_t at = source_->GetPosition();
    // A failure that a read of another section of the shared source left behind stays there
    // until the source goes back to its start; this section may be readable again, as a disc
    // is once its drive reads again.
    if (absolute_ < at || source_->HasFailed()) {
        if (!source_->Rewind())
            return false;
        return skipInPieces(source_.get(), absolute_);
    }
    return skipInPieces(source_.get(), absolute_ - at);
}

template <class Op> std::uint32_t CSectionedReadStream::read(void* buffer, std::uint32_t length, Op op)
{
    if (!seek()) {
        failed_ = true;
        return 0;
    }
    auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, length_ - position()));
    std::uint32_t got = op(buffer, n);
    absolute_ += got;
    return got;
}

std::uint32_t CSectionedReadStream::Read(void* buffer, std::uint32_t length)
{
    return read(buffer, length, [&](void* b, std::uint32_t n) { return source_->Read(b, n); });
}

std::uint32_t CSectionedReadStream::ReadSome(void* buffer, std::uint32_t length)
{
    return read(buffer, length, [&](void* b, std::uint32_t n) { return source_->ReadSome(b, n); });
}

template <class Op> bool CSectionedReadStream::exact(std::uint32_t length, Op op)
{
    if (seek() && length <= length_ - position()) {
        if (!op())
            return false;
        absolute_ += length;
        return true;
    }
    failed_ = true;
    return false;
}

bool CSectionedReadStream::ReadExact(void* buffer, std::uint32_t length)
{
    return exact(length, [&] { return source_->ReadExact(buffer, length); });
}

bool CSectionedReadStream::Skip(std::uint32_t length)
{
    return exact(length, [&] { return source_->Skip(length); });
}

bool CSectionedReadStream::Rewind()
{
    absolute_ = offset_;
    return source_ && source_->Rewind();
}

// A section that runs past its source's end (a slice or a record whose length the source
// does not hold) ends where the source does: its reads answer 0 there.
bool CSectionedReadStream::IsEOF() { return absolute_ >= end_ || (source_ && absolute_ >= source_->GetSize()); }
bool CSectionedReadStream::HasFailed() { return failed_ || (source_ && source_->HasFailed()); }
std::uint64_t CSectionedReadStream::GetPosition() { return position(); }
std::uint64_t CSectionedReadStream::GetSize() { return length_; }
void* CSectionedReadStream::QuerySource(std::int32_t n) { return source_ ? source_->QuerySource(n) : nullptr; }
bool CSectionedReadStream::IsReadable() { return source_ && source_->IsReadable(); }

} // namespace orbx
