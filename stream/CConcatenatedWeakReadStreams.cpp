#include "stream/CConcatenatedWeakReadStreams.h"

#include <algorithm>

namespace orbx {

CConcatenatedWeakReadStreams::CConcatenatedWeakReadStreams(IWeakReadStream** parts, const double* weights,
                                                           std::uint32_t count)
{
    for (std::uint32_t i = 0; parts && i < count; ++i) {
        if (!parts[i])
            continue;
        parts_.emplace_back(parts[i]);
        weights_.push_back(weights ? weights[i] : 1.0);
    }
    for (double w : weights_)
        totalWeight_ += w;
    if (totalWeight_ == 0.0 || parts_.empty())
        totalWeight_ = 1.0;
    for (const Ref<IWeakReadStream>& part : parts_) {
        std::uint64_t size = part->GetSize();
        totalSize_ = (size == kUnknownSize || totalSize_ == kUnknownSize) ? kUnknownSize : totalSize_ + size;
        canRewind_ = canRewind_ && part->CanRewind();
    }
    advancePastExhausted();
}

void CConcatenatedWeakReadStreams::passCurrent()
{
    finishedWeight_ += weights_[currentIndex_] / totalWeight_;
    ++currentIndex_;
    if (currentIndex_ == parts_.size())
        finishedWeight_ = 1.0;
}

bool CConcatenatedWeakReadStreams::advancePastExhausted()
{
    if (failed_)
        return false;
    while (currentIndex_ < parts_.size() && parts_[currentIndex_]->IsEOF())
        passCurrent();
    return currentIndex_ < parts_.size();
}

std::uint32_t CConcatenatedWeakReadStreams::ReadSome(void* buffer, std::uint32_t length)
{
    if (!advancePastExhausted())
        return 0;
    IWeakReadStream* part = parts_[currentIndex_].get();
    std::uint32_t got = part->ReadSome(buffer, length);
    if (part->HasFailed())
        failed_ = true;
    position_ += got;
    return got;
}

std::uint32_t CConcatenatedWeakReadStreams::Read(void* buffer, std::uint32_t length)
{
    if (!advancePastExhausted() || IsEOF())
        return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint32_t done = 0;
    while (length > 0 && !failed_) {
        IWeakReadStream* part = parts_[currentIndex_].get();
        std::uint32_t got = part->Read(out + done, length);
        if (part->HasFailed()) {
            failed_ = true;
            return 0;
        }
        if (part->IsEOF())
            advancePastExhausted();
        else if (got == 0)
            break;  // a part that neither delivers nor ends would hold the read forever
        done += got;
        length -= got;
        if (IsEOF())
            break;
    }
    position_ += done;
    return done;
}

std::uint64_t CConcatenatedWeakReadStreams::GetSize()
{
    if (totalSize_ == kUnknownSize && IsEOF() && !failed_)
        return position_;
    return totalSize_;
}

double CConcatenatedWeakReadStreams::GetProgress()
{
    double p = finishedWeight_;
    if (currentIndex_ < parts_.size()) {
        double q = parts_[currentIndex_]->GetProgress();
        if (q == -1.0)
            return -1.0;
        p += q * weights_[currentIndex_] / totalWeight_;
    }
    return std::min(1.0, p);
}

bool CConcatenatedWeakReadStreams::Rewind()
{
    if (!canRewind_) {
        failed_ = true;
        return false;
    }
    failed_ = false;
    for (const Ref<IWeakReadStream>& part : parts_) {
        if (!part->Rewind()) {
            failed_ = true;
            return false;
        }
    }
    position_ = 0;
    currentIndex_ = 0;
    finishedWeight_ = 0.0;
    advancePastExhausted();
    return true;
}

bool CConcatenatedWeakReadStreams::IsEOF() { return currentIndex_ == parts_.size(); }
bool CConcatenatedWeakReadStreams::HasFailed() { return failed_; }
std::uint64_t CConcatenatedWeakReadStreams::GetPosition() { return position_; }
bool CConcatenatedWeakReadStreams::CanRewind() { return canRewind_; }
bool CConcatenatedWeakReadStreams::CanVerify() { return canVerify_; }
bool CConcatenatedWeakReadStreams::CreateVerifier(IVerifier** out)
{
    if (out)
        *out = nullptr;
    return false;
}

} // namespace orbx
