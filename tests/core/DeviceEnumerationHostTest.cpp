// The device enumeration as a host reaches it: orbx.dll loaded, the manager made with the
// host's callbacks, IManager slots called through the raw table, vor_spti.dll beside the
// library with virtual drives.
#include "EnumerationFixture.h"
#include "OrbxDll.h"

#include "orbx/IManagerCallbacks.h"
#include "orbx/DriveInfo.h"

#include <algorithm>

using orbxtest::callSlot;
using orbxtest::OrbxDll;
using orbxtest::releaseSlot;

namespace {

using namespace enumtest;

class LogPath final : public orbx::IManagerCallbacks {
public:
    explicit LogPath(std::string p) : path(std::move(p)) {}
    const char* GetLogFilePath() override { return path.c_str(); }
    std::uint32_t GetTempPath(std::uint32_t, wchar_t*) override { return 0; }
    std::uint32_t GetTempFileName(const wchar_t*, const wchar_t*, std::uint32_t, wchar_t*) override { return 0; }
    std::string path;
};

class DeviceEnumerationPair : public ::testing::Test {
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
    std::int32_t enumerate(std::uint32_t* elapsed = nullptr, std::int32_t* databases = nullptr)
    {
        std::uint32_t ms = 0;
        return callSlot<std::int32_t>(manager, 13, elapsed ? elapsed : &ms, static_cast<void*>(nullptr), databases);
    }
    std::int32_t count(int slot) { return callSlot<std::int32_t>(manager, slot); }
    std::vector<std::string> log(bool* crlf) { return logLines(folder.read("log.txt"), crlf); }

    ScenarioFolder folder;
    LogPath callbacks{folder.file("log.txt")};
    MachineSettings settings;
    OrbxDll dll;
    void* manager = nullptr;
};

TEST_F(DeviceEnumerationPair, TwoDrivesAreScannedIdentifiedAndLoggedStepByStep)
{
    create(scenario({kDvdWriter, kCdReader}));
    std::uint32_t elapsed = 0xFFFFFFFF;
    std::int32_t databases = -7;
    EXPECT_EQ(enumerate(&elapsed, &databases), 0) << "every CD-ROM object of the module works";
    EXPECT_NE(elapsed, 0xFFFFFFFFu);
    EXPECT_GE(databases, 0);
    EXPECT_EQ(count(18), 2);
    EXPECT_LE(count(14), 2);
    EXPECT_LE(count(16), 2);

    bool crlf = false;
    const std::vector<std::string> lines = log(&crlf);
    EXPECT_TRUE(crlf) << "every line ends in CR LF";
    const std::vector<std::string> head = {"Enumerate begin", "Mapper.RegisterDatabases", "Mapper.Begin",
                                           "ORBX_GetHostAdapterCount", "Mapper.GetDebugLog", "ORBX_GetTidCount",
                                           "SOFTWARE\\vortanix\\driver2\\enumconfig",
                                           "SOFTWARE\\vortanix\\driver2ext\\busdriverconfig", "ORBX_GetType",
                                           "ORBX_GetType"};
    ASSERT_GE(lines.size(), head.size() + 10);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + long(head.size())), head);
    const std::vector<std::string> drive0 = {"ORBX_GetId(0,0):EMUDRV  DVD WRITER      ", "Mapper.LookupParamsAndDriver",
                                             "Driver.m_pInit", "new CCDWriter_Impl"};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + long(head.size()), lines.begin() + long(head.size()) + 4), drive0);
    EXPECT_EQ(lines[head.size() + 4], "ORBX_GetId(0,1):EMUDRV  CD READER       ");
    EXPECT_EQ(lines[lines.size() - 2], "Mapper.End");
    EXPECT_EQ(lines.back(), "return");

    // INQUIRY went to both drives: the type probe and the identification.
    const Module module;
    ASSERT_NE(module.handle, nullptr) << "the enumeration loaded the module";
    for (int t = 0; t < 2; ++t) {
        int inquiries = 0;
        for (int i = 0; i < module.logCount(0, t); ++i)
            inquiries += module.logOpcode(0, t, i) == 0x12;
        EXPECT_GE(inquiries, 2) << "target " << t;
    }
    EXPECT_EQ(module.validation(0, 0), -1) << "the module was not loaded before the first enumeration";

    // The second run releases the first one's drives, hands the mapper to the module and
    // appends its lines.
    void* first = callSlot<void*>(manager, 19, std::int32_t(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(enumerate(), 0);
    EXPECT_EQ(releaseSlot(first), 0) << "the manager no longer holds the first drive";
    EXPECT_EQ(count(18), 2);
    EXPECT_EQ(module.validation(0, 0), 1);
    EXPECT_EQ(module.validation(0, 1), 1);
    const std::vector<std::string> both = log(&crlf);
    EXPECT_EQ(std::count(both.begin(), both.end(), "Enumerate begin"), 2);
    EXPECT_EQ(both.back(), "return");

    callSlot<void>(manager, 12);
    EXPECT_EQ(count(18), 0);
}

TEST_F(DeviceEnumerationPair, TheTargetLimitOfTheSettings)
{
    create(scenario({kDvdWriter, kCdReader}));
    struct Case {
        const char* what;
        std::int32_t first;     // -2: the first key is absent; -3: present without the value
        std::int32_t fallback;  // -2: absent
        std::int32_t drives;
    };
    const Case cases[] = {
        {"no setting", -2, -2, 2},
        {"1 scans target 0", 1, -2, 1},
        {"0 scans none", 0, -2, 0},
        {"16 scans up to target 15", 16, -2, 2},
        {"17 keeps the adapter's count", 17, -2, 2},
        {"-1 keeps the adapter's count", -1, -2, 2},
        {"the second key when the first is missing", -2, 1, 1},
        {"not the second key when the first opens", -3, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MachineSettings local;
        if (c.first == -3)
            local.key(kEnumConfig);
        else if (c.first != -2)
            local.dword(kEnumConfig, "set_max_tid", static_cast<std::uint32_t>(c.first));
        if (c.fallback != -2)
            local.dword(kEnumConfigFallback, "set_max_tid", static_cast<std::uint32_t>(c.fallback));
        enumerate();
        EXPECT_EQ(count(18), c.drives);
    }
}

TEST_F(DeviceEnumerationPair, WithoutDrivesTheModulesCdRomObjectsGiveTheResult)
{
    create(scenario({kDvdWriter, kCdReader}));
    settings.dword(kEnumConfig, "set_max_tid", 0);
    struct Case {
        const char* objects;  // the scenario's CD-ROM object settings
        std::int32_t result;
    };
    const Case cases[] = {
        {"", 0},
        {"[CdRoms]\nCount=0\n", 1},
        {"[CdRom0]\nWorking=0\nErrorCode=5\n[CdRom1]\nWorking=0\nErrorCode=5\n", 2},
        {"[CdRom0]\nWorking=0\nErrorCode=5\n", 3},
        {"[CdRom0]\nWorking=0\nErrorCode=1381\n[CdRom1]\nWorking=0\nErrorCode=1381\n", 4},
        {"[CdRom1]\nWorking=0\nErrorCode=1381\n", 5},
        {"[CdRoms]\nCount=4\n[CdRom0]\nWorking=0\nErrorCode=170\n[CdRom1]\nWorking=0\nErrorCode=32\n"
         "[CdRom2]\nWorking=0\nErrorCode=33\n[CdRom3]\nWorking=0\nErrorCode=21\n",
         6},
        {"[CdRom0]\nWorking=0\nErrorCode=21\n", 7},
        {"[CdRom0]\nWorking=0\nErrorCode=2\n[CdRom1]\nWorking=0\nErrorCode=1\n", 8},
        {"[CdRom0]\nWorking=0\nErrorCode=5\n[CdRom1]\nWorking=0\nErrorCode=1381\n", 3},
    };
    EXPECT_EQ(enumerate(), 0) << "the first run loads the module";
    const Module module;
    ASSERT_NE(module.handle, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects);
        ASSERT_TRUE(module.load(folder.write("objects.ini", scenario({kDvdWriter, kCdReader}, c.objects))));
        EXPECT_EQ(enumerate(), c.result);
        EXPECT_EQ(count(18), 0);
    }
    bool crlf = false;
    const std::vector<std::string> lines = log(&crlf);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ORBX_GetType"), 0) << "no target was scanned";
}

TEST_F(DeviceEnumerationPair, AnInquiryRefusedAfterTheTypeProbeLeavesTheDeviceOut)
{
    create(scenario({kDvdWriter, kCdReader}));
    // The module is loaded by the first run; the fault is armed for the second.
    enumerate();
    ASSERT_EQ(count(18), 2);
    const Module module;
    ASSERT_NE(module.handle, nullptr);
    struct Fault {  // the module's FaultSpec
        std::uint32_t opcode = 0x12;
        std::int32_t lbaFirst = INT32_MIN, lbaLast = INT32_MAX;
        std::uint32_t skip = 2, count = 1000;  // the type probe's two pass: its attach's and its own
        std::uint32_t kind = 5;  // refuse: 05/24/00
        std::uint8_t key = 0, asc = 0, ascq = 0, reserved = 0;
        std::uint32_t delayMs = 0, transferBytes = 0, progressStart = 0, progressStep = 0;
    } fault;
    ASSERT_TRUE(module.get<int(__cdecl*)(int, int, const Fault*)>("VorSpti_InjectFault")(0, 1, &fault));
    enumerate();
    EXPECT_EQ(count(18), 1);
    bool crlf = false;
    const std::vector<std::string> lines = log(&crlf);
    const auto second = std::find(lines.rbegin(), lines.rend(), "Enumerate begin").base();
    EXPECT_NE(std::find(second, lines.end(), "ORBX_GetId(0,1):failed"), lines.end());
    EXPECT_EQ(std::count(second, lines.end(), "new CCDWriter_Impl"), 1);
}

TEST_F(DeviceEnumerationPair, TheWriterAnswersForItsDriveUntilItIsClosed)
{
    // A BD-R in the drive: its writer capabilities come from the drive's profiles.
    create(scenario({"Vendor=EMUDRV\nProduct=DVD WRITER\nRevision=1.00\nMedium=BD-R\n"}));
    ASSERT_EQ(enumerate(), 0);
    void* writer = callSlot<void*>(manager, 15, std::int32_t(0));
    ASSERT_NE(writer, nullptr);
    DriveInfo info{};
    ASSERT_TRUE(callSlot<bool>(writer, 3, &info));
    EXPECT_EQ(info.deviceType, 5);
    EXPECT_STREQ(info.vendor, "EMUDRV  ");
    EXPECT_STREQ(info.product, "DVD WRITER      ");
    EXPECT_STREQ(info.revision, "1.00");
    EXPECT_EQ(info.hostAdapter, 0);
    EXPECT_EQ(info.target, 0);
    EXPECT_TRUE(callSlot<bool>(writer, 4)) << "CanRead";
    EXPECT_TRUE(callSlot<bool>(writer, 23)) << "CanWrite";
    const Module module;
    int locks = -1, unlocks = -2;
    module.get<int(__cdecl*)(int, int, int*, int*)>("VorSpti_GetLockCounts")(0, 0, &locks, &unlocks);
    EXPECT_GT(locks, 0) << "the probe ran under exclusive access";
    EXPECT_EQ(locks, unlocks);

    // Closed, it reaches the drive no more.
    callSlot<void>(writer, 5);
    const int commands = module.logCount(0, 0);
    EXPECT_FALSE(callSlot<bool>(writer, 3, &info));
    EXPECT_FALSE(callSlot<bool>(writer, 9)) << "OpenTray";
    EXPECT_EQ(module.logCount(0, 0), commands);
    EXPECT_TRUE(callSlot<bool>(writer, 4));
    releaseSlot(writer);
}

// A writer is listed in slot 14's list, and every drive that reads in slot 16's, each the drive
// of its target.
// A run that finds no writer turns the extended search on for the next one (slot 76), whose
// report says so; a run that finds a writer leaves the setting as the host made it.
TEST_F(DeviceEnumerationPair, WritersAndReadersAreListedApartAndOnlyReadersTurnOnTheExtendedSearch)
{
    constexpr int kSetExtended = 75, kGetExtended = 76, kSystemReport = 25;
    constexpr std::uint32_t kSettingsSection = 0x40;
    auto reportedSearch = [&] {
        const std::string report = orbxtest::takeNarrow(callSlot<void*>(manager, kSystemReport, kSettingsSection));
        const std::size_t at = report.find("<orbx:device-enumeration ");
        if (at == std::string::npos)
            return std::string("<no enumeration>");
        const std::size_t value = report.find("extendedsearch=\"", at);
        return value == std::string::npos ? std::string("<none>") : report.substr(value + 16, 1);
    };
    // One object answers for both when interface 5 (the drive) gives one pointer.
    auto same = [](void* a, void* b) {
        void* drives[2] = {};
        int i = 0;
        for (void* o : {a, b}) {
            if (o) {
                callSlot<bool>(o, 2, std::int32_t(5), &drives[i]);
                releaseSlot(o);
            }
            if (drives[i])
                releaseSlot(drives[i]);
            ++i;
        }
        return drives[0] && drives[0] == drives[1];
    };
    // A reader writes nothing by its capabilities page.
    const std::string reader = kCdReader + "Page2A=2A 1E 3F 00 F1 73 29 23 1B 90 01 00 08 00 1B 90 00 00 0B 00 00 00 "
                                           "00 00 00 00 00 00 00 00 00 00\n";
    create(scenario({kDvdWriter, reader}));
    ASSERT_EQ(enumerate(), 0);
    ASSERT_EQ(count(14), 1);
    ASSERT_EQ(count(16), 2) << "a writer reads as well";
    EXPECT_TRUE(same(callSlot<void*>(manager, 15, std::int32_t(0)), callSlot<void*>(manager, 19, std::int32_t(0))));
    EXPECT_EQ(callSlot<void*>(manager, 15, std::int32_t(1)), nullptr);
    for (std::int32_t i = 0; i < 2; ++i)
        EXPECT_TRUE(same(callSlot<void*>(manager, 17, i), callSlot<void*>(manager, 19, i))) << "reader " << i;
    EXPECT_EQ(callSlot<std::uint8_t>(manager, kGetExtended), 0) << "a writer was found";
    EXPECT_EQ(reportedSearch(), "0");

    // The host's own choice survives a run that finds a writer.
    callSlot<std::uint8_t>(manager, kSetExtended, std::uint8_t(1));
    ASSERT_EQ(enumerate(), 0);
    EXPECT_EQ(callSlot<std::uint8_t>(manager, kGetExtended), 1);
    EXPECT_EQ(reportedSearch(), "1");
    callSlot<std::uint8_t>(manager, kSetExtended, std::uint8_t(0));

    const Module module;
    ASSERT_TRUE(module.load(folder.write("readers.ini", scenario({reader, reader}))));
    ASSERT_EQ(enumerate(), 0);
    EXPECT_EQ(count(14), 0);
    EXPECT_EQ(count(16), 2);
    EXPECT_EQ(callSlot<void*>(manager, 15, std::int32_t(0)), nullptr);
    EXPECT_EQ(reportedSearch(), "0") << "the report tells the search the run began with";
    EXPECT_EQ(callSlot<std::uint8_t>(manager, kGetExtended), 1) << "no writer was found";
    ASSERT_EQ(enumerate(), 0);
    EXPECT_EQ(reportedSearch(), "1");
    EXPECT_EQ(callSlot<std::uint8_t>(manager, kGetExtended), 1);
}

} // namespace
