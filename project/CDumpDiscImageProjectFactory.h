#pragma once
// Makes projects that save a disc into an image file: no components, parameters fixed.
#include "project/CProjectFactory.h"

namespace orbx {

class CDumpDiscImageProjectFactory final : public CProjectFactory {
public:
    // Throws std::bad_alloc when its texts cannot be made.
    explicit CDumpDiscImageProjectFactory(IManager* manager) : CProjectFactory(manager, L"Save Discimage Project", L"project.dumpdiscimage") {}

    IInterface* Create() override;                                           // slot 3
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 6

private:
    ~CDumpDiscImageProjectFactory() = default;
};

} // namespace orbx
