#include "core/FamilyManagerSlot.h"

#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/InterfaceNumbers.h"

namespace orbx {

void FamilyManagerSlot::set(IManager* manager)
{
    // The new one first: setting the manager already held must not drop it to zero.
    if (manager)
        manager->AddRef();
    IManager* old = manager_;
    manager_ = manager;
    if (old)
        old->Release();
}

IStatusDevice* FamilyManagerSlot::statusDevice() const
{
    void* device = nullptr;
    if (!manager_ || !manager_->QueryInterface(iid::StatusDevice, &device))
        return nullptr;
    return static_cast<IStatusDevice*>(device);
}

} // namespace orbx
