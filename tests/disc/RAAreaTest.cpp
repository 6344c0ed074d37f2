// The random-access area over the drive object with a hand-made driver record: its media
// table keeps a small medium of numbered blocks in memory, logs every operation in order and
// fails where the test says. So each case reads as the list of commands an area sends.
#include "DiscTestSupport.h"

#include "orbx/IProperties.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IStatusDeviceManager.h"
#include "orbx/InterfaceNumbers.h"
#include "core/MessageTable.h"
#include "orbx/OrbxExports.h"
#include "device/CCDInfo_Impl.h"
#include "device/SenseInfo.h"
#include "disc/DriveObjectFactory.h"
#include "orbx/ICDWriter.h"
#include "disc/IDriverContextGuard.h"
#include "orbx/IRADisc.h"
#include "disc/RAAreaFactory.h"
#include "orbx/DriveInfo.h"
#include "driver/DriverContext.h"
#include "driver/RACaps.h"
#include "driver/ReadRequest.h"
#include "orbx/ReaderCaps.h"
#include "driver/TrackState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using disctest::callSlot;
using orbx::IRAArea;
using orbx::IRADisc;

// Bytes of user data in one block. Writes and verifies with another block size are refused, and
// reads must ask for an exact multiple of it, so a wrong size in the area shows up as a failed
// command.
constexpr std::uint32_t kBlock = 2048;

// The state a test shares with the driver functions below. Those are plain function pointers and
// get no pointer to the test, so they reach this record through g. A test sets fields here to
// script the medium and reads the log and counters back.
struct Medium {
    std::uint32_t blocking = 16;
    std::uint32_t maxTransfer = 65536;
    TrackState state{};
    RACaps caps{};
    bool capsOk = true;
    std::vector<std::uint8_t> blocks;  // the medium's user data
    std::vector<std::string> log;
    // Operation names that fail, with how many calls of that name pass first.
    std::string failing;
    // Calls of the operation in `failing` that still pass. With 1, the first call passes and
    // brings it to 0; from then on the operation fails until `failing` names something else.
    int failAfter = 0;
    // Counted apart rather than as one balance, because Close may give back more than was taken. A
    // single number could not tell 4 on and 5 off from other pairs with the same difference.
    int exclusiveOn = 0, exclusiveOff = 0;
    std::uint8_t discInformation[34] = {};
    bool structureReadable = true;
    std::int32_t structureDiscType = kDvdPlusRw;
    SenseInfo sense{3, 0x0C, 0, -1};
    // Where write commands find their data: the driver calls get no data pointer, so the area has
    // to fill this buffer before it sends a command. It holds 151 whole blocks, well above the 32
    // of the default transfer limit.
    std::uint8_t transfer[310000] = {};
    std::vector<int> formatProgress = {10, 55, 100};
    std::vector<ReadOptions> readOptions;
    std::uint32_t openReadKbps = 0, openWriteKbps = 0;
};
// Borrowed from the fixture, which sets it before it creates the drive and clears it last in
// TearDown. The driver functions dereference it without a check.
Medium* g = nullptr;

// A call that matches uses up one of the passes in failAfter, so an operation must ask exactly
// once per command. Calls of other operations leave the count alone.
bool fails(const char* op)
{
    if (g->failing != op)
        return false;
    if (g->failAfter > 0) {
        --g->failAfter;
        return false;
    }
    return true;
}
void note(const std::string& entry) { g->log.push_back(entry); }
// Builds entries such as "Write 0x32", which means 32 blocks from address 0. The x separates two
// decimal numbers and is not a hexadecimal prefix.
std::string range(const char* op, std::uint64_t a, std::uint64_t n)
{
    return std::string(op) + " " + std::to_string(a) + "x" + std::to_string(n);
}

// Shared by the three commands that carry data to the drive. The entry is logged before anything
// can refuse the command, so a failed command still appears in the list a test compares.
bool transferToMedium(const char* op, std::uint32_t address, std::uint32_t blocks, std::uint32_t blockSize)
{
    note(range(op, address, blocks));
    if (blockSize != kBlock || fails(op))
        return false;
    const std::size_t end = std::size_t(address + blocks) * kBlock;
    // The medium grows with zero bytes when a command ends past what is stored, so the copy below
    // stays in bounds.
    if (g->blocks.size() < end)
        g->blocks.resize(end);
    // Verify leaves the blocks alone and compares nothing: it succeeds whatever data the area put
    // in the buffer. Tests of it therefore prove which commands are sent, not that contents match.
    if (std::string(op) != "Verify")
        std::memcpy(g->blocks.data() + std::size_t(address) * kBlock, g->transfer, std::size_t(blocks) * kBlock);
    return true;
}
bool write(MediaObject*, std::uint32_t a, std::uint32_t n, std::uint32_t size, bool)
{
    return transferToMedium("Write", a, n, size);
}
bool verify(MediaObject*, std::uint32_t a, std::uint32_t n, std::uint32_t size) { return transferToMedium("Verify", a, n, size); }
bool writeAndVerify(MediaObject*, std::uint32_t a, std::uint32_t n, std::uint32_t size)
{
    return transferToMedium("WriteAndVerify", a, n, size);
}
// The sector size is reported even when the read fails, but the byte count is set on success
// alone.
bool read(MediaObject*, void* to, std::uint32_t size, const ReadRequest* request, std::uint32_t* bytesRead,
          std::uint32_t* bytesPerSector)
{
    *bytesPerSector = kBlock;
    note(range("Read", std::uint64_t(request->lba), std::uint64_t(request->count)));
    // The request must have the exact type, flags and byte size expected of an area. Because of
    // the short circuit, a malformed request is refused without using up a pass of failAfter.
    if (request->sectorType != 8 || request->readCdFlags != 0x10 || size != request->count * kBlock || fails("Read"))
        return false;
    for (std::uint32_t i = 0; i < size; ++i) {
        const std::size_t at = std::size_t(request->lba) * kBlock + i;
        // Bytes beyond the stored blocks read as 0xEE, not 0, so data read from past the end
        // cannot be mistaken for the zeros an area fills in itself.
        static_cast<std::uint8_t*>(to)[i] = at < g->blocks.size() ? g->blocks[at] : 0xEE;
    }
    *bytesRead = size;
    return true;
}
std::uint32_t blocking(MediaObject*) { return g->blocking; }
std::uint32_t maxTransfer(MediaObject*) { return g->maxTransfer; }
// The record is filled in even when the query is scripted to fail. An area that ignored the result
// would see capabilities it must not use, which is what the failing cases of the modes test rely
// on.
bool raCaps(MediaObject*, RACaps* out)
{
    *out = g->caps;
    return g->capsOk;
}
// Hands out whatever g->state holds at the moment. A test that changes the state after make() is
// seen by the area at its next state read, not before.
bool trackState(MediaObject*, std::int32_t area, TrackState* out)
{
    note("ReadTrackState " + std::to_string(area));
    *out = g->state;
    return true;
}
// The comma operator logs first and then yields true, so this operation cannot be scripted to
// fail.
bool flush(MediaObject*) { return note("Flush"), true; }
bool closeTrack(MediaObject*, std::int32_t area) { return note("CloseRATrack " + std::to_string(area)), !fails("CloseRATrack"); }
bool closeSession(MediaObject*, std::int32_t flag, MediaProgress progress, void* argument)
{
    note("CloseRASession " + std::to_string(flag));
    // Progress is reported even if the close is about to fail. The fraction is there to show
    // truncation: 42.7 has to reach the status manager as 42.
    progress(argument, 42.7);
    return !fails("CloseRASession");
}
bool openTrack(MediaObject*, std::int32_t area, std::uint32_t readKbps, std::uint32_t writeKbps)
{
    note("OpenRATrack " + std::to_string(area));
    // The speeds are kept before the result is decided, so a test can see what the area asked for
    // even from an open that fails.
    g->openReadKbps = readKbps;
    g->openWriteKbps = writeKbps;
    return !fails("OpenRATrack");
}
bool formatTrack(MediaObject*, std::int32_t area, orbx::IRAAreaFormat*, MediaProgress progress, void* argument)
{
    note("FormatRATrack " + std::to_string(area));
    // Adds 0.9 to the whole values, so 55 is sent as 55.9. The format test expects 55 back, which
    // fails if the area rounds instead of truncating.
    for (int p : g->formatProgress)
        progress(argument, p + 0.9);
    return !fails("FormatRATrack");
}
// Keeps a copy of the options and then answers false. A read open still succeeds in the tests, so
// the area must not treat this result as a failed open.
bool readOptions(MediaObject*, const ReadOptions* options)
{
    note("SetReadOptions");
    g->readOptions.push_back(*options);
    return false;
}

// Returns a new object whose reference belongs to the caller, or null when the structure is
// scripted as unreadable. The attempt is logged in both cases.
orbx::ICDInfo* readStructure(DriverContext*, std::uint32_t flags)
{
    note("ReadCDStructure " + std::to_string(flags));
    if (!g->structureReadable)
        return nullptr;
    orbx::CDInfoRecord r;
    // A fresh copy for each read, so that changing g->discInformation later does not alter an info
    // object handed out earlier. The disc-change tests depend on this difference between then and
    // now.
    r.discInformation = new std::uint8_t[34];
    std::memcpy(r.discInformation, g->discInformation, 34);
    r.discTypeIndex = g->structureDiscType;
    return new orbx::CCDInfo_Impl(r);
}
bool exclusive(DriverContext*, bool on)
{
    // The conditional picks the counter itself, not its value, so the increment lands in the
    // medium.
    ++(on ? g->exclusiveOn : g->exclusiveOff);
    return true;
}
void senseInfo(DriverContext*, SenseInfo* out) { *out = g->sense; }
std::uint8_t* transferBuffer(DriverContext*) { return g->transfer; }
bool deviceInfo(DriverContext*, DriveInfo* out) { return out->deviceType = 5, true; }
// Ends the context that SetUp allocates with new and passes to CreateDriveObject.
void closeDriver(DriverContext* context) { delete context; }

// Static because a driver record holds pointers to its operation tables and is copied by value.
// Every copy made by scriptedRecord() refers to these same two objects.
MediaOpTable g_table{};
MediaOpTable g_empty{};

MediaDriver scriptedRecord()
{
    MediaDriver d{};
    std::strcpy(d.name, "SCRIPTED");
    d.close = closeDriver;
    d.getDeviceInfo = deviceInfo;
    d.readCdStructure = readStructure;
    d.getTransferBuffer = transferBuffer;
    d.getSenseInfo = senseInfo;
    d.setExclusiveAccess = exclusive;
    MediaOpTable& t = g_table;
    // Clears what an earlier test left behind, so an operation not assigned below stays null.
    t = MediaOpTable{};
    t.write = write;
    t.verify = verify;
    t.writeAndVerify = writeAndVerify;
    t.read = read;
    t.getBlockingFactor = blocking;
    t.queryMaxTransferLength = maxTransfer;
    t.getRaCaps = raCaps;
    t.readTrackState = trackState;
    t.flushRaTrack = flush;
    t.closeRaTrack = closeTrack;
    t.closeRaSession = closeSession;
    t.openRaTrack = openTrack;
    t.formatRaTrack = formatTrack;
    t.setReadOptions = readOptions;
    // All disc types first get the table without operations; the one scripted type is put in
    // afterwards. In the other order the loop would overwrite it.
    for (MediaOpTable*& table : d.tables)
        table = &g_empty;
    d.tables[kDvdPlusRw] = &g_table;
    return d;
}

// The drive's status-device manager: messages and progress as they arrive.
class Relay final : public orbx::IStatusDeviceManager {
public:
    // The count is kept but deletes nothing, since the relay is a member of the fixture. It starts
    // at 1 for the fixture's own hold.
    std::int32_t AddRef() override { return ++refs; }
    std::int32_t Release() override { return --refs; }
    bool QueryInterface(std::int32_t, void** out) override { return *out = nullptr, false; }
    void AddStatusDevice(orbx::IStatusDevice*) override {}
    std::int32_t RemoveStatusDevice(orbx::IStatusDevice*) override { return 0; }
    void Message(orbx::IInterface*, std::int32_t c1, std::int32_t c2, std::int32_t id, orbx::IProperties*) override
    {
        // The id and the context pair go into two parallel vectors, so the same index in both
        // describes one message. make() clears the two together to keep that true.
        messages.push_back(id);
        contexts.push_back({c1, c2});
    }
    void SetProgress(orbx::IInterface*, std::int32_t channel, std::int32_t value) override
    {
        progress.push_back({channel, value});
    }
    void SetProgress2(orbx::IInterface*, std::int32_t, std::int32_t) override {}
    bool IsAborted(orbx::IInterface*, std::int32_t) override { return false; }
    // Classes come from the library's real message table, not from a scripted value.
    std::int32_t GetMessageClass(std::int32_t id) override { return orbx::messageEntry(id).messageClass; }
    void SetSpeed(orbx::IInterface*, std::int32_t, std::uint64_t) override {}

    std::int32_t refs = 1;
    std::vector<std::int32_t> messages;
    std::vector<std::pair<std::int32_t, std::int32_t>> contexts;
    std::vector<std::pair<std::int32_t, std::int32_t>> progress;
};

using Log = std::vector<std::string>;

// Holds the medium, the driver record and the relay as members, and the drive, its two interfaces
// and the area as counted references. TearDown gives the references back by hand while the members
// they use still exist.
class RAArea : public ::testing::Test {
protected:
    void SetUp() override
    {
        medium = std::make_unique<Medium>();
        // Has to come before CreateDriveObject, because from then on the driver functions may be
        // called and they read g at once.
        g = medium.get();
        // A formatted DVD+RW of 1,000 blocks, all recorded, one complete session.
        g->state.size = 1000;
        g->state.blockSize = kBlock;
        g->state.used = 1000;
        // With 1385 kB/s as single DVD speed, 11080 is 8x for reading and the 5540 below is 4x for
        // writing.
        g->state.maxReadSpeed = 11080;
        g->state.maxWriteSpeed = 5540;
        // The tests show what some of these flags do: clearing 4 refuses an open for writing and
        // clearing 5 an open for reading. Flags 0 and 1 stay clear here; tests set them for an
        // incomplete and a running background format.
        for (int f : {3, 4, 5, 6})
            g->state.flags[f] = 1;
        g->caps = RACaps{1, 1, 1, 1, 0};
        // Gives 0x1E: the erasable bit 0x10, the last session's state 3 (complete) shifted to
        // 0x0C, and the disc status 2 in the lowest two bits. Byte 4 below is the number of
        // sessions.
        g->discInformation[2] = 0x10 | (3 << 2) | 2;
        g->discInformation[4] = 1;
        g->blocks = disctest::patternBlocks(1000, kBlock);
        record = scriptedRecord();
        drive = orbx::CreateDriveObject(disctest::manager().get(), &relay, &record, new DriverContext(), nullptr,
                                        "Host:0, Target:0");
        ASSERT_NE(drive, nullptr);
        void* p = nullptr;
        // A successful query adds a reference, which TearDown releases for the guard and the
        // status device alike.
        ASSERT_TRUE(drive->QueryInterface(orbx::iid::DriverContextGuard, &p));
        guard = static_cast<orbx::IDriverContextGuard*>(p);
        ASSERT_TRUE(drive->QueryInterface(orbx::iid::StatusDevice, &p));
        status = static_cast<orbx::IStatusDevice*>(p);
    }
    void TearDown() override
    {
        // Null when the test never made an area or already released it. The area goes first,
        // before the guard and status device it was created with, and its count must drop to 0 so
        // that a leaked reference fails the test.
        if (area) {
            EXPECT_EQ(disc()->Release(), 0) << "the test held the only reference";
        }
        status->Release();
        guard->Release();
        drive->Release();
        g = nullptr;
    }
    // The area of track 1 of session 1, made as a track makes it: from a structure read.
    IRADisc* make(std::int32_t sessionNumber = 1)
    {
        orbx::ICDInfo* info = record.readCdStructure(guard->GetDriverContext(), 0x53E);
        area = orbx::CreateRAArea(guard, info, kDvdPlusRw, sessionNumber, 1, status);
        // The test's reference ends here, so whatever the area still needs of the structure it
        // must hold by itself.
        if (info)
            info->Release();
        // Creation sends commands too. Clearing the log, the relay, the counters and the last
        // error lets a test compare from zero; the `failing` script is left as it is.
        g->log.clear();
        relay.messages.clear();
        relay.contexts.clear();
        relay.progress.clear();
        g->exclusiveOn = g->exclusiveOff = 0;
        ORBX_SetLastError(0, nullptr);
        return area;
    }
    IRADisc* disc() { return area; }
    IRAArea* ra() { return static_cast<IRAArea*>(area); }
    std::int32_t lastErrorInt(const char* name)
    {
        orbx::IProperties* p = ORBX_GetLastErrorProperties();
        // An unlikely value that stays in place when there are no error properties, so a missing
        // entry does not pass for a real 0.
        std::int32_t v = -12345;
        if (p) {
            p->GetIntA(name, &v);
            p->Release();
        }
        return v;
    }
    // Copies the range out of the medium, which must hold it in full: there is no bounds check.
    std::vector<std::uint8_t> blocksOf(std::uint64_t first, std::uint64_t count)
    {
        return {g->blocks.begin() + std::ptrdiff_t(first * kBlock), g->blocks.begin() + std::ptrdiff_t((first + count) * kBlock)};
    }

    std::unique_ptr<Medium> medium;
    MediaDriver record{};
    Relay relay;
    orbx::ICDWriter* drive = nullptr;
    orbx::IDriverContextGuard* guard = nullptr;
    orbx::IStatusDevice* status = nullptr;
    IRADisc* area = nullptr;
};

TEST_F(RAArea, InterfaceNumbersNameTwoTablesAndGetAreaTheSecond)
{
    make();
    void* p = nullptr;
    // The comparison is on raw pointers because the two interfaces are separate base objects with
    // different addresses. A caller that gets the wrong one would call through the wrong function
    // table. Each successful query is balanced by a Release, which the count of 1 further down
    // confirms.
    for (std::int32_t n : {0, 137, 167}) {
        ASSERT_TRUE(disc()->QueryInterface(n, &p)) << n;
        EXPECT_EQ(p, static_cast<void*>(ra())) << n;
        ra()->Release();
    }
    for (std::int32_t n : {166, 169}) {
        ASSERT_TRUE(ra()->QueryInterface(n, &p)) << n;
        EXPECT_EQ(p, static_cast<void*>(static_cast<orbx::IDisc*>(disc()))) << n;
        disc()->Release();
    }
    EXPECT_NE(static_cast<void*>(ra()), static_cast<void*>(static_cast<orbx::IDisc*>(disc())));
    // Points p at itself as a marker that no query would return, so the check can see whether a
    // refused query wrote to it.
    p = &p;
    EXPECT_FALSE(disc()->QueryInterface(136, &p));
    EXPECT_EQ(p, &p) << "an unknown number leaves the out pointer";
    for (std::uint64_t address : {0ull, 12345ull}) {
        IRAArea* other = disc()->GetArea(address);
        EXPECT_EQ(other, ra());
        other->Release();
    }
    EXPECT_EQ(disctest::countOf(static_cast<orbx::IDisc*>(disc())), 1);

    // Slots as a host calls them: the two tables share their block geometry.
    const void* discTable = static_cast<orbx::IDisc*>(disc());
    const void* areaTable = ra();
    EXPECT_EQ(callSlot<std::uint64_t>(discTable, 10), kBlock);
    EXPECT_EQ(callSlot<std::uint64_t>(areaTable, 9), kBlock);
    // 32 is the 65536-byte transfer limit divided by 2048, already a multiple of the blocking
    // factor 16.
    EXPECT_EQ(callSlot<std::uint64_t>(discTable, 12), 32u);
    EXPECT_EQ(callSlot<std::uint64_t>(areaTable, 11), 32u);
    EXPECT_TRUE(callSlot<bool>(discTable, 13, std::uint32_t{3}));
    EXPECT_EQ(callSlot<std::uint64_t>(areaTable, 7), 1000u) << "GetRAEnd";
    callSlot<void>(areaTable, 28, std::uint64_t{77});
    EXPECT_EQ(callSlot<std::uint32_t>(areaTable, 15), 0u) << "GetOpenMode";
    EXPECT_TRUE(callSlot<bool>(discTable, 16)) << "Close of an area never opened";
}

TEST_F(RAArea, BlocksPerTransferIsWholeBlockingFactorsOfTheTransferLimit)
{
    // The limit is divided by the block size, rounded down, then fitted to the blocking factor.
    // For 32000 bytes that is 15 blocks: factor 16 raises it to 16, factor 1 leaves 15. With a
    // block size of 0 there is nothing to divide by and one blocking factor is the answer.
    struct Case {
        std::uint32_t maxTransfer, blocking;
        std::int64_t blockSize;
        std::uint64_t expected;
    } const cases[] = {
        {32000, 16, 2048, 16},  // 15 raised to the blocking factor
        {65536, 16, 2048, 32},
        {32000, 1, 2048, 15},
        {65536, 32, 2048, 32},
        {65536, 16, 0, 16},  // a track the state reader does not know
    };
    for (const Case& c : cases) {
        g->maxTransfer = c.maxTransfer;
        g->blocking = c.blocking;
        g->state.blockSize = c.blockSize;
        make();
        EXPECT_EQ(disc()->GetMaxTransferBlocks(), c.expected) << c.maxTransfer << "/" << c.blocking;
        disc()->Release();
        // Cleared after the release so that TearDown does not release the same area a second time.
        area = nullptr;
    }
}

TEST_F(RAArea, ABlockSizeOfZeroRefusesEveryTransferBeforeAnyCommand)
{
    // Set before make(), because the area takes its block size from the track state. The four
    // calls below each leave their own error code, and the empty log shows that the refusal comes
    // before any flush, pre-read or transfer.
    g->state.blockSize = 0;
    make();
    std::vector<std::uint8_t> data(16 * kBlock);
    EXPECT_FALSE(ra()->Write(0, data.data(), 16));
    EXPECT_EQ(ORBX_GetLastError(), -25);
    EXPECT_FALSE(ra()->Verify(0, data.data(), 16));
    EXPECT_EQ(ORBX_GetLastError(), -75);
    EXPECT_FALSE(ra()->WriteAndVerify(0, data.data(), 16));
    EXPECT_EQ(ORBX_GetLastError(), -74);
    EXPECT_FALSE(ra()->Read(0, data.data(), 16));
    EXPECT_EQ(ORBX_GetLastError(), -73);
    EXPECT_EQ(g->log, Log{});
}

TEST_F(RAArea, SupportsModesNeedsEveryBitAsked)
{
    // The first four capabilities do not follow the order of the mode bits. Mode 3 needs the first
    // two and mode 6 the first and third, so the first answers for bit 2, the second for bit 1 and
    // the third for bit 4. Asking for no modes passes even when the query fails.
    struct Case {
        RACaps caps;
        bool capsOk;
        std::uint32_t modes;
        bool expected;
    } const cases[] = {
        {{0, 0, 0, 0, 0}, true, 0, true},  {{1, 1, 0, 0, 0}, true, 3, true}, {{1, 0, 0, 0, 0}, true, 3, false},
        {{0, 1, 0, 0, 0}, true, 3, false}, {{1, 0, 1, 0, 0}, true, 6, true}, {{0, 0, 0, 1, 0}, true, 8, true},
        {{1, 1, 1, 1, 0}, false, 1, false},  // a failed capability query allows nothing
        {{1, 1, 1, 1, 0}, false, 0, true},
    };
    for (const Case& c : cases) {
        g->caps = c.caps;
        g->capsOk = c.capsOk;
        make();
        EXPECT_EQ(disc()->SupportsModes(c.modes), c.expected) << c.modes;
        disc()->Release();
        area = nullptr;
    }
}

TEST_F(RAArea, SpeedsStartHighAreOnlyLoweredByTheTrackStateAndMayBeRaisedByHand)
{
    make();
    EXPECT_EQ(disc()->GetReadSpeed(), 11080.0);
    EXPECT_EQ(disc()->GetWriteSpeed(), 5540.0);
    EXPECT_EQ(disc()->GetMaxWriteSpeed(), 5540.0);
    disc()->SetWriteSpeed(2770.9);
    EXPECT_EQ(disc()->GetWriteSpeed(), 2770.0) << "truncated";
    disc()->SetReadSpeed(99999.0);
    EXPECT_EQ(disc()->GetReadSpeed(), 99999.0) << "raised above the maximum by hand";
    // The refresh takes the smaller of the current and the reported speed: 99999 falls to 11080,
    // while 2770 stays although the track allows 5540. The speeds given to the track open further
    // down are these refreshed ones, so the refresh must come first.
    ASSERT_TRUE(disc()->Open(1));  // refreshes the state
    EXPECT_EQ(disc()->GetReadSpeed(), 11080.0);
    EXPECT_EQ(disc()->GetWriteSpeed(), 2770.0) << "a refresh never raises";
    EXPECT_EQ(g->openWriteKbps, 2770u);
    EXPECT_EQ(g->openReadKbps, 11080u);
    disc()->Close();
    disc()->Release();

    // A driver that reports no speeds brings both to 0; the hand can raise them again.
    g->state.maxReadSpeed = g->state.maxWriteSpeed = 0;
    make();
    EXPECT_EQ(disc()->GetReadSpeed(), 0.0);
    EXPECT_EQ(disc()->GetWriteSpeed(), 0.0);
    disc()->SetWriteSpeed(5540.9);
    EXPECT_EQ(disc()->GetWriteSpeed(), 5540.0);
    // 1e12 does not fit a signed 32-bit number, so it is limited to 2147483647 before the
    // conversion.
    disc()->SetWriteSpeed(1e12);
    EXPECT_EQ(disc()->GetWriteSpeed(), 2147483647.0) << "kept inside the field";
}

TEST_F(RAArea, WritesGoOutInAlignedChunksReadingOnlyWhatTheCallerDoesNotCover)
{
    // Start and end are widened to whole blocking factors, and a chunk the caller does not fill is
    // completed first. For 40 blocks at 0, the chunk 32 to 47 is covered up to 39; the rest is
    // read from the disc up to the readable end and is zero beyond it. Reads come just before the
    // chunk that needs them, not all at the start.
    struct Case {
        const char* what;
        std::uint64_t start, count;
        std::int64_t recorded;
        bool formatIncomplete;
        std::uint32_t blocking;
        Log commands;
        // The end grows by the distance from the old end to the caller's end, rounded up to the
        // blocking factor. With 50 recorded and a write ending at 103, 53 becomes 64 and the
        // result is 114, not the aligned 112. If the caller's end is not past the old one, as with
        // 40 and 40, it stays.
        std::uint64_t recordedEnd;  // GetRecordedEnd afterwards
    } const cases[] = {
        {"40 at 0, the tail chunk readable", 0, 40, 1000, false, 16, {"Write 0x32", "Read 32x16", "Write 32x16"}, 1000},
        {"40 at 0, the tail chunk partly readable", 0, 40, 40, false, 16, {"Write 0x32", "Read 32x8", "Write 32x16"}, 40},
        {"40 at 0 on an empty medium: zeros", 0, 40, 0, false, 16, {"Write 0x32", "Write 32x16"}, 48},
        {"3 at 5", 5, 3, 1000, false, 16, {"Read 0x16", "Write 0x16"}, 1000},
        {"0 at a chunk boundary", 16, 0, 1000, false, 16, {}, 1000},
        {"0 inside a chunk rewrites it", 20, 0, 0, false, 16, {"Write 16x16"}, 32},
        {"past the readable end while formatting runs", 100, 3, 50, true, 16, {"Read 96x16", "Write 96x16"}, 114},
        {"blocking factor 1 never reads", 5, 40, 1000, false, 1, {"Write 5x32", "Write 37x8"}, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case wrote to the medium, so it starts over; the copy below is what the
        // untouched blocks are compared with.
        g->blocks = disctest::patternBlocks(1000, kBlock);
        const std::vector<std::uint8_t> before = g->blocks;
        g->state.used = c.recorded;
        g->state.flags[0] = c.formatIncomplete;
        g->blocking = c.blocking;
        make();
        // One block more than is written, so the pointer refers to real memory in the cases with a
        // count of 0.
        const std::vector<std::uint8_t> data = disctest::patternBlocks(c.count + 1, kBlock + 3);
        ASSERT_TRUE(ra()->Write(c.start, data.data(), c.count));
        EXPECT_EQ(g->log, c.commands);
        EXPECT_EQ(ra()->GetRecordedEnd(), c.recordedEnd);
        // The caller's blocks stand where asked; the rest of each chunk is what the disc
        // held below the readable end and zeros above it.
        const std::uint64_t g0 = c.start - c.start % c.blocking;
        // Rounds the end up: 5 + 3 blocks with factor 16 gives 16. For 0 blocks at 16 it equals g0
        // and the loop is empty; for 0 blocks at 20 the range is 16 to 32 and the whole chunk is
        // checked.
        const std::uint64_t gEnd = (c.start + c.count + c.blocking - 1) / c.blocking * c.blocking;
        for (std::uint64_t b = g0; b < gEnd; ++b) {
            const std::uint8_t* at = g->blocks.data() + b * kBlock;
            std::vector<std::uint8_t> want(kBlock, 0);
            // The order of the branches matters: the caller's data wins over the old contents, and
            // those win over zeros. While a format is incomplete the old contents are expected
            // even above the recorded count, as in the case that starts at 100.
            if (b >= c.start && b < c.start + c.count)
                std::memcpy(want.data(), data.data() + (b - c.start) * kBlock, kBlock);
            else if (std::int64_t(b) < c.recorded || c.formatIncomplete)
                std::memcpy(want.data(), before.data() + b * kBlock, kBlock);
            ASSERT_EQ(std::memcmp(at, want.data(), kBlock), 0) << "block " << b;
        }
        EXPECT_EQ(std::memcmp(g->blocks.data() + gEnd * kBlock, before.data() + gEnd * kBlock, kBlock), 0)
            << "nothing past the aligned end";
        disc()->Release();
        area = nullptr;
    }
}

TEST_F(RAArea, AFailingChunkKeepsTheChunksBeforeItAndTheRecordedEnd)
{
    g->state.used = 0;
    make();
    const std::vector<std::uint8_t> data = disctest::patternBlocks(64, kBlock + 1);
    g->failing = "Write";
    // Lets blocks 0 to 31 through and fails the second command. Those blocks are on the medium
    // afterwards, yet the recorded end stays 0 because it moves only when the whole request
    // succeeds.
    g->failAfter = 1;
    EXPECT_FALSE(ra()->Write(0, data.data(), 64));
    EXPECT_EQ(g->log, (Log{"Write 0x32", "Write 32x32"}));
    EXPECT_EQ(blocksOf(0, 32), std::vector<std::uint8_t>(data.begin(), data.begin() + 32 * kBlock));
    EXPECT_EQ(ra()->GetRecordedEnd(), 0u);
    EXPECT_EQ(ORBX_GetLastError(), -25);
    EXPECT_EQ(lastErrorInt("SENSEKEY"), 3);
    EXPECT_EQ(lastErrorInt("ASC"), 0x0C);
    EXPECT_EQ(lastErrorInt("%_ASCQ%"), 0);
    EXPECT_EQ(relay.messages, std::vector<std::int32_t>{-25});
    EXPECT_EQ(relay.contexts[0], (std::pair<std::int32_t, std::int32_t>{1, 1}));
}

TEST_F(RAArea, APreReadThatFailsStopsTheTransferAndReportsItsOwnCode)
{
    make();
    const std::vector<std::uint8_t> data(3 * kBlock, 0x5A);
    g->failing = "Read";
    // A different code from the medium's default 0x0C, so finding 0x11 proves that the error
    // details come from this failed read.
    g->sense = SenseInfo{3, 0x11, 0, -1};
    using Transfer = bool (IRAArea::*)(std::uint64_t, const void*, std::uint64_t);
    // The three transfers have the same signature, so one loop covers them. Blocks 5 to 7 fill
    // part of chunk 0 to 15 and force a pre-read; its failure is reported under the code of the
    // transfer, not under the -73 of a plain Read.
    const struct {
        Transfer transfer;
        std::int32_t code;
    } cases[] = {{&IRAArea::Write, -25}, {&IRAArea::Verify, -75}, {&IRAArea::WriteAndVerify, -74}};
    for (const auto& c : cases) {
        g->log.clear();
        EXPECT_FALSE((ra()->*c.transfer)(5, data.data(), 3));
        EXPECT_EQ(g->log, Log{"Read 0x16"});
        EXPECT_EQ(ORBX_GetLastError(), c.code);
        EXPECT_EQ(lastErrorInt("ASC"), 0x11) << "the sense of the read";
    }
    EXPECT_EQ(ra()->GetRecordedEnd(), 1000u);
}

TEST_F(RAArea, VerifyAndWriteAndVerifyShareTheChunkingAndOnlyWritesMoveTheEnd)
{
    // The 20 blocks from 16 end at 36, so the command covers 16 to 47. Nothing is read to complete
    // it, because the readable end is 16 and the remainder is filled with zeros.
    g->state.used = 16;
    make();
    const std::vector<std::uint8_t> data = disctest::patternBlocks(20, kBlock);
    ASSERT_TRUE(ra()->Verify(16, data.data(), 20));
    EXPECT_EQ(g->log, (Log{"Verify 16x32"}));
    EXPECT_EQ(ra()->GetRecordedEnd(), 16u);
    g->log.clear();
    ASSERT_TRUE(ra()->WriteAndVerify(16, data.data(), 20));
    EXPECT_EQ(g->log, (Log{"WriteAndVerify 16x32"}));
    EXPECT_EQ(ra()->GetRecordedEnd(), 48u) << "rounded up to the blocking factor";
    EXPECT_EQ(blocksOf(16, 20), data);
}

TEST_F(RAArea, WrittenEndLeadsWhileABackgroundFormatHasNotReachedIt)
{
    g->state.used = 0;
    g->state.flags[0] = 1;
    make();
    // The track state still says 0 recorded blocks, but the end set by hand is further along and
    // counts. Of 1000 blocks, 936 remain; the write of 16 then moves the end from 64 to 80.
    ra()->SetWrittenEnd(64);
    EXPECT_EQ(ra()->GetRecordedEnd(), 64u);
    EXPECT_EQ(ra()->GetUnrecordedLength(), 936u);
    const std::vector<std::uint8_t> data(kBlock * 16, 1);
    ASSERT_TRUE(ra()->Write(64, data.data(), 16));
    EXPECT_EQ(ra()->GetRecordedEnd(), 80u);
    EXPECT_EQ(ra()->GetRecordedLength(), 80u);
}

TEST_F(RAArea, ReadsGoStraightIntoTheCallersMemoryInWholeTransfers)
{
    make();
    std::vector<std::uint8_t> out(100 * kBlock);
    ASSERT_TRUE(ra()->Read(10, out.data(), 100));
    // Unlike writes, reads are not aligned: they start at 10 and the last command asks for just
    // the 4 blocks left over.
    EXPECT_EQ(g->log, (Log{"Read 10x32", "Read 42x32", "Read 74x32", "Read 106x4"}));
    EXPECT_EQ(out, blocksOf(10, 100));
    EXPECT_EQ(ra()->GetRecordedEnd(), 1000u);

    g->log.clear();
    EXPECT_TRUE(ra()->Read(0, nullptr, 0));
    EXPECT_EQ(g->log, Log{});

    // Changed without a new make(), so this also shows that a read asks for the transfer limit
    // again. 1000 / 2048 is 0, which is raised to one block and not to the blocking factor of 16.
    g->maxTransfer = 1000;  // less than one block: one block a command
    EXPECT_TRUE(ra()->Read(3, out.data(), 2));
    EXPECT_EQ(g->log, (Log{"Read 3x1", "Read 4x1"}));

    g->failing = "Read";
    g->failAfter = 1;
    g->log.clear();
    EXPECT_FALSE(ra()->Read(0, out.data(), 3));
    EXPECT_EQ(g->log, (Log{"Read 0x1", "Read 1x1"}));
    EXPECT_EQ(ORBX_GetLastError(), -73);
    ASSERT_FALSE(relay.contexts.empty());
    // Read errors arrive with a context of their own, 23, where a failed write reports 1.
    EXPECT_EQ(relay.contexts.back(), (std::pair<std::int32_t, std::int32_t>{23, 1}));
}

TEST_F(RAArea, TheTrackIsFlushedOnceWhenAWriteIsFollowedByAnotherKind)
{
    // Set before make() so that the new area starts with it. The second half of the test makes
    // another area with the capability off.
    g->caps.flushAfterWriteBeforeRead = 1;
    make();
    std::vector<std::uint8_t> data(32 * kBlock, 7);
    ASSERT_TRUE(ra()->Write(0, data.data(), 16));
    ASSERT_TRUE(ra()->Write(16, data.data(), 16));
    ASSERT_TRUE(ra()->Read(0, data.data(), 1));
    ASSERT_TRUE(ra()->Read(1, data.data(), 1));
    ASSERT_TRUE(ra()->WriteAndVerify(0, data.data(), 16));
    ASSERT_TRUE(ra()->Write(0, data.data(), 16));
    ASSERT_TRUE(ra()->Verify(0, data.data(), 16));
    // A flush is due when the last transfer was a write and the next is of another kind. Two
    // writes in a row need none, and neither does the second read. Going from WriteAndVerify to
    // Write flushes as well: the two count as different kinds, and both leave data to flush.
    EXPECT_EQ(g->log, (Log{"Write 0x16", "Write 16x16", "Flush", "Read 0x1", "Read 1x1", "WriteAndVerify 0x16",
                           "Flush", "Write 0x16", "Flush", "Verify 0x16"}));

    // A pre-read after a write flushes too, and the write after it does not.
    g->log.clear();
    // The last transfer above was a Verify, so this write needs no flush before it. The next one
    // covers block 3 alone; its pre-read is what triggers the flush.
    ASSERT_TRUE(ra()->Write(0, data.data(), 16));
    ASSERT_TRUE(ra()->Write(3, data.data(), 1));
    EXPECT_EQ(g->log, (Log{"Write 0x16", "Flush", "Read 0x16", "Write 0x16"}));

    // Without the capability nothing is flushed.
    disc()->Release();
    g->caps.flushAfterWriteBeforeRead = 0;
    make();
    ASSERT_TRUE(ra()->Write(0, data.data(), 16));
    ASSERT_TRUE(ra()->Read(0, data.data(), 1));
    EXPECT_EQ(g->log, (Log{"Write 0x16", "Read 0x1"}));
}

TEST_F(RAArea, TheSessionRuleOfAWriteOpen)
{
    // An area opens when its session exists or directly follows the last one. In the second case
    // an incomplete or damaged last session is closed first, after which the structure and the
    // track state are read again before the track is opened. With one session on the disc, session
    // 3 is too far and is refused without a message.
    struct Case {
        const char* what;
        std::uint8_t sessions;
        std::uint8_t lastState;  // 0 empty, 1 incomplete, 2 damaged, 3 complete
        std::int32_t sessionNumber;
        const char* failing;
        bool opened;
        Log commands;
        std::vector<std::int32_t> messages;
    } const cases[] = {
        {"an earlier session", 2, 1, 2, "", true, {"ReadTrackState 1", "OpenRATrack 1"}, {}},
        {"after a complete session", 1, 3, 2, "", true, {"ReadTrackState 1", "OpenRATrack 1"}, {}},
        {"after an incomplete session",
         1, 1, 2, "", true,
         {"ReadTrackState 1", "CloseRASession 0", "ReadCDStructure 258", "ReadTrackState 1", "OpenRATrack 1"}, {}},
        {"after a damaged session",
         1, 2, 2, "", true,
         {"ReadTrackState 1", "CloseRASession 0", "ReadCDStructure 258", "ReadTrackState 1", "OpenRATrack 1"}, {}},
        {"the incomplete session will not close", 1, 1, 2, "CloseRASession", false,
         {"ReadTrackState 1", "CloseRASession 0"}, {-71}},
        {"after an empty session", 1, 0, 2, "", false, {"ReadTrackState 1"}, {}},
        {"two past the last session", 1, 3, 3, "", false, {"ReadTrackState 1"}, {}},
        {"the track will not open", 1, 3, 1, "OpenRATrack", false, {"ReadTrackState 1", "OpenRATrack 1"}, {-69}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the state in bits 2 and 3, so an incomplete session gives 0x15. This is set before
        // make(), so the area is created from the same disc it later opens.
        g->discInformation[2] = std::uint8_t(0x10 | (c.lastState << 2) | 1);
        g->discInformation[4] = c.sessions;
        g->failing = c.failing;
        make(c.sessionNumber);
        EXPECT_EQ(disc()->Open(1), c.opened);
        // Drop the identity read of IsDiscChanged, which every open makes first.
        ASSERT_FALSE(g->log.empty());
        EXPECT_EQ(g->log.front(), "ReadCDStructure 2");
        EXPECT_EQ(Log(g->log.begin() + 1, g->log.end()), c.commands);
        EXPECT_EQ(relay.messages, c.messages);
        EXPECT_EQ(ra()->GetOpenMode(), c.opened ? 1u : 0u);
        // A successful open keeps one exclusive access until Close; a refused one must have
        // returned all it took.
        EXPECT_EQ(g->exclusiveOn - g->exclusiveOff, c.opened ? 1 : 0);
        if (c.opened && c.what == std::string("after an incomplete session")) {
            EXPECT_EQ(relay.progress, (std::vector<std::pair<std::int32_t, std::int32_t>>{{27, 42}}));
        }
        disc()->Release();
        area = nullptr;
        g->failing.clear();
    }
}

TEST_F(RAArea, OpensThatFailWithoutAMessage)
{
    struct Case {
        const char* what;
        std::uint32_t modes;
        int flagOff;  // a track-state flag cleared, -1 none
        bool changeDisc;
        bool capsOk;
    } const cases[] = {
        {"not openable for writing", 1, 4, false, true},
        {"not openable for reading", 2, 5, false, true},
        {"modes not allowed", 1, -1, false, false},
        {"another disc", 1, -1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores both flags, since the case before may have cleared one.
        g->state.flags[4] = g->state.flags[5] = 1;
        if (c.flagOff >= 0)
            g->state.flags[c.flagOff] = 0;
        g->capsOk = c.capsOk;
        make();
        // Done after make(), so the area remembers one session while the disc now reports two.
        // Setting it earlier would make both agree and the open would succeed.
        if (c.changeDisc)
            g->discInformation[4] = 2;
        EXPECT_FALSE(disc()->Open(c.modes));
        EXPECT_EQ(relay.messages, std::vector<std::int32_t>{});
        EXPECT_EQ(ORBX_GetLastError(), 0);
        // Exclusive access is taken before the checks that refuse the open, so even these early
        // exits have to give it back.
        EXPECT_EQ(g->exclusiveOn, 1);
        EXPECT_EQ(g->exclusiveOff, 1);
        disc()->Release();
        area = nullptr;
        g->discInformation[4] = 1;
    }
}

TEST_F(RAArea, AReadOpenSetsTheReadSpeedAndIsTheLastOpen)
{
    for (std::uint32_t modes : {2u, 4u, 6u}) {
        make();
        disc()->SetReadSpeed(2770);
        ASSERT_TRUE(disc()->Open(modes)) << modes;
        ASSERT_EQ(g->readOptions.size(), 1u);
        // 2770 / 1385 is 2. The speed was set before the open, which sends it as a factor and not
        // in kB/s.
        EXPECT_EQ(g->readOptions[0].speedFactor, 2) << "2770 kB/s on a DVD";
        EXPECT_EQ(g->readOptions[0].jitterOverlap, 0);
        EXPECT_TRUE(ra()->IsOpenForReading());
        EXPECT_EQ(ra()->GetOpenMode(), modes);
        EXPECT_EQ(std::count(g->log.begin(), g->log.end(), "OpenRATrack 1"), 0);
        g->log.clear();
        EXPECT_FALSE(disc()->Open(1)) << "a read open is for good";
        EXPECT_EQ(g->log, Log{});
        EXPECT_TRUE(disc()->Close());
        EXPECT_TRUE(ra()->IsOpenForReading()) << "Close keeps the state";
        EXPECT_EQ(g->exclusiveOn, 3) << "the open's two, the failed open's one";
        EXPECT_EQ(g->exclusiveOff, 3) << "one each for both opens and the close";
        disc()->Release();
        area = nullptr;
        g->readOptions.clear();
    }
}

TEST_F(RAArea, OpenAndCloseBalanceTheExclusiveAccess)
{
    make();
    ASSERT_TRUE(disc()->Open(0));
    EXPECT_EQ(Log(g->log.begin() + 1, g->log.end()), (Log{"ReadTrackState 1", "OpenRATrack 1"}))
        << "0 is a write open";
    EXPECT_EQ(ra()->GetOpenMode(), 0u);
    g->log.clear();
    EXPECT_TRUE(disc()->Close());
    EXPECT_EQ(g->log, Log{}) << "nothing to close after an open with no mode";
    // A write open takes the access twice and returns it once; Close returns the second, even when
    // there is no track or session to close.
    EXPECT_EQ(g->exclusiveOn, 2);
    EXPECT_EQ(g->exclusiveOff, 2);

    ASSERT_TRUE(disc()->Open(3));
    g->log.clear();
    EXPECT_TRUE(disc()->Close());
    // Track before session, then the structure and track state are read again to bind the area to
    // the disc as it now is. The failure test below shows that this rebind is skipped when either
    // close fails.
    EXPECT_EQ(g->log, (Log{"CloseRATrack 1", "CloseRASession 1", "ReadCDStructure 258", "ReadTrackState 1"}));
    EXPECT_EQ(ra()->GetOpenMode(), 3u) << "Close keeps the mode";
    g->log.clear();
    EXPECT_TRUE(disc()->Close()) << "so a second Close closes again";
    EXPECT_EQ(g->log.size(), 4u);
    EXPECT_EQ(g->exclusiveOn, 4);
    EXPECT_EQ(g->exclusiveOff, 5) << "Close gives back what it never took; the transport counts";
}

TEST_F(RAArea, CloseRunsTheSessionCloseAfterAFailedTrackClose)
{
    struct Case {
        const char* failing;
        std::vector<std::int32_t> messages;
    } const cases[] = {{"CloseRATrack", {-70}}, {"CloseRASession", {-71}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // An area made for session 0 passes 0 to the session close, where the default area passes
        // 1.
        make(0);
        ASSERT_TRUE(disc()->Open(1));
        g->log.clear();
        relay.messages.clear();
        g->failing = c.failing;
        EXPECT_FALSE(disc()->Close());
        EXPECT_EQ(g->log, (Log{"CloseRATrack 1", "CloseRASession 0"})) << "no rebind after a failure";
        EXPECT_EQ(relay.messages, c.messages);
        EXPECT_EQ(lastErrorInt("SENSEKEY"), 3);
        g->failing.clear();
        disc()->Release();
        area = nullptr;
    }
}

TEST_F(RAArea, FormatReportsProgressAndClosesARunningFormatFirst)
{
    make();
    ASSERT_TRUE(ra()->Format(nullptr));
    // The track state is read first because it decides whether a running format has to be closed.
    // The reads after the format rebind the area to the changed disc; a failed format ends without
    // them.
    EXPECT_EQ(g->log, (Log{"ReadTrackState 1", "FormatRATrack 1", "ReadCDStructure 258", "ReadTrackState 1"}));
    EXPECT_EQ(relay.progress, (std::vector<std::pair<std::int32_t, std::int32_t>>{{26, 10}, {26, 55}, {26, 100}}));
    EXPECT_EQ(g->exclusiveOn, 1);
    EXPECT_EQ(g->exclusiveOff, 1);

    g->log.clear();
    g->failing = "FormatRATrack";
    g->sense = SenseInfo{5, 0x26, 0, -1};
    EXPECT_FALSE(ra()->Format(nullptr));
    EXPECT_EQ(g->log, (Log{"ReadTrackState 1", "FormatRATrack 1"}));
    EXPECT_EQ(relay.messages, std::vector<std::int32_t>{-65});
    EXPECT_EQ(ORBX_GetLastError(), -65);
    EXPECT_EQ(lastErrorInt("%_SENSEKEY%"), 5);
    EXPECT_EQ(lastErrorInt("ASC"), 0x26);

    // Set on an existing area: Format notices it because it starts with a fresh state read. The
    // close is followed by a rebind of its own, so the structure is read twice in this sequence.
    g->state.flags[1] = 1;  // a background format runs
    g->failing.clear();
    g->log.clear();
    ASSERT_TRUE(ra()->Format(nullptr));
    EXPECT_EQ(g->log, (Log{"ReadTrackState 1", "CloseRASession 1", "ReadCDStructure 258", "ReadTrackState 1",
                           "FormatRATrack 1", "ReadCDStructure 258", "ReadTrackState 1"}));
    g->failing = "CloseRASession";
    g->log.clear();
    relay.messages.clear();
    EXPECT_FALSE(ra()->Format(nullptr));
    EXPECT_EQ(g->log, (Log{"ReadTrackState 1", "CloseRASession 1"})) << "no format after a failed close";
    EXPECT_EQ(relay.messages, std::vector<std::int32_t>{-71});
}

TEST_F(RAArea, TheDiscCountsAsChangedByItsIdentityNotItsLastSessionState)
{
    make();
    EXPECT_FALSE(ra()->IsDiscChanged());
    // One byte at a time is changed from the information the area was made with. For byte 2, 0x15
    // and 0x0E both differ from 0x1E, but the first keeps the erasable bit and changes only the
    // state bits, which do not count towards identity.
    struct Case {
        int byte;
        std::uint8_t value;
        bool changed;
    } const cases[] = {
        {2, 0x10 | (1 << 2) | 1, false},  // the last session's state and the disc status
        {7, 0xFF, false},
        {8, 0x20, false},
        {2, 0x0E, true},  // the erasable bit
        {4, 2, true},     // sessions
        {9, 1, true},
        {11, 1, true},
        {13, 1, true},    // disc identification
        {18, 1, true},    // lead-in of the last session
        {23, 1, true},    // last possible lead-out
    };
    const std::vector<std::uint8_t> same(g->discInformation, g->discInformation + 34);
    for (const Case& c : cases) {
        g->discInformation[c.byte] = c.value;
        EXPECT_EQ(ra()->IsDiscChanged(), c.changed) << "byte " << c.byte;
        // Restores all 34 bytes so that the next case again differs in a single place.
        std::copy(same.begin(), same.end(), g->discInformation);
    }
    // The type is kept outside the 34 bytes, so it has to be compared separately.
    g->structureDiscType = kDvdRam;
    EXPECT_TRUE(ra()->IsDiscChanged()) << "another disc type";
    g->structureDiscType = kDvdPlusRw;

    // A rebind that finds no disc leaves the area without one for good.
    ASSERT_TRUE(disc()->Open(1));
    // Turned off between the open and the close, so it is the rebind at the end of Close that
    // fails to find a disc. Close still reports success, and making the structure readable again
    // does not bring the area back.
    g->structureReadable = false;
    EXPECT_TRUE(disc()->Close());
    g->structureReadable = true;
    EXPECT_TRUE(ra()->IsDiscChanged());
    EXPECT_FALSE(disc()->Open(1));
}

} // namespace
