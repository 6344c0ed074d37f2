#include "stream/CThreadedWeakReadStream.h"

#include "core/IStatusDevice.h"
#include "stream/ReadAheadBuffer.h"

namespace orbx {

CThreadedWeakReadStream::CThreadedWeakReadStream(IStatusDevice* sd, IWeakReadStream* source,
                                                 std::uint32_t bufferBytes)
    : buffer_(readahead::makeBuffer(sd, bufferBytes)), source_(source),
      size_(source ? source->GetSize() : kUnknownSize)
{
    if (!buffer_->HasMemory() || !source_)
        failed_ = true;
    if (source_)
        buffer_->AddWeakReadStream(source_.get(), 0);
}

CThreadedWeakReadStream::~CThreadedWeakReadStream()
{
    buffer_->Reset();
    if (started_)
        buffer_->UnlockMemory();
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
    if (started_)
        return true;
    if (failed_ || !buffer_->LockMemory()) {
        failed_ = true;
        return false;
    }
    if (!buffer_->StartFillThread(kNoProgressChannel)) {
        failed_ = true;
        buffer_->UnlockMemory();
        return false;
    }
    started_ = true;
    return true;
}

bool CThreadedWeakReadStream::Prefill()
{
    if (started_)
        return true;
    if (failed_ || !buffer_->LockMemory()) {
        failed_ = true;
        return false;
    }
    if (!buffer_->Fill(nullptr, readahead::kPrefillProgress)) {
        failed_ = true;
        buffer_->UnlockMemory();
        return false;
    }
    return true;
}

void CThreadedWeakReadStream::StopReadAhead()
{
    if (started_)
        buffer_->Stop();
}

std::uint32_t CThreadedWeakReadStream::ReadSome(void* buffer, std::uint32_t length)
{
    if (failed_ || !StartReadAhead())
        return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint32_t done = 0;
    while (done < length) {
        if (buffer_->IsExhausted())
            break;
        std::uint32_t taken = 0;
        if (readahead::takeOut(buffer_.get(), out + done, length - done, &taken) == readahead::TakeOut::Failed) {
            failed_ = true;
            break;
        }
        position_ += taken;
        done += taken;
        if (taken == 0)
            break;
    }
    if (buffer_->IsExhausted() || buffer_->HasFailed()) {
        if (buffer_->HasFailed())
            failed_ = true;
        buffer_->UnlockMemory();
    }
    return done;
}

std::uint32_t CThreadedWeakReadStream::Read(void* buffer, std::uint32_t length)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint32_t done = 0;
    bool fillerEnded = false;
    while (length > 0) {
        if (buffer_->IsExhausted() || failed_)
            break;
        std::uint32_t got = ReadSome(out + done, length);
        if (got == 0) {
            // A filler that is gone and left neither data nor an end would be waited for
            // forever.
            if (fillerEnded) {
                failed_ = true;
                break;
            }
            fillerEnded = buffer_->WaitForData() == static_cast<std::uint32_t>(BufferWait::FillerEnded);
        }
        done += got;
        length -= got;
    }
    return done;
}

bool CThreadedWeakReadStream::Rewind()
{
    buffer_->Reset();
    if (started_) {
        buffer_->UnlockMemory();
        started_ = false;
    }
    if (!source_ || !source_->Rewind())
        return false;
    buffer_->AddWeakReadStream(source_.get(), 0);
    failed_ = !buffer_->HasMemory();
    position_ = 0;
    return true;
}

bool CThreadedWeakReadStream::IsEOF() { return buffer_->IsExhausted(); }
bool CThreadedWeakReadStream::HasFailed() { return failed_; }
std::uint64_t CThreadedWeakReadStream::GetPosition() { return position_; }
bool CThreadedWeakReadStream::CanRewind() { return source_ && source_->CanRewind(); }
std::uint64_t CThreadedWeakReadStream::GetSize() { return size_; }
bool CThreadedWeakReadStream::CanVerify() { return source_ && source_->CanVerify(); }
bool CThreadedWeakReadStream::CreateVerifier(IVerifier** out) { return source_ && source_->CreateVerifier(out); }
double CThreadedWeakReadStream::GetProgress() { return source_ ? source_->GetProgress() : -1.0; }

} // namespace orbx
