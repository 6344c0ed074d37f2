#include "tavu/win32/CVolumeManager.h"

#include "tavu/CConstArray.h"
#include "tavu/CError.h"
#include "tavu/IConstEnum.h"
#include "tavu/IString.h"
#include "tavu/localize.h"
#include "tavu/stringConv.h"
#include "tavu/win32/FileHandle.h"
#include "tavu/win32/makeEmptyConstArray.h"
#include "tavu/win32/win32Error.h"

#include <cstring>
#include <memory>
#include <vector>

namespace tavu::win32 {

namespace {

constexpr DWORD LogicalDriveBufferLength = 2000;
constexpr DWORD VolumeNameBufferLength = 260;
constexpr DWORD VolumeLabelBufferLength = 1000;
constexpr std::int32_t MinimumVolumePathLength = 260;
constexpr DWORD MountPointBufferExtra = 101;
constexpr DWORD PathNamesBufferExtra = 1000;
constexpr DWORD IoctlStorageQueryProperty = 0x2D1400;
constexpr DWORD StorageDeviceProperty = 0;
constexpr DWORD PropertyStandardQuery = 0;

// The bus types whose disks can be taken away while the machine runs.
constexpr std::uint32_t RemovableBusTypes[] = {4 /* IEEE 1394 */, 6 /* Fibre Channel */, 7 /* USB */,
                                               12 /* SD */, 13 /* MMC */};

template <class F> void lookUp(HMODULE module, const char* name, F& out)
{
    out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

CVolumeManager::VolumeEntryPoints kernelEntryPoints()
{
    CVolumeManager::VolumeEntryPoints e;
    HMODULE kernel = LoadLibraryA("kernel32.dll");
    if (!kernel) return e;
    lookUp(kernel, "GetDiskFreeSpaceExW", e.getDiskFreeSpaceEx);
    lookUp(kernel, "GetVolumeNameForVolumeMountPointW", e.getVolumeNameForVolumeMountPoint);
    lookUp(kernel, "GetVolumePathNameW", e.getVolumePathName);
    lookUp(kernel, "FindFirstVolumeW", e.findFirstVolume);
    lookUp(kernel, "FindNextVolumeW", e.findNextVolume);
    lookUp(kernel, "FindVolumeClose", e.findVolumeClose);
    lookUp(kernel, "GetVolumePathNamesForVolumeNameW", e.getVolumePathNamesForVolumeName);
    return e;
}

const wchar_t* wide(const String& terminated)
{
    return wideText(terminated);
}

// One element per text of a NUL-separated list ended by an empty text, read no further than
// `length` characters.
P<IConstEnum> multiTextEnum(const wchar_t* texts, std::size_t length)
{
    P<IConstArray> array = makeEmptyConstArray();
    std::size_t at = 0;
    while (at < length && texts[at] != L'\0') {
        std::size_t end = at;
        while (end < length && texts[end] != L'\0') ++end;
        String text = fromWChar(texts + at, static_cast<std::int32_t>(end - at));
        array->append(text.get());
        at = end + 1;
    }
    return array->getConstEnum();
}

[[noreturn]] void throwStorageError(const String& letter, const String& message)
{
    String text = localize(String("tavu.CVolumeManager.GetStoragePropertiesFailed"),
                           String("Error while retrieving storage properties for drive '%DRIVE%' (%MSG%)."))
                      .replaceAll(String("%DRIVE%"), letter)
                      .replaceAll(String("%MSG%"), message);
    throw CError(text, String());
}

std::uint32_t readU32(const std::uint8_t* buffer, std::uint32_t size, std::uint32_t offset)
{
    if (offset + 4 > size) return 0;
    std::uint32_t value;
    std::memcpy(&value, buffer + offset, 4);
    return value;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The printable ASCII byte of a pair of hexadecimal digits, or -1.
int decodePair(char high, char low)
{
    int h = hexDigit(high);
    int l = hexDigit(low);
    if (h < 0 || l < 0) return -1;
    int byte = h * 16 + l;
    return byte >= 32 && byte <= 126 ? byte : -1;
}

} // namespace

CVolumeManager::CVolumeManager() : entryPoints_(kernelEntryPoints()) {}

CVolumeManager::CVolumeManager(const VolumeEntryPoints& entryPoints) : entryPoints_(entryPoints) {}

String CVolumeManager::trimmed(const String& text, wchar_t c)
{
    String w = toWChar(text);
    const wchar_t* p = wide(w);
    std::int32_t begin = 0;
    std::int32_t end = w.length();
    while (begin < end && p[begin] == c) ++begin;
    while (end > begin && p[end - 1] == c) --end;
    if (begin == 0 && end == w.length()) return text;
    return fromWChar(p + begin, end - begin);
}

String CVolumeManager::withTrailingBackslash(const String& path)
{
    String w = toWChar(path);
    std::int32_t n = w.length();
    if (n > 0 && wide(w)[n - 1] == L'\\') return path;
    if (n > 0 && wide(w)[n - 1] == L'/') return fromWChar(wide(w), n - 1) + L"\\";
    return w + L"\\";
}

String CVolumeManager::driveLetterOf(const String& drive)
{
    String w = toWChar(trimmed(drive, L' '));
    const wchar_t* p = wide(w);
    std::int32_t n = w.length();
    std::int32_t at = 0;
    if (n > 0 && p[0] == L'/') at = 1;
    if (at >= n) return String(L"");
    return fromWChar(p + at, 1);
}

String CVolumeManager::decodeSerialNumber(const String& text)
{
    String narrow = toCodePage(text);
    const char* p = narrowText(narrow);
    std::size_t n = static_cast<std::size_t>(narrow.byteLength());
    String result = text;
    if (n % 4 == 0) {
        std::string decoded;
        decoded.reserve(n / 2);
        bool ok = true;
        for (std::size_t at = 0; ok && at < n; at += 4) {
            int second = decodePair(p[at + 2], p[at + 3]);
            int first = decodePair(p[at], p[at + 1]);
            ok = first >= 0 && second >= 0;
            if (ok) {
                decoded.push_back(static_cast<char>(second));
                decoded.push_back(static_cast<char>(first));
            }
        }
        if (ok) result = fromCodePage(decoded.data(), static_cast<std::int32_t>(decoded.size()));
    }
    return trimmed(result, L' ');
}

P<IConstEnum> CVolumeManager::getLogicalDrives() const
{
    std::vector<wchar_t> buffer(LogicalDriveBufferLength, L'\0');
    DWORD length = GetLogicalDriveStringsW(LogicalDriveBufferLength, buffer.data());
    if (length == 0) throwWin32Error(GetLastError(), String(), nullptr);
    return multiTextEnum(buffer.data(), buffer.size());
}

std::uint32_t CVolumeManager::getDriveType(const String& drive) const
{
    String root = toWChar(driveLetterOf(drive) + L":\\");
    return GetDriveTypeW(wide(root));
}

void CVolumeManager::getFreeSpace(const String& path, std::uint64_t* availableToCaller, std::uint64_t* free) const
{
    String root = toWChar(withTrailingBackslash(path));
    std::uint64_t available = 0;
    std::uint64_t freeBytes = 0;
    if (entryPoints_.getDiskFreeSpaceEx) {
        ULARGE_INTEGER a{};
        ULARGE_INTEGER f{};
        if (!entryPoints_.getDiskFreeSpaceEx(wide(root), &a, nullptr, &f)) throwWin32Error(GetLastError(), String(), nullptr);
        available = a.QuadPart;
        freeBytes = f.QuadPart;
    } else {
        DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
        if (!GetDiskFreeSpaceW(wide(root), &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters))
            throwWin32Error(GetLastError(), String(), nullptr);
        available = freeBytes = std::uint64_t{sectorsPerCluster} * bytesPerSector * freeClusters;
    }
    if (availableToCaller) *availableToCaller = available;
    if (free) *free = freeBytes;
}

String CVolumeManager::getVolumePathName(const String& path) const
{
    if (!entryPoints_.getVolumePathName) return String(L"");
    String w = toWChar(path);
    std::int32_t n = std::max(2 * w.length(), MinimumVolumePathLength);
    std::vector<wchar_t> buffer(static_cast<std::size_t>(n) + 3, L'\0');
    if (!entryPoints_.getVolumePathName(wide(w), buffer.data(), static_cast<DWORD>(n) + 2)) return String(L"");
    return fromWChar(buffer.data());
}

String CVolumeManager::getVolumeNameForMountPoint(const String& path) const
{
    if (!entryPoints_.getVolumeNameForVolumeMountPoint) return String(L"");
    String p = toWChar(withTrailingBackslash(path));
    std::size_t length = static_cast<std::size_t>(p.length()) + MountPointBufferExtra;
    std::vector<wchar_t> buffer(length + 2, L'\0');
    if (!entryPoints_.getVolumeNameForVolumeMountPoint(wide(p), buffer.data(), static_cast<DWORD>(length))) {
        // The volume object reads the code to tell a missing path from a path without volume.
        DWORD error = GetLastError();
        String none(L"");
        SetLastError(error);
        return none;
    }
    return fromWChar(buffer.data());
}

P<IConstEnum> CVolumeManager::getVolumePathNames(const String& volume) const
{
    if (!entryPoints_.getVolumePathNamesForVolumeName) return nullptr;
    String v = toWChar(volume);
    DWORD needed = 0;
    if (entryPoints_.getVolumePathNamesForVolumeName(wide(v), nullptr, 0, &needed)) return makeEmptyConstArray()->getConstEnum();
    DWORD error = GetLastError();
    if (error != ERROR_MORE_DATA) throwWin32Error(error, String(), nullptr);
    std::vector<wchar_t> buffer(static_cast<std::size_t>(needed) + PathNamesBufferExtra + 1, L'\0');
    if (!entryPoints_.getVolumePathNamesForVolumeName(wide(v), buffer.data(), needed + PathNamesBufferExtra, &needed))
        throwWin32Error(GetLastError(), String(), nullptr);
    return multiTextEnum(buffer.data(), buffer.size());
}

P<IConstEnum> CVolumeManager::getVolumeNames() const
{
    if (!entryPoints_.findFirstVolume || !entryPoints_.findNextVolume || !entryPoints_.findVolumeClose) return nullptr;
    P<IConstArray> array = makeEmptyConstArray();
    wchar_t buffer[VolumeNameBufferLength + 1] = {};
    HANDLE search = entryPoints_.findFirstVolume(buffer, VolumeNameBufferLength);
    if (search == INVALID_HANDLE_VALUE) return array->getConstEnum();
    do {
        buffer[VolumeNameBufferLength] = L'\0';
        String name = fromWChar(buffer);
        array->append(name.get());
    } while (entryPoints_.findNextVolume(search, buffer, VolumeNameBufferLength));
    entryPoints_.findVolumeClose(search);
    return array->getConstEnum();
}

String CVolumeManager::getVolumeLabel(const String& root) const
{
    String r = toWChar(root);
    std::vector<wchar_t> label(VolumeLabelBufferLength + 1, L'\0');
    if (!GetVolumeInformationW(wide(r), label.data(), VolumeLabelBufferLength, nullptr, nullptr, nullptr, nullptr, 0))
        throwWin32Error(GetLastError(), String(), nullptr);
    return fromWChar(label.data());
}

void CVolumeManager::getStorageDeviceDescriptor(const String& drive, void* buffer, std::uint32_t size) const
{
    String letter = toWChar(driveLetterOf(drive));
    wchar_t c = letter.length() == 1 ? wide(letter)[0] : L'\0';
    if (c < L'A' || c > L'Z') throwStorageError(letter, String("Invalid drive letter"));
    String device = toWChar(String(L"\\\\.\\") + letter + L":");
    FileHandle handle(CreateFileW(wide(device), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!handle.isValid()) throwStorageError(letter, getWin32ErrorText(GetLastError()));
    std::memset(buffer, 0, size);
    DWORD query[3] = {StorageDeviceProperty, PropertyStandardQuery, 0};
    DWORD returned = 0;
    BOOL ok = DeviceIoControl(handle.get(), IoctlStorageQueryProperty, query, sizeof query, buffer, size, &returned, nullptr);
    DWORD error = GetLastError();
    handle.close();
    if (!ok) throwStorageError(letter, getWin32ErrorText(error));
}

String CVolumeManager::getSerialNumber(const String& drive) const
{
    std::vector<std::uint8_t> buffer(DescriptorBufferSize, 0);
    getStorageDeviceDescriptor(drive, buffer.data(), DescriptorBufferSize);
    std::uint32_t offset = readU32(buffer.data(), DescriptorBufferSize, DescriptorSerialNumberOffset);
    if (offset == 0 || offset >= DescriptorBufferSize) return String(L"");
    const char* text = reinterpret_cast<const char*>(buffer.data() + offset);
    std::size_t length = strnlen(text, DescriptorBufferSize - offset);
    String serial = trimmed(fromCodePage(text, static_cast<std::int32_t>(length)), L' ');
    String w = toWChar(serial);
    std::int32_t n = w.length();
    std::int32_t control = 0;
    while (control < n && wide(w)[control] < 32) ++control;
    if (control == n) return String(L"");
    return decodeSerialNumber(fromWChar(wide(w) + control, n - control));
}

bool CVolumeManager::isCDROMDrive(const String& drive) const
{
    return getDriveType(drive) == DRIVE_CDROM;
}

bool CVolumeManager::isRemoteDrive(const String& drive) const
{
    return getDriveType(drive) == DRIVE_REMOTE;
}

bool CVolumeManager::isRemovableDrive(const String& drive) const
{
    std::vector<std::uint8_t> buffer(DescriptorBufferSize, 0);
    getStorageDeviceDescriptor(drive, buffer.data(), DescriptorBufferSize);
    if (buffer[DescriptorRemovableMediaOffset] != 0) return true;
    std::uint32_t bus = readU32(buffer.data(), DescriptorBufferSize, DescriptorBusTypeOffset);
    for (std::uint32_t removable : RemovableBusTypes)
        if (bus == removable) return true;
    return getDriveType(drive) == DRIVE_REMOVABLE;
}

} // namespace tavu::win32
