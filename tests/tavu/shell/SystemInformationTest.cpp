#include "ShellTestSupport.h"

#include "tavu/CException.h"
#include "tavu/IArray.h"
#include "tavu/IProcessorInformation.h"
#include "tavu/IDisplayInformation.h"
#include "tavu/IDisplaySetting.h"
#include "tavu/win32/CDisplayInformation.h"
#include "tavu/win32/CDisplaySetting.h"
#include "tavu/win32/CProcessorInformation.h"
#include "tavu/win32/CSystem.h"
#include "tavu/win32/systemInformation.h"

#include <gtest/gtest.h>

#include <shlwapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using namespace tavu;
using namespace tavu::win32;
using namespace shelltest;

namespace {

OSNameFacts facts(DWORD major, DWORD minor, DWORD build, BYTE productType, const wchar_t* pack, DWORD product,
                  WORD architecture, WORD suite = 0)
{
    OSNameFacts f;
    f.version.dwOSVersionInfoSize = sizeof f.version;
    f.version.dwMajorVersion = major;
    f.version.dwMinorVersion = minor;
    f.version.dwBuildNumber = build;
    f.version.dwPlatformId = VER_PLATFORM_WIN32_NT;
    f.version.wProductType = productType;
    f.version.wSuiteMask = suite;
    wcsncpy(f.version.szCSDVersion, pack, 127);
    f.productType = product;
    f.architecture = architecture;
    return f;
}

constexpr BYTE Workstation = VER_NT_WORKSTATION;
constexpr BYTE Server = VER_NT_SERVER;
constexpr WORD X86 = 0;
constexpr WORD Itanium = 6;
constexpr WORD X64 = 9;

} // namespace

TEST(OSNameTest, NamesFromSyntheticVersionRecords)
{
    struct Case {
        OSNameFacts facts;
        const char* name;
    } cases[] = {
        {facts(6, 1, 7601, Workstation, L"Service Pack 1", 48, X64),
         "Microsoft Windows 7 Professional Service Pack 1 (build 7601), 64-bit"},
        {facts(6, 4, 9841, Workstation, L"", 0, X86), "Microsoft Windows 10  (build 9841), 32-bit"},
        {facts(6, 4, 9841, Server, L"", 0, X86), "Microsoft Windows 10 Server  (build 9841), 32-bit"},
        {facts(6, 5, 1, Workstation, L"", 4, X64), "Microsoft Enterprise Edition (build 1), 64-bit"},
        {facts(10, 0, 19045, Workstation, L"", 999, Itanium), "Microsoft Windows 10  (build 19045)"},
        {facts(6, 2, 9200, Server, L"", 8, 12), "Microsoft Windows Server 2012 Datacenter Edition (build 9200)"},
        {facts(5, 1, 2600, Workstation, L"Service Pack 3", 0, X86, 0x200),
         "Microsoft Windows XP Home Edition Service Pack 3 (build 2600)"},
        {facts(5, 2, 3790, Server, L"", 0, X64, 0x80), "Microsoft Windows Server 2003, Datacenter x64 Edition (build 3790)"},
        {facts(5, 2, 3790, Workstation, L"", 0, X64), "Microsoft Windows XP Professional x64 Edition (build 3790)"},
        {facts(5, 0, 2195, Server, L"", 0, X86, 0x2), "Microsoft Windows 2000 Advanced Server (build 2195)"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8(buildOSName(c.facts)), c.name);

    OSNameFacts r2 = facts(5, 2, 3790, Server, L"", 0, X86, 0x400);
    r2.serverR2 = true;
    EXPECT_EQ(utf8(buildOSName(r2)), "Microsoft Windows Server 2003 R2, Web Edition (build 3790)");
}

TEST(OSNameTest, SystemsBeforeTheNTFamilyAreUnsupported)
{
    OSNameFacts old = facts(4, 10, 1998, Workstation, L"", 0, X86);
    old.version.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    try {
        buildOSName(old);
        FAIL() << "no exception";
    } catch (const CException& e) {
        EXPECT_EQ(utf8(e.getMessage()), "Unsupported OS");
    }
}

TEST(KeepAwakeTest, FlagsMapToTheExecutionState)
{
    EXPECT_EQ(executionStateFor(0x2 | 0x8), 0x80000001u);
    EXPECT_EQ(executionStateFor(0x1), 0u);
    EXPECT_EQ(executionStateFor(0x4), static_cast<DWORD>(ES_DISPLAY_REQUIRED));
    EXPECT_EQ(executionStateFor(0), 0u);
    EXPECT_EQ(executionStateFor(0xFFFFFFF1u), 0u);
}

TEST(SystemInformationTest, TheRunningSystemAnswers)
{
    P<CSystem> system = P<CSystem>::adopt(new CSystem);
    std::string language = utf8(system->getUserLanguage());
    EXPECT_FALSE(language.empty());
    EXPECT_EQ(language.find('\0'), std::string::npos);
    EXPECT_EQ(utf8(system->getSystemLanguage()).find('\0'), std::string::npos);
    EXPECT_FALSE(system->getComputerName().isEmpty());
    EXPECT_EQ(system->getProcessId(), GetCurrentProcessId());
    COSVersionInfo version = system->getOSVersion();
    EXPECT_EQ(utf8(version.getName()).rfind("Microsoft ", 0), 0u);
    EXPECT_GT(version.getMajor(), 4);
    EXPECT_GT(system->getMemoryStatus().totalPhysical, 0u);
    EXPECT_GE(system->getProcessorCount(), 1u);
    EXPECT_FALSE(system->getUserName().isEmpty());
    EXPECT_TRUE(system->keepAwake(0x2));
    EXPECT_TRUE(system->keepAwake(0x0 | 0x2));
    EXPECT_EQ(system->isProcessDpiAware(), system->isProcessDpiAware());
    std::int32_t awareness = system->getProcessDpiAwareness();
    EXPECT_TRUE(awareness >= 0 && awareness <= 2);
    P<IArray> displays = system->getDisplayInformation();
    ASSERT_TRUE(displays);
}

namespace {

// A processor whose leaves come from a table; leaves it lacks read as zeros.
struct FakeLeaf {
    std::uint32_t leaf;
    std::uint32_t subLeaf;
    std::uint32_t r[4];
};
const FakeLeaf* fakeLeaves = nullptr;
std::size_t fakeCount = 0;

void fakeCpuid(std::uint32_t leaf, std::uint32_t subLeaf, std::uint32_t r[4])
{
    std::memset(r, 0, 16);
    for (std::size_t i = 0; i < fakeCount; ++i)
        if (fakeLeaves[i].leaf == leaf && fakeLeaves[i].subLeaf == subLeaf) std::memcpy(r, fakeLeaves[i].r, 16);
}

std::uint32_t text4(const char* four)
{
    std::uint32_t v;
    std::memcpy(&v, four, 4);
    return v;
}

} // namespace

TEST(ProcessorInformationTest, FieldsFromSyntheticLeaves)
{
    static const FakeLeaf leaves[] = {
        {0, 0, {4, text4("Genu"), text4("ntel"), text4("ineI")}},
        {1, 0, {0x0FF3A6B5, 0x000000AB, 0, 0}},
        {4, 0, {0xFC000021, 0, 0, 0}},
        {4, 1, {0x00000000, 0, 0, 0}},
        {0x80000000, 0, {0x80000006, 0, 0, 0}},
        {0x80000002, 0, {text4("   F"), text4("ake "), text4("CPU "), text4("    ")}},
        {0x80000006, 0, {0, 0, 0x02006140, 0}},
    };
    fakeLeaves = leaves;
    fakeCount = std::size(leaves);
    P<CProcessorInformation> cpu = P<CProcessorInformation>::adopt(new CProcessorInformation(fakeCpuid, 3, 9));
    EXPECT_EQ(utf8(cpu->getVendor()), "GenuineIntel");
    EXPECT_EQ(utf8(cpu->getBrandName()), "Fake CPU");
    EXPECT_EQ(cpu->getStepping(), 5);
    EXPECT_EQ(cpu->getModel(), 0xB);
    EXPECT_EQ(cpu->getFamily(), 6);
    EXPECT_EQ(cpu->getProcessorType(), 2);
    EXPECT_EQ(cpu->getExtendedModel(), 3);
    EXPECT_EQ(cpu->getExtendedFamily(), 0xFF);
    EXPECT_EQ(cpu->getBrandIndex(), 0xAB);
    EXPECT_EQ(cpu->getCoresPerPackage(), 64);
    EXPECT_EQ(cpu->getL2CacheLineSize(), 0x40);
    EXPECT_EQ(cpu->getL2CacheAssociativity(), 6);
    EXPECT_EQ(cpu->getL2CacheSize(), 0x200);
    EXPECT_EQ(cpu->getProcessorCount(), 3);
    EXPECT_EQ(cpu->getArchitecture(), 1);
}

TEST(ProcessorInformationTest, MissingLeavesLeaveTheirFieldsEmpty)
{
    static const FakeLeaf leaves[] = {
        {0, 0, {4, text4("Auth"), text4("cAMD"), text4("enti")}},
        {4, 0, {0xFC000001, 0, 0, 0}},  // no cache reported: bits 4-7 clear
        {0x80000000, 0, {0x80000003, 0, 0, 0}},
        {0x80000002, 0, {text4("Brand"), 0, 0, 0}},
    };
    fakeLeaves = leaves;
    fakeCount = std::size(leaves);
    struct Arch {
        std::uint16_t native;
        std::int32_t reported;
    } archs[] = {{0, 0}, {9, 1}, {5, 2}, {6, 0}, {12, 0}};
    for (const Arch& a : archs) {
        P<CProcessorInformation> cpu = P<CProcessorInformation>::adopt(new CProcessorInformation(fakeCpuid, 1, a.native));
        EXPECT_EQ(utf8(cpu->getVendor()), "AuthenticAMD");
        EXPECT_EQ(utf8(cpu->getBrandName()), "");
        EXPECT_EQ(cpu->getCoresPerPackage(), 0);
        EXPECT_EQ(cpu->getL2CacheSize(), 0);
        EXPECT_EQ(cpu->getArchitecture(), a.reported) << a.native;
    }
}

// Writes what the hardware says for the Linux side of the pair to compare with /proc/cpuinfo.
TEST(ProcessorInformationTest, TheRunningProcessorForTheLinuxCheck)
{
    P<CSystem> system = P<CSystem>::adopt(new CSystem);
    P<IProcessorInformation> cpu = system->getProcessorInformation();
    EXPECT_EQ(utf8(cpu->getVendor()).size(), 12u);
    EXPECT_EQ(cpu->getProcessorCount(), static_cast<std::int32_t>(system->getProcessorCount()));
    const char* out = std::getenv("ORBX_CPU_OUT");
    if (!out || !*out) return;
    std::ofstream file(out, std::ios::binary);
    file << utf8(cpu->getVendor()) << '\n' << utf8(cpu->getBrandName()) << '\n';
}

TEST(DisplayInformationTest, ADeviceWithoutMonitorOrModesNamesItselfAndReportsZeros)
{
    DISPLAY_DEVICEW adapter{};
    adapter.cb = sizeof adapter;
    wcscpy(adapter.DeviceName, L"\\\\.\\NO-SUCH-DISPLAY");
    wcscpy(adapter.DeviceString, L"  Test Adapter  ");
    P<CDisplayInformation> display = P<CDisplayInformation>::adopt(new CDisplayInformation(adapter));
    EXPECT_EQ(utf8(display->getName()), "Test Adapter");
    DisplayBounds bounds = display->getBounds();
    EXPECT_EQ(bounds.x, 0);
    EXPECT_EQ(bounds.width, 0);
    EXPECT_EQ(display->getCurrentSetting()->getRefreshRate(), 0u);
    EXPECT_EQ(display->getSettings()->getCount(), 0);
    EXPECT_EQ(display->getSettings().get(), display->getSettings().get());
}

TEST(DisplayInformationTest, ASettingCopiesItsModeWhateverTheFieldsSay)
{
    DEVMODEW mode{};
    mode.dmPelsWidth = 1920;
    mode.dmPelsHeight = 1080;
    mode.dmPosition.x = -1920;
    mode.dmPosition.y = 10;
    mode.dmDisplayFrequency = 60;
    mode.dmBitsPerPel = 32;
    mode.dmLogPixels = 0xFFFF;
    P<IDisplaySetting> setting = makeDisplaySetting(mode);
    EXPECT_EQ(setting->getResolution().width, 1920u);
    EXPECT_EQ(setting->getResolution().height, 1080u);
    EXPECT_EQ(setting->getPosition().x, -1920);
    EXPECT_EQ(setting->getPosition().y, 10);
    EXPECT_EQ(setting->getRefreshRate(), 60u);
    EXPECT_EQ(setting->getBitsPerPixel(), 32u);
    EXPECT_EQ(setting->getLogPixels(), 0xFFFFu);
}

TEST(OpeningProgramTest, AnExtensionWithoutAssociationHasNoProgramUnlessAllFilesHaveOne)
{
    P<CSystem> system = P<CSystem>::adopt(new CSystem);
    P<IURI> unknown = system->toURI(String(L"C:\\nothing\\file.tavu-no-such-extension"));
    P<IURI> program = system->getOpeningProgram(*unknown);
    wchar_t all[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    const bool allFiles = SUCCEEDED(AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_EXECUTABLE, L"*", L"open", all, &size));
    if (!allFiles) {
        EXPECT_FALSE(program);
    } else if (program) {
        EXPECT_EQ(utf8(system->toWindowsPath(*program, false)), utf8(String(static_cast<const wchar_t*>(all))));
    }
}
