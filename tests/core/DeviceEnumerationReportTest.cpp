// The device enumeration inside the library: drive records of the test's own (whose
// capability queries say what each drive reads and writes), the report element, the
// identification passes and the drive properties that reach the driver.
#include "EnumerationFixture.h"
#include "FailingAllocations.h"

#include "core/CManager_Impl.h"
#include "orbx/IManagerCallbacks.h"
#include "orbx/OrbxExports.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IStatusDeviceManager.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ICDWriter.h"
#include "orbx/DriveInfo.h"
#include "driver/DriverContext.h"
#include "orbx/ReaderCaps.h"
#include "orbx/WriterCaps.h"

#include "tinyxml.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <regex>
#include <utility>

namespace {

using namespace enumtest;
using orbx::CManager_Impl;

// What the test's drive records do, by target.
struct FakeTarget {
    const MediaDriver* record = nullptr;
    bool opens = true;
    std::uint8_t deviceType = 5;
};
std::map<int, FakeTarget> gTargets;
std::map<DriverContext*, int> gOpenTargets;
int gCloses = 0;
std::vector<std::string> gExactSeen;  // per open: the "ExactReadBufferSize" property, "-" when absent
int gFailAfterOpen = -1;  // when 0 or more: the allocation after the next opening that fails

bool readsAll(MediaObject*, ReaderCaps* caps)
{
    caps->read = 1;
    return true;
}
bool writesAll(MediaObject*, WriterCaps* caps)
{
    caps->write = 1;
    return true;
}

DriverContext* fakeOpen(const MediaDriver*, std::uint16_t, std::uint16_t target, orbx::IManager*,
                        orbx::IProperties* properties)
{
    // Read by entry: the named getters need the library's global manager, which this program lacks.
    const orbx::PropertyEntry* exact = properties ? properties->FindProperty("ExactReadBufferSize") : nullptr;
    gExactSeen.push_back(!exact ? "-"
                         : exact->type == std::int32_t(orbx::PropertyType::Int) ? std::to_string(std::int32_t(exact->value))
                                                                                : "wrong type");
    if (!gTargets[target].opens)
        return nullptr;
    auto* context = new DriverContext;
    gOpenTargets[context] = target;
    if (gFailAfterOpen >= 0)
        coretest::failAllocation(std::exchange(gFailAfterOpen, -1));
    return context;
}
void fakeClose(DriverContext* context)
{
    ++gCloses;
    gOpenTargets.erase(context);
    delete context;
}
bool fakeInfo(DriverContext* context, DriveInfo* out)
{
    *out = DriveInfo{};
    out->deviceType = gTargets[gOpenTargets[context]].deviceType;
    return true;
}

struct FakeRecord {
    FakeRecord(bool reads, bool writes)
    {
        table.getReaderCaps = reads ? readsAll : nullptr;
        table.getWriterCaps = writes ? writesAll : nullptr;
        SetDriverName(record.name, "TEST-DRV");
        record.open = fakeOpen;
        record.close = fakeClose;
        record.getDeviceInfo = fakeInfo;
        for (MediaOpTable*& t : record.tables)
            t = &table;
    }
    MediaOpTable table{};
    MediaDriver record{};
};
const FakeRecord gWriter(false, true);
const FakeRecord gReader(true, false);
const FakeRecord gReaderAndWriter(true, true);

class LogPath final : public orbx::IManagerCallbacks {
public:
    explicit LogPath(std::string p) : path(std::move(p)) {}
    const char* GetLogFilePath() override { return path.c_str(); }
    std::uint32_t GetTempPath(std::uint32_t, wchar_t*) override { return 0; }
    std::uint32_t GetTempFileName(const wchar_t*, const wchar_t*, std::uint32_t, wchar_t*) override { return 0; }
    std::string path;
};

class DeviceEnumerationReportPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        gTargets.clear();
        gExactSeen.clear();
        gCloses = 0;
        manager = new CManager_Impl(nullptr, &callbacks);
        manager->setDriverSelector([](std::uint16_t, std::uint16_t target, orbx::IManager*, orbx::IProperties*,
                                      TiXmlElement*) { return gTargets[target].record; });
    }
    void TearDown() override
    {
        // The drives hold the manager: released first, they let it go and close its log.
        manager->ReleaseDevices(nullptr);
        manager->Release();
    }

    std::int32_t enumerate()
    {
        std::uint32_t ms = 0;
        return manager->EnumerateDevices(&ms, nullptr, nullptr);
    }
    std::vector<const TiXmlElement*> children(const char* name) const
    {
        std::vector<const TiXmlElement*> found;
        for (const TiXmlElement* e = manager->enumerationReport()->FirstChildElement(name); e;
             e = e->NextSiblingElement(name))
            found.push_back(e);
        return found;
    }
    bool sameObject(orbx::IInterface* a, orbx::IInterface* b)
    {
        void* pa = nullptr;
        void* pb = nullptr;
        a->QueryInterface(5, &pa);
        b->QueryInterface(5, &pb);
        static_cast<orbx::IInterface*>(pa)->Release();
        static_cast<orbx::IInterface*>(pb)->Release();
        a->Release();
        b->Release();
        return pa == pb;
    }

    ScenarioFolder folder;
    LogPath callbacks{folder.file("log.txt")};
    MachineSettings settings;
    CManager_Impl* manager = nullptr;
};

TEST_F(DeviceEnumerationReportPair, AWriterAndAReaderAreFiledAsTheirCapabilitiesSay)
{
    folder.use(scenario({kDvdWriter, kCdReader}));
    gTargets[0].record = &gWriter.record;
    gTargets[1].record = &gReader.record;
    EXPECT_EQ(enumerate(), 0);
    ASSERT_EQ(manager->GetDriveCount(), 2);
    ASSERT_EQ(manager->GetWriterCount(), 1);
    ASSERT_EQ(manager->GetReaderCount(), 1);
    EXPECT_TRUE(sameObject(manager->GetWriter(0), manager->GetDrive(0)));
    EXPECT_TRUE(sameObject(manager->GetReader(0), manager->GetDrive(1)));
    EXPECT_EQ(manager->GetExtendedDriveSearch(), 0) << "a writer was found";

    // The second run closes the first one's drivers before it opens its own.
    EXPECT_EQ(enumerate(), 0);
    EXPECT_EQ(gCloses, 2);
    EXPECT_EQ(manager->GetDriveCount(), 2);
    manager->ReleaseDevices(nullptr);
    EXPECT_EQ(gCloses, 4);
    EXPECT_EQ(manager->GetDriveCount() + manager->GetWriterCount() + manager->GetReaderCount(), 0);
}

TEST_F(DeviceEnumerationReportPair, TheReportOfTwoDrives)
{
    folder.use(scenario({kDvdWriter, kCdReader}));
    gTargets[0].record = &gWriter.record;
    gTargets[1].record = &gReader.record;
    enumerate();
    const TiXmlElement* root = manager->enumerationReport();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "orbx:device-enumeration");
    const std::regex stamp("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$");
    const TiXmlAttribute* a = root->FirstAttribute();
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->Name(), "begin-time");
    EXPECT_TRUE(std::regex_match(a->Value(), stamp)) << a->Value();
    ASSERT_NE(a = a->Next(), nullptr);
    EXPECT_STREQ(a->Name(), "extendedsearch");
    EXPECT_STREQ(a->Value(), "0");
    ASSERT_NE(a = a->Next(), nullptr);
    EXPECT_STREQ(a->Name(), "end-time");
    EXPECT_TRUE(std::regex_match(a->Value(), stamp));

    ASSERT_NE(root->FirstChildElement(), nullptr);
    EXPECT_STREQ(root->FirstChildElement()->Value(), "orbx:driver-database-search");
    const auto detected = children("orbx:device-detected");
    ASSERT_EQ(detected.size(), 2u);
    for (int t = 0; t < 2; ++t) {
        EXPECT_STREQ(detected[size_t(t)]->Attribute("host"), "0");
        EXPECT_STREQ(detected[size_t(t)]->Attribute("target"), std::to_string(t).c_str());
        EXPECT_STREQ(detected[size_t(t)]->Attribute("type"), "5");
        EXPECT_TRUE(std::regex_match(detected[size_t(t)]->Attribute("detectiontime"), stamp));
    }
    const auto identified = children("orbx:device-identification");
    ASSERT_EQ(identified.size(), 2u);
    const char* ids[] = {"EMUDRV  DVD WRITER      ", "EMUDRV  CD READER       "};
    for (int t = 0; t < 2; ++t) {
        const TiXmlElement* e = identified[size_t(t)];
        EXPECT_STREQ(e->Attribute("searchcount"), "0");
        EXPECT_STREQ(e->Attribute("id"), ids[t]);
        const TiXmlElement* lookup = e->FirstChildElement("orbx:task");
        ASSERT_NE(lookup, nullptr);
        EXPECT_STREQ(lookup->Attribute("name"), "lookup-params-and-driver");
        EXPECT_NE(lookup->Attribute("duration"), nullptr);
        EXPECT_NE(lookup->FirstChildElement("drivermapper-lookupparamsanddriver"), nullptr);
        const TiXmlElement* init = lookup->NextSiblingElement("orbx:task");
        ASSERT_NE(init, nullptr);
        EXPECT_STREQ(init->Attribute("name"), "init-device-driver");
        EXPECT_NE(init->Attribute("duration"), nullptr);
    }

    if (const char* out = std::getenv("ORBX_ENUM_REPORT_OUT")) {
        TiXmlDocument document;
        document.InsertEndChild(*root);
        ASSERT_TRUE(document.SaveFile(out)) << out;
    }
}

TEST_F(DeviceEnumerationReportPair, ReadersOnlyTurnOnTheExtendedSearch)
{
    folder.use(scenario({kCdReader, kCdReader, kOtherDevice}));
    gTargets[0].record = gTargets[1].record = gTargets[2].record = &gReader.record;
    gTargets[2].deviceType = 0;
    enumerate();
    EXPECT_EQ(manager->GetExtendedDriveSearch(), 1);
    EXPECT_EQ(manager->GetReaderCount(), 2);
    EXPECT_EQ(manager->GetWriterCount(), 0);
    EXPECT_EQ(manager->GetDriveCount(), 3) << "the other device is a drive, neither reader nor writer";
    auto identified = children("orbx:device-identification");
    ASSERT_EQ(identified.size(), 3u);
    EXPECT_STREQ(identified[0]->Attribute("searchcount"), "0");
    EXPECT_STREQ(identified[2]->Attribute("searchcount"), "1") << "found in the second pass";

    enumerate();
    EXPECT_STREQ(manager->enumerationReport()->Attribute("extendedsearch"), "1");
    identified = children("orbx:device-identification");
    ASSERT_EQ(identified.size(), 3u);
    EXPECT_STREQ(identified[2]->Attribute("searchcount"), "0") << "every type in the first pass now";
}

TEST_F(DeviceEnumerationReportPair, ADeviceOfAnotherTypeNextToAWriterIsDetectedButNotIdentified)
{
    folder.use(scenario({kDvdWriter, kOtherDevice}));
    gTargets[0].record = gTargets[1].record = &gWriter.record;
    enumerate();
    EXPECT_EQ(children("orbx:device-detected").size(), 2u);
    EXPECT_EQ(children("orbx:device-identification").size(), 1u);
    EXPECT_EQ(manager->GetDriveCount(), 1);
}

TEST_F(DeviceEnumerationReportPair, ADriverThatDoesNotOpenLeavesTwoTasksAndNoDrive)
{
    folder.use(scenario({kDvdWriter, kCdReader}));
    gTargets[0].record = gTargets[1].record = &gWriter.record;
    gTargets[1].opens = false;
    enumerate();
    EXPECT_EQ(manager->GetDriveCount(), 1);
    const auto identified = children("orbx:device-identification");
    ASSERT_EQ(identified.size(), 2u);
    int tasks = 0;
    for (const TiXmlElement* t = identified[1]->FirstChildElement("orbx:task"); t; t = t->NextSiblingElement("orbx:task"))
        ++tasks;
    EXPECT_EQ(tasks, 2);
    bool crlf = false;
    const std::vector<std::string> lines = logLines(folder.read("log.txt"), &crlf);
    const auto second = std::find(lines.begin(), lines.end(), "ORBX_GetId(0,1):EMUDRV  CD READER       ");
    ASSERT_NE(second, lines.end());
    ASSERT_GE(lines.end() - second, 4);
    EXPECT_EQ(second[1], "Mapper.LookupParamsAndDriver");
    EXPECT_EQ(second[2], "Driver.m_pInit");
    EXPECT_EQ(second[3], "failed");
}

TEST_F(DeviceEnumerationReportPair, AnUnreadableIdLeavesAnIdentificationWithoutIdOrTasks)
{
    folder.use(scenario({kDvdWriter, kCdReader}));
    gTargets[0].record = gTargets[1].record = &gWriter.record;
    enumerate();  // loads the module
    const Module module;
    ASSERT_NE(module.handle, nullptr);
    struct Fault {  // the module's FaultSpec: INQUIRY refused after the type probe's two
        std::uint32_t opcode = 0x12;
        std::int32_t lbaFirst = INT32_MIN, lbaLast = INT32_MAX;
        std::uint32_t skip = 2, count = 1000;
        std::uint32_t kind = 5;
        std::uint8_t key = 0, asc = 0, ascq = 0, reserved = 0;
        std::uint32_t delayMs = 0, transferBytes = 0, progressStart = 0, progressStep = 0;
    } fault;
    ASSERT_TRUE(module.get<int(__cdecl*)(int, int, const Fault*)>("VorSpti_InjectFault")(0, 1, &fault));
    enumerate();
    EXPECT_EQ(children("orbx:device-detected").size(), 2u);
    const auto identified = children("orbx:device-identification");
    ASSERT_EQ(identified.size(), 2u);
    EXPECT_EQ(identified[1]->Attribute("id"), nullptr);
    EXPECT_EQ(identified[1]->FirstChildElement(), nullptr);
    EXPECT_NE(identified[1]->Attribute("begin-time"), nullptr);
    EXPECT_EQ(manager->GetDriveCount(), 1);
}

// A registry of status devices of the host's own, which records what joins and leaves it.
class RecordingRegistry final : public orbx::IStatusDeviceManager {
public:
    // Room made beforehand: a registry must not throw into the library, not even when a
    // test makes the library's allocations fail.
    RecordingRegistry()
    {
        added.reserve(16);
        removed.reserve(16);
    }
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t, void** out) override
    {
        *out = nullptr;
        return false;
    }
    void AddStatusDevice(orbx::IStatusDevice* device) override { added.push_back(device); }
    // As a registry does: only a device it holds is removed.
    std::int32_t RemoveStatusDevice(orbx::IStatusDevice* device) override
    {
        if (std::count(added.begin(), added.end(), device) <= std::count(removed.begin(), removed.end(), device))
            return 0;
        removed.push_back(device);
        return 1;
    }
    void Message(orbx::IInterface*, std::int32_t, std::int32_t, std::int32_t, orbx::IProperties*) override {}
    void SetProgress(orbx::IInterface*, std::int32_t, std::int32_t) override {}
    void SetProgress2(orbx::IInterface*, std::int32_t, std::int32_t) override {}
    bool IsAborted(orbx::IInterface*, std::int32_t) override { return false; }
    std::int32_t GetMessageClass(std::int32_t) override { return 0; }
    void SetSpeed(orbx::IInterface*, std::int32_t, std::uint64_t) override {}
    std::vector<orbx::IStatusDevice*> added, removed;
};

// However the drives go, each status device leaves the registry it joined: one left there
// would name a closed drive.
TEST_F(DeviceEnumerationReportPair, EachDrivesStatusDeviceJoinsTheGivenRegistryUntilTheDriveGoes)
{
    folder.use(scenario({kDvdWriter, kCdReader}));
    gTargets[0].record = gTargets[1].record = &gWriter.record;
    struct Case {
        const char* what;
        std::function<void(RecordingRegistry&)> release;
    };
    const Case cases[] = {
        {"released naming the registry", [&](RecordingRegistry& r) { manager->ReleaseDevices(&r); }},
        {"released naming none", [&](RecordingRegistry&) { manager->ReleaseDevices(nullptr); }},
        {"the next run, given none", [&](RecordingRegistry&) { enumerate(); }},
        {"the manager's tear-down", [&](RecordingRegistry&) { manager->TearDown(); }},  // last: it ends the manager
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingRegistry registry;
        std::uint32_t ms = 0;
        std::int32_t databases = -7;
        manager->EnumerateDevices(&ms, &registry, &databases);
        EXPECT_GE(databases, 0);
        ASSERT_EQ(registry.added.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            void* sd = nullptr;
            orbx::IInterface* drive = manager->GetDrive(i);
            ASSERT_TRUE(drive->QueryInterface(19, &sd));
            EXPECT_EQ(sd, registry.added[size_t(i)]);
            static_cast<orbx::IInterface*>(sd)->Release();
            drive->Release();
        }
        const int closes = gCloses;
        c.release(registry);
        EXPECT_EQ(gCloses, closes + 2) << "both drives were closed";
        EXPECT_EQ(registry.removed, registry.added);
    }
}

// Memory that runs out anywhere from the driver's opening on leaves nothing half filed: the
// run ends with 8, or it lost no more than a log line and filed the drive whole; the registry
// holds the status devices of the listed drives and no other; and every driver that was
// opened is closed once the drives are released.
TEST_F(DeviceEnumerationReportPair, MemoryRunningOutWhileADriveIsFiledLeavesNothingHalfDone)
{
    folder.use(scenario({kDvdWriter}));
    gTargets[0].record = &gReaderAndWriter.record;
    for (int n = 0;; ++n) {
        SCOPED_TRACE("failing allocation " + std::to_string(n) + " after the opening");
        RecordingRegistry registry;
        std::uint32_t ms = 0;
        ORBX_SetLastError(0, nullptr);
        gFailAfterOpen = n;
        const std::int32_t result = manager->EnumerateDevices(&ms, &registry, nullptr);
        const bool failed = coretest::allocationFailed();
        coretest::failAllocation(-1);
        gFailAfterOpen = -1;
        if (failed)
            EXPECT_EQ(ORBX_GetLastError(), -120) << "the shortage was not reported";
        if (!failed || result != 8) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(manager->GetDriveCount(), 1);
            EXPECT_EQ(manager->GetReaderCount(), 1);
            EXPECT_EQ(manager->GetWriterCount(), 1);
        }
        std::vector<orbx::IStatusDevice*> held = registry.added;
        for (orbx::IStatusDevice* gone : registry.removed)
            held.erase(std::find(held.begin(), held.end(), gone));
        std::vector<orbx::IStatusDevice*> listed;
        for (std::int32_t i = 0; i < manager->GetDriveCount(); ++i) {
            void* sd = nullptr;
            orbx::IInterface* drive = manager->GetDrive(i);
            ASSERT_TRUE(drive->QueryInterface(19, &sd));
            listed.push_back(static_cast<orbx::IStatusDevice*>(sd));
            static_cast<orbx::IInterface*>(sd)->Release();
            drive->Release();
        }
        EXPECT_EQ(held, listed);
        EXPECT_LE(manager->GetReaderCount(), manager->GetDriveCount());
        EXPECT_LE(manager->GetWriterCount(), manager->GetDriveCount());
        manager->ReleaseDevices(&registry);
        EXPECT_TRUE(gOpenTargets.empty()) << "a driver stays open";
        gOpenTargets.clear();
        if (!failed)
            break;
    }
}

TEST_F(DeviceEnumerationReportPair, TheExactReadBufferSizeReachesTheDriverWhenSet)
{
    folder.use(scenario({kDvdWriter}));
    gTargets[0].record = &gWriter.record;
    enumerate();
    settings.dword(kBusDriverConfig, "ExactReadBufferSize", 0xFFFFFFFF);
    enumerate();
    settings.dword(kBusDriverConfig, "ExactReadBufferSize", 0);
    enumerate();
    EXPECT_EQ(gExactSeen, (std::vector<std::string>{"-", "-", "0"}));
}

} // namespace
