#include "stream/CReadAhead.h"

#include "orbx/IStatusDevice.h"
#include "stream/ReadAheadBuffer.h"

namespace orbx {

CReadAhead::CReadAhead(IStatusDevice* sd, std::uint32_t bufferBytes)
    : buffer_(readahead::makeBuffer(sd, bufferBytes)), failed_(!buffer_->HasMemory())
{
}

bool CReadAhead::start()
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

bool CReadAhead::prefill()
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

void CReadAhead::stop()
{
    if (started_)
        buffer_->Stop();
}

std::uint32_t CReadAhead::take(void* destination, std::uint32_t length, bool wait)
{
    auto* out = static_cast<unsigned char*>(destination);
    std::uint32_t done = 0;
    bool fillerEnded = false;
    while (done < length && !buffer_->IsExhausted()) {
        std::uint32_t taken = 0;
        if (readahead::takeOut(buffer_.get(), out + done, length - done, &taken) == readahead::TakeOut::Failed) {
            failed_ = true;
            break;
        }
        done += taken;
        if (taken != 0)
            continue;
        if (!wait)
            break;
        // A filler that is gone and left neither data nor an end would be waited for
        // forever.
        if (fillerEnded) {
            failed_ = true;
            break;
        }
        fillerEnded = buffer_->WaitForData() == static_cast<std::uint32_t>(BufferWait::FillerEnded);
    }
    if (buffer_->IsExhausted() || buffer_->HasFailed()) {
        if (buffer_->HasFailed())
            failed_ = true;
        buffer_->UnlockMemory();
    }
    return done;
}

void CReadAhead::rewind()
{
    buffer_->Reset();
    if (started_) {
        buffer_->UnlockMemory();
        started_ = false;
    }
}

void CReadAhead::shutdown()
{
    buffer_->Reset();
    if (started_)
        buffer_->UnlockMemory();
}

} // namespace orbx
