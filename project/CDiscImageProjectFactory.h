#pragma once
// Makes projects that write an image file: one disc-image component, parameters fixed.
#include "project/CProjectFactory.h"

namespace orbx {

class CDiscImageProjectFactory final : public CProjectFactory {
public:
    // Throws std::bad_alloc when its texts cannot be made.
    explicit CDiscImageProjectFactory(IManager* manager) : CProjectFactory(manager, L"DiscImage Project", L"project.discimage") {}

    IInterface* Create() override;                                           // slot 3
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 6

private:
    ~CDiscImageProjectFactory() = default;
};

} // namespace orbx
