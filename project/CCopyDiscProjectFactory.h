#pragma once
// Makes disc-copy projects: no components, parameters not fixed.
#include "project/CProjectFactory.h"

namespace orbx {

class CCopyDiscProjectFactory final : public CProjectFactory {
public:
    // Throws std::bad_alloc when its texts cannot be made.
    explicit CCopyDiscProjectFactory(IManager* manager) : CProjectFactory(manager, L"Copy-Disc Project", L"project.copydisc") {}

    IInterface* Create() override;                                           // slot 3
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 6

private:
    ~CCopyDiscProjectFactory() = default;
};

} // namespace orbx
