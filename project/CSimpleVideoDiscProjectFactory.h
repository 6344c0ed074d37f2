#pragma once
// Makes video-disc projects: one simple-video component, parameters fixed.
#include "project/CProjectFactory.h"

namespace orbx {

class CSimpleVideoDiscProjectFactory final : public CProjectFactory {
public:
    // Throws std::bad_alloc when its texts cannot be made.
    explicit CSimpleVideoDiscProjectFactory(IManager* manager)
        : CProjectFactory(manager, L"Video-Disc Project", L"project.simplevideo") {}

    IInterface* Create() override;                                           // slot 3
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 6

private:
    ~CSimpleVideoDiscProjectFactory() = default;
};

} // namespace orbx
