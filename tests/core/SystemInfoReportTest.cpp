// The parts of the system-information document that the library writes itself: numbers in
// the "C" locale, the registry key elements and the module version.
#include "core/CManager_Impl.h"
#include "core/CString_Impl.h"
#include "core/CodePage.h"
#include "core/FilePathFunctions.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "disc/SystemInfoReport.h"
#include "driver/BusScan.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "tinyxml.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(SystemInfoReport, DoublesArePrintedAsPercentGInTheCLocale)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0"}, {2.0, "2"}, {0.5, "0.5"}, {15.9987654321, "15.9988"}, {1234567.0, "1.23457e+06"},
        {0.00001, "1e-05"}, {100000.0, "100000"}, {-3.25, "-3.25"},
    };
    // A host with a comma locale must not change the report.
    const char* set = std::setlocale(LC_ALL, "German");
    for (const Case& c : cases)
        EXPECT_EQ(orbx::FormatDouble(c.value), c.text) << c.value << (set ? " under German" : "");
    std::setlocale(LC_ALL, "C");
}

// A key of the test's own under HKEY_CURRENT_USER, removed with its values after it.
class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        path = "Software\\orbx_regkey_test_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(now.QuadPart);
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        RegCloseKey(key);
        RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str());
    }
    void set(const char* name, DWORD type, const void* data, DWORD size)
    {
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    }
    void text(const char* name, DWORD type, const std::string& bytes) { set(name, type, bytes.data(), DWORD(bytes.size())); }

    // The regvalue elements as "name type: child values", one line each.
    static std::vector<std::string> values(const TiXmlElement* regkey)
    {
        std::vector<std::string> lines;
        for (const TiXmlElement* v = regkey->FirstChildElement(); v; v = v->NextSiblingElement()) {
            std::string line = std::string(v->Value()) + " " + v->Attribute("name") + " " + v->Attribute("type") + ":";
            for (const TiXmlElement* c = v->FirstChildElement(); c; c = c->NextSiblingElement())
                line += std::string(" ") + c->Value() + "=" + c->Attribute("value");
            lines.push_back(line);
        }
        return lines;
    }

    std::string path;
    HKEY key = nullptr;
};

TEST_F(RegistryFixture, EachValueTypeIsWrittenInItsForm)
{
    const std::string fifty = "0123456789abcdefghijABCDEFGHIJ0123456789KLMNOPQRST";
    text("long", REG_SZ, fifty + std::string(1, '\0'));
    text("short", REG_SZ, std::string("abc\0", 4));
    text("multi", REG_MULTI_SZ, std::string("one\0two\0\0", 9));
    text("multicut", REG_MULTI_SZ, std::string(36, 'm') + std::string(1, '\0') + "abcdefgh" + std::string(2, '\0'));
    const std::int32_t minusFive = -5;
    set("number", REG_DWORD, &minusFive, 4);
    const std::uint16_t two = 2;
    set("shortnumber", REG_DWORD, &two, 2);
    const std::uint8_t bytes[] = {1, 2, 3};
    set("blob", REG_BINARY, bytes, sizeof bytes);
    text("expand", REG_EXPAND_SZ, std::string("%TEMP%\0", 7));

    TiXmlElement parent("parent");
    EXPECT_TRUE(orbx::AppendRegistryKeyReport(HKEY_CURRENT_USER, path.c_str(), nullptr, &parent));
    const TiXmlElement* regkey = parent.FirstChildElement("win32:regkey");
    ASSERT_NE(regkey, nullptr);
    EXPECT_STREQ(regkey->Attribute("hkey"), "HKEY_CURRENT_USER");
    EXPECT_EQ(regkey->Attribute("path"), path);
    const std::vector<std::string> expected = {
        "win32:regvalue long REG_SZ: win32:regstring=" + fifty.substr(0, 40),
        "win32:regvalue short REG_SZ: win32:regstring=abc",
        "win32:regvalue multi REG_MULTI_SZ: win32:regstring=one win32:regstring=two",
        "win32:regvalue multicut REG_MULTI_SZ: win32:regstring=" + std::string(36, 'm') + " win32:regstring=abc",
        "win32:regvalue number REG_DWORD: win32:regdword=-5",
        "win32:regvalue shortnumber 4:",
        "win32:regvalue blob 3:",
        "win32:regvalue expand 2:",
    };
    // The order is the registry's own.
    std::vector<std::string> got = values(regkey);
    std::sort(got.begin(), got.end());
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(got, sorted);
}

TEST_F(RegistryFixture, OneNamedValueIgnoringCaseAndAMissingKey)
{
    text("AllocateCDRoms", REG_SZ, std::string("1\0", 2));
    text("other", REG_SZ, std::string("2\0", 2));
    TiXmlElement parent("parent");
    EXPECT_TRUE(orbx::AppendRegistryKeyReport(HKEY_CURRENT_USER, path.c_str(), "allocatecdroms", &parent));
    EXPECT_EQ(values(parent.FirstChildElement()),
              std::vector<std::string>{"win32:regvalue AllocateCDRoms REG_SZ: win32:regstring=1"});

    const std::string missing = path + "\\missing";
    TiXmlElement other("parent");
    EXPECT_FALSE(orbx::AppendRegistryKeyReport(HKEY_LOCAL_MACHINE, missing.c_str(), nullptr, &other));
    const TiXmlElement* regkey = other.FirstChildElement("win32:regkey");
    ASSERT_NE(regkey, nullptr) << "written also when the key does not open";
    EXPECT_STREQ(regkey->Attribute("hkey"), "HKEY_LOCAL_MACHINE");
    EXPECT_EQ(regkey->Attribute("path"), missing);
    EXPECT_EQ(regkey->FirstChild(), nullptr);
}

TEST(SystemInfoReport, TheModuleVersionComesFromTheVersionResource)
{
    wchar_t dll[MAX_PATH];
    HMODULE library = LoadLibraryW(L"orbx.dll");
    ASSERT_NE(library, nullptr);
    GetModuleFileNameW(library, dll, MAX_PATH);
    orbx::Ref<orbx::IString> path = orbx::Ref<orbx::IString>::adopt(orbx::GetModuleFilePath(library));
    ASSERT_TRUE(path);
    TiXmlElement element("win32:dll");
    orbx::AppendModuleVersion(path.get(), &element);
    FreeLibrary(library);

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(dll, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> resource(size);
    ASSERT_TRUE(GetFileVersionInfoW(dll, 0, size, resource.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(resource.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const std::string major = std::to_string(HIWORD(fixed->dwFileVersionMS));
    ASSERT_NE(element.Attribute("version"), nullptr);
    EXPECT_EQ(std::string(element.Attribute("version")).rfind(major, 0), 0u) << element.Attribute("version");
    const TiXmlElement* description = element.FirstChildElement("description");
    ASSERT_NE(description, nullptr);
    ASSERT_NE(description->GetText(), nullptr);

    // A file without a version resource adds nothing.
    char temp[MAX_PATH], file[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    GetTempFileNameA(temp, "osi", 0, file);
    orbx::Ref<orbx::IString> plain = orbx::Ref<orbx::IString>::adopt(
        orbx::CString_Impl::fromNarrow(file, std::uint32_t(orbx::CodePage::Ansi), std::uint32_t(std::strlen(file))));
    TiXmlElement bare("win32:dll");
    orbx::AppendModuleVersion(plain.get(), &bare);
    EXPECT_EQ(bare.FirstAttribute(), nullptr);
    EXPECT_EQ(bare.FirstChild(), nullptr);
    DeleteFileA(file);
}

TEST(SystemInfoReport, WithoutAnAspiModuleTheModuleElementStaysEmpty)
{
    if (GetAspiModuleHandle())
        GTEST_SKIP() << "an earlier case of this process loaded the ASPI module";
    // Asked for the null handle, Windows would name this test program instead.
    auto* manager = new orbx::CManager_Impl(nullptr, nullptr);
    const std::vector<orbx::IInterface*> drives;
    const std::vector<MediaDriver> records;
    const orbx::SystemInfoSources sources{manager, &drives, &records, nullptr};
    TiXmlDocument document;
    document.Parse(orbx::BuildSystemInfoReport(sources, 0x40).c_str());
    manager->Release();
    ASSERT_FALSE(document.Error());
    const TiXmlElement* dlls = document.RootElement()->FirstChildElement("win32:dlls");
    ASSERT_NE(dlls, nullptr);
    const TiXmlElement* dll = dlls->FirstChildElement("win32:dll");
    ASSERT_NE(dll, nullptr);
    EXPECT_EQ(dll->FirstAttribute(), nullptr);
    EXPECT_EQ(dll->FirstChild(), nullptr);
    EXPECT_EQ(dll->NextSibling(), nullptr);
    const TiXmlElement* devices = document.RootElement()->FirstChildElement("orbx:devices");
    ASSERT_NE(devices, nullptr);
    EXPECT_EQ(devices->FirstChild(), nullptr);
    EXPECT_EQ(document.RootElement()->FirstChildElement("orbx:device-enumeration"), nullptr)
        << "no enumeration report to copy";
}

} // namespace
