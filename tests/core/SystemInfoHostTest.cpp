// The system-information report as a host reaches it: orbx.dll, IManager slots through the raw
// table, vor_spti.dll beside the library with a writer, a device of another type and a CD
// reader. The Wine half writes the reports into a folder that the Linux half judges with
// xmllint; the cases that need a process of their own run the small host orbx_sysinfo_child.
#include "EnumerationFixture.h"
#include "OrbxDll.h"

#include "orbx/IManagerCallbacks.h"
#include "orbx/ProcessorInfoRecord.h"

#include "tinyxml.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

using orbxtest::callSlot;
using orbxtest::OrbxDll;
using orbxtest::releaseSlot;
using orbxtest::takeNarrow;

namespace {

using namespace enumtest;

// A drive that reads CDs and DVDs and writes nothing: its capabilities page has no write bit,
// 7056 kB/s (40x) the fastest read.
const std::string kCdDvdReader =
    "Vendor=EMUDRV\nProduct=CD READER\nRevision=2.00\nProfiles=0008,0010\nMedium=none\n"
    "Page2A=2A 1E 3F 00 F1 73 29 23 1B 90 01 00 08 00 1B 90 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n";

constexpr char kCdromClassKey[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E965-E325-11CE-BFC1-08002BE10318}";

class LogPath final : public orbx::IManagerCallbacks {
public:
    explicit LogPath(std::string p) : path(std::move(p)) {}
    const char* GetLogFilePath() override { return path.c_str(); }
    std::uint32_t GetTempPath(std::uint32_t, wchar_t*) override { return 0; }
    std::uint32_t GetTempFileName(const wchar_t*, const wchar_t*, std::uint32_t, wchar_t*) override { return 0; }
    std::string path;
};

std::string unique(const char* stem)
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return std::string(stem) + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(now.QuadPart);
}

// Values of the test's own names in the CD-ROM class key; the key itself goes too when the
// test made it.
class ClassKeyValues {
public:
    ClassKeyValues()
    {
        DWORD disposition = 0;
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kCdromClassKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                                  &disposition),
                  ERROR_SUCCESS);
        made_ = disposition == REG_CREATED_NEW_KEY;
    }
    ~ClassKeyValues()
    {
        for (const std::string& name : names_)
            RegDeleteValueA(key_, name.c_str());
        RegCloseKey(key_);
        if (made_)
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, kCdromClassKey);
    }
    void set(const std::string& name, DWORD type, const void* data, DWORD size)
    {
        ASSERT_EQ(RegSetValueExA(key_, name.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        names_.push_back(name);
    }

private:
    HKEY key_ = nullptr;
    bool made_ = false;
    std::vector<std::string> names_;
};

std::string folderOfModule(HMODULE module)
{
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
    std::string p(path, n);
    return p.substr(0, p.find_last_of('\\') + 1);
}

// Runs the child host and waits for it; its exit code.
DWORD runChild(const std::string& orbx, std::uint32_t sections, const std::string& out, const std::string& log,
               const std::string& preload = "")
{
    std::string command = "\"" + folderOfModule(nullptr) + "orbx_sysinfo_child.exe\" \"" + orbx + "\" " +
                          std::to_string(sections) + " \"" + out + "\" \"" + log + "\"";
    if (!preload.empty())
        command += " \"" + preload + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 0xFFFFFFFF;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

const TiXmlElement* child(const TiXmlElement* parent, const char* name)
{
    return parent ? parent->FirstChildElement(name) : nullptr;
}

class SystemInfoReportPair : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dll.loaded()); }
    void TearDown() override
    {
        if (manager)
            releaseSlot(manager);
    }
    void create(const std::string& ini)
    {
        folder.use(ini);
        ASSERT_TRUE(dll.call<bool>("ORBX_CreateManagerEx", std::int32_t(1), &manager,
                                   static_cast<orbx::IManagerCallbacks*>(&callbacks)));
    }
    std::string report(std::uint32_t sections) { return takeNarrow(callSlot<void*>(manager, 25, sections)); }
    // The report written to the output folder under name, and parsed.
    void keep(const std::string& name, std::uint32_t sections, TiXmlDocument* parsed = nullptr)
    {
        const std::string text = report(sections);
        std::ofstream(out + "\\" + name, std::ios::binary) << text;
        if (parsed) {
            parsed->Parse(text.c_str());
            ASSERT_FALSE(parsed->Error()) << name << ": " << parsed->ErrorDesc();
        }
    }
    void fact(const std::string& name, const std::string& value)
    {
        std::ofstream(out + "\\" + name, std::ios::binary) << value;
    }

    ScenarioFolder folder;
    LogPath callbacks{folder.file("log.txt")};
    MachineSettings settings;
    OrbxDll dll;
    void* manager = nullptr;
    std::string out;
};

TEST_F(SystemInfoReportPair, WritesTheReportsThatXmllintJudges)
{
    const char* dir = std::getenv("ORBX_SYSINFO_OUT");
    ASSERT_NE(dir, nullptr) << "run from CTest, which names the output folder";
    out = dir;
    const std::string objects = "[CdRom1]\nWorking=0\nErrorCode=5\n";
    create(scenario({kDvdWriter, kOtherDevice, kCdDvdReader}, objects));
    callSlot<std::uint8_t>(manager, 75, std::uint8_t(1));  // the extended search keeps the other device

    // Sections 0: the enumeration runs, its report is not copied.
    keep("sections-0.xml", 0);
    EXPECT_EQ(callSlot<std::int32_t>(manager, 18), 3);
    fact("drive-count.txt", std::to_string(callSlot<std::int32_t>(manager, 18)));

    TiXmlDocument processor;
    keep("processor.xml", 0x01, &processor);
    orbx::ProcessorInfoRecord record;
    std::memset(&record, 0xEE, sizeof record);
    callSlot<void>(manager, 38, &record);
    EXPECT_EQ(record.frequency, 0u);
    EXPECT_EQ(record.brandName[orbx::kProcessorTextSize - 1], 0) << "the record was zeroed";
    EXPECT_EQ(std::strlen(record.vendor), 12u);
    const TiXmlElement* p = child(processor.RootElement(), "processor");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->Attribute("name"), record.brandName);
    EXPECT_STREQ(p->Attribute("vendor"), record.vendor);
    EXPECT_EQ(std::atoi(p->Attribute("family")), record.family);
    fact("slot38-name.txt", record.brandName);
    fact("slot38-vendor.txt", record.vendor);

    keep("os.xml", 0x02);
    keep("memory.xml", 0x04);
    keep("monitors.xml", 0x08);
    fact("monitor-count.txt", std::to_string(GetSystemMetrics(SM_CMONITORS)));
    keep("wmi.xml", 0x10);
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, 5, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    fact("error-5.txt", text);
    LocalFree(text);
    keep("drives.xml", 0x20);

    // The settings first without, then with the values of the test.
    keep("settings-unset.xml", 0x40);
    // A value of another length than 4 bytes is one that the enumeration does not use.
    const std::uint8_t twoBytes[] = {7, 0};
    settings.set(kBusDriverConfig, "ExactReadBufferSize", REG_BINARY, twoBytes, sizeof twoBytes);
    TiXmlDocument shortValue;
    shortValue.Parse(report(0x40).c_str());
    const TiXmlElement* exact = child(child(shortValue.RootElement(), "orbx:settings"), "orbx:exactreadbuffersize");
    ASSERT_NE(exact, nullptr);
    EXPECT_STREQ(exact->Attribute("value"), "-1");
    settings.dword(kBusDriverConfig, "ExactReadBufferSize", 7);
    ClassKeyValues values;
    const std::string prefix = unique("orbx_sysinfo_");
    const std::string fifty = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX";
    values.set(prefix + "_sz", REG_SZ, fifty.c_str(), DWORD(fifty.size() + 1));
    const std::int32_t minusTwelve = -12;
    values.set(prefix + "_dword", REG_DWORD, &minusTwelve, 4);
    const std::uint8_t bytes[] = {0xDE, 0xAD};
    values.set(prefix + "_binary", REG_BINARY, bytes, sizeof bytes);
    fact("value-prefix.txt", prefix);
    fact("admin.txt", callSlot<bool>(manager, 77) ? "true" : "false");
    TiXmlDocument full;
    keep("settings.xml", 0x40, &full);

    // The module's log malformed: kept as text.
    const Module module;
    ASSERT_NE(module.handle, nullptr);
    ASSERT_TRUE(module.load(folder.write(
        "malformed.ini", scenario({kDvdWriter, kOtherDevice, kCdDvdReader}, objects + "[InitLog]\nXml=<open><close>\n"))));
    keep("settings-malformed.xml", 0x40);

    // A malformed log that holds the end of a CDATA section must not end the report's.
    ASSERT_TRUE(module.load(folder.write(
        "cdata-end.ini", scenario({kDvdWriter, kOtherDevice, kCdDvdReader}, objects + "[InitLog]\nXml=<open>]]><close>\n"))));
    TiXmlDocument cdataEnd;
    keep("settings-cdata-end.xml", 0x40, &cdataEnd);
    const TiXmlElement* invalid = child(cdataEnd.RootElement(), "invalid-element");
    ASSERT_NE(invalid, nullptr);
    ASSERT_NE(invalid->GetText(), nullptr);
    EXPECT_STREQ(invalid->GetText(), "<vorspti>\n<open>]]><close>\n</vorspti>");
}

TEST_F(SystemInfoReportPair, TheNameFollowsTheVersionTheSystemGivesTheProcess)
{
    // The prefix gives a version per executable name; only the child bears this one. (Its
    // explicit "win7" is a server release, 6.1 with product type 3: the prefix's default is
    // the 6.1 workstation, which the Linux half checks.)
    const std::string key = "Software\\Wine\\AppDefaults\\orbx_sysinfo_child.exe";
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(h, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>("win10"), 6), ERROR_SUCCESS);
    RegCloseKey(h);
    folder.use(scenario({kCdReader}));
    const std::string reportFile = folder.file("os.xml");
    const DWORD code = runChild(folderOfModule(nullptr) + "orbx.dll", 0x02, reportFile, folder.file("log.txt"));
    RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
    ASSERT_EQ(code, 0u);

    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile(reportFile.c_str()));
    const TiXmlElement* version = child(child(document.RootElement(), "os"), "win32:osversion");
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version->Attribute("major"), "10");
    // Read as printed: the parser would fold the two blanks that 10 leaves before the build.
    std::ifstream in(reportFile, std::ios::binary);
    const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = "<name>Microsoft Windows 10  (build " + std::string(version->Attribute("build")) + ")";
    EXPECT_NE(printed.find(name), std::string::npos) << printed;
}

TEST_F(SystemInfoReportPair, AModuleWithThePlainLogOnlyGivesItsTextAsCdata)
{
    const char* dir = std::getenv("ORBX_INITLOG_ONLY_DIR");
    ASSERT_NE(dir, nullptr) << "run from CTest, which names the module's folder";
    const std::string reportFile = folder.file("settings.xml");
    ASSERT_EQ(runChild(std::string(dir) + "\\orbx.dll", 0x40, reportFile, folder.file("log.txt"),
                       std::string(dir) + "\\vor_spti.dll"),
              0u);
    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile(reportFile.c_str()));
    EXPECT_EQ(child(document.RootElement(), "vorsptielement"), nullptr);
    const TiXmlElement* invalid = child(document.RootElement(), "invalid-element");
    ASSERT_NE(invalid, nullptr);
    const TiXmlText* cdata = invalid->FirstChild() ? invalid->FirstChild()->ToText() : nullptr;
    ASSERT_NE(cdata, nullptr);
    EXPECT_TRUE(cdata->CDATA());
    EXPECT_STREQ(cdata->Value(), "vor_spti started & found <2> drives") << "the plain text is not wrapped";
    EXPECT_EQ(invalid->FirstChild()->NextSibling(), nullptr);
}

} // namespace
