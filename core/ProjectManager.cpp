#include "core/ProjectManager.h"

#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/InterfaceNumbers.h"

namespace orbx {

IManager*& ProjectManager()
{
    static IManager* manager = nullptr;
    return manager;
}

IStatusDevice* ProjectStatusDevice(IStatusDevice* given)
{
    if (given) {
        given->AddRef();
        return given;
    }
    IStatusDevice* device = nullptr;
    if (IManager* manager = ProjectManager())
        manager->QueryInterface(iid::StatusDevice, reinterpret_cast<void**>(&device));
    return device;
}

} // namespace orbx
