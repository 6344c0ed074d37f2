#include "stream/CThreadedWeakReadStream.h"

#include "orbx/IStatusDevice.h"

namespace orbx {

CThreadedWeakReadStream::CThreadedWeakReadStream(IStatusDevice* sd, IWeakReadStream* source,
                                                 std::uint32_t bufferBytes)
    : readAhead_(sd, bufferBytes), source_(source), size_(source ? source->GetSize() : kUnknownSize)
{
    if (!source_)
        readAhead_.fail();
    else
        readAhead_.buffer().AddWeakReadStream(source_.get(), 0);
}

CThreadedWeakReadStream::~CThreadedWeakReadStream()
{
    readAhead_.shutdown();
}

bool CThreadedWeakReadStream::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == iid::Main || interfaceNumber == iid::WeakReadStream ||
        interfaceNumber == iid::ReadStreamBase || interfaceNumber == iid::ThreadedWeakReadStream) {
        *out = static_cast<IThreadedWeakReadStream*>(this);
        AddRef();
        return true;
    }
    *out = nullptr;
    return false;
}

bool CThreadedWeakReadStream::StartReadAhead()
{
    return readAhead_.start();
}

bool CThreadedWeakReadStream::Prefill()
{
    return readAhead_.prefill();
}

void CThreadedWeakReadStream::StopReadAhead()
{
    readAhead_.stop();
}

std::uint32_t CThreadedWeakReadStream::ReadSome(void* buffer, std::uint32_t length)
{
    if (readAhead_.failed() || !readAhead_.start())
        return 0;
    std::uint32_t done = readAhead_.take(buffer, length, false);
    position_ += done;
    return done;
}

std::uint32_t CThreadedWeakReadStream::Read(void* buffer, std::uint32_t length)
{
    if (readAhead_.failed() || !readAhead_.start())
        return 0;
    std::uint32_t done = readAhead_.take(buffer, length, true);
    position_ += done;
    return done;
}

bool CThreadedWeakReadStream::Rewind()
{
    readAhead_.rewind();
    if (!source_ || !source_->Rewind())
        return false;
    readAhead_.buffer().AddWeakReadStream(source_.get(), 0);
    readAhead_.restarted();
    position_ = 0;
    return true;
}

bool CThreadedWeakReadStream::IsEOF() { return readAhead_.buffer().IsExhausted(); }
bool CThreadedWeakReadStream::HasFailed() { return readAhead_.failed(); }
std::uint64_t CThreadedWeakReadStream::GetPosition() { return position_; }
bool CThreadedWeakReadStream::CanRewind() { return source_ && source_->CanRewind(); }
std::uint64_t CThreadedWeakReadStream::GetSize() { return size_; }
bool CThreadedWeakReadStream::CanVerify() { return source_ && source_->CanVerify(); }
bool CThreadedWeakReadStream::CreateVerifier(IVerifier** out) { return source_ && source_->CreateVerifier(out); }
double CThreadedWeakReadStream::GetProgress() { return source_ ? source_->GetProgress() : -1.0; }

} // namespace orbx
