#include "stream/CThreadBufferedReadStream.h"

#include "orbx/IStatusDevice.h"

#include <algorithm>

namespace orbx {

namespace {

constexpr std::uint32_t kSkipStep = 2048;

} // namespace

CThreadBufferedReadStream::CThreadBufferedReadStream(IStatusDevice* sd, IReadStream* source,
                                                     std::uint32_t bufferBytes)
    : readAhead_(sd, bufferBytes), source_(source), size_(source ? source->GetSize() : 0)
{
    if (!source_)
        readAhead_.fail();
    else
        readAhead_.buffer().AddReadStream(source_.get(), 0);
}

CThreadBufferedReadStream::~CThreadBufferedReadStream()
{
    readAhead_.shutdown();
}

bool CThreadBufferedReadStream::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == iid::Main || interfaceNumber == iid::ReadStream ||
        interfaceNumber == iid::ThreadedReadStream || interfaceNumber == iid::ReadStreamBase) {
        *out = static_cast<IThreadedReadStream*>(this);
        AddRef();
        return true;
    }
    *out = nullptr;
    return false;
}

std::uint32_t CThreadBufferedReadStream::Read(void* buffer, std::uint32_t length)
{
    if (readAhead_.failed() || !readAhead_.start())
        return 0;
    length = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, size_ - std::min(position_, size_)));
    std::uint32_t done = readAhead_.take(buffer, length, true);
    position_ += done;
    return done;
}

std::uint32_t CThreadBufferedReadStream::ReadSome(void* buffer, std::uint32_t length) { return Read(buffer, length); }

bool CThreadBufferedReadStream::ReadExact(void* buffer, std::uint32_t length) { return Read(buffer, length) == length; }

bool CThreadBufferedReadStream::Skip(std::uint32_t length)
{
    unsigned char scratch[kSkipStep];
    std::uint32_t consumed = 0;
    while (consumed < length && !readAhead_.failed() && !IsEOF()) {
        std::uint32_t got = Read(scratch, std::min(kSkipStep, length - consumed));
        if (got == 0)
            break;
        consumed += got;
    }
    return consumed == length;
}

bool CThreadBufferedReadStream::Rewind()
{
    readAhead_.rewind();
    if (!source_ || !source_->Rewind())
        return false;
    readAhead_.buffer().AddReadStream(source_.get(), 0);
    readAhead_.restarted();
    position_ = 0;
    return true;
}

bool CThreadBufferedReadStream::Prefill()
{
    return readAhead_.prefill();
}

bool CThreadBufferedReadStream::IsEOF()
{
    // Once all announced bytes are delivered no read can give more, whether or not the
    // filler has looked at the source's end yet.
    return readAhead_.buffer().IsExhausted() || (!readAhead_.failed() && position_ >= size_);
}
bool CThreadBufferedReadStream::HasFailed() { return readAhead_.failed(); }
std::uint64_t CThreadBufferedReadStream::GetPosition() { return position_; }
void* CThreadBufferedReadStream::QuerySource(std::int32_t n) { return source_ ? source_->QuerySource(n) : nullptr; }
std::uint64_t CThreadBufferedReadStream::GetSize() { return size_; }
bool CThreadBufferedReadStream::IsReadable() { return true; }

} // namespace orbx
