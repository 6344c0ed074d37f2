#pragma once
// A status device in front of another that turns the progress of the steps of a longer job
// into progress of the whole job. Reports of the progress phase are rescaled over the steps
// (and, with a mirror phase, reported under it first); everything else passes on unchanged.
#include "core/CInterface_Impl.h"
#include "orbx/IStatusDevice.h"

namespace orbx {

class CStatusDeviceFilter final : public CInterface_Impl<IStatusDevice, iid::StatusDevice> {
public:
    // Without an inner device, the status device of the project family's manager (asked
    // for 19) is used; without either, reports go nowhere. mirrorPhase -1 means none.
    CStatusDeviceFilter(IStatusDevice* inner, std::int32_t progressPhase, std::int32_t stepCount,
                        std::int32_t mirrorPhase);

    // One more step finished, unless all of them are.
    void NextStep();
    void SetStepCount(std::int32_t count);
    // The step the next progress reports belong to (0 for the first).
    void SetCurrentStep(std::int32_t step);

    void SetClassFilter(std::int32_t messageClass, std::uint8_t filtered) override;  // slot 3
    std::uint8_t GetClassFilter(std::int32_t messageClass) override;        // slot 4
    bool IsFiltered(std::int32_t messageId) override;                       // slot 5
    void Message(std::int32_t context1, std::int32_t context2, std::int32_t messageId,
                 IProperties* parameters) override;                         // slot 6
    void SetProgress(std::int32_t phase, std::int32_t percent) override;    // slot 7
    void SetProgress2(std::int32_t kind, std::int32_t percent) override;    // slot 8
    bool IsAborted(std::int32_t kind) override;                             // slot 9
    IProperties* CreateProperties() override;                               // slot 10
    void SetSpeed(std::int32_t kind, std::uint64_t value) override;         // slot 11

private:
    ~CStatusDeviceFilter() override;

    // The whole job's percentage for percent of the current step.
    std::int32_t overall(std::int32_t percent) const;

    IStatusDevice* inner_;
    std::int32_t stepCount_;
    std::int32_t currentStep_ = 0;
    std::int32_t progressPhase_;
    std::int32_t mirrorPhase_;
};

} // namespace orbx
