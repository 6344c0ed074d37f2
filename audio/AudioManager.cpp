#include "audio/AudioManager.h"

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

IManager* AudioManager()
{
    return storedManager();
}

void SetAudioManager(IManager* manager)
{
    if (manager)
        manager->AddRef();
    IManager* old = storedManager();
    storedManager() = manager;
    if (old)
        old->Release();
}

IStatusDevice* AudioManagerStatusDevice()
{
    IManager* manager = storedManager();
    if (!manager)
        return nullptr;
    void* device = nullptr;
    if (!manager->QueryInterface(iid::StatusDevice, &device))
        return nullptr;
    return static_cast<IStatusDevice*>(device);
}

} // namespace orbx
