// Creation, lookup and destruction of the one manager, with the global locator map that
// keeps it alive between the host's references.
#include "core/Library.h"

#include "core/CManager_Impl.h"
#include "core/ErrorBoundary.h"
#include "core/IManager.h"
#include "core/InterfaceNumbers.h"
#include "core/OptionalWin32Entry.h"
#include "core/OrbxExports.h"
#include "stream/IReadStreamLocatorMap.h"

#include <new>

namespace orbx {

namespace {

HMODULE gModule = nullptr;
IManager* gManager = nullptr;
IManager* gDriveStackManager = nullptr;
IReadStreamLocatorMap* gLocatorMap = nullptr;

} // namespace

void setModuleHandle(HMODULE module) { gModule = module; }
HMODULE moduleHandle() { return gModule; }
IManager* driveStackManager() { return gDriveStackManager; }

} // namespace orbx

using namespace orbx;

extern "C" {

bool ORBX_CreateManager(std::int32_t interfaceNumber, void** out)
{
    return ORBX_CreateManagerEx(interfaceNumber, out, nullptr);
}

bool ORBX_CreateManagerEx(std::int32_t interfaceNumber, void** out, IManagerCallbacks* callbacks)
{
    void* dummy = nullptr;
    void** result = out ? out : &dummy;
    *result = nullptr;
    bool created = false;
    if (!gManager) {
        OptionalWin32Entry::instance().resolve();
        auto* manager = guarded<CManager_Impl*>(nullptr, [&] { return new CManager_Impl(nullptr, callbacks); });
        if (!manager)
            return false;
        gManager = manager;
        gDriveStackManager = manager;
        // The locator map holds a reference on the manager that keeps it alive between the
        // host's references. Until the stream layer provides the map, the library holds that
        // reference itself: the creation reference stays, and one more is taken for the
        // caller below.
        gLocatorMap = manager->CreateReadStreamLocatorMap();
        if (!gLocatorMap)
            gManager->AddRef();
        created = true;
    } else {
        gManager->AddRef();
    }
    if (!out || !gManager->QueryInterface(interfaceNumber, result)) {
        *result = nullptr;
        if (created)
            ORBX_Cleanup();
        else
            gManager->Release();
        return false;
    }
    if (gManager->Release() == 0)
        gManager = nullptr;
    return true;
}

IManager* ORBX_GetMan()
{
    if (gManager)
        gManager->AddRef();
    return gManager;
}

IReadStreamLocatorMap* ORBX_GetGlobalLocMap()
{
    if (gLocatorMap)
        gLocatorMap->AddRef();
    return gLocatorMap;
}

IStatusDevice* ORBX_GetDefaultStatusDevice()
{
    void* device = nullptr;
    if (!gManager || !gManager->QueryInterface(iid::StatusDevice, &device))
        return nullptr;
    return static_cast<IStatusDevice*>(device);
}

void ORBX_Cleanup()
{
    if (IManager* manager = gManager) {
        gManager = nullptr;
        for (std::int32_t left = manager->Release(); left > 0; --left)
            manager->Release();
    }
    // The map's storage is freed without its destructor when the stream layer provides
    // it; its reference on the destroyed manager must not be dropped again.
    gLocatorMap = nullptr;
}

} // extern "C"
