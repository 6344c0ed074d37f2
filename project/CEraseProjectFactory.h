#pragma once
// Makes erase projects: no components, parameters fixed.
#include "project/CProjectFactory.h"

namespace orbx {

class CEraseProjectFactory final : public CProjectFactory {
public:
    // Throws std::bad_alloc when its texts cannot be made.
    explicit CEraseProjectFactory(IManager* manager) : CProjectFactory(manager, L"Erase Project", L"project.erasedisc") {}

    IInterface* Create() override;                                           // slot 3
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 6

private:
    ~CEraseProjectFactory() = default;
};

} // namespace orbx
