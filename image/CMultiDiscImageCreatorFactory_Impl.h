#pragma once
// The registry of creator factories: the first factory, in registration order, that makes
// a creator for the project gives the answer.
#include "core/CInterface_Impl.h"
#include "orbx/IMultiDiscImageCreatorFactory.h"

#include <vector>

namespace orbx {

class CMultiDiscImageCreatorFactory_Impl final
    : public CInterface_Impl<IMultiDiscImageCreatorFactory, iid::MultiDiscImageCreatorFactory> {
public:
    CMultiDiscImageCreatorFactory_Impl() = default;

    // 0, 99 and 100.
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2
    // Null when the list is empty or no factory makes a creator; the factories after the
    // one that made it are not asked.
    IDiscImageCreator* Create(IProject* project, IStatusDevice* statusDevice) override;  // slot 3
    // Without memory for the entry nothing is added.
    void AddFactory(IDiscImageCreatorFactory* factory) override;            // slot 4
    void RemoveFactory(IDiscImageCreatorFactory* factory) override;         // slot 5
    void DeletingDestructor(std::uint32_t flags) override;                  // slot 6

private:
    ~CMultiDiscImageCreatorFactory_Impl() override;

    std::vector<IDiscImageCreatorFactory*> factories_;  // one reference each
};

} // namespace orbx
