#include "core/OsQueries.h"

#include "core/Win32.h"
#include "tavu/win32/systemInformation.h"

#include <cstring>
#include <cwchar>

namespace {

constexpr DWORD kProductTypeWorkstation = 1;  // VER_NT_WORKSTATION
constexpr DWORD kPlatformNt = 2;              // VER_PLATFORM_WIN32_NT
constexpr std::uint16_t kArchX86 = 0;
constexpr std::uint16_t kArchItanium = 6;
constexpr std::uint16_t kArchAmd64 = 9;
constexpr char kUnsupported[] = "unsupported Windows verison. (Windows is older than W2000)";

// Suite-mask bits of the Windows SDK.
constexpr unsigned kSuiteEnterprise = 0x2;
constexpr unsigned kSuiteDatacenter = 0x80;
constexpr unsigned kSuitePersonal = 0x200;
constexpr unsigned kSuiteBlade = 0x400;
constexpr unsigned kSuiteStorageServer = 0x2000;
constexpr unsigned kSuiteComputeServer = 0x4000;
constexpr unsigned kSuiteHomeServer = 0x8000;

template <class F> F lookup(const wchar_t* module, const char* name)
{
    HMODULE h = GetModuleHandleW(module);
    return h ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(h, name))) : nullptr;
}

void copyVersion(const OSVERSIONINFOEXW& v, bool extended, OsVersionInfo* out)
{
    out->major = v.dwMajorVersion;
    out->minor = v.dwMinorVersion;
    out->build = v.dwBuildNumber;
    out->platformId = v.dwPlatformId;
    if (extended) {
        out->suiteMask = v.wSuiteMask;
        out->productType = v.wProductType;
    }
    std::wcsncpy(out->servicePack, v.szCSDVersion, std::size(out->servicePack) - 1);
}

// Tries the extended record, then the basic one; 0 when the call worked with the extended one,
// 1 with the basic one, -1 when neither did.
template <class Call> int askVersion(Call call, OSVERSIONINFOEXW* v)
{
    *v = {};
    v->dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    if (call(v))
        return 0;
    *v = {};
    v->dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    return call(v) ? 1 : -1;
}

const char* const kVersion6Workstation[] = {"Windows Vista ", "Windows 7 ", "Windows 8 ", "Windows 8.1 ", "Windows 10 "};
const char* const kVersion6Server[] = {"Windows Server 2008 ", "Windows Server 2008 R2 ", "Windows Server 2012 ",
                                       "Windows Server 2012 R2 ", "Windows 10 Server "};

void appendVersion6(const OsVersionInfo& v, const OsNameFacts& facts, std::string& name)
{
    const bool workstation = v.productType == kProductTypeWorkstation;
    if (v.minor < std::size(kVersion6Workstation))
        name += workstation ? kVersion6Workstation[v.minor] : kVersion6Server[v.minor];
    const char* edition = tavu::win32::editionText(facts.productInfoType);
    if (*edition)
        name += edition;
    else
        name += "Edition Code: " + std::to_string(facts.productInfoType);
}

void appendVersion5(const OsVersionInfo& v, const OsNameFacts& facts, std::string& name)
{
    const bool workstation = v.productType == kProductTypeWorkstation;
    const unsigned suite = v.suiteMask;
    if (v.minor == 2) {
        if (facts.serverR2)
            name += "Windows Server 2003 R2, ";
        else if (suite & kSuiteStorageServer)
            name += "Windows Storage Server 2003";
        else if (suite & kSuiteHomeServer)
            name += "Windows Home Server";
        else if (workstation && facts.architecture == kArchAmd64)
            name += "Windows XP Professional x64 Edition";
        else
            name += "Windows Server 2003, ";
        if (workstation)
            return;
        if (facts.architecture == kArchItanium) {
            if (suite & kSuiteDatacenter)
                name += "Datacenter Edition for Itanium-based Systems";
            else if (suite & kSuiteEnterprise)
                name += "Enterprise Edition for Itanium-based Systems";
        } else if (facts.architecture == kArchAmd64) {
            name += suite & kSuiteDatacenter   ? "Datacenter x64 Edition"
                    : suite & kSuiteEnterprise ? "Enterprise x64 Edition"
                                               : "Standard x64 Edition";
        } else {
            name += suite & kSuiteComputeServer ? "Compute Cluster Edition"
                    : suite & kSuiteDatacenter  ? "Datacenter Edition"
                    : suite & kSuiteEnterprise  ? "Enterprise Edition"
                    : suite & kSuiteBlade       ? "Web Edition"
                                                : "Standard Edition";
        }
    } else if (v.minor == 1) {
        name += "Windows XP ";
        name += suite & kSuitePersonal ? "Home Edition" : "Professional";
    } else if (v.minor == 0) {
        name += "Windows 2000 ";
        name += workstation                  ? "Professional"
                : suite & kSuiteDatacenter   ? "Datacenter Server"
                : suite & kSuiteEnterprise   ? "Advanced Server"
                                             : "Server";
    }
}

bool memoryStatus(MEMORYSTATUSEX* status)
{
    *status = {};
    status->dwLength = sizeof(MEMORYSTATUSEX);
    return GlobalMemoryStatusEx(status) != FALSE;
}

} // namespace

bool GetOsVersion(OsVersionInfo* out)
{
    *out = {};
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    if (auto rtlGetVersion = lookup<RtlGetVersionFn>(L"ntdll.dll", "RtlGetVersion")) {
        OSVERSIONINFOEXW v;
        const int form = askVersion([&](OSVERSIONINFOEXW* p) { return rtlGetVersion(p) >= 0; }, &v);
        if (form >= 0) {
            copyVersion(v, form == 0, out);
            return true;
        }
    }
    OSVERSIONINFOEXW v;
    const int form = askVersion(
        [](OSVERSIONINFOEXW* p) { return GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(p)) != FALSE; }, &v);
    if (form < 0)
        return false;
    copyVersion(v, form == 0, out);
    // Without a manifest GetVersionExW calls 8.1 a 6.2.
    OSVERSIONINFOEXW probe{};
    probe.dwOSVersionInfoSize = sizeof probe;
    probe.dwMajorVersion = 6;
    probe.dwMinorVersion = 3;
    probe.wServicePackMajor = 0;
    const DWORD mask = VER_MINORVERSION | VER_MAJORVERSION | VER_SERVICEPACKMAJOR;
    ULONGLONG condition = 0;
    condition = VerSetConditionMask(condition, VER_MAJORVERSION, VER_EQUAL);
    condition = VerSetConditionMask(condition, VER_MINORVERSION, VER_EQUAL);
    condition = VerSetConditionMask(condition, VER_SERVICEPACKMAJOR, VER_EQUAL);
    if (VerifyVersionInfoW(&probe, mask, condition))
        out->minor = 3;
    return true;
}

bool BuildOsDisplayName(const OsVersionInfo& v, const OsNameFacts& facts, std::string* out)
{
    out->clear();
    if (v.platformId != kPlatformNt || v.major <= 4) {
        *out = kUnsupported;
        return false;
    }
    std::string name = "Microsoft ";
    if (v.major == 10)
        name += v.productType == kProductTypeWorkstation ? "Windows 10 " : "Windows 10 Server ";
    else if (v.major == 6)
        appendVersion6(v, facts, name);
    else if (v.major == 5)
        appendVersion5(v, facts, name);
    if (v.servicePack[0]) {
        const int n = WideCharToMultiByte(CP_THREAD_ACP, 0, v.servicePack, -1, nullptr, 0, nullptr, nullptr);
        if (n > 1) {
            std::string pack(std::size_t(n), '\0');
            WideCharToMultiByte(CP_THREAD_ACP, 0, v.servicePack, -1, pack.data(), n, nullptr, nullptr);
            pack.resize(std::size_t(n - 1));
            name += ' ';
            name += pack;
        }
    }
    name += " (build " + std::to_string(v.build) + ")";
    if (v.major >= 6) {
        if (facts.architecture == kArchAmd64)
            name += ", 64-bit";
        else if (facts.architecture == kArchX86)
            name += ", 32-bit";
    }
    *out = std::move(name);
    return true;
}

bool GetOsDisplayName(std::string* out)
{
    out->clear();
    OsVersionInfo version;
    if (!GetOsVersion(&version))
        return false;
    OsNameFacts facts;
    SYSTEM_INFO system{};
    using GetNativeSystemInfoFn = void(WINAPI*)(SYSTEM_INFO*);
    if (auto native = lookup<GetNativeSystemInfoFn>(L"kernel32.dll", "GetNativeSystemInfo"))
        native(&system);
    else
        GetSystemInfo(&system);
    facts.architecture = system.wProcessorArchitecture;
    if (version.major == 6) {
        using GetProductInfoFn = BOOL(WINAPI*)(DWORD, DWORD, DWORD, DWORD, DWORD*);
        DWORD type = 0;
        if (auto productInfo = lookup<GetProductInfoFn>(L"kernel32.dll", "GetProductInfo"))
            if (!productInfo(version.major, version.minor, 0, 0, &type))
                type = 0;
        facts.productInfoType = type;
    }
    facts.serverR2 = version.major == 5 && GetSystemMetrics(SM_SERVERR2) != 0;
    return BuildOsDisplayName(version, facts, out);
}

std::string GetUserLocaleIsoCode()
{
    constexpr int kCapacity = 32;
    char buffer[kCapacity] = {};
    const LCID locale = GetUserDefaultLCID();
    if (GetLocaleInfoA(locale, LOCALE_SISO639LANGNAME, buffer, kCapacity) == 0) {
        buffer[0] = '\0';
        char abbreviation[kCapacity] = {};
        if (GetLocaleInfoA(locale, LOCALE_SABBREVLANGNAME, abbreviation, kCapacity) != 0) {
            std::strncpy(buffer, abbreviation, 2);
            buffer[2] = '\0';
        }
    }
    std::string code = buffer;
    const std::size_t language = code.size();
    code += '-';
    char country[kCapacity] = {};
    const int room = kCapacity - int(code.size());
    if (GetLocaleInfoA(locale, LOCALE_SISO3166CTRYNAME, country, room) != 0)
        code += country;
    else if (GetLocaleInfoA(locale, LOCALE_SABBREVCTRYNAME, country, room) != 0 && std::strlen(country) == 2)
        code += country;
    if (code.size() == language + 1)
        code.resize(language);
    for (char& c : code)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return code;
}

std::uint64_t GetTotalPhysicalMemory()
{
    MEMORYSTATUSEX s;
    return memoryStatus(&s) ? s.ullTotalPhys : 0;
}

std::uint64_t GetAvailablePhysicalMemory()
{
    MEMORYSTATUSEX s;
    return memoryStatus(&s) ? s.ullAvailPhys : 0;
}

std::uint64_t GetTotalVirtualMemory()
{
    MEMORYSTATUSEX s;
    return memoryStatus(&s) ? s.ullTotalVirtual : 0;
}

std::uint64_t GetAvailableVirtualMemory()
{
    MEMORYSTATUSEX s;
    return memoryStatus(&s) ? s.ullAvailVirtual : 0;
}

std::uint64_t GetAvailableExtendedVirtualMemory()
{
    MEMORYSTATUSEX s;
    return memoryStatus(&s) ? s.ullAvailExtendedVirtual : 0;
}

bool IsUserAdmin(std::int32_t* isMember)
{
    using AllocateFn = BOOL(WINAPI*)(PSID_IDENTIFIER_AUTHORITY, BYTE, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                                     DWORD, PSID*);
    using CheckFn = BOOL(WINAPI*)(HANDLE, PSID, PBOOL);
    using FreeFn = PVOID(WINAPI*)(PSID);
    // Loaded, not imported: the library runs where advapi32 lacks the membership check.
    HMODULE advapi = LoadLibraryA("advapi32.dll");
    if (!advapi)
        return false;
    auto find = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(advapi, name)); };
    auto allocate = reinterpret_cast<AllocateFn>(find("AllocateAndInitializeSid"));
    auto check = reinterpret_cast<CheckFn>(find("CheckTokenMembership"));
    auto freeSid = reinterpret_cast<FreeFn>(find("FreeSid"));
    bool asked = false;
    if (allocate && check && freeSid) {
        asked = true;
        SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
        PSID administrators = nullptr;
        *isMember = 0;
        if (allocate(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators)) {
            BOOL member = FALSE;
            *isMember = check(nullptr, administrators, &member) && member ? 1 : 0;
            freeSid(administrators);
        }
    }
    FreeLibrary(advapi);
    return asked;
}
