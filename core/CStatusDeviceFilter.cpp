#include "core/CStatusDeviceFilter.h"

#include "orbx/IManager.h"
#include "core/ProjectManager.h"

namespace orbx {

namespace {

constexpr std::int32_t kNoPhase = -1;

IStatusDevice* innerOrManagers(IStatusDevice* inner)
{
    if (inner) {
        inner->AddRef();
        return inner;
    }
    void* device = nullptr;
    if (IManager* manager = ProjectManager())
        manager->QueryInterface(iid::StatusDevice, &device);
    return static_cast<IStatusDevice*>(device);
}

} // namespace

CStatusDeviceFilter::CStatusDeviceFilter(IStatusDevice* inner, std::int32_t progressPhase, std::int32_t stepCount,
                                         std::int32_t mirrorPhase)
    : inner_(innerOrManagers(inner)), stepCount_(stepCount), progressPhase_(progressPhase), mirrorPhase_(mirrorPhase)
{
}

CStatusDeviceFilter::~CStatusDeviceFilter()
{
    if (inner_)
        inner_->Release();
}

void CStatusDeviceFilter::NextStep()
{
    if (currentStep_ < stepCount_)
        ++currentStep_;
}

void CStatusDeviceFilter::SetStepCount(std::int32_t count)
{
    stepCount_ = count;
}

void CStatusDeviceFilter::SetCurrentStep(std::int32_t step)
{
    currentStep_ = step < 0 ? 0 : step;
}

std::int32_t CStatusDeviceFilter::overall(std::int32_t percent) const
{
    // At or past the last step the job is done. A count set below the current step would
    // otherwise divide by zero (count 0) or report beyond the whole.
    if (currentStep_ >= stepCount_)
        return 100;
    const std::int64_t scaled = static_cast<std::int64_t>(currentStep_) * 100 + percent;
    return static_cast<std::int32_t>(scaled / stepCount_);
}

void CStatusDeviceFilter::SetClassFilter(std::int32_t messageClass, std::uint8_t filtered)
{
    if (inner_)
        inner_->SetClassFilter(messageClass, filtered);
}

std::uint8_t CStatusDeviceFilter::GetClassFilter(std::int32_t messageClass)
{
    return inner_ ? inner_->GetClassFilter(messageClass) : 0;
}

bool CStatusDeviceFilter::IsFiltered(std::int32_t messageId)
{
    return inner_ && inner_->IsFiltered(messageId);
}

void CStatusDeviceFilter::Message(std::int32_t context1, std::int32_t context2, std::int32_t messageId,
                                  IProperties* parameters)
{
    if (inner_)
        inner_->Message(context1, context2, messageId, parameters);
}

void CStatusDeviceFilter::SetProgress(std::int32_t phase, std::int32_t percent)
{
    if (!inner_)
        return;
    if (phase != progressPhase_) {
        inner_->SetProgress(phase, percent);
        return;
    }
    const std::int32_t value = overall(percent);
    if (mirrorPhase_ != kNoPhase)
        inner_->SetProgress(mirrorPhase_, value);
    inner_->SetProgress(progressPhase_, value);
}

void CStatusDeviceFilter::SetProgress2(std::int32_t kind, std::int32_t percent)
{
    if (inner_)
        inner_->SetProgress2(kind, percent);
}

bool CStatusDeviceFilter::IsAborted(std::int32_t kind)
{
    return inner_ && inner_->IsAborted(kind);
}

IProperties* CStatusDeviceFilter::CreateProperties()
{
    return inner_ ? inner_->CreateProperties() : nullptr;
}

void CStatusDeviceFilter::SetSpeed(std::int32_t kind, std::uint64_t value)
{
    if (inner_)
        inner_->SetSpeed(kind, value);
}

} // namespace orbx
