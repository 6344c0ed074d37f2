// The system object's answers about the machine, the operating system, the user and the
// process, and the two slots that use the shell's file associations.
#include "tavu/win32/CSystem.h"

#include "tavu/CArray.h"
#include "tavu/CException.h"
#include "tavu/IFileSystemManager.h"
#include "tavu/IPathes.h"
#include "tavu/stringConv.h"
#include "tavu/win32/CDisplayInformation.h"
#include "tavu/win32/CFileInformation.h"
#include "tavu/win32/CProcessorInformation.h"
#include "tavu/win32/LibraryHandle.h"
#include "tavu/win32/systemInformation.h"
#include "tavu/win32/versionTests.h"
#include "tavu/win32/win32Error.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <memory>
#include <vector>

namespace tavu::win32 {

namespace {

constexpr int LocaleNameUnits = 85;
constexpr DWORD ComputerNameUnits = 260;
constexpr DWORD NameSamCompatible = 2;
constexpr DWORD FallbackNameSize = 1000;
constexpr DWORD ExtraNameUnits = 10;
constexpr DWORD AssociationUnits = 260;
constexpr std::int32_t DisplaysCapacity = 10;
constexpr DWORD ExtendedVersionRecord = sizeof(OSVERSIONINFOEXW);
constexpr DWORD PlainVersionRecord = sizeof(OSVERSIONINFOW);
constexpr int DigitizerReady = 0x80;
constexpr int DigitizerIntegratedTouch = 0x01;
constexpr int DigitizerMultiInput = 0x40;

// -1 until the first question; then 0 or 1 for the life of the process.
std::int32_t dpiAwareCache = -1;

template <class Query> String localeName(Query query, const char* failure)
{
    wchar_t buffer[LocaleNameUnits] = {};
    int count = query(buffer, LocaleNameUnits);
    if (count <= 0) throw CException(String(failure), String(""));
    int begin = 0;
    int end = count;
    while (begin < end && buffer[begin] == L'\0') ++begin;
    while (end > begin && buffer[end - 1] == L'\0') --end;
    return fromWChar(buffer + begin, end - begin);
}

bool readVersionRecord(OSVERSIONINFOEXW& record)
{
    using RtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    auto rtl = reinterpret_cast<RtlGetVersion>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetVersion")));
    for (DWORD size : {ExtendedVersionRecord, PlainVersionRecord}) {
        record = OSVERSIONINFOEXW{};
        record.dwOSVersionInfoSize = size;
        if (rtl && rtl(&record) == 0) return true;
    }
    for (DWORD size : {ExtendedVersionRecord, PlainVersionRecord}) {
        record = OSVERSIONINFOEXW{};
        record.dwOSVersionInfoSize = size;
        if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&record))) return true;
    }
    return false;
}

using GetProcessDpiAwarenessFunction = HRESULT(WINAPI*)(HANDLE, int*);

} // namespace

String CSystem::getUserLanguage()
{
    return localeName(GetUserDefaultLocaleName, "Unable to determine the user language of the system");
}

String CSystem::getSystemLanguage()
{
    return localeName(GetSystemDefaultLocaleName,
                      "Unable to determine the system language of the system");
}

String CSystem::getComputerName()
{
    wchar_t buffer[ComputerNameUnits] = {};
    DWORD size = ComputerNameUnits;
    if (!GetComputerNameW(buffer, &size)) return String("");
    return fromWChar(buffer, static_cast<std::int32_t>(size));
}

std::uint32_t CSystem::getProcessId()
{
    return GetCurrentProcessId();
}

COSVersionInfo CSystem::getOSVersion()
{
    OSVERSIONINFOEXW record{};
    if (!readVersionRecord(record))
        throw CException(String("Failed to get the version of of the operating system"), String(""));
    String name = buildOSName(readOSNameFacts(record));
    return COSVersionInfo(name, static_cast<std::int32_t>(record.dwMajorVersion),
                          static_cast<std::int32_t>(record.dwMinorVersion), 0,
                          static_cast<std::int32_t>(record.dwBuildNumber));
}

MemoryStatus CSystem::getMemoryStatus()
{
    MEMORYSTATUSEX record{};
    record.dwLength = sizeof record;
    MemoryStatus status;
    if (!GlobalMemoryStatusEx(&record)) return status;
    status.totalVirtual = record.ullTotalVirtual;
    status.availableVirtual = record.ullAvailVirtual;
    status.totalPhysical = record.ullTotalPhys;
    status.availablePhysical = record.ullAvailPhys;
    return status;
}

std::uint32_t CSystem::getProcessorCount()
{
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors;
}

P<IProcessorInformation> CSystem::getProcessorInformation()
{
    return P<IProcessorInformation>::adopt(new CProcessorInformation);
}

String CSystem::getUserName()
{
    if (getUserNameEx_) {
        ULONG size = 0;
        if (getUserNameEx_(NameSamCompatible, nullptr, &size)) size = FallbackNameSize;
        else if (GetLastError() != ERROR_MORE_DATA) throwWin32Error(GetLastError(), String(), nullptr);
        std::vector<wchar_t> buffer(size + ExtraNameUnits + 1, L'\0');
        ULONG capacity = size + ExtraNameUnits;
        if (!getUserNameEx_(NameSamCompatible, buffer.data(), &capacity))
            throwWin32Error(GetLastError(), String(), nullptr);
        return String(static_cast<const wchar_t*>(buffer.data()));
    }
    DWORD size = 0;
    if (!GetUserNameA(nullptr, &size) && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        throwWin32Error(GetLastError(), String(), nullptr);
    std::vector<char> buffer(size + ExtraNameUnits + 1, '\0');
    DWORD capacity = size + ExtraNameUnits;
    if (!GetUserNameA(buffer.data(), &capacity)) throwWin32Error(GetLastError(), String(), nullptr);
    return fromCodePage(buffer.data());
}

bool CSystem::hasTouchInput()
{
    if (isWindowsXPFamily()) return false;
    int digitizer = GetSystemMetrics(SM_DIGITIZER);
    return (digitizer & DigitizerReady) && (digitizer & (DigitizerIntegratedTouch | DigitizerMultiInput));
}

P<IArray> CSystem::getDisplayInformation()
{
    P<CArray> displays = makeArray(__FILE__, __LINE__, DisplaysCapacity);
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    for (DWORD index = 0; EnumDisplayDevicesW(nullptr, index, &device, 0) == 1; ++index) {
        if (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)
            displays->append(P<IDisplayInformation>::adopt(new CDisplayInformation(device)).get());
        device = DISPLAY_DEVICEW{};
        device.cb = sizeof device;
    }
    return displays;
}

bool CSystem::keepAwake(std::uint32_t flags)
{
    return SetThreadExecutionState(executionStateFor(flags)) != 0;
}

bool CSystem::isProcessDpiAware()
{
    std::int32_t cached = __atomic_load_n(&dpiAwareCache, __ATOMIC_ACQUIRE);
    if (cached == -1) {
        if (HMODULE shcore = LoadLibraryW(L"Shcore.dll")) {
            auto query = reinterpret_cast<GetProcessDpiAwarenessFunction>(
                reinterpret_cast<void*>(GetProcAddress(shcore, "GetProcessDpiAwareness")));
            int awareness = 0;
            if (query && query(GetCurrentProcess(), &awareness) == S_OK) cached = awareness != 0 ? 1 : 0;
            FreeLibrary(shcore);
        }
    }
    if (cached == -1) {
        if (HMODULE user = LoadLibraryW(L"User32.dll")) {
            using IsAware = BOOL(WINAPI*)();
            auto query = reinterpret_cast<IsAware>(reinterpret_cast<void*>(GetProcAddress(user, "IsProcessDPIAware")));
            if (query) cached = query() == 1 ? 1 : 0;
            FreeLibrary(user);
        }
    }
    if (cached == -1) cached = 0;
    __atomic_store_n(&dpiAwareCache, cached, __ATOMIC_RELEASE);
    return cached == 1;
}

std::int32_t CSystem::getProcessDpiAwareness()
{
    HMODULE shcore = LoadLibraryW(L"Shcore.dll");
    if (!shcore) return 1;
    auto query = reinterpret_cast<GetProcessDpiAwarenessFunction>(
        reinterpret_cast<void*>(GetProcAddress(shcore, "GetProcessDpiAwareness")));
    if (!query) {
        FreeLibrary(shcore);
        return 1;
    }
    int awareness = 0;
    HRESULT result = query(GetCurrentProcess(), &awareness);
    FreeLibrary(shcore);
    if (result == E_INVALIDARG) throwWin32Error(GetLastError(), String(), nullptr);
    return awareness;
}

void CSystem::shellOpen(const IURI& item)
{
    String target = toWChar(toWindowsPath(item, true));
    ShellExecuteW(nullptr, L"open", wideText(target), nullptr, nullptr, SW_SHOWNORMAL);
}

P<IURI> CSystem::getOpeningProgram(const IURI& file)
{
    wchar_t buffer[AssociationUnits] = {};
    String path = toWChar(getPathes()->toWindowsPath(file, false));
    DWORD size = AssociationUnits;
    if (FAILED(AssocQueryStringW(ASSOCF_INIT_DEFAULTTOSTAR, ASSOCSTR_EXECUTABLE, wideText(path), L"open", buffer, &size)))
        return P<IURI>();
    return toURI(String(static_cast<const wchar_t*>(buffer)));
}

P<IFileInformation> CSystem::getFileInformation(const IURI& file)
{
    if (!file.isScheme(String("file"))) return getFileSystemManager()->getFileInformation(file);
    return P<IFileInformation>::adopt(new CFileInformation(file));
}

} // namespace tavu::win32
