#pragma once
// Questions about the drives and volumes of the machine. The volume functions of kernel32
// that older systems lack are looked up once, at construction; an operation that needs a
// missing one answers empty, null or a fallback instead of failing.
#include "tavu/CObject.h"
#include "tavu/P.h"
#include "tavu/String.h"
#include "tavu/win32/windowsApi.h"

#include <cstdint>

namespace tavu {
class IConstEnum;
}

namespace tavu::win32 {

class CVolumeManager : public CObject {
public:
    // Each null when the system lacks it.
    struct VolumeEntryPoints {
        BOOL(WINAPI* getDiskFreeSpaceEx)(LPCWSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER) = nullptr;
        BOOL(WINAPI* getVolumeNameForVolumeMountPoint)(LPCWSTR, LPWSTR, DWORD) = nullptr;
        BOOL(WINAPI* getVolumePathName)(LPCWSTR, LPWSTR, DWORD) = nullptr;
        HANDLE(WINAPI* findFirstVolume)(LPWSTR, DWORD) = nullptr;
        BOOL(WINAPI* findNextVolume)(HANDLE, LPWSTR, DWORD) = nullptr;
        BOOL(WINAPI* findVolumeClose)(HANDLE) = nullptr;
        BOOL(WINAPI* getVolumePathNamesForVolumeName)(LPCWSTR, LPWSTR, DWORD, PDWORD) = nullptr;
    };

    // Offsets in the STORAGE_DEVICE_DESCRIPTOR that IOCTL_STORAGE_QUERY_PROPERTY returns.
    static constexpr std::uint32_t DescriptorRemovableMediaOffset = 10;
    static constexpr std::uint32_t DescriptorSerialNumberOffset = 24;
    static constexpr std::uint32_t DescriptorBusTypeOffset = 28;
    // The buffer the descriptor is read into: room for every device's descriptor.
    static constexpr std::uint32_t DescriptorBufferSize = 10000;

    // Looks the entry points up in kernel32.
    CVolumeManager();
    // Uses the given entry points: lets a test stand in for an older system.
    explicit CVolumeManager(const VolumeEntryPoints& entryPoints);

    const VolumeEntryPoints& entryPoints() const { return entryPoints_; }

    // The drive roots (such as C:\), in the system's order. Failure throws the Windows error.
    P<IConstEnum> getLogicalDrives() const;
    // GetDriveTypeW of the root of the drive letter that the text starts with, after blanks
    // and a leading "/" are dropped.
    std::uint32_t getDriveType(const String& drive) const;
    // Fills what is asked for (either pointer may be null). Without GetDiskFreeSpaceExW both
    // counts are the free clusters' bytes. Failure throws the Windows error.
    void getFreeSpace(const String& path, std::uint64_t* availableToCaller, std::uint64_t* free) const;
    // The mount path of the volume that holds the path, or empty.
    String getVolumePathName(const String& path) const;
    // The volume GUID path of a mount point, or empty.
    String getVolumeNameForMountPoint(const String& path) const;
    // Every mount path of the volume; null without the entry point.
    P<IConstEnum> getVolumePathNames(const String& volume) const;
    // Every volume GUID path of the machine; null without the volume search.
    P<IConstEnum> getVolumeNames() const;
    // Failure throws the Windows error.
    String getVolumeLabel(const String& root) const;
    // Fills the buffer (zeroed first) with the storage device descriptor of an upper-case
    // drive letter. A bad letter, a device that cannot be opened or a failing query throws
    // CError "Error while retrieving storage properties for drive ...".
    void getStorageDeviceDescriptor(const String& drive, void* buffer, std::uint32_t size) const;
    // The storage device's serial number, decoded, or empty.
    String getSerialNumber(const String& drive) const;
    bool isCDROMDrive(const String& drive) const;
    bool isRemoteDrive(const String& drive) const;
    // Removable media, a bus of the removable kinds, or a removable drive type.
    bool isRemovableDrive(const String& drive) const;

    // The text without every leading and trailing `c`.
    static String trimmed(const String& text, wchar_t c);
    // A last "/" becomes "\", and "\" is appended when the path ends in neither.
    static String withTrailingBackslash(const String& path);
    // Some drivers report the serial number as hexadecimal digits of byte-swapped 16-bit
    // words: "3231" is "12". A text that does not decode so to printable ASCII is returned
    // as given. Blanks at both ends are removed.
    static String decodeSerialNumber(const String& text);
    // The drive letter of the text: blanks at both ends and a leading "/" dropped, then the
    // first character; empty when nothing is left.
    static String driveLetterOf(const String& drive);

private:
    VolumeEntryPoints entryPoints_;
};

} // namespace tavu::win32
