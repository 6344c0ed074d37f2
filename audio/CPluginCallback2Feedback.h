#pragma once
// Turns the progress of a run of passes into percentages on a status device: the callback it
// hands out (GetCallback) reports the fraction of the current step within the current pass
// as a share of all passes, and polls the device's abort until it once answers true.
#include "orbx/IPassProgressCallback.h"
#include "core/CInterface_Impl.h"

namespace orbx {

class IStatusDevice;

class CPluginCallback2Feedback final
    : public CInterface_Impl<IPassProgressCallback, iid::PassProgressCallback> {
public:
    // device null: the audio manager's own status device (none without a manager, and then
    // reports only answer true). The device is referenced.
    CPluginCallback2Feedback(std::int32_t statusKind, std::int32_t totalPasses, IStatusDevice* device,
                             std::int32_t stepsInPass);

    void Reset() override;                                                       // slot 3
    void BeginPass(std::uint32_t steps) override;                                // slot 4
    bool Step() override;                                                        // slot 5
    bool IsAborted() override;                                                   // slot 6
    const SoundProgress* GetCallback() override;                                 // slot 7

    std::int32_t passIndex() const { return passIndex_; }
    std::int32_t totalPasses() const { return totalPasses_; }

private:
    ~CPluginCallback2Feedback() override;

    // The callback: context is the object itself.
    static bool __cdecl report(void* context, float fraction);
    bool report(float fraction);

    IStatusDevice* device_;
    SoundProgress progress_;
    std::int32_t totalPasses_;
    std::int32_t passIndex_ = -1;
    std::int32_t step_ = 0;
    std::int32_t stepsInPass_;
    std::int32_t statusKind_;
    bool aborted_ = false;
};

} // namespace orbx
