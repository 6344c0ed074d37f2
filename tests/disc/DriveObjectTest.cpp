// The drive object over a hand-made driver record whose operations count their calls and
// answer what the test sets: the capability probe, the four tables, the teardown, the status
// device with its class filter, the reads that report with sense data, and the transfer buffer.
#include "DiscTestSupport.h"

#include "orbx/IBuffer.h"
#include "orbx/IDiscCache.h"
#include "orbx/IEnum.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IStatusDeviceManager.h"
#include "orbx/IString.h"
#include "core/DiscCacheList.h"
#include "orbx/InterfaceNumbers.h"
#include "core/MessageTable.h"
#include "orbx/OrbxExports.h"
#include "orbx/IReadSpeedDescriptor.h"
#include "device/SenseInfo.h"
#include "orbx/DriveExports.h"
#include "disc/DriveObjectFactory.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ICDWriter.h"
#include "disc/IDriverContextGuard.h"
#include "orbx/MechanismStatus.h"
#include "orbx/DriveInfo.h"
#include "driver/DriverContext.h"
#include "orbx/ReaderCaps.h"
#include "orbx/WriterCaps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using disctest::callSlot;
using orbx::ICDReader_Internal;
using orbx::ICDWriter;

// What the record's operations answer and what they saw.
struct Fake {
    std::uint8_t deviceType = 5;
    bool cdReads = true;       // disc type 0 reports its can-read flag
    bool readerCapsOk = true;  // the result of "GetReaderCaps", which the probe must not test
    std::int32_t overlap = 3;
    std::vector<std::int32_t> speeds = {4, 8, 16, 0};
    bool readOk = true;
    std::uint8_t mechanism[9] = {};
    std::uint32_t maxTransfer = 65536;
    orbx::IStatusDevice* sink = nullptr;  // the context's, as the driver reports through it
    std::map<std::string, int> calls;
    std::uint32_t structureFlags = 0;
    std::uint8_t filterDuringRead[5] = {};
    std::int32_t closedWhenCacheCleared = -1;
};
Fake g;

int count(const char* op) { return g.calls[op]; }
int allCalls()
{
    int n = 0;
    for (const auto& [op, c] : g.calls)
        n += c;
    return n;
}

bool getDeviceInfo(DriverContext*, DriveInfo* out)
{
    ++g.calls["GetDeviceInfo"];
    out->deviceType = g.deviceType;
    std::strcpy(out->vendor, "EMUDRV");
    out->hostAdapter = 2;
    out->target = 3;
    out->lun = 1;
    return true;
}
void closeDriver(DriverContext* context)
{
    ++g.calls["Close"];
    delete context;
}
void nop(DriverContext*) { ++g.calls["Nop"]; }
bool exclusive(DriverContext*, bool on) { return ++g.calls[on ? "Exclusive on" : "Exclusive off"], true; }
bool openTray(DriverContext*) { return ++g.calls["OpenTray"], true; }
bool mechanism(DriverContext*, std::uint8_t* buffer, std::uint32_t length)
{
    ++g.calls["GetMechanismStatus"];
    std::memcpy(buffer, g.mechanism, length < 9 ? length : 9);
    return true;
}
orbx::ICDInfo* readStructure(DriverContext* context, std::uint32_t flags)
{
    ++g.calls["ReadCDStructure"];
    g.structureFlags = flags;
    for (int c = 0; c < 5; ++c)
        g.filterDuringRead[c] = context->statusDevice->GetClassFilter(c);
    return nullptr;
}
void senseInfo(DriverContext*, SenseInfo* out)
{
    out->key = 3;
    out->asc = 0x11;
    out->ascq = 0;
}
bool readerCaps(MediaObject* m, ReaderCaps* out)
{
    ++g.calls["GetReaderCaps"];
    if (GetMediaDiscTypeIndex(m) == 0 && g.cdReads) {
        out->read = 1;
        out->jitterOverlap = g.overlap;
        out->speedSteps = g.speeds.data();
    }
    return g.readerCapsOk;
}
bool writerCaps(MediaObject*, WriterCaps* out)
{
    ++g.calls["GetWriterCaps"];
    out->write = 1;
    return false;
}
bool readSectors(MediaObject*, void*, std::uint32_t, const ReadRequest*, std::uint32_t*, std::uint32_t*)
{
    ++g.calls["Read"];
    return g.readOk;
}
orbx::IEnum* noWriteSpeeds(MediaObject*) { return ++g.calls["EnumWriteSpeeds"], nullptr; }
std::uint32_t maxTransfer(MediaObject*) { return g.maxTransfer; }

MediaOpTable g_cd{};
MediaOpTable g_empty{};

// CD-ROM reads and writes; every other table is empty.
MediaDriver countingRecord()
{
    MediaDriver d{};
    std::strcpy(d.name, "COUNTING");
    d.close = closeDriver;
    d.getDeviceInfo = getDeviceInfo;
    d.readCdStructure = readStructure;
    d.openTray = openTray;
    d.reserved = nop;
    d.getMechanismStatus = mechanism;
    d.getSenseInfo = senseInfo;
    d.setExclusiveAccess = exclusive;
    g_cd.getReaderCaps = readerCaps;
    g_cd.getWriterCaps = writerCaps;
    g_cd.read = readSectors;
    g_cd.enumWriteSpeeds = noWriteSpeeds;
    g_cd.queryMaxTransferLength = maxTransfer;
    for (MediaOpTable*& t : d.tables)
        t = &g_empty;
    d.tables[kCdRom] = &g_cd;
    return d;
}

struct Forwarded {
    orbx::IInterface* from;
    std::int32_t id;
};

// The status-device manager: message classes from the library's table, messages recorded.
class Relay final : public orbx::IStatusDeviceManager {
public:
    std::int32_t AddRef() override { return ++refs; }
    std::int32_t Release() override { return --refs; }
    bool QueryInterface(std::int32_t, void** out) override { return *out = nullptr, false; }
    void AddStatusDevice(orbx::IStatusDevice*) override {}
    std::int32_t RemoveStatusDevice(orbx::IStatusDevice*) override { return 0; }
    void Message(orbx::IInterface* from, std::int32_t, std::int32_t, std::int32_t id, orbx::IProperties* p) override
    {
        messages.push_back({from, id});
        withParameters.push_back(p != nullptr);
    }
    void SetProgress(orbx::IInterface*, std::int32_t, std::int32_t) override {}
    void SetProgress2(orbx::IInterface*, std::int32_t, std::int32_t) override {}
    bool IsAborted(orbx::IInterface*, std::int32_t) override { return false; }
    std::int32_t GetMessageClass(std::int32_t id) override { return orbx::messageEntry(id).messageClass; }
    void SetSpeed(orbx::IInterface*, std::int32_t, std::uint64_t) override {}

    std::int32_t refs = 1;
    std::vector<Forwarded> messages;
    std::vector<bool> withParameters;
};

// A message id of the class, from the library's table.
std::int32_t idOfClass(std::int32_t c)
{
    for (std::int32_t id = -120; id <= 80; ++id)
        if (orbx::messageEntry(id).messageClass == c)
            return id;
    return 1000;
}

class DriveObject : public ::testing::Test {
protected:
    void SetUp() override { g = Fake{}; }
    void TearDown() override
    {
        if (drive)
            drive->Release();
        EXPECT_EQ(relay.refs, 1) << "the drive gave back its reference";
    }
    void make()
    {
        record = countingRecord();
        auto* context = new DriverContext();
        context->owner = nullptr;
        drive = orbx::CreateDriveObject(disctest::manager().get(), &relay, &record, context, nullptr, "Host:2, Target:3");
        ASSERT_NE(drive, nullptr);
        g.sink = context->statusDevice;
        g.calls.clear();
        relay.messages.clear();
        relay.withParameters.clear();
    }
    template <class T> T* face(std::int32_t n)
    {
        void* p = nullptr;
        EXPECT_TRUE(drive->QueryInterface(n, &p)) << n;
        drive->Release();
        return static_cast<T*>(p);
    }
    ICDReader_Internal* internal() { return face<ICDReader_Internal>(orbx::iid::CDReader_Internal); }
    orbx::IStatusDevice* status() { return face<orbx::IStatusDevice>(orbx::iid::StatusDevice); }
    orbx::IBuffer* writeBuffer(std::int32_t discType, std::int32_t bytes, std::int32_t blockSize)
    {
        return callSlot<orbx::IBuffer*>(drive, 34, discType, bytes, blockSize);
    }
    std::int32_t lastErrorInt(const char* name)
    {
        orbx::IProperties* p = ORBX_GetLastErrorProperties();
        std::int32_t v = -12345;
        if (p) {
            p->GetIntA(name, &v);
            p->Release();
        }
        return v;
    }

    MediaDriver record{};
    Relay relay;
    ICDWriter* drive = nullptr;
};

TEST_F(DriveObject, TheProbeCountsOnlyTheFlagsOfCdDvdDevices)
{
    struct Case {
        const char* what;
        std::uint8_t deviceType;
        bool cdReads;
        bool readerCapsOk;
        bool canRead;
        int capabilityCalls;
    };
    const Case cases[] = {
        {"a CD/DVD device", 5, true, true, true, 2},
        {"a flag in a failed reply counts", 5, true, false, true, 2},
        {"no flag in a successful reply", 5, false, true, false, 2},
        {"another device type asks nothing", 0, true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g = Fake{};
        g.deviceType = c.deviceType;
        g.cdReads = c.cdReads;
        g.readerCapsOk = c.readerCapsOk;
        record = countingRecord();
        drive = orbx::CreateDriveObject(disctest::manager().get(), &relay, &record, new DriverContext(), nullptr, "");
        ASSERT_NE(drive, nullptr);
        // Only CD-ROM's table has the two operations: the empty ones add nothing.
        EXPECT_EQ(count("GetReaderCaps") + count("GetWriterCaps"), c.capabilityCalls);
        EXPECT_EQ(count("Exclusive on"), 1);
        EXPECT_EQ(count("Exclusive off"), 1);
        EXPECT_EQ(callSlot<bool>(drive, 4), c.canRead);
        EXPECT_EQ(callSlot<bool>(drive, 23), c.deviceType == 5) << "GetWriterCaps answers false, its flag counts";
        drive->Release();
        drive = nullptr;
    }
}

TEST_F(DriveObject, TheCdOverlapBecomesTheReadOptionsOfTheThreeCdTypes)
{
    make();
    struct Case {
        std::int32_t discType;
        bool answers;
        ReadOptions expected;
    };
    const Case cases[] = {{0, true, {0, 3}}, {1, true, {0, 3}}, {2, true, {0, 3}}, {3, true, {0, 0}},
                          {19, true, {0, 0}}, {20, false, {7, 7}}, {-1, false, {7, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.discType);
        ReadOptions got{7, 7};
        EXPECT_EQ(drive->GetReadOptions(c.discType, &got), c.answers);
        EXPECT_EQ(got.speedFactor, c.expected.speedFactor);
        EXPECT_EQ(got.jitterOverlap, c.expected.jitterOverlap);
    }
    // A disc type outside the tables reaches nothing.
    ReaderCaps caps{};
    ReadOptions options{4, 0};
    EXPECT_FALSE(drive->GetReadCaps(20, &caps));
    EXPECT_FALSE(drive->GetReadCaps(-1, &caps));
    EXPECT_FALSE(drive->SetReadOptions(-5, &options));
    EXPECT_EQ(drive->EnumReadSpeeds(20), nullptr);
    EXPECT_EQ(allCalls(), 0);
}

TEST_F(DriveObject, FourTablesAndTheirInterfaceNumbers)
{
    make();
    void* p0 = nullptr;
    void* p = nullptr;
    ASSERT_TRUE(callSlot<bool>(drive, 2, std::int32_t(0), &p0));
    for (std::int32_t n : {5, 7}) {
        EXPECT_TRUE(callSlot<bool>(drive, 2, n, &p));
        EXPECT_EQ(p, p0) << n;
    }
    void* reader = nullptr;
    ASSERT_TRUE(callSlot<bool>(drive, 2, std::int32_t(6), &reader));
    EXPECT_NE(reader, p0);
    ASSERT_TRUE(callSlot<bool>(reader, 2, std::int32_t(22), &p));
    EXPECT_EQ(p, reader);
    void* device = nullptr;
    void* guard = nullptr;
    ASSERT_TRUE(callSlot<bool>(reader, 2, std::int32_t(19), &device));
    ASSERT_TRUE(callSlot<bool>(device, 2, std::int32_t(139), &guard));
    p = &p;
    EXPECT_FALSE(callSlot<bool>(guard, 2, std::int32_t(8), &p));
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(disctest::countOf(drive), 8) << "one count for every face";
    for (void* f : {p0, p0, p0, reader, reader, device, guard})
        callSlot<std::int32_t>(f, 1);

    // A slot of each table: the reader's shared slots on the second, the own ones on each.
    EXPECT_TRUE(callSlot<bool>(reader, 4));
    EXPECT_TRUE(callSlot<bool>(reader, 23));
    callSlot<void>(device, 3, std::int32_t(3), std::uint8_t(1));
    EXPECT_EQ(callSlot<std::uint8_t>(device, 4, std::int32_t(3)), 1);
    EXPECT_NE(callSlot<DriverContext*>(guard, 4), nullptr);
    callSlot<void>(guard, 3);
    EXPECT_EQ(callSlot<std::int32_t>(reader, 28, std::int32_t(0)), 0) << "an empty slot is 0, under the held lock";
    callSlot<void>(guard, 5);
    EXPECT_EQ(callSlot<orbx::IEnum*>(reader, 31, std::int32_t(0)), nullptr);
    EXPECT_EQ(count("EnumWriteSpeeds"), 1);
    EXPECT_EQ(ORBX_GetLastError(), -94);
    // The drive's last sense, which its text names.
    orbx::IProperties* parameters = ORBX_GetLastErrorProperties();
    ASSERT_NE(parameters, nullptr);
    orbx::IString* text = disctest::manager()->FormatMessage(-94, parameters);
    parameters->Release();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetA(), "Drive Error. (KEY: 3 ASC:11: ASCQ:0).");
    text->Release();
    ASSERT_EQ(relay.messages.size(), 1u);
    EXPECT_TRUE(relay.withParameters[0]);
    EXPECT_EQ(disctest::countOf(drive), 1);
}

class CountingCache final : public orbx::IDiscCache {
public:
    std::int32_t AddRef() override { return 2; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = n == orbx::iid::DiscCache ? this : nullptr;
        return *out != nullptr;
    }
    void Clear(std::int32_t h, std::int32_t t, std::int32_t l) override
    {
        cleared.push_back({h, t, l});
        g.closedWhenCacheCleared = count("Close");
    }
    std::vector<std::vector<std::int32_t>> cleared;
};
CountingCache g_cache;

TEST_F(DriveObject, CloseClearsTheDiscCacheFirstAndLeavesNothingForTheDestructor)
{
    orbx::RegisterDiscCache(&g_cache);
    g_cache.cleared.clear();
    make();
    ORBX_ClearDiscCacheByDrive(drive);
    ASSERT_EQ(g_cache.cleared.size(), 1u) << "the export asks the drive for its address";
    EXPECT_EQ(count("GetDeviceInfo"), 1);
    g_cache.cleared.clear();
    drive->AddRef();
    drive->Close();
    ASSERT_EQ(g_cache.cleared.size(), 1u);
    EXPECT_EQ(g_cache.cleared[0], (std::vector<std::int32_t>{2, 3, 1}));
    EXPECT_EQ(count("GetDeviceInfo"), 1) << "the drive keeps the address its probe read";
    EXPECT_EQ(g.closedWhenCacheCleared, 0) << "the driver was still open";
    EXPECT_EQ(count("Nop"), 1);
    EXPECT_EQ(count("Close"), 1);
    EXPECT_EQ(relay.refs, 1);

    g.calls.clear();
    DriveInfo info{};
    ReadOptions options{1, 0};
    MechanismStatus mech{};
    EXPECT_FALSE(drive->GetDeviceInfo(&info));
    EXPECT_FALSE(drive->OpenTray());
    EXPECT_FALSE(drive->GetMechanismStatus(&mech));
    EXPECT_FALSE(drive->SetReadOptions(0, &options));
    EXPECT_TRUE(drive->StopAudio());
    EXPECT_EQ(drive->GetDriverXML(), nullptr);
    EXPECT_EQ(internal()->ReadDiscInfo(0x802), nullptr);
    EXPECT_EQ(writeBuffer(0, 1 << 20, 2048), nullptr);
    EXPECT_TRUE(drive->CanRead()) << "the probe's answer stays";
    EXPECT_EQ(allCalls(), 0);

    EXPECT_EQ(drive->Release(), 1);
    EXPECT_EQ(drive->Release(), 0);
    drive = nullptr;
    EXPECT_EQ(count("Close"), 0) << "the destructor's Close found nothing";
    EXPECT_EQ(g_cache.cleared.size(), 1u);
}

TEST_F(DriveObject, TheClassFilterDecidesWhatReachesTheHost)
{
    make();
    orbx::IStatusDevice* sd = status();
    const std::int32_t error = idOfClass(0);
    const std::int32_t statusId = idOfClass(2);
    sd->SetClassFilter(2, 1);
    EXPECT_TRUE(sd->IsFiltered(statusId));
    EXPECT_FALSE(sd->IsFiltered(error));
    sd->Message(1, 1, statusId, nullptr);
    sd->Message(1, 1, error, nullptr);
    ASSERT_EQ(relay.messages.size(), 1u);
    EXPECT_EQ(relay.messages[0].id, error);
    EXPECT_EQ(relay.messages[0].from, static_cast<orbx::IInterface*>(drive)) << "the drive's interface 5";

    // Classes outside the five are ignored, and nothing beside the filter changes.
    sd->SetClassFilter(5, 1);
    sd->SetClassFilter(-1, 1);
    EXPECT_EQ(sd->GetClassFilter(5), 0);
    EXPECT_EQ(sd->GetClassFilter(-1), 0);
    EXPECT_TRUE(drive->CanRead());
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(sd->GetClassFilter(c), c == 2) << c;

    // A filtered error still leaves its parameters as the last error.
    sd->SetClassFilter(0, 1);
    g.readOk = false;
    std::uint8_t buffer[2048];
    std::uint32_t got = 0, blockSize = 0;
    EXPECT_FALSE(internal()->ReadSectors(0, buffer, sizeof buffer, nullptr, &got, &blockSize));
    EXPECT_EQ(relay.messages.size(), 1u);
    EXPECT_EQ(ORBX_GetLastError(), -73);
    EXPECT_EQ(lastErrorInt("SENSEKEY"), 3);
    EXPECT_EQ(lastErrorInt("%_ASC%"), 0x11);
}

TEST_F(DriveObject, ReadSectorsReportsTheSenseOfAFailedRead)
{
    make();
    std::uint8_t buffer[2048];
    std::uint32_t got = 0, blockSize = 0;
    EXPECT_TRUE(internal()->ReadSectors(0, buffer, sizeof buffer, nullptr, &got, &blockSize));
    EXPECT_TRUE(relay.messages.empty());
    g.readOk = false;
    EXPECT_FALSE(internal()->ReadSectors(0, buffer, sizeof buffer, nullptr, &got, &blockSize));
    ASSERT_EQ(relay.messages.size(), 1u);
    EXPECT_EQ(relay.messages[0].id, -73);
    EXPECT_EQ(ORBX_GetLastError(), -73);
    orbx::IProperties* p = ORBX_GetLastErrorProperties();
    ASSERT_NE(p, nullptr);
    orbx::IString* text = disctest::manager()->FormatMessage(-73, p);
    p->Release();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetA(), "ReadCD: Read failed. (KEY: 3 ASC:11 ASCQ:0)");
    text->Release();
    EXPECT_FALSE(internal()->ReadSectors(3, buffer, sizeof buffer, nullptr, &got, &blockSize))
        << "DVD-ROM's table has no Read";
    EXPECT_EQ(count("Read"), 2);
}

TEST_F(DriveObject, ReadDiscInfoLetsOnlyErrorsThroughWhileItReads)
{
    make();
    orbx::IStatusDevice* sd = status();
    sd->SetClassFilter(3, 1);
    EXPECT_EQ(internal()->ReadDiscInfo(0x802), nullptr) << "the read fails";
    EXPECT_EQ(g.structureFlags, 0x002u);
    EXPECT_EQ(std::vector<std::uint8_t>(g.filterDuringRead, g.filterDuringRead + 5),
              (std::vector<std::uint8_t>{0, 1, 1, 1, 1}));
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(sd->GetClassFilter(c), c == 3) << c;
    EXPECT_EQ(internal()->ReadDiscInfo(0x13E), nullptr);
    EXPECT_EQ(g.structureFlags, 0x13Eu);
    EXPECT_EQ(g.filterDuringRead[1], 0) << "without the bit the filter stays";
}

TEST_F(DriveObject, TheTransferBufferHoldsMoreThanOneTransferAndIsKeptPerBlockSize)
{
    make();
    orbx::IBuffer* none = writeBuffer(0, 65536, 2048);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(ORBX_GetLastError(), -24);
    EXPECT_EQ(lastErrorInt("BLOCKS"), 32);
    orbx::IString* text = disctest::manager()->FormatMessage(-24, ORBX_GetLastErrorProperties());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetA(), "Buffer has to hold at least 32 blocks");
    text->Release();
    EXPECT_EQ(writeBuffer(0, -67584, 2048), nullptr) << "a negative count too";

    orbx::IBuffer* first = writeBuffer(0, 67584, 2048);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetCapacity(), 33);
    EXPECT_EQ(disctest::countOf(first), 2) << "the drive's and the caller's";
    orbx::IBuffer* again = writeBuffer(0, 1 << 20, 2048);
    EXPECT_EQ(again, first) << "the same block size gives the cached buffer";
    EXPECT_EQ(disctest::countOf(first), 3);
    orbx::IBuffer* raw = writeBuffer(0, 1 << 20, 2352);
    ASSERT_NE(raw, nullptr);
    EXPECT_NE(raw, first);
    EXPECT_EQ(disctest::countOf(first), 2) << "the drive let the old one go";
    first->Release();
    first->Release();

    EXPECT_EQ(writeBuffer(0, 2147481600, 2048), nullptr);
    EXPECT_EQ(ORBX_GetLastError(), -120);
    EXPECT_EQ(lastErrorInt("BYTES"), 2147481600);
    EXPECT_EQ(disctest::countOf(raw), 1) << "a new size replaced it";
    raw->Release();
    EXPECT_EQ(writeBuffer(3, 1 << 20, 2048), nullptr) << "no transfer length: nothing to size it by";
    EXPECT_EQ(writeBuffer(0, 1 << 20, 0), nullptr);
}

TEST_F(DriveObject, ReadSpeedsInTheirListOrderAsKilobytesPerSecond)
{
    make();
    struct Case {
        std::vector<std::int32_t> factors;
        std::vector<double> kbps;
    };
    const Case cases[] = {{{4, 8, 16, 0}, {704, 1408, 2816}}, {{0}, {}}};
    for (const Case& c : cases) {
        g.speeds = c.factors;
        orbx::IEnum* speeds = drive->EnumReadSpeeds(0);
        ASSERT_NE(speeds, nullptr);
        std::vector<double> got;
        while (auto* s = static_cast<orbx::IReadSpeedDescriptor*>(speeds->Next(orbx::iid::ReadSpeedDescriptor))) {
            got.push_back(s->GetKBps());
            EXPECT_EQ(s->GetDiscTypeIndex(), 0);
            s->Release();
        }
        EXPECT_EQ(got, c.kbps);
        speeds->Release();
    }
    orbx::IEnum* none = drive->EnumReadSpeeds(3);
    ASSERT_NE(none, nullptr) << "a table without reader caps lists nothing";
    EXPECT_EQ(none->GetCount(), 0);
    none->Release();
}

TEST_F(DriveObject, TheMechanismHeaderFields)
{
    make();
    struct Case {
        std::uint8_t header[6];
        std::uint32_t value;
        std::uint8_t door;
        std::uint32_t bits;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0x12, 0x34}, 0x1234, 0, 0},
        {{0x30, 0x10, 0xAB, 0, 0, 1}, 0xAB000001, 1, 3},
        {{0x40, 0xEF, 0, 0, 0, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::memcpy(g.mechanism, c.header, 6);
        MechanismStatus got{};
        ASSERT_TRUE(drive->GetMechanismStatus(&got));
        EXPECT_EQ(got.headerValue, c.value);
        EXPECT_EQ(got.doorOpen, c.door);
        EXPECT_EQ(got.headerBits, c.bits);
    }
}

TEST_F(DriveObject, TheDriverReportIsPrintedWithTabsAndNoDeclaration)
{
    make();
    orbx::IString* xml = drive->GetDriverXML();
    ASSERT_NE(xml, nullptr);
    EXPECT_STREQ(xml->GetA(), "<orbx:driver>\n\t<orbxdriver:mapping />\n</orbx:driver>\n")
        << "none of the record's operations is one of the configurable ones";
    xml->Release();

    // A record of the library: one line per configured operation, one tab deeper.
    orbx::ICDWriter* writer =
        orbx::CreateDriveObject(disctest::manager().get(), &relay, &kMmcWriterDriver, nullptr, nullptr, "");
    ASSERT_NE(writer, nullptr);
    xml = writer->GetDriverXML();
    ASSERT_NE(xml, nullptr);
    const std::string text = xml->GetA();
    xml->Release();
    writer->Release();
    EXPECT_EQ(text.rfind("<orbx:driver>\n\t<orbxdriver:mapping>\n\t\t<orbxdriver:p id=\"", 0), 0u) << text;
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 38), "\t</orbxdriver:mapping>\n</orbx:driver>\n");
}

} // namespace
