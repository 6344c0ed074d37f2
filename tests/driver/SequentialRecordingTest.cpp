// The recording slots of the DVD-R and BD-R tables on virtual drives: the write parameters
// page as the drive received it, the reservations, the closing functions, and whole runs that
// write an image through the block write loop and read it back from the medium's image file.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "orbx/IProperties.h"
#include "orbx/OrbxExports.h"
#include "device/SenseInfo.h"
#include "driver/DriverContext.h"
#include "driver/DvdMinusRecording.h"
#include "driver/MediaDriver.h"
#include "driver/OperationAlternatives.h"
#include "orbx/WriteOptions.h"
#include "orbx/WriterCaps.h"
#include "tests/driver/RecordingDriveTest.h"
#include "tests/support/CDRStub.h"
#include "tests/support/SessionStubs.h"

namespace {

using recordingtest::Bytes;
using recordingtest::FaultKind;

constexpr int kModeSense10 = 0x5A, kBlank = 0xA1, kReadDiscInformation = 0x51, kSetStreaming = 0xB6,
              kSetCdSpeed = 0xBB, kModeSelect10 = 0x55, kReserveTrack = 0x53, kCloseTrackSession = 0x5B, kTestUnitReady = 0x00,
              kWrite10 = 0x2A, kReadTrackInfo = 0x52, kSynchronizeCache = 0x35;

// A disc of `sessions` sessions, to be finalized or not.
class Disc final : public orbxtest::CDRStub {
public:
    bool IsFinalized() override { return finalize; }
    std::int32_t GetSessionCount() override { return sessions; }
    void DeletingDestructor(std::uint32_t) override {}
    std::int32_t sessions = 1;
    bool finalize = true;
};

// A session that hands out its tracks.
class Session final : public orbxtest::SessionStub {
public:
    std::int32_t GetTrackCount() override { return static_cast<std::int32_t>(tracks.size()); }
    std::int64_t GetLength() override
    {
        std::int64_t blocks = 0;
        for (auto* t : tracks)
            blocks += t->length;
        return blocks;
    }
    orbx::ITrack* GetTrack(std::int32_t i) override
    {
        if (i < 0 || i >= GetTrackCount())
            return nullptr;
        tracks[i]->AddRef();
        return tracks[i];
    }
    std::vector<orbxtest::TrackStub*> tracks;
};

// One session of tracks of the given lengths, laid out from block 0, on a disc.
struct Layout {
    explicit Layout(std::vector<std::int64_t> lengths, bool finalize = true, std::int32_t sessionCount = 1)
    {
        disc.finalize = finalize;
        disc.sessions = sessionCount;
        session.number = sessionCount;
        session.disc = &disc;
        tracks.resize(lengths.size());
        std::int64_t start = 0;
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            tracks[i].number = static_cast<std::int32_t>(i + 1);
            tracks[i].start = start;
            tracks[i].length = lengths[i];
            tracks[i].session = &session;
            start += lengths[i];
        }
        for (auto& t : tracks)
            session.tracks.push_back(&t);
    }
    Disc disc;
    Session session;
    std::vector<orbxtest::TrackStub> tracks;
};

WriteOptions options(bool simulate = false, bool underrunProtectionOff = false)
{
    WriteOptions o{};
    o.simulate = simulate;
    o.underrunProtectionOff = underrunProtectionOff;
    return o;
}

// While blocks are written the module's worker runs in real time: a sleep of the write loop
// moves the module's clock and lets the worker run, but not the library's clock, so that the
// loop's time limits depend on commands, not on the machine's load.
void writeLoopSleep(std::uint32_t ms)
{
    if (recordingtest::g_bus)
        recordingtest::g_bus->advanceClock(ms);
    std::this_thread::yield();
}

// A whole page 05 of the drive's own: bytes 2 to 4 as given, the rest 0.
std::string page05(std::uint8_t byte2, std::uint8_t byte3 = 0x05, std::uint8_t byte4 = 0x08)
{
    char head[32];
    std::snprintf(head, sizeof head, "Page05=05 36 %02X %02X %02X", byte2, byte3, byte4);
    std::string hex = head;
    for (int i = 5; i < 56; ++i)
        hex += " 00";
    return hex + "\n";
}

std::uint32_t be32(const std::uint8_t* p) { return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

class SequentialRecording : public recordingtest::RecordingDriveTest {
protected:
    void TearDown() override
    {
        if (object && object->properties) {
            object->properties->Release();
            object->properties = nullptr;
        }
        if (copy.tables[0]) {
            BindDriverContext(context(), &kMmcDvdDriver);
            FreeMediaOpTables(&copy);
        }
        recordingtest::RecordingDriveTest::TearDown();
    }
    // The drive database's choice of position for the operation on the disc type, in a
    // per-drive copy of the record bound from now on.
    void choose(const char* operation, int discType, int position)
    {
        if (!copy.tables[0]) {
            AllocMediaOpTables(&copy);
            CopyMediaDriver(&copy, &kMmcDvdDriver);
        }
        const OperationAlternatives* list = FindOperationAlternatives(operation);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(SetAlternative(&copy, *list, discType, position));
        BindDriverContext(context(), &copy);
        object = media(discType);
    }
    void setProperty(const char* name, float value)
    {
        if (!object->properties)
            object->properties = ORBX_CreateProperties();
        object->properties->SetFloat(name, std::bit_cast<std::uint32_t>(value));
    }
    // One drive with the medium of the section; image: where the medium is kept (absolute),
    // by default a file of the scenario's folder.
    void useMedium(const std::string& section, int discType, const std::string& image = "t0.img")
    {
        ASSERT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nVendor=EMUDRV\n"
                             "Product=VIRTUAL RW\nImage=" +
                             image + "\n" + section));
        drives.clear();
        drives.push_back(std::make_unique<devtest::BoundDrive>(0, manager, status));
        ASSERT_TRUE(drives.back()->ok) << drives.back()->drive.getErrorText();
        targets = 1;
        messages.clear();
        BindDriverContext(context(), &kMmcDvdDriver);
        object = media(discType);
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(bus.setLogDataOutLimit(0, 0, 1 << 20));
        bus.clearLog(0, 0);
    }
    const MediaOpTable& ops() { return *object->table; }
    // The write parameters page of every MODE SELECT(10), behind the 8-byte header.
    std::vector<Bytes> pagesSent()
    {
        std::vector<Bytes> pages;
        const auto entries = log();
        for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
            if (entries[i].opcode != kModeSelect10)
                continue;
            Bytes data(4096);
            const int n = bus.dataOut(i, data.data(), static_cast<int>(data.size()));
            if (n > 8) {
                const int blockDescriptors = (data[6] << 8) | data[7];
                pages.emplace_back(data.begin() + 8 + blockDescriptors, data.begin() + n);
            }
        }
        return pages;
    }
    // Opcodes of the log from the first command with the opcode on.
    std::vector<int> opcodesFrom(int opcode)
    {
        std::vector<int> all = opcodes();
        std::size_t i = 0;
        while (i < all.size() && all[i] != opcode)
            ++i;
        return std::vector<int>(all.begin() + static_cast<long>(i), all.end());
    }
    // Writes count blocks from `image` (2048 bytes each) in requests of `perRequest` blocks
    // (32 fill the adapter's 64 KiB transfer limit).
    void writeBlocks(const Bytes& image, std::uint32_t first, std::uint32_t count, std::uint32_t perRequest)
    {
        const auto previous = tavu::win32::setSleepFunction(writeLoopSleep);
        std::uint8_t* buffer = context()->recorder->getTransferBuffer();
        for (std::uint32_t done = 0; done < count; done += perRequest) {
            const std::uint32_t n = std::min(perRequest, count - done);
            std::memcpy(buffer, image.data() + std::size_t(done) * 2048, std::size_t(n) * 2048);
            ASSERT_TRUE(ops().write(object, first + done, n, 2048, done + n == count))
                << done << ": " << (messages.texts.empty() ? "" : messages.texts.back());
        }
        tavu::win32::setSleepFunction(previous);
    }

    MediaObject* object = nullptr;
    MediaDriver copy{};
};

const std::string kBlankDvdR = "Medium=DVD-R\nStatus=blank\nImmediatePolls=0\n";
const std::string kBlankDvdPlusR = "Medium=DVD+R\nStatus=blank\nImmediatePolls=0\n";
constexpr const char* kBlankBdR = "Medium=BD-R\nStatus=blank\nImmediatePolls=0\n";

TEST_F(SequentialRecording, SetWriteOptionsGivesUpPacketFieldsOneRefusalAtATime)
{
    struct Case {
        std::uint32_t refusals;
        bool result;
        std::uint8_t byte2, byte3, linkSize;
        std::uint32_t packetSize;
        std::uint16_t pause;
    };
    // BUFE set (the drive has BUF), write type 0; FP and track mode 5; the fall-backs in turn.
    const Case cases[] = {
        {0, true, 0x40, 0x25, 0, 16, 150},
        {1, true, 0x40, 0x25, 0, 16, 0},
        {2, true, 0x40, 0x25, 0, 16, 0},
        {3, true, 0x40, 0x05, 0, 0, 0},
        {4, false, 0x40, 0x05, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusals);
        useMedium(kBlankDvdR, kDvdMinusR);
        // The driver's ModeSelect tries two forms of the page before it gives up: one
        // refusal of the page is two refused commands.
        if (c.refusals)
            fail(kModeSelect10, FaultKind::Sense, 5, 0x26, 0, 2 * c.refusals);
        const WriteOptions o = options();
        EXPECT_EQ(ops().setWriteOptions(object, nullptr, &o), c.result);
        const auto pages = pagesSent();
        ASSERT_EQ(pages.size(), std::min<std::size_t>(2 * c.refusals + 1, 8));
        const Bytes& p = pages.back();
        EXPECT_EQ(p[0] & 0x3F, 0x05);
        EXPECT_EQ(p[2], c.byte2);
        EXPECT_EQ(p[3], c.byte3);
        EXPECT_EQ(p[4], 8);
        EXPECT_EQ(p[5], c.linkSize);
        EXPECT_EQ(be32(&p[10]), c.packetSize);
        EXPECT_EQ((p[14] << 8) | p[15], c.pause);
        bus.clearFaults(0, 0);
    }
}

TEST_F(SequentialRecording, SetWriteOptionsTakesTestWriteAndUnderrunProtectionFromTheOptions)
{
    struct Case {
        std::string extra;
        bool simulate, protectionOff;
        std::uint8_t byte2;
    };
    // Without feature 0x2F the drive's own BUFE stays, whatever the option.
    const Case cases[] = {
        {"", true, false, 0x50},
        {"", false, true, 0x00},
        {"Features=0000,0001,0003\n" + page05(0x40), false, true, 0x40},
        {"Features=0000,0001,0003\n" + page05(0x00), false, false, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra + std::to_string(c.simulate) + std::to_string(c.protectionOff));
        useMedium(kBlankDvdR + c.extra, kDvdMinusR);
        const WriteOptions o = options(c.simulate, c.protectionOff);
        ASSERT_TRUE(ops().setWriteOptions(object, nullptr, &o));
        ASSERT_FALSE(pagesSent().empty());
        EXPECT_EQ(pagesSent().back()[2], c.byte2);
    }
    const MediaOpTable& t = ops();
    EXPECT_FALSE(t.setWriteOptions(object, nullptr, nullptr));
    EXPECT_FALSE(t.openTrack(object, nullptr, nullptr, false, nullptr, nullptr));
    EXPECT_FALSE(t.beginSao(object, nullptr, nullptr));
}

TEST_F(SequentialRecording, DvdPlusRSetWriteOptionsClearsThePageForIncrementalWriting)
{
    // A page of the drive's with packets, a link size, a pause, a next session and a catalogue
    // number: only BUFE may survive the clearing.
    std::string dirty = "Page05=05 36 61 E5 0A 10 00 00 00 00 00 00 00 10 00 96 00 00 00 00 80";
    for (int i = 21; i < 56; ++i)
        dirty += " 00";
    dirty += "\n";
    struct Case {
        std::string page;
        float burnProof;  // "Caps_WriteBurnProof"; negative: absent
        bool simulate, protectionOff;
        std::uint8_t byte2;
    };
    const Case cases[] = {
        {dirty, -1, false, false, 0x40},
        {dirty, -1, true, true, 0x10},
        // A drive that cannot say whether it protects keeps its own BUFE, whatever the option.
        {page05(0x40), 0, false, true, 0x40},
        {page05(0x00), 0, true, false, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.burnProof) + std::to_string(c.simulate) + std::to_string(c.protectionOff));
        useMedium(kBlankDvdPlusR + c.page, kDvdPlusR);
        if (c.burnProof >= 0)
            setProperty("Caps_WriteBurnProof", c.burnProof);
        const WriteOptions o = options(c.simulate, c.protectionOff);
        ASSERT_TRUE(ops().setWriteOptions(object, nullptr, &o));
        const auto pages = pagesSent();
        ASSERT_EQ(pages.size(), 1u);
        const Bytes& p = pages[0];
        EXPECT_EQ(p[2], c.byte2);  // LS_V 0, write type 0
        EXPECT_EQ(p[3], 0x05);     // no next session, no fixed packets, track mode 5
        EXPECT_EQ(p[4], 0x08);
        EXPECT_EQ(p[5], 0);
        EXPECT_EQ(be32(&p[10]), 0u);
        EXPECT_EQ((p[14] << 8) | p[15], 0);
        EXPECT_EQ(p[20], 0);
        EXPECT_EQ(opcodes().back(), kModeSense10) << "the page is read back for the trace";
        if (object->properties) {
            object->properties->Release();
            object->properties = nullptr;
        }
    }

    // A refused page is neither retried nor a failure; it is not read back either.
    useMedium(kBlankDvdPlusR, kDvdPlusR);
    fail(kModeSelect10, FaultKind::Sense, 5, 0x26, 0, 2);
    const WriteOptions o = options();
    EXPECT_TRUE(ops().setWriteOptions(object, nullptr, &o));
    EXPECT_EQ(pagesSent().size(), 2u);  // the driver's two forms of one page
    EXPECT_EQ(opcodes().back(), kModeSelect10);
    EXPECT_FALSE(ops().setWriteOptions(object, nullptr, nullptr));

    // The default asks the drive's own performances and streams; position 10 sets the CD speed
    // first.
    struct Speed {
        int position, first;
    };
    for (const Speed sp : {Speed{8, kSetStreaming}, Speed{10, kSetCdSpeed}}) {
        SCOPED_TRACE(sp.position);
        useMedium(kBlankDvdPlusR, kDvdPlusR);
        choose("SetWriteOptions", kDvdPlusR, sp.position);
        ASSERT_TRUE(ops().setWriteOptions(object, nullptr, &o));
        const auto sent = opcodes();
        const auto first = std::find_if(sent.begin(), sent.end(),
                                        [](int op) { return op == kSetStreaming || op == kSetCdSpeed; });
        ASSERT_NE(first, sent.end());
        EXPECT_EQ(*first, sp.first);
        ASSERT_EQ(pagesSent().size(), 1u);
        EXPECT_EQ(pagesSent()[0][3], 0x05);
    }
}

TEST_F(SequentialRecording, OpenTrackAsksANextBorderUnlessTheSessionClosesTheDisc)
{
    struct Case {
        bool finalize;
        std::int32_t sessions;
        std::uint8_t multiSession;
    };
    for (const Case c : {Case{true, 1, 0x00}, Case{false, 1, 0xC0}, Case{true, 2, 0xC0}}) {
        SCOPED_TRACE(c.finalize * 10 + c.sessions);
        useMedium(kBlankDvdR, kDvdMinusR);
        Layout layout({1000}, c.finalize, c.sessions);
        layout.session.number = 1;  // the first of c.sessions: not the last when there are two
        const WriteOptions o = options();
        ASSERT_TRUE(ops().setWriteOptions(object, nullptr, &o));
        bus.clearLog(0, 0);
        std::uint32_t status = 7, nwa = 99;
        ASSERT_TRUE(ops().openTrack(object, &layout.tracks[0], &o, false, &status, &nwa));
        EXPECT_EQ(status, 0u);
        EXPECT_EQ(nwa, 0u);
        EXPECT_EQ(context()->firstWritePending, 1);
        EXPECT_EQ(context()->writeDataMode, 4);
        const auto pages = pagesSent();
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0][2] & 0x2F, 0x20);  // LS_V, write type 0
        EXPECT_EQ(pages[0][3], c.multiSession | 0x25);
        EXPECT_EQ(pages[0][5], 16);
        EXPECT_EQ(be32(&pages[0][10]), 16u);
        const auto reserves = cdbsOf(kReserveTrack);
        ASSERT_EQ(reserves.size(), 1u);
        EXPECT_EQ(be32(&reserves[0][5]), 1000u);
    }
}

TEST_F(SequentialRecording, DvdRAtOnceReservesEveryTrackOfTheSession)
{
    useMedium(kBlankDvdR, kDvdMinusR);
    Layout layout({3000, 500});
    layout.tracks[0].start = 0x1'0000'0040LL;  // only the low 32 bits become skipBlocks
    const WriteOptions o = options(true);
    ASSERT_TRUE(ops().setWriteOptions(object, nullptr, &o));
    bus.clearLog(0, 0);
    ASSERT_TRUE(ops().beginSao(object, &layout.session, &o));
    EXPECT_EQ(context()->skipBlocks, 0x40);
    EXPECT_EQ(context()->writeDataMode, 5);
    EXPECT_EQ(context()->firstWritePending, 1);
    const auto pages = pagesSent();
    ASSERT_EQ(pages.size(), 1u);
    // Session-at-once, Test Write kept from the options' page, no packets, no next border.
    EXPECT_EQ(pages[0][2] & 0x3F, 0x12);
    EXPECT_EQ(pages[0][3], 0x05);
    EXPECT_EQ(pages[0][5], 0);
    EXPECT_EQ(be32(&pages[0][10]), 0u);
    const auto reserves = cdbsOf(kReserveTrack);
    ASSERT_EQ(reserves.size(), 2u);
    EXPECT_EQ(be32(&reserves[0][5]), 3000u);
    EXPECT_EQ(be32(&reserves[1][5]), 500u);

    // A refused page is not tried again without its packet fields, as there are none.
    useMedium(kBlankDvdR, kDvdMinusR);
    fail(kModeSelect10, FaultKind::Sense, 5, 0x26, 0, 2);
    EXPECT_FALSE(ops().beginSao(object, &layout.session, &o));
    EXPECT_TRUE(cdbsOf(kReserveTrack).empty());
}

TEST_F(SequentialRecording, DualLayerStartSetsTheLayerBreakOnlyForASingleSessionThatClosesTheDisc)
{
    struct Case {
        bool finalize;
        std::int32_t number;
        bool sent;
    };
    for (const Case c : {Case{true, 1, true}, Case{false, 1, false}, Case{true, 2, false}}) {
        SCOPED_TRACE(c.finalize * 10 + c.number);
        useMedium("Medium=DVD-R-DL\nStatus=blank\nImmediatePolls=0\n", kDvdMinusRDl);
        Layout layout({1'000'000}, c.finalize, c.number);
        layout.session.number = c.number;
        WriteOptions o = options();
        o.layerBreak = 300'001;
        ASSERT_TRUE(ops().setWriteOptions(object, nullptr, &o));
        bus.clearLog(0, 0);
        ASSERT_TRUE(ops().beginSao(object, &layout.session, &o));
        const auto sends = cdbsOf(0xBF);
        ASSERT_EQ(sends.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            // Before the page and the reservation: layer 0 is fixed before anything is written.
            const auto all = log();
            std::size_t send = 0, select = 0;
            for (std::size_t i = 0; i < all.size(); ++i) {
                if (all[i].opcode == 0xBF)
                    send = i;
                if (all[i].opcode == kModeSelect10 && !select)
                    select = i;
            }
            EXPECT_LT(send, select);
            Bytes data(64);
            ASSERT_EQ(bus.dataOut(static_cast<int>(send), data.data(), 64), 12);
            EXPECT_EQ(be32(&data[8]), 300'016u);  // the asked break in whole ECC blocks
        }
        EXPECT_EQ(context()->writeDataMode, 5);
    }
}

// The whole incremental run: options, OPC, one reserved track written in packets, closed.
TEST_F(SequentialRecording, DvdRIncrementalRunEndsWithCloseTrackThenCloseSession)
{
    const std::string medium = bus.folder.file("dvdr.img");
    useMedium(kBlankDvdR, kDvdMinusR, medium);
    Bytes image(480 * 2048);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i / 2048 + i);
    Layout layout({480});
    const WriteOptions o = options();
    ASSERT_TRUE(ops().setWriteOptions(object, nullptr, &o));
    ASSERT_TRUE(ops().beginTao(object, &layout.session, &o));
    std::uint32_t status = 0, nwa = 1;
    ASSERT_TRUE(ops().openTrack(object, &layout.tracks[0], &o, false, &status, &nwa));
    ASSERT_EQ(nwa, 0u);
    writeBlocks(image, nwa, 480, 32);
    ASSERT_TRUE(ops().closeTrack(object, &layout.tracks[0], &o, false, 0, 1));
    ASSERT_TRUE(ops().endTao(object, &layout.session, nullptr, nullptr));

    const auto closes = cdbsOf(kCloseTrackSession);
    ASSERT_EQ(closes.size(), 2u);
    EXPECT_EQ(closes[0][2], 1);  // track 1, with Immed
    EXPECT_EQ(closes[0][5], 1);
    EXPECT_EQ(closes[0][1] & 1, 1);
    EXPECT_EQ(closes[1][2], 2);  // the session: the drive closes the disc as page 05 says
    for (const Bytes& w : cdbsOf(kWrite10))
        EXPECT_EQ(((w[7] << 8) | w[8]) % 16, 0);
    std::ifstream saved(medium, std::ios::binary);
    const Bytes back((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(back == image);
}

TEST_F(SequentialRecording, BdRAtOnceReservesEachTrackAndWaitsAfterEach)
{
    useMedium(kBlankBdR, kBdR);
    Layout layout({3200, 640, 960});
    const WriteOptions o = options();
    ASSERT_TRUE(ops().setWriteOptions(object, nullptr, &o));
    EXPECT_TRUE(pagesSent().empty());
    bus.clearLog(0, 0);
    ASSERT_TRUE(ops().beginSao(object, &layout.session, &o));
    EXPECT_EQ(context()->skipBlocks, 0);
    EXPECT_EQ(context()->writeDataMode, 5);
    const auto all = log();
    std::vector<std::uint32_t> reserved;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].opcode != kReserveTrack)
            continue;
        reserved.push_back(be32(&all[i].cdb[5]));
        ASSERT_LT(i + 1, all.size());
        EXPECT_EQ(all[i + 1].opcode, kTestUnitReady) << "the readiness wait follows each reservation";
    }
    EXPECT_EQ(reserved, (std::vector<std::uint32_t>{3200, 640, 960}));

    // skipBlocks is what lies before the first track in its session's data: its start in a
    // first session, its start less the session's in a later one.
    struct Shift {
        std::int64_t sessionStart, trackStart;
        std::int32_t skipped;
    };
    for (const Shift c : {Shift{0, 96, 96}, Shift{12800, 12800, 0}, Shift{12800, 12832, 32}}) {
        SCOPED_TRACE(testing::Message() << c.sessionStart << " " << c.trackStart);
        useMedium(kBlankBdR, kBdR);
        Layout shifted({64});
        shifted.session.start = c.sessionStart;
        shifted.tracks[0].start = c.trackStart;
        ASSERT_TRUE(ops().beginSao(object, &shifted.session, &o));
        EXPECT_EQ(context()->skipBlocks, c.skipped);
        EXPECT_TRUE(pagesSent().empty());
    }
}

TEST_F(SequentialRecording, BdREndTaoFinalizesOnlyTheLastSessionOfADiscToBeFinalized)
{
    struct Case {
        bool session, finalize;
        std::int32_t sessions, number;
        std::uint8_t function;
    };
    const Case cases[] = {{true, true, 1, 1, 6}, {true, false, 1, 1, 2}, {true, true, 2, 1, 2}, {false, true, 1, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.session * 1000 + c.finalize * 100 + c.sessions * 10 + c.number);
        useMedium(kBlankBdR, kBdR);
        Layout layout({320, 320, 320}, c.finalize, c.sessions);
        layout.session.number = c.number;
        const WriteOptions o = options();
        ASSERT_TRUE(ops().beginTao(object, &layout.session, &o));
        for (auto& track : layout.tracks) {
            std::uint32_t nwa = 1;
            ASSERT_TRUE(ops().openTrack(object, &track, &o, false, nullptr, &nwa));
            EXPECT_EQ(nwa, static_cast<std::uint32_t>(track.start));
            Bytes blocks(320 * 2048, static_cast<std::uint8_t>(track.number));
            writeBlocks(blocks, nwa, 320, 32);
            ASSERT_TRUE(ops().closeTrack(object, &track, &o, false, 0, 0));
        }
        bus.clearLog(0, 0);
        ASSERT_TRUE(ops().endTao(object, c.session ? &layout.session : nullptr, nullptr, nullptr));
        const auto closes = cdbsOf(kCloseTrackSession);
        ASSERT_EQ(closes.size(), 1u);
        EXPECT_EQ(closes[0][2], c.function);
        EXPECT_EQ(opcodes().front(), kSynchronizeCache);
        for (const Bytes& w : cdbsOf(kWrite10))
            EXPECT_EQ(((w[7] << 8) | w[8]) % 32, 0);
    }
}

TEST_F(SequentialRecording, DvdMinusEndSaoAlternativesFlushThenWaitInTheirOrder)
{
    struct Case {
        int position;
        std::vector<int> after;  // the opcodes after SYNCHRONIZE CACHE
        std::uint8_t flag;       // the session-at-once flag afterwards
    };
    const Case cases[] = {
        {1, {kTestUnitReady, kReadDiscInformation}, 0},
        {2, {kReadDiscInformation, kTestUnitReady}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        useMedium(kBlankDvdR, kDvdMinusR);
        choose("EndSAO", kDvdMinusR, c.position);
        const std::uint32_t timeout = timeoutOf(kSynchronizeCache);
        context()->cueSheetSent = 1;
        ASSERT_TRUE(ops().endSao(object, nullptr, nullptr, nullptr));
        const auto sent = opcodes();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), kSynchronizeCache);
        EXPECT_EQ(std::vector<int>(sent.begin() + 1, sent.end()), c.after);
        EXPECT_EQ(cdbsOf(kSynchronizeCache)[0][1], 0) << "without Immed";
        EXPECT_EQ(timeoutOf(kSynchronizeCache), timeout);
        EXPECT_EQ(context()->cueSheetSent, c.flag);

        // A refused flush ends it with the command's own report; a drive not ready after it
        // with the sense.
        bus.clearLog(0, 0);
        messages.clear();
        fail(kSynchronizeCache, FaultKind::Sense, 5, 0x24, 0, 1);
        EXPECT_FALSE(ops().endSao(object, nullptr, nullptr, nullptr));
        EXPECT_EQ(opcodes(), std::vector<int>{kSynchronizeCache});
        EXPECT_FALSE(messages.texts.empty());
        bus.clearLog(0, 0);
        messages.clear();
        fail(kTestUnitReady, FaultKind::Sense, 2, 0x3A, 0, 8);
        EXPECT_FALSE(ops().endSao(object, nullptr, nullptr, nullptr));
        EXPECT_TRUE(reportedScsiError());
        bus.clearFaults(0, 0);
    }
}

TEST_F(SequentialRecording, BlankOfTheDvdMinusTablesIsMinimalWhenQuick)
{
    struct Case {
        std::string medium;
        int discType;
        bool quick;
        std::uint8_t byte1;  // Immed and the blanking type
    };
    const Case cases[] = {
        {"Medium=DVD-RW\nStatus=complete\nImmediatePolls=2\n", kDvdMinusRw, true, 0x11},
        {"Medium=DVD-RW\nStatus=complete\nImmediatePolls=2\n", kDvdMinusRw, false, 0x10},
        {"Medium=CD-RW\nStatus=complete\nImmediatePolls=2\n", kCdRw, true, 0x11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.medium + std::to_string(c.quick));
        useMedium(c.medium, c.discType);
        recordingtest::g_percents.clear();
        ASSERT_TRUE(ops().eraseDisc(object, c.quick, recordingtest::recordPercent, nullptr));
        const auto blanks = cdbsOf(kBlank);
        ASSERT_EQ(blanks.size(), 1u);
        EXPECT_EQ(blanks[0][1], c.byte1);
        // The drive's progress reaches the caller while it blanks.
        EXPECT_FALSE(recordingtest::g_percents.empty());
        EXPECT_EQ(opcodes().back(), kReadDiscInformation) << "the wait ends when the disc reads";
    }
    useMedium("Medium=DVD-RW\nStatus=complete\nImmediatePolls=0\n", kDvdMinusRw);
    fail(kBlank, FaultKind::Sense, 5, 0x24, 0, 1);
    EXPECT_FALSE(ops().eraseDisc(object, true, nullptr, nullptr));
    EXPECT_EQ(opcodes(), std::vector<int>{kBlank});
    EXPECT_TRUE(reportedScsiError());

    // Refused as not ready, and the drive never started: once it is ready the disc still holds
    // its data, so it was not erased.
    useMedium("Medium=DVD-RW\nStatus=complete\nImmediatePolls=0\n", kDvdMinusRw);
    fail(kBlank, FaultKind::Sense, 2, 0x04, 0x07, 1);
    EXPECT_FALSE(ops().eraseDisc(object, false, nullptr, nullptr));
    ASSERT_FALSE(opcodes().empty());
    EXPECT_EQ(opcodes().front(), kBlank);
    EXPECT_EQ(opcodes().back(), kReadDiscInformation);
    ASSERT_FALSE(messages.texts.empty());
    EXPECT_NE(messages.texts.back().find("(2:04/07)"), std::string::npos) << messages.texts.back();
}

// The Wine half of a pair: the image made by genisoimage written incrementally to a blank
// virtual DVD-R and to a blank DVD+R whose media are saved where ORBX_DVD_WRITE_OUT says; the
// Linux half compares them with the image and lists their tracks.
class DvdWritePair : public SequentialRecording {
protected:
    // The image's blocks and the medium's file, removed first.
    Bytes imageFor(const char* name, std::string* path)
    {
        const char* out = std::getenv("ORBX_DVD_WRITE_OUT");
        EXPECT_NE(out, nullptr);
        EXPECT_FALSE(std::string(ORBX_DISC_READ_ISO).empty()) << "genisoimage was missing at build time";
        if (!out)
            return {};
        std::ifstream in(ORBX_DISC_READ_ISO, std::ios::binary);
        Bytes image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(image.size() % 2048, 0u);
        *path = std::string(out) + "/" + name;
        std::remove(path->c_str());
        return image;
    }
};

TEST_F(DvdWritePair, WritesAnIsoImageIncrementallyToABlankDvdR)
{
    std::string path;
    const Bytes image = imageFor("dvdr.img", &path);
    ASSERT_FALSE(image.empty());
    const auto blocks = static_cast<std::uint32_t>(image.size() / 2048);
    useMedium(kBlankDvdR, kDvdMinusR, path);

    Layout layout({blocks});
    const WriteOptions o = options();
    ASSERT_TRUE(ops().setWriteOptions(object, nullptr, &o));
    ASSERT_TRUE(ops().beginTao(object, &layout.session, &o));
    bus.clearLog(0, 0);
    std::uint32_t status = 0, nwa = 1;
    ASSERT_TRUE(ops().openTrack(object, &layout.tracks[0], &o, false, &status, &nwa));
    const auto pages = pagesSent();
    ASSERT_EQ(pages.size(), 1u);
    const Bytes& p = pages[0];
    EXPECT_EQ(p[2] & 0x0F, 0);     // write type incremental
    EXPECT_EQ(p[2] & 0x20, 0x20);  // LS_V
    EXPECT_EQ(p[3] & 0x20, 0x20);  // FP
    EXPECT_EQ(p[3] & 0x0F, 5);
    EXPECT_EQ(p[4] & 0x0F, 8);
    EXPECT_EQ(p[5], 16);
    EXPECT_EQ(be32(&p[10]), 16u);
    const auto reserves = cdbsOf(kReserveTrack);
    ASSERT_EQ(reserves.size(), 1u);
    EXPECT_EQ(be32(&reserves[0][5]), blocks);

    writeBlocks(image, nwa, blocks, 32);
    ASSERT_TRUE(ops().closeTrack(object, &layout.tracks[0], &o, false, 0, 1));
    ASSERT_TRUE(ops().endTao(object, &layout.session, nullptr, nullptr));
    const auto closes = cdbsOf(kCloseTrackSession);
    ASSERT_EQ(closes.size(), 2u);
    EXPECT_EQ(closes[0][2], 1);
    EXPECT_EQ(closes[1][2], 2);
    const auto writes = cdbsOf(kWrite10);
    for (std::size_t i = 0; i + 1 < writes.size(); ++i)
        EXPECT_EQ(((writes[i][7] << 8) | writes[i][8]) % 16, 0);
}

TEST_F(DvdWritePair, WritesAnIsoImageIncrementallyToABlankDvdPlusR)
{
    std::string path;
    const Bytes image = imageFor("dvdplusr.img", &path);
    ASSERT_FALSE(image.empty());
    const auto blocks = static_cast<std::uint32_t>(image.size() / 2048);
    useMedium(kBlankDvdPlusR, kDvdPlusR, path);

    Layout layout({blocks});
    const WriteOptions o = options();
    ASSERT_TRUE(ops().setWriteOptions(object, nullptr, &o));
    ASSERT_TRUE(ops().beginTao(object, &layout.session, &o));
    std::uint32_t status = 1, nwa = 1;
    ASSERT_TRUE(ops().openTrack(object, &layout.tracks[0], &o, false, &status, &nwa));
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(nwa, 0u);
    const auto reserves = cdbsOf(kReserveTrack);
    ASSERT_EQ(reserves.size(), 1u);
    EXPECT_EQ(be32(&reserves[0][5]), blocks);
    writeBlocks(image, nwa, blocks, 32);
    bus.clearLog(0, 0);
    ASSERT_TRUE(ops().closeTrack(object, &layout.tracks[0], &o, false, 0, 1));
    ASSERT_TRUE(ops().endTao(object, &layout.session, nullptr, nullptr));
    // The track closed with Immed, then the disc finalized: its only session is its last.
    const auto closes = cdbsOf(kCloseTrackSession);
    ASSERT_EQ(closes.size(), 2u);
    EXPECT_EQ(closes[0][1] & 1, 1);
    EXPECT_EQ(closes[0][2], 1);
    EXPECT_EQ(closes[0][5], 1);
    EXPECT_EQ(closes[1][2], 5);
    // The cache is flushed again between the track's close and the session's.
    const auto sent = opcodes();
    std::vector<int> order;
    for (auto op = std::find(sent.begin(), sent.end(), kCloseTrackSession); op != sent.end(); ++op)
        if (*op == kCloseTrackSession || *op == kSynchronizeCache)
            order.push_back(*op);
    EXPECT_EQ(order, (std::vector<int>{kCloseTrackSession, kSynchronizeCache, kCloseTrackSession}));
}

} // namespace
