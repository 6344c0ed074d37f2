#pragma once
// A small view of the Plug and Play device tree: the present devices of one device-interface
// class, the device behind a volume, a device's parent and its registry properties as text.
// The Setup API and the configuration manager are loaded at run time, so the library does
// not depend on them at load time. A missing library or entry point makes the object
// unusable from construction on: every query then answers false or an empty text.
#include "tavu/CObject.h"
#include "tavu/String.h"
#include "tavu/win32/windowsApi.h"

#include <cfgmgr32.h>
#include <setupapi.h>

#include <cstdint>

namespace tavu {
class IMemoryBlock;
}

namespace tavu::win32 {

class CDeviceManager : public CObject {
public:
    struct DeviceEntryPoints {
        HDEVINFO(WINAPI* setupDiGetClassDevs)(const GUID*, PCWSTR, HWND, DWORD) = nullptr;
        BOOL(WINAPI* setupDiDestroyDeviceInfoList)(HDEVINFO) = nullptr;
        BOOL(WINAPI* setupDiEnumDeviceInterfaces)(HDEVINFO, PSP_DEVINFO_DATA, const GUID*, DWORD,
                                                  PSP_DEVICE_INTERFACE_DATA) = nullptr;
        BOOL(WINAPI* setupDiGetDeviceInterfaceDetail)(HDEVINFO, PSP_DEVICE_INTERFACE_DATA,
                                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_W, DWORD, PDWORD,
                                                      PSP_DEVINFO_DATA) = nullptr;
        BOOL(WINAPI* setupDiOpenDeviceInfo)(HDEVINFO, PCWSTR, HWND, DWORD, PSP_DEVINFO_DATA) = nullptr;
        BOOL(WINAPI* setupDiGetDeviceRegistryProperty)(HDEVINFO, PSP_DEVINFO_DATA, DWORD, PDWORD, PBYTE, DWORD,
                                                       PDWORD) = nullptr;
        CONFIGRET(WINAPI* cmGetParent)(PDEVINST, DEVINST, ULONG) = nullptr;
        CONFIGRET(WINAPI* cmGetDeviceIdSize)(PULONG, DEVINST, ULONG) = nullptr;
        CONFIGRET(WINAPI* cmGetDeviceId)(DEVINST, PWSTR, ULONG, ULONG) = nullptr;
        CONFIGRET(WINAPI* cmGetChild)(PDEVINST, DEVINST, ULONG) = nullptr;
        CONFIGRET(WINAPI* cmGetSibling)(PDEVINST, DEVINST, ULONG) = nullptr;

        bool complete() const;
    };

    // The volume device-interface class {53F5630D-B6BF-11D0-94F2-00A0C91EFB8B}.
    static const GUID VolumeInterfaceClass;

    // The present devices of the interface class, with the entry points of the system's
    // "setupapi.dll" and "cfgmgr32.dll".
    explicit CDeviceManager(const GUID* interfaceClass);
    // The same with the given entry points: lets a test stand in for a system that lacks some.
    CDeviceManager(const GUID* interfaceClass, const DeviceEntryPoints& entryPoints);
    ~CDeviceManager() override;
    CDeviceManager(const CDeviceManager&) = delete;
    CDeviceManager& operator=(const CDeviceManager&) = delete;

    bool isUsable() const { return deviceInfoSet_ != INVALID_HANDLE_VALUE; }

    // The device of the present volume interface whose volume name is exactly `volumeName`.
    bool findVolumeInterface(SP_DEVINFO_DATA& out, const String& volumeName);
    // Opens the device instance into the set.
    bool openDeviceInstance(SP_DEVINFO_DATA& out, DEVINST instance);
    bool getParent(SP_DEVINFO_DATA& out, const SP_DEVINFO_DATA& device);
    // The property's data into the block (resized to fit) and its registry type.
    bool getRegistryProperty(IMemoryBlock& data, DWORD& type, const SP_DEVINFO_DATA& device, DWORD property);
    // The property's text when it is a single string (REG_SZ), else empty.
    String getStringProperty(const SP_DEVINFO_DATA& device, DWORD property);

private:
    DeviceEntryPoints entryPoints_;
    HDEVINFO deviceInfoSet_ = INVALID_HANDLE_VALUE;
};

} // namespace tavu::win32
