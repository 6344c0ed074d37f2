#include "tavu/win32/CDeviceManager.h"

#include "tavu/CMemoryBlock.h"
#include "tavu/stringConv.h"
#include "tavu/win32/CVolumeManager.h"

#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace tavu::win32 {

namespace {

// The fixed part of SP_DEVICE_INTERFACE_DETAIL_DATA_W in a 32-bit process.
constexpr DWORD InterfaceDetailFixedSize = 6;
constexpr DWORD PresentInterfaces = DIGCF_PRESENT | DIGCF_DEVICEINTERFACE;

template <class F> void lookUp(HMODULE module, const char* name, F& out)
{
    out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

CDeviceManager::DeviceEntryPoints systemEntryPoints()
{
    CDeviceManager::DeviceEntryPoints e;
    if (HMODULE setup = LoadLibraryA("setupapi.dll")) {
        lookUp(setup, "SetupDiGetClassDevsW", e.setupDiGetClassDevs);
        lookUp(setup, "SetupDiDestroyDeviceInfoList", e.setupDiDestroyDeviceInfoList);
        lookUp(setup, "SetupDiEnumDeviceInterfaces", e.setupDiEnumDeviceInterfaces);
        lookUp(setup, "SetupDiGetDeviceInterfaceDetailW", e.setupDiGetDeviceInterfaceDetail);
        lookUp(setup, "SetupDiOpenDeviceInfoW", e.setupDiOpenDeviceInfo);
        lookUp(setup, "SetupDiGetDeviceRegistryPropertyW", e.setupDiGetDeviceRegistryProperty);
    }
    if (HMODULE config = LoadLibraryA("cfgmgr32.dll")) {
        lookUp(config, "CM_Get_Parent", e.cmGetParent);
        lookUp(config, "CM_Get_Device_ID_Size", e.cmGetDeviceIdSize);
        lookUp(config, "CM_Get_Device_IDW", e.cmGetDeviceId);
        lookUp(config, "CM_Get_Child", e.cmGetChild);
        lookUp(config, "CM_Get_Sibling", e.cmGetSibling);
    }
    return e;
}

SP_DEVINFO_DATA emptyDeviceRecord()
{
    SP_DEVINFO_DATA record{};
    record.cbSize = sizeof(SP_DEVINFO_DATA);
    return record;
}

} // namespace

const GUID CDeviceManager::VolumeInterfaceClass = {0x53F5630D, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};

bool CDeviceManager::DeviceEntryPoints::complete() const
{
    return setupDiGetClassDevs && setupDiDestroyDeviceInfoList && setupDiEnumDeviceInterfaces &&
           setupDiGetDeviceInterfaceDetail && setupDiOpenDeviceInfo && setupDiGetDeviceRegistryProperty &&
           cmGetParent && cmGetDeviceIdSize && cmGetDeviceId && cmGetChild && cmGetSibling;
}

CDeviceManager::CDeviceManager(const GUID* interfaceClass) : CDeviceManager(interfaceClass, systemEntryPoints()) {}

CDeviceManager::CDeviceManager(const GUID* interfaceClass, const DeviceEntryPoints& entryPoints)
    : entryPoints_(entryPoints)
{
    if (entryPoints_.complete())
        deviceInfoSet_ = entryPoints_.setupDiGetClassDevs(interfaceClass, nullptr, nullptr, PresentInterfaces);
}

CDeviceManager::~CDeviceManager()
{
    if (isUsable()) entryPoints_.setupDiDestroyDeviceInfoList(deviceInfoSet_);
}

bool CDeviceManager::findVolumeInterface(SP_DEVINFO_DATA& out, const String& volumeName)
{
    if (!isUsable()) return false;
    CVolumeManager volumes;
    for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA face{};
        face.cbSize = sizeof(SP_DEVICE_INTERFACE_DATA);
        if (!entryPoints_.setupDiEnumDeviceInterfaces(deviceInfoSet_, nullptr, &VolumeInterfaceClass, index, &face))
            return false;
        DWORD needed = 0;
        if (entryPoints_.setupDiGetDeviceInterfaceDetail(deviceInfoSet_, &face, nullptr, 0, &needed, nullptr) ||
            GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed < InterfaceDetailFixedSize)
            continue;
        std::vector<std::uint8_t> buffer(needed + sizeof(wchar_t), 0);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
        detail->cbSize = InterfaceDetailFixedSize;
        SP_DEVINFO_DATA device = emptyDeviceRecord();
        if (!entryPoints_.setupDiGetDeviceInterfaceDetail(deviceInfoSet_, &face, detail, needed, nullptr, &device))
            continue;
        String path = fromWChar(detail->DevicePath);
        if (path.isEmpty()) continue;
        if (volumes.getVolumeNameForMountPoint(path) == volumeName) {
            out = device;
            return true;
        }
    }
}

bool CDeviceManager::openDeviceInstance(SP_DEVINFO_DATA& out, DEVINST instance)
{
    out = emptyDeviceRecord();
    if (!isUsable()) return false;
    ULONG length = 0;
    if (entryPoints_.cmGetDeviceIdSize(&length, instance, 0) != CR_SUCCESS) return false;
    if (length >= std::numeric_limits<std::size_t>::max() / sizeof(wchar_t) - 1) throw std::bad_alloc();
    std::vector<wchar_t> id(static_cast<std::size_t>(length) + 1, L'\0');
    if (entryPoints_.cmGetDeviceId(instance, id.data(), length + 1, 0) != CR_SUCCESS) return false;
    return entryPoints_.setupDiOpenDeviceInfo(deviceInfoSet_, id.data(), nullptr, 0, &out) != FALSE;
}

bool CDeviceManager::getParent(SP_DEVINFO_DATA& out, const SP_DEVINFO_DATA& device)
{
    if (!isUsable()) return false;
    DEVINST parent = 0;
    if (entryPoints_.cmGetParent(&parent, device.DevInst, 0) != CR_SUCCESS) return false;
    return openDeviceInstance(out, parent);
}

bool CDeviceManager::getRegistryProperty(IMemoryBlock& data, DWORD& type, const SP_DEVINFO_DATA& device, DWORD property)
{
    if (!isUsable()) return false;
    type = 0;
    SP_DEVINFO_DATA record = device;
    DWORD needed = 0;
    if (!entryPoints_.setupDiGetDeviceRegistryProperty(deviceInfoSet_, &record, property, &type, nullptr, 0, &needed) &&
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return false;
    if (needed > static_cast<DWORD>(std::numeric_limits<std::int32_t>::max())) return false;
    data.setSize(static_cast<std::int32_t>(needed));
    return entryPoints_.setupDiGetDeviceRegistryProperty(deviceInfoSet_, &record, property, &type, data.getData(),
                                                         needed, nullptr) != FALSE;
}

String CDeviceManager::getStringProperty(const SP_DEVINFO_DATA& device, DWORD property)
{
    CMemoryBlock block(0, nullptr);
    DWORD type = 0;
    if (!getRegistryProperty(block, type, device, property) || type != REG_SZ) return String(L"");
    // The data need not end with its terminator: read no further than the block.
    const auto* text = reinterpret_cast<const wchar_t*>(block.getConstData());
    std::int32_t units = block.getSize() / static_cast<std::int32_t>(sizeof(wchar_t));
    std::int32_t length = 0;
    while (length < units && text[length] != L'\0') ++length;
    return fromWChar(text, length);
}

} // namespace tavu::win32
