#pragma once
// The factory of the data-disc image creator that hosts add to the creator registry: the
// creator is made with the project family's manager and kept only when it accepts the
// project. No state but the count.
#include "core/CInterface_Impl.h"
#include "orbx/IDiscImageCreatorFactory.h"

namespace orbx {

class CISOMSImageCreatorFactory final
    : public CInterface_Impl<IDiscImageCreatorFactoryObject, iid::DiscImageCreatorFactory> {
public:
    CISOMSImageCreatorFactory() = default;

    // Null before ORBX_Project_SetManager, and for a project without a "Data" component
    // or without a possible file-system combination.
    IDiscImageCreator* Create(IProject* project, IStatusDevice* statusDevice) override;  // slot 3
    void DeletingDestructor(std::uint32_t flags) override;                  // slot 4

private:
    ~CISOMSImageCreatorFactory() override = default;
};

} // namespace orbx
