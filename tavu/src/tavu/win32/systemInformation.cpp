#include "tavu/win32/systemInformation.h"

#include "tavu/CException.h"
#include "tavu/numberConv.h"

#include <iterator>

namespace tavu::win32 {

namespace {

constexpr WORD ArchitectureX86 = 0;
constexpr WORD ArchitectureItanium = 6;
constexpr WORD ArchitectureX64 = 9;
constexpr DWORD PlatformNT = 2;

struct Edition {
    DWORD productType;
    const char* text;
};

constexpr Edition Editions[] = {
    {1, "Ultimate Edition"},
    {2, "Home Basic Edition"},
    {3, "Home Premium Edition"},
    {4, "Enterprise Edition"},
    {6, "Business Edition"},
    {7, "Standard Edition"},
    {8, "Datacenter Edition"},
    {9, "Small Business Server"},
    {10, "Enterprise Edition"},
    {11, "Starter Edition"},
    {12, "Datacenter Edition (core installation)"},
    {13, "Standard Edition (core installation)"},
    {14, "Enterprise Edition (core installation)"},
    {15, "Enterprise Edition for Itanium-based Systems"},
    {17, "Web Server Edition"},
    {18, "Cluster Server Edition"},
    {25, "Small Business Server Premium Edition"},
    {47, "Starter N Edition"},
    {48, "Professional"},
    {49, "Professional N Edition"},
    {66, "Starter E Edition"},
    {67, "Home Basic E Edition"},
    {68, "Premium E Edition"},
    {69, "Professional E Edition"},
    {70, "Enterprise E Edition"},
    {71, "Ultimate E Edition"},
};

}  // namespace

const char* editionText(DWORD productType)
{
    for (const Edition& edition : Editions)
        if (edition.productType == productType) return edition.text;
    return "";
}

namespace {

// Workstation text, other text, by minor version of the 6 family.
constexpr const char* Version6Names[][2] = {
    {"Windows Vista ", "Windows Server 2008 "},
    {"Windows 7 ", "Windows Server 2008 R2 "},
    {"Windows 8 ", "Windows Server 2012 "},
    {"Windows 8.1 ", "Windows Server 2012 R2 "},
    {"Windows 10 ", "Windows 10 Server "},
};

String version5Name(const OSNameFacts& facts)
{
    const OSVERSIONINFOEXW& v = facts.version;
    const WORD suite = v.wSuiteMask;
    const bool workstation = v.wProductType == VER_NT_WORKSTATION;
    String name;
    switch (v.dwMinorVersion) {
    case 2:
        if (facts.serverR2) name += "Windows Server 2003 R2, ";
        else if (suite & 0x2000) name += "Windows Storage Server 2003";
        else if (suite & 0x8000) name += "Windows Home Server";
        else if (workstation && facts.architecture == ArchitectureX64) name += "Windows XP Professional x64 Edition";
        else name += "Windows Server 2003, ";
        if (workstation) break;
        if (facts.architecture == ArchitectureItanium) {
            if (suite & 0x80) name += "Datacenter Edition for Itanium-based Systems";
            else if (suite & 0x2) name += "Enterprise Edition for Itanium-based Systems";
        } else if (facts.architecture == ArchitectureX64) {
            if (suite & 0x80) name += "Datacenter x64 Edition";
            else if (suite & 0x2) name += "Enterprise x64 Edition";
            else name += "Standard x64 Edition";
        } else {
            if (suite & 0x4000) name += "Compute Cluster Edition";
            else if (suite & 0x80) name += "Datacenter Edition";
            else if (suite & 0x2) name += "Enterprise Edition";
            else if (suite & 0x400) name += "Web Edition";
            else name += "Standard Edition";
        }
        break;
    case 1:
        name += "Windows XP ";
        name += (suite & 0x200) ? "Home Edition" : "Professional";
        break;
    case 0:
        name += "Windows 2000 ";
        if (workstation) name += "Professional";
        else if (suite & 0x80) name += "Datacenter Server";
        else if (suite & 0x2) name += "Advanced Server";
        else name += "Server";
        break;
    default:
        break;
    }
    return name;
}

} // namespace

String buildOSName(const OSNameFacts& facts)
{
    const OSVERSIONINFOEXW& v = facts.version;
    if (v.dwPlatformId != PlatformNT && v.dwMajorVersion <= 4) throw CException(String("Unsupported OS"), String(""));
    String name("Microsoft ");
    const bool workstation = v.wProductType == VER_NT_WORKSTATION;
    if (v.dwMajorVersion == 5) {
        name += version5Name(facts);
    } else if (v.dwMajorVersion == 6 || v.dwMajorVersion == 10) {
        if (v.dwMajorVersion == 10) name += workstation ? "Windows 10 " : "Windows 10 Server ";
        else if (v.dwMinorVersion < std::size(Version6Names)) name += Version6Names[v.dwMinorVersion][workstation ? 0 : 1];
        name += editionText(facts.productType);
    }
    if (v.szCSDVersion[0] != L'\0') name += String(" ") + String(static_cast<const wchar_t*>(v.szCSDVersion));
    name += String(" (build ") + toString(static_cast<std::int64_t>(v.dwBuildNumber)) + ")";
    if (v.dwMajorVersion >= 6) {
        if (facts.architecture == ArchitectureX64) name += ", 64-bit";
        else if (facts.architecture == ArchitectureX86) name += ", 32-bit";
    }
    return name;
}

OSNameFacts readOSNameFacts(const OSVERSIONINFOEXW& version)
{
    OSNameFacts facts;
    facts.version = version;
    SYSTEM_INFO info{};
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    using NativeInfo = void(WINAPI*)(SYSTEM_INFO*);
    auto native = reinterpret_cast<NativeInfo>(reinterpret_cast<void*>(GetProcAddress(kernel, "GetNativeSystemInfo")));
    if (native) native(&info);
    else GetSystemInfo(&info);
    facts.architecture = info.wProcessorArchitecture;
    facts.serverR2 = GetSystemMetrics(SM_SERVERR2) != 0;
    if (version.dwMajorVersion == 6 || version.dwMajorVersion == 10) {
        using ProductInfo = BOOL(WINAPI*)(DWORD, DWORD, DWORD, DWORD, DWORD*);
        auto product = reinterpret_cast<ProductInfo>(reinterpret_cast<void*>(GetProcAddress(kernel, "GetProductInfo")));
        DWORD type = 0;
        if (product && product(version.dwMajorVersion, version.dwMinorVersion, 0, 0, &type)) facts.productType = type;
    }
    return facts;
}

DWORD executionStateFor(std::uint32_t flags)
{
    DWORD state = 0;
    if (flags & 0x2) state |= ES_CONTINUOUS;
    if (flags & 0x4) state |= ES_DISPLAY_REQUIRED;
    if (flags & 0x8) state |= ES_SYSTEM_REQUIRED;
    return state;
}

} // namespace tavu::win32
