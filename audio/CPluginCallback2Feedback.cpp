#include "audio/CPluginCallback2Feedback.h"

#include "audio/AudioManager.h"
#include "orbx/IStatusDevice.h"

#include <algorithm>
#include <cmath>

namespace orbx {

CPluginCallback2Feedback::CPluginCallback2Feedback(std::int32_t statusKind, std::int32_t totalPasses,
                                                   IStatusDevice* device, std::int32_t stepsInPass)
    : device_(device), progress_{&CPluginCallback2Feedback::report, this}, totalPasses_(totalPasses),
      stepsInPass_(stepsInPass), statusKind_(statusKind)
{
    if (device_)
        device_->AddRef();
    else
        device_ = AudioManagerStatusDevice();
}

CPluginCallback2Feedback::~CPluginCallback2Feedback()
{
    if (device_)
        device_->Release();
}

void CPluginCallback2Feedback::Reset()
{
    step_ = 0;
    aborted_ = false;
    totalPasses_ = 0;
    passIndex_ = -1;
}

void CPluginCallback2Feedback::BeginPass(std::uint32_t steps)
{
    if (steps == 0)
        return;
    ++passIndex_;
    if (passIndex_ >= totalPasses_)
        ++totalPasses_;
    stepsInPass_ = static_cast<std::int32_t>(steps);
    // The steps count within a pass: carried over, the previous pass's would put the share
    // of this one past its end, and the percentage past 100.
    step_ = 0;
}

bool CPluginCallback2Feedback::Step()
{
    if (step_ >= stepsInPass_ || aborted_)
        return false;
    ++step_;
    return true;
}

bool CPluginCallback2Feedback::IsAborted()
{
    return aborted_;
}

const SoundProgress* CPluginCallback2Feedback::GetCallback()
{
    return &progress_;
}

bool __cdecl CPluginCallback2Feedback::report(void* context, float fraction)
{
    return static_cast<CPluginCallback2Feedback*>(context)->report(fraction);
}

bool CPluginCallback2Feedback::report(float fraction)
{
    if (!device_)
        return true;
    float x = (static_cast<float>(step_) + fraction) / static_cast<float>(stepsInPass_);
    if (passIndex_ < 0)
        passIndex_ = 0;
    if (totalPasses_ != 0)
        x = (static_cast<float>(passIndex_) + x) / static_cast<float>(totalPasses_);
    // Plug-ins report fractions of their own, and a chain may report after the last step of
    // a pass (the encoder's preparation after the normaliser's): the device gets a
    // percentage of 0 to 100 whatever came, and no number cast that an int cannot hold.
    const double percent = std::floor(static_cast<double>(x) * 100.0 + 0.5);
    device_->SetProgress(statusKind_, percent >= 0.0 ? static_cast<std::int32_t>(std::min(percent, 100.0)) : 0);
    if (!aborted_)
        aborted_ = device_->IsAborted(statusKind_);
    return !aborted_;
}

} // namespace orbx
