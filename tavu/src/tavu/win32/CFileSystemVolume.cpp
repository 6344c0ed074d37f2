#include "tavu/win32/CFileSystemVolume.h"

#include "tavu/CConstArray.h"
#include "tavu/CMemoryBlock.h"
#include "tavu/IConstEnum.h"
#include "tavu/IPathes.h"
#include "tavu/IString.h"
#include "tavu/IURI.h"
#include "tavu/cast.h"
#include "tavu/stringConv.h"
#include "tavu/win32/CDeviceManager.h"
#include "tavu/win32/CFileSystem.h"
#include "tavu/win32/win32Error.h"

#include <cstring>
#include <cwctype>

namespace tavu::win32 {

namespace {

constexpr DWORD PropertyClass = 7;                // SPDRP_CLASS
constexpr DWORD PropertyLocationInformation = 13; // SPDRP_LOCATION_INFORMATION
constexpr std::int32_t ShortestLocationText = 4;

bool startsWithPrefix(const String& text)
{
    String w = toWChar(text);
    const wchar_t* p = wideText(w);
    const char* prefix = CFileSystemVolume::IdPrefix;
    std::int32_t i = 0;
    for (; prefix[i] != '\0'; ++i)
        if (i >= w.length() || p[i] != static_cast<wchar_t>(prefix[i])) return false;
    return true;
}

String afterPrefix(const String& text)
{
    String w = toWChar(text);
    std::int32_t n = static_cast<std::int32_t>(std::strlen(CFileSystemVolume::IdPrefix));
    return fromWChar(wideText(w) + n, w.length() - n);
}

P<IURI> folderURIOf(const String& path)
{
    return getPathes()->toURI(CVolumeManager::withTrailingBackslash(path));
}

bool equalsIgnoringCase(const String& text, const wchar_t* other)
{
    String w = toWChar(text);
    const wchar_t* p = wideText(w);
    std::int32_t n = w.length();
    for (std::int32_t i = 0; i < n; ++i)
        if (other[i] == L'\0' || std::towlower(p[i]) != std::towlower(other[i])) return false;
    return other[n] == L'\0';
}

bool hasDriveLetter(const String& root)
{
    String w = toWChar(root);
    return w.length() >= 2 && wideText(w)[1] == L':';
}

// The "file" form of the URI climbed up to its root folder; empty when there is none.
String climbToRoot(const IURI& uri)
{
    P<IURI> u = CFileSystem::toFileURI(uri);
    while (u && !u->isEmpty() && !(u->getPath() == "/") && !(u->getFolderPart() == "/")) u = u->getParent();
    if (!u || u->isEmpty() || u->getPath() == "/") return String(L"");
    return getPathes()->toWindowsPath(*u, false);
}

} // namespace

CFileSystemVolume::CFileSystemVolume(const String& idOrPath)
    : path_(startsWithPrefix(idOrPath) ? CVolumeManager::withTrailingBackslash(afterPrefix(idOrPath)) : toWChar(idOrPath))
{
}

String CFileSystemVolume::driveRootOf(const IURI& uri)
{
    try {
        return climbToRoot(uri);
    } catch (...) {
        return String(L"");
    }
}

String CFileSystemVolume::getId()
{
    String id(L"");
    if (volumeManager_.entryPoints().getVolumeNameForVolumeMountPoint) {
        id = volumeManager_.getVolumeNameForMountPoint(path_);
        if (id.isEmpty() && GetLastError() == ERROR_PATH_NOT_FOUND) {
            String p = toWChar(path_);
            if (GetFileAttributesW(wideText(p)) == INVALID_FILE_ATTRIBUTES)
                throwWin32Error(ERROR_PATH_NOT_FOUND, String(), nullptr);
        }
    }
    if (id.isEmpty()) id = path_;
    return String(IdPrefix) + id;
}

String CFileSystemVolume::getLabel()
{
    return volumeManager_.getVolumeLabel(path_);
}

P<IConstEnum> CFileSystemVolume::getMountPoints()
{
    P<CConstArray> points = makeConstArray(__FILE__, __LINE__);
    bool fallback = true;
    String volume = volumeManager_.getVolumeNameForMountPoint(path_);
    if (!volume.isEmpty()) {
        P<IConstEnum> names = volumeManager_.getVolumePathNames(volume);
        if (names) {
            fallback = false;
            while (names->hasMoreElements()) {
                PC<IBase> element = names->nextConstElement();
                const auto* name = dynamic_cast<const IString*>(element.get());
                if (name) points->append(folderURIOf(String(const_cast<IString*>(name))).get());
            }
        }
    }
    if (fallback) {
        P<IConstEnum> drives = volumeManager_.getLogicalDrives();
        while (drives->hasMoreElements()) {
            PC<IBase> element = drives->nextConstElement();
            const auto* text = dynamic_cast<const IString*>(element.get());
            if (!text) continue;
            String drive(const_cast<IString*>(text));
            bool taken = drive == path_;
            if (!taken && !volume.isEmpty()) taken = volumeManager_.getVolumeNameForMountPoint(drive) == volume;
            if (taken) points->append(folderURIOf(drive).get());
        }
    }
    return points->getConstEnum();
}

std::uint64_t CFileSystemVolume::getFreeSpace()
{
    std::uint64_t free = 0;
    volumeManager_.getFreeSpace(path_, nullptr, &free);
    return free;
}

std::uint64_t CFileSystemVolume::getFreeSpaceAvailable()
{
    std::uint64_t available = 0;
    volumeManager_.getFreeSpace(path_, &available, nullptr);
    return available;
}

String CFileSystemVolume::getLocationInformation()
{
    String result(L"");
    try {
        String volume = volumeManager_.getVolumeNameForMountPoint(path_);
        if (volume.isEmpty()) return result;
        CDeviceManager devices(&CDeviceManager::VolumeInterfaceClass);
        SP_DEVINFO_DATA device{};
        SP_DEVINFO_DATA disk{};
        if (!devices.findVolumeInterface(device, volume) || !devices.getParent(disk, device)) return result;
        String diskClass = devices.getStringProperty(disk, PropertyClass);
        if (!equalsIgnoringCase(diskClass, L"DiskDrive")) return result;
        SP_DEVINFO_DATA controller{};
        if (!devices.getParent(controller, disk)) return result;
        String location = devices.getStringProperty(controller, PropertyLocationInformation);
        if (location.length() >= ShortestLocationText) result = location;
    } catch (...) {
        return String(L"");
    }
    return result;
}

String CFileSystemVolume::getSerialNumber(const IURI& uri)
{
    String root = climbToRoot(uri);
    if (root.isEmpty() || !hasDriveLetter(root)) return String(L"");
    return volumeManager_.getSerialNumber(root);
}

std::uint32_t CFileSystemVolume::getDriveType(const IURI& uri)
{
    String root = driveRootOf(uri);
    return !root.isEmpty() && hasDriveLetter(root) ? volumeManager_.getDriveType(root) : 0;
}

bool CFileSystemVolume::isCDROM(const IURI& uri)
{
    String root = driveRootOf(uri);
    return !root.isEmpty() && hasDriveLetter(root) && volumeManager_.isCDROMDrive(root);
}

bool CFileSystemVolume::isRemote(const IURI& uri)
{
    String root = driveRootOf(uri);
    return !root.isEmpty() && hasDriveLetter(root) && volumeManager_.isRemoteDrive(root);
}

bool CFileSystemVolume::isRemovable(const IURI& uri)
{
    String root = driveRootOf(uri);
    return !root.isEmpty() && hasDriveLetter(root) && volumeManager_.isRemovableDrive(root);
}

} // namespace tavu::win32
