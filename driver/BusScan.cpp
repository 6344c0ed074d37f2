#include "driver/BusScan.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "core/Library.h"
#include "orbx/OrbxExports.h"
#include "device/AspiManager.h"
#include "device/AspiModule.h"
#include "device/CWScsiBaseDevice.h"
#include "device/ScsiBaseDevice.h"
#include "device/ScsiManager.h"
#include "driver/DriverContext.h"

namespace {

constexpr std::uint32_t kLeastAdapterTransfer = 32000;
constexpr std::uint32_t kDvdDefaultTransfer = 65536;
constexpr std::uint32_t kProbeTimeoutSeconds = 3;
constexpr std::int32_t kPlainMessage = 59;
constexpr char kBusConfigKey[] = "SOFTWARE\\vortanix\\DRIVER2EXT\\BUSDRIVERCONFIG";

bool gInitialised = false;

// Message 59 with the text to the library manager's status device, unless it filters it.
void postPlain(orbx::IString* text)
{
    if (!text)
        return;
    orbx::IManager* manager = ORBX_GetMan();
    void* out = nullptr;
    if (manager && manager->QueryInterface(orbx::iid::StatusDevice, &out) && out) {
        auto* device = static_cast<orbx::IStatusDevice*>(out);
        if (!device->IsFiltered(kPlainMessage)) {
            if (orbx::IProperties* properties = device->CreateProperties()) {
                properties->SetProperty("MESSAGE",
                                        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(text)),
                                        static_cast<std::int32_t>(orbx::PropertyType::Interface));
                device->Message(19, 4, kPlainMessage, properties);
                properties->Release();
            }
        }
        device->Release();
    }
    if (manager)
        manager->Release();
    text->Release();
}

bool adapterInfo(std::int32_t hostAdapter, std::uint16_t* targets, std::uint32_t* maxTransfer, char* identifier)
{
    std::uint16_t t = 0;
    std::uint32_t m = 0;
    const bool ok = AspiManager::instance().getAdapterInfo(hostAdapter, &t, &m, identifier);
    if (targets)
        *targets = t;
    if (maxTransfer)
        *maxTransfer = m;
    return ok;
}

// INQUIRY of a temporary device; the reply in inquiry (44 bytes) or the error text in why.
bool probeInquiry(std::int32_t hostAdapter, std::int32_t target, bool shortTimeouts, std::uint8_t* inquiry,
                  bool* attached, char (&why)[256])
{
    CWScsiBaseDevice device(&orbx::scsiManager());
    if (shortTimeouts)
        device.setAllCommandTimeouts(kProbeTimeoutSeconds);
    *attached = device.attach(0, hostAdapter, target);
    if (*attached && device.inquiry()) {
        std::memcpy(inquiry, device.getInquiryData(), 44);
        return true;
    }
    std::snprintf(why, sizeof why, "%s", device.getErrorText());
    return false;
}

std::uint32_t readConfiguredLength(const char* valueName, bool* found)
{
    *found = false;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kBusConfigKey, 0, KEY_READ, &key) != ERROR_SUCCESS &&
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, kBusConfigKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    const LONG result = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || size != 4 || value == 0xFFFFFFFF)
        return 0;
    *found = true;
    return value;
}

} // namespace

bool InitScsiManager(std::uint8_t extendedDriveSearch)
{
    if (gInitialised)
        return true;
    if (!orbx::scsiManager().init(extendedDriveSearch != 0))
        return false;
    gInitialised = true;
    return true;
}

bool InitScsiManagerEx(std::uint8_t extendedDriveSearch) { return InitScsiManager(extendedDriveSearch); }

void UnloadAspiManager()
{
    if (!gInitialised)
        return;
    AspiManager::instance().releaseAdapters();
    AspiModule::instance().unload();
    gInitialised = false;
}

HMODULE GetAspiModuleHandle()
{
    const AspiModule& module = AspiModule::instance();
    return module.makerModule ? module.module : nullptr;
}

std::int32_t GetHostAdapterCount()
{
    if (!InitScsiManager(0))
        return 0;
    return AspiManager::instance().adapterCount();
}

std::int32_t GetHostAdapterTargetCount(std::int32_t hostAdapter)
{
    std::uint16_t targets = 0;
    if (!InitScsiManager(0) || !adapterInfo(hostAdapter, &targets, nullptr, nullptr))
        return 0;
    return targets;
}

bool GetHostAdapterId(std::int32_t hostAdapter, char* out)
{
    std::memset(out, 0, 17);
    return InitScsiManager(0) && adapterInfo(hostAdapter, nullptr, nullptr, out);
}

std::uint32_t GetHostAdapterMaxTransfer(std::int32_t hostAdapter)
{
    std::uint32_t maxTransfer = 0;
    if (!GetAspiModuleHandle() || !adapterInfo(hostAdapter, nullptr, &maxTransfer, nullptr))
        return 0;
    return maxTransfer < kLeastAdapterTransfer ? kLeastAdapterTransfer : maxTransfer;
}

std::int32_t GetPeripheralDeviceType(std::int32_t hostAdapter, std::int32_t target)
{
    if (!InitScsiManager(0))
        return 0;
    std::uint8_t inquiry[44];
    bool attached = false;
    char why[256] = {};
    if (probeInquiry(hostAdapter, target, true, inquiry, &attached, why))
        return inquiry[0] & 0x1F;
    if (attached || why[0])
        postPlain(FormatDeviceTrace(hostAdapter, target, why));
    return -1;
}

bool ReadInquiryVendorProduct(std::int32_t hostAdapter, std::int32_t target, char* out)
{
    if (!InitScsiManager(0))
        return false;
    std::uint8_t inquiry[44];
    bool attached = false;
    char why[256] = {};
    if (!probeInquiry(hostAdapter, target, false, inquiry, &attached, why)) {
        postPlain(FormatDeviceTrace(hostAdapter, target, why));
        return false;
    }
    std::memcpy(out, inquiry + 8, 24);
    out[24] = 0;
    return true;
}

std::int32_t GetDriveLetterText(std::int32_t hostAdapter, std::int32_t target, char* out, std::int32_t length)
{
    char letter = 0;
    if (HMODULE module = GetAspiModuleHandle()) {
        using GetDriveLetterFn = int(__cdecl*)(int, int, int);
        if (auto fn = reinterpret_cast<GetDriveLetterFn>(reinterpret_cast<void*>(GetProcAddress(module, "GetDriveLetter"))))
            letter = static_cast<char>(fn(hostAdapter, target, 0) & 0xFF);
    }
    if (!letter && InitScsiManager(0)) {
        std::uint8_t inquiry[44];
        bool attached = false;
        char why[256] = {};
        if (probeInquiry(hostAdapter, target, false, inquiry, &attached, why)) {
            char vendor[9] = {}, product[17] = {};
            std::memcpy(vendor, inquiry + 8, 8);
            std::memcpy(product, inquiry + 16, 16);
            letter = FindDriveLetterInConfigManager(vendor, product, hostAdapter, target, 0);
        }
    }
    if (!letter)
        return 0;
    if (!out)
        return 3;
    const char text[3] = {letter, ':', 0};
    const std::int32_t n = length < 2 ? length : 2;
    if (length > 2)
        std::memset(out, 0, static_cast<std::size_t>(length));
    if (n > 0)
        std::memcpy(out, text, static_cast<std::size_t>(n));
    return n;
}

char FindDriveLetterInConfigManager(const char* vendor, const char* product, std::int32_t, std::int32_t target,
                                    std::int32_t)
{
    HKEY enumKey = nullptr;
    if (RegOpenKeyExA(HKEY_DYN_DATA, "Config Manager\\Enum", 0, KEY_READ, &enumKey) != ERROR_SUCCESS)
        return 0;
    char letter = 0;
    char subkey[256];
    for (DWORD i = 0; !letter; ++i) {
        DWORD size = sizeof subkey;
        if (RegEnumKeyExA(enumKey, i, subkey, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY entry = nullptr;
        if (RegOpenKeyExA(enumKey, subkey, 0, KEY_READ, &entry) != ERROR_SUCCESS)
            continue;
        char hardwareKey[512] = {};
        DWORD hsize = sizeof hardwareKey - 1;
        const bool named = RegQueryValueExA(entry, "HardWareKey", nullptr, nullptr,
                                            reinterpret_cast<BYTE*>(hardwareKey), &hsize) == ERROR_SUCCESS;
        RegCloseKey(entry);
        if (!named)
            continue;
        HKEY device = nullptr;
        const std::string path = std::string("Enum\\") + hardwareKey;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &device) != ERROR_SUCCESS)
            continue;
        auto text = [&](const char* name, char (&value)[256]) {
            DWORD n = sizeof value - 1;
            std::memset(value, 0, sizeof value);
            return RegQueryValueExA(device, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &n) == ERROR_SUCCESS;
        };
        char maker[256], id[256], targetId[256], assigned[256];
        if (text("Manufacturer", maker) && text("ProductId", id) && text("SCSITargetID", targetId) &&
            !strcasecmp(maker, vendor) && !strcasecmp(id, product) && std::atoi(targetId) == target &&
            text("CurrentDriveLetterAssignment", assigned))
            letter = assigned[0];
        RegCloseKey(device);
    }
    RegCloseKey(enumKey);
    return letter;
}

std::uint32_t GetMaxTransferLength(std::int32_t hostAdapter, std::int32_t discType)
{
    std::uint32_t limit = GetAspiModuleHandle() ? GetHostAdapterMaxTransfer(hostAdapter) : 0;
    if (limit > kDvdDefaultTransfer)
        limit = kDvdDefaultTransfer;
    const bool cd = discType >= kCdRom && discType <= kCdRw;
    const std::uint32_t fallback = cd ? (limit > kLeastAdapterTransfer ? limit : kLeastAdapterTransfer)
                                      : (limit ? limit : kDvdDefaultTransfer);
    bool found = false;
    const std::uint32_t configured = readConfiguredLength(cd ? "CDMaxBufferSize" : "DVDMaxBufferSize", &found);
    if (!found || configured == 0)
        return fallback;
    // Transfers pass through the drive's 310,000-byte buffer and move whole blocks.
    const std::uint32_t block = cd ? 2352 : 2048;
    if (configured < block)
        return block;
    return configured > ScsiBaseDevice::kTransferBufferBytes ? ScsiBaseDevice::kTransferBufferBytes : configured;
}

orbx::IString* FormatDeviceTrace(std::int32_t hostAdapter, std::int32_t target, const char* text)
{
    orbx::IManager* manager = ORBX_GetMan();
    if (!manager)
        return nullptr;
    char line[512];
    std::snprintf(line, sizeof line, "[%d:%d] - '%s'\n", hostAdapter, target, text ? text : "");
    orbx::IString* result = manager->CreateString(line, -1);
    manager->Release();
    return result;
}
