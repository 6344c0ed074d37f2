#pragma once
// Makes audio-disc projects: one audio component, parameters fixed.
#include "project/CProjectFactory.h"

namespace orbx {

class CAudioDiscProjectFactory final : public CProjectFactory {
public:
    // Throws std::bad_alloc when its texts cannot be made.
    explicit CAudioDiscProjectFactory(IManager* manager) : CProjectFactory(manager, L"Audio-Disc Project", L"project.audiodisc") {}

    IInterface* Create() override;                                           // slot 3
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 6

private:
    ~CAudioDiscProjectFactory() = default;
};

} // namespace orbx
