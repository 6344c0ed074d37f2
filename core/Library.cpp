// Creation, lookup and destruction of the one manager, with the global locator map that
// keeps it alive between the host's references.
#include "core/Library.h"

#include "core/CManager_Impl.h"
#include "core/ErrorBoundary.h"
#include "orbx/IManager.h"
#include "orbx/InterfaceNumbers.h"
#include "core/OptionalWin32Entry.h"
#include "orbx/OrbxExports.h"
#include "orbx/IReadStreamLocatorMap.h"

#include <new>
#include <utility>

namespace orbx {

namespace {

HMODULE gModule = nullptr;
IManager* gManager = nullptr;
IManager* gDriveStackManager = nullptr;
IReadStreamLocatorMap* gLocatorMap = nullptr;
// Set while the library holds a reference of its own because no locator map holds one.
bool gLibraryHoldsManager = false;

// The global map's flags: bit 1 set here, bit 0 kept by the map itself.
constexpr std::uint32_t kGlobalLocatorMapFlags = 2;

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
        // host's references. When no map can be made the library holds that reference
        // itself: the creation reference stays, and one more is taken for the caller below.
        gLocatorMap = manager->CreateReadStreamLocatorMap();
        if (gLocatorMap) {
            gLocatorMap->SetFlags(kGlobalLocatorMapFlags);
        } else {
            gManager->AddRef();
            gLibraryHoldsManager = true;
        }
        created = true;
    } else {
        gManager->AddRef();
    }
    if (!out || !gManager->QueryInterface(interfaceNumber, result)) {
        *result = nullptr;
        IManager* manager = gManager;
        if (created)
            ORBX_Cleanup();
        // The creation reference, or the one taken for this call.
        manager->Release();
        return false;
    }
    if (gManager->Release() == 0)
        gManager = gDriveStackManager = nullptr;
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
    IManager* manager = gManager;
    IReadStreamLocatorMap* map = gLocatorMap;
    // The drive stack's copy goes with the library's: the manager is torn down below and
    // may be freed with it, and sense texts asked for after the clean-up would reach it.
    gManager = nullptr;
    gDriveStackManager = nullptr;
    gLocatorMap = nullptr;
    // The map goes first: its destructor drops its reference on the manager, which must still
    // exist then, so the manager is held across it. Only the library's reference is dropped:
    // data components and locators that still hold the map keep it, and it keeps the manager
    // object.
    if (manager)
        manager->AddRef();
    if (map)
        map->Release();
    if (!manager)
        return;
    // Projects, factories and creators that the host still holds keep references on the
    // manager and release them later: its resources go now, the object when the last of
    // them goes, so that no release touches freed memory.
    static_cast<CManager_Impl*>(manager)->TearDown();
    if (std::exchange(gLibraryHoldsManager, false))
        manager->Release();
    manager->Release();
}

} // extern "C"
