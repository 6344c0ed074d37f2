#include "video/VideoManager.h"

#include "core/IManager.h"
#include "core/IStatusDevice.h"
#include "core/InterfaceNumbers.h"

namespace orbx {

namespace {

IManager*& storedManager()
{
    static IManager* manager = nullptr;
    return manager;
}

} // namespace

IManager* VideoManager()
{
    return storedManager();
}

void SetVideoManager(IManager* manager)
{
    if (manager)
        manager->AddRef();
    IManager* old = storedManager();
    storedManager() = manager;
    if (old)
        old->Release();
}

IStatusDevice* VideoManagerStatusDevice()
{
    IManager* manager = storedManager();
    void* device = nullptr;
    if (!manager || !manager->QueryInterface(iid::StatusDevice, &device))
        return nullptr;
    return static_cast<IStatusDevice*>(device);
}

} // namespace orbx
