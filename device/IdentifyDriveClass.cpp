#include "device/IdentifyDriveClass.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>

#include "core/Win32.h"
#include "device/DriveClassTable.h"
#include "device/ScsiBaseDevice.h"

namespace {

constexpr std::int16_t kUnknown = ScsiBaseDevice::kUnknownDriveClass;

// The index a registry value names: the last name the value is a leading part of (ignoring
// case), so an empty value names the last class; 999 when none.
std::int16_t classOfRegistryName(const char* value)
{
    const size_t n = std::strlen(value);
    std::int16_t result = kUnknown;
    for (const auto& entry : drive_class::kRegistryNames)
        if (!strncasecmp(entry.name, value, n))
            result = entry.index;
    return result;
}

// False when the key does not open or the value cannot be read.
bool readRegistryOverride(const char* identification, char (&value)[128])
{
    const std::string path = DriveRegistryKeyPath(identification);
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE, path.c_str(), &key) != ERROR_SUCCESS)
        return false;
    DWORD size = sizeof value - 1;
    DWORD type = 0;
    const LONG result = RegQueryValueExA(key, "Device", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return false;
    value[size < sizeof value ? size : sizeof value - 1] = 0;
    return true;
}

std::int16_t classOfTests(const char* identification, const char* product)
{
    std::int16_t result = kUnknown;
    for (const auto& test : drive_class::kTests) {
        const char* text = test.field == drive_class::Field::Product ? product : identification;
        if (!strncasecmp(text, test.key, test.length))
            result = test.index;
    }
    return result;
}

} // namespace

std::string DriveRegistryKeyPath(const char* identification)
{
    // The text is the drive's own: a backslash in it would name a deeper key.
    std::string path = "SOFTWARE\\Vortanix\\DRIVER1\\";
    for (const char* p = identification; *p; ++p)
        path += *p == '\\' ? '_' : *p;
    return path;
}

std::int16_t IdentifyDriveClass(ScsiBaseDevice& device)
{
    std::uint8_t* inquiry = device.inquiryData();
    int last = 31;
    while (last >= 8 && inquiry[last] == ' ')
        --last;
    inquiry[last + 1] = 0;
    const char* identification = reinterpret_cast<const char*>(inquiry + 8);
    const char* product = reinterpret_cast<const char*>(inquiry + 16);

    if (device.deviceListLogging()) {
        if (FILE* list = std::fopen("devicelist_cdr.txt", "w")) {
            std::fprintf(list, "%s\n", identification);
            std::fclose(list);
        }
    }

    char value[128] = {};
    if (readRegistryOverride(identification, value))
        return classOfRegistryName(value);
    return classOfTests(identification, product);
}

const char* DriveClassName(std::int32_t index)
{
    if (index == -1)
        return "";
    if (index < 0 || index > 73)
        return "DEFAULTDRV";
    return drive_class::kClassNames[index];
}
