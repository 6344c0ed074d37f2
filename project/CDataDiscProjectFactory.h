#pragma once
// Makes data-disc projects whose folders keep their children in name order.
#include "project/CProjectFactory.h"

namespace orbx {

class CDataDiscProjectFactory final : public CProjectFactory {
public:
    // Throws std::bad_alloc when its texts cannot be made.
    explicit CDataDiscProjectFactory(IManager* manager) : CProjectFactory(manager, L"Data-Disc Project", L"project.datadisc") {}

    IInterface* Create() override;                                           // slot 3
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 6

private:
    ~CDataDiscProjectFactory() = default;
};

} // namespace orbx
