#pragma once
// Several weak streams one after the other, with progress weighted per part: a part's
// share of the whole is its weight over the sum of the weights.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IWeakReadStream.h"

#include <vector>

namespace orbx {

class CConcatenatedWeakReadStreams final : public CInterface_Impl<IWeakReadStream, iid::WeakReadStream> {
public:
    // Null parts are left out; null weights count 1.0 each. Weights that sum to 0 count
    // as a total of 1.0.
    CConcatenatedWeakReadStreams(IWeakReadStream** parts, const double* weights, std::uint32_t count);

    // Up to length bytes across the parts; 0 (position unchanged) when a part fails,
    // which fails the stream until Rewind.
    std::uint32_t Read(void* buffer, std::uint32_t length) override;
    // One ReadSome of the current part; what it delivered even when it failed.
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override;
    bool IsEOF() override;
    bool HasFailed() override;
    std::uint64_t GetPosition() override;
    bool CanRewind() override;
    // Rewinds every part; false and failed when a part cannot.
    bool Rewind() override;
    // The sum of the parts' sizes; when one is not known, kUnknownSize until the end is
    // read, then the bytes read.
    std::uint64_t GetSize() override;
    bool CanVerify() override;
    bool CreateVerifier(IVerifier** out) override;
    // Passed parts' shares plus the current part's progress times its share; -1.0 when
    // the current part does not know its own.
    double GetProgress() override;

private:
    bool advancePastExhausted();
    void passCurrent();

    std::vector<Ref<IWeakReadStream>> parts_;
    std::vector<double> weights_;
    double totalWeight_ = 0.0;
    double finishedWeight_ = 0.0;
    std::uint64_t position_ = 0;
    std::uint64_t totalSize_ = 0;
    std::uint32_t currentIndex_ = 0;
    bool failed_ = false;
    bool canRewind_ = true;
    bool canVerify_ = false;
};

} // namespace orbx
