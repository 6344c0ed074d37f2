// The Windows display name built from version records, and the queries asked of the running
// system where their answer can be told apart from a wrong one.
#include "core/OsQueries.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>

namespace {

OsVersionInfo version(std::uint32_t major, std::uint32_t minor, std::uint32_t build, std::uint8_t productType,
                      std::uint16_t suite = 0, const wchar_t* pack = L"", std::uint32_t platform = 2)
{
    OsVersionInfo v{};
    v.major = major;
    v.minor = minor;
    v.build = build;
    v.platformId = platform;
    v.productType = productType;
    v.suiteMask = suite;
    std::wcsncpy(v.servicePack, pack, 127);
    return v;
}

TEST(OsDisplayName, IsBuiltFromTheVersionTheEditionAndTheBitness)
{
    constexpr std::uint16_t x86 = 0, itanium = 6, amd64 = 9;
    struct Case {
        const char* what;
        OsVersionInfo v;
        OsNameFacts facts;
        bool ok;
        const char* name;
    };
    const Case cases[] = {
        {"7 with a service pack", version(6, 1, 7601, 1, 0, L"Service Pack 1"), {amd64, 1, false}, true,
         "Microsoft Windows 7 Ultimate Edition Service Pack 1 (build 7601), 64-bit"},
        {"10 gets no edition, so two blanks before the build", version(10, 0, 19045, 1), {amd64, 48, false}, true,
         "Microsoft Windows 10  (build 19045), 64-bit"},
        {"a Windows 10 server", version(10, 0, 17763, 3), {x86, 0, false}, true,
         "Microsoft Windows 10 Server  (build 17763), 32-bit"},
        {"6.5 has no version text: the edition follows directly", version(6, 5, 9000, 1), {x86, 4, false}, true,
         "Microsoft Enterprise Edition (build 9000), 32-bit"},
        {"a product type outside the table", version(6, 0, 6002, 1), {x86, 5, false}, true,
         "Microsoft Windows Vista Edition Code: 5 (build 6002), 32-bit"},
        {"a server of 6.3", version(6, 3, 9600, 3), {amd64, 7, false}, true,
         "Microsoft Windows Server 2012 R2 Standard Edition (build 9600), 64-bit"},
        {"Itanium: no bitness", version(6, 1, 7601, 3), {itanium, 15, false}, true,
         "Microsoft Windows Server 2008 R2 Enterprise Edition for Itanium-based Systems (build 7601)"},
        {"storage server on x86: no separator", version(5, 2, 3790, 3, 0x2000), {x86, 0, false}, true,
         "Microsoft Windows Storage Server 2003Standard Edition (build 3790)"},
        {"R2 before the suite", version(5, 2, 3790, 3, 0x2000 | 0x80), {amd64, 0, true}, true,
         "Microsoft Windows Server 2003 R2, Datacenter x64 Edition (build 3790)"},
        {"XP x64 workstation gets no edition", version(5, 2, 3790, 1), {amd64, 0, false}, true,
         "Microsoft Windows XP Professional x64 Edition (build 3790)"},
        {"XP home", version(5, 1, 2600, 1, 0x200, L"Service Pack 3"), {x86, 0, false}, true,
         "Microsoft Windows XP Home Edition Service Pack 3 (build 2600)"},
        {"2000 advanced server", version(5, 0, 2195, 3, 0x2), {x86, 0, false}, true,
         "Microsoft Windows 2000 Advanced Server (build 2195)"},
        {"NT 4", version(4, 0, 1381, 1), {x86, 0, false}, false,
         "unsupported Windows verison. (Windows is older than W2000)"},
        {"outside the NT family", version(4, 10, 2222, 0, 0, L"", 1), {x86, 0, false}, false,
         "unsupported Windows verison. (Windows is older than W2000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "left over";
        EXPECT_EQ(BuildOsDisplayName(c.v, c.facts, &name), c.ok);
        EXPECT_EQ(name, c.name);
    }
}

TEST(OsQueries, TheRunningSystemsVersionMatchesWhatWindowsReports)
{
    OsVersionInfo v;
    std::memset(&v, 0xCC, sizeof v);
    ASSERT_TRUE(GetOsVersion(&v));
    OSVERSIONINFOW reported{};
    reported.dwOSVersionInfoSize = sizeof reported;
    ASSERT_TRUE(GetVersionExW(&reported));
    EXPECT_EQ(v.platformId, 2u);
    EXPECT_EQ(v.build, reported.dwBuildNumber);
    EXPECT_GE(v.major, reported.dwMajorVersion);
    EXPECT_NE(v.productType, 0) << "the extended record was read";
    EXPECT_LT(std::wcslen(v.servicePack), 128u) << "the record was zeroed before it was filled";

    std::string name;
    ASSERT_TRUE(GetOsDisplayName(&name));
    EXPECT_EQ(name.rfind("Microsoft Windows ", 0), 0u) << name;
    EXPECT_NE(name.find(" (build " + std::to_string(v.build) + ")"), std::string::npos) << name;
}

TEST(OsQueries, TheAdministratorTestAndTheMemoryFigures)
{
    std::int32_t member = 7;
    ASSERT_TRUE(IsUserAdmin(&member)) << "advapi32 offers the three functions";
    EXPECT_TRUE(member == 0 || member == 1);

    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_EQ(GetTotalPhysicalMemory(), status.ullTotalPhys);
    EXPECT_EQ(GetTotalVirtualMemory(), status.ullTotalVirtual);
    EXPECT_GT(GetAvailablePhysicalMemory(), 0u);
    EXPECT_LE(GetAvailableVirtualMemory(), GetTotalVirtualMemory());
}

TEST(OsQueries, TheLocaleCodeIsLowerCaseLanguageAndCountry)
{
    const std::string code = GetUserLocaleIsoCode();
    char language[16] = {}, country[16] = {};
    GetLocaleInfoA(GetUserDefaultLCID(), LOCALE_SISO639LANGNAME, language, sizeof language);
    GetLocaleInfoA(GetUserDefaultLCID(), LOCALE_SISO3166CTRYNAME, country, sizeof country);
    std::string expected = std::string(language) + "-" + country;
    for (char& c : expected)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(code, expected);
}

} // namespace
