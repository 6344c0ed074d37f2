#include "stream/CThreadBufferedReadStream.h"

#include "core/IStatusDevice.h"
#include "stream/ReadAheadBuffer.h"

#include <algorithm>

namespace orbx {

namespace {

constexpr std::uint32_t kSkipStep = 2048;

} // namespace

CThreadBufferedReadStream::CThreadBufferedReadStream(IStatusDevice* sd, IReadStream* source,
                                                     std::uint32_t bufferBytes)
    : buffer_(readahead::makeBuffer(sd, bufferBytes)), source_(source), size_(source ? source->GetSize() : 0)
{
    if (!buffer_->HasMemory() || !source_)
        failed_ = true;
    if (source_)
        buffer_->AddReadStream(source_.get(), 0);
}

CThreadBufferedReadStream::~CThreadBufferedReadStream()
{
    buffer_->Reset();
    if (started_)
        buffer_->UnlockMemory();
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

void CThreadBufferedReadStream::finishIfDrained()
{
    if (buffer_->IsExhausted() || buffer_->HasFailed()) {
        if (buffer_->HasFailed())
            failed_ = true;
        buffer_->UnlockMemory();
    }
}

std::uint32_t CThreadBufferedReadStream::Read(void* buffer, std::uint32_t length)
{
    if (failed_)
        return 0;
    if (!started_) {
        if (!buffer_->LockMemory()) {
            failed_ = true;
            return 0;
        }
        if (!buffer_->StartFillThread(kNoProgressChannel)) {
            failed_ = true;
            buffer_->UnlockMemory();
            return 0;
        }
        started_ = true;
    }
    length = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, size_ - std::min(position_, size_)));
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint32_t done = 0;
    bool fillerEnded = false;
    while (done < length) {
        if (buffer_->IsExhausted())
            break;
        std::uint32_t taken = 0;
        if (readahead::takeOut(buffer_.get(), out + done, length - done, &taken) == readahead::TakeOut::Failed) {
            failed_ = true;
            break;
        }
        if (taken == 0) {
            // A filler that is gone and left neither data nor an end would be waited for
            // forever.
            if (fillerEnded) {
                failed_ = true;
                break;
            }
            fillerEnded = buffer_->WaitForData() == static_cast<std::uint32_t>(BufferWait::FillerEnded);
        }
        done += taken;
        position_ += taken;
    }
    finishIfDrained();
    return done;
}

std::uint32_t CThreadBufferedReadStream::ReadSome(void* buffer, std::uint32_t length) { return Read(buffer, length); }

bool CThreadBufferedReadStream::ReadExact(void* buffer, std::uint32_t length) { return Read(buffer, length) == length; }

bool CThreadBufferedReadStream::Skip(std::uint32_t length)
{
    unsigned char scratch[kSkipStep];
    std::uint32_t consumed = 0;
    while (consumed < length && !failed_ && !IsEOF()) {
        std::uint32_t got = Read(scratch, std::min(kSkipStep, length - consumed));
        if (got == 0)
            break;
        consumed += got;
    }
    return consumed == length;
}

bool CThreadBufferedReadStream::Rewind()
{
    buffer_->Reset();
    if (started_) {
        buffer_->UnlockMemory();
        started_ = false;
    }
    if (!source_ || !source_->Rewind())
        return false;
    buffer_->AddReadStream(source_.get(), 0);
    failed_ = !buffer_->HasMemory();
    position_ = 0;
    return true;
}

bool CThreadBufferedReadStream::Prefill()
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

bool CThreadBufferedReadStream::IsEOF()
{
    // Once all announced bytes are delivered no read can give more, whether or not the
    // filler has looked at the source's end yet.
    return buffer_->IsExhausted() || (!failed_ && position_ >= size_);
}
bool CThreadBufferedReadStream::HasFailed() { return failed_; }
std::uint64_t CThreadBufferedReadStream::GetPosition() { return position_; }
void* CThreadBufferedReadStream::QuerySource(std::int32_t n) { return source_ ? source_->QuerySource(n) : nullptr; }
std::uint64_t CThreadBufferedReadStream::GetSize() { return size_; }
bool CThreadBufferedReadStream::IsReadable() { return true; }

} // namespace orbx
