// CD track-at-once and session-at-once recording at the driver level against the virtual
// drives: write options, page 0x05 as the drive receives it, track opening for each track
// kind, the free capacity, and the older drive classes through a recorder of the test's own
// that records what it is asked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "orbx/IProperties.h"
#include "orbx/OrbxExports.h"
#include "device/MmcDiscInfo.h"
#include "driver/CdRecording.h"
#include "orbx/WriteOptions.h"
#include "drives/Dev_Teac_CD_512EB.h"
#include "drives/TrackList.h"
#include "driver/CueSheet.h"
#include "tavu/win32/sleep.h"
#include "tests/device/MmcDriveFixture.h"
#include "tests/driver/RecordingFakes.h"

namespace {

using devtest::Bytes;
using devtest::FaultKind;
using rectest::FakeDisc;
using rectest::FakeSession;
using rectest::OneTrackLayout;

// Lets the driver's waits end at once; without it, the tests in which a drive stays unready would
// sit through real delays.
void noSleep(std::uint32_t) {}

// A page 0x05 of 56 bytes: write type 2 with test write, multi-session 11, track mode 4, block
// type 8, session format 0, packet size 16, no audio pause; byte 8 and byte 4's high nibble
// marked so that a test sees what was kept.
const char kPage05[] =
    "Page05=05 36 52 C4 A8 00 00 00 FF 00 00 00 00 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n";

// The recorder class of an older drive, played by the test: what it is asked is kept, what it
// answers is set.
class SpyRecorder final : public Dev_ATAPIRecorder {
public:
    using Dev_ATAPIRecorder::Dev_ATAPIRecorder;
    // Hands out the prepared parameters even when the status says failure. A test can then tell
    // fields the driver changed from fields it passed through, by marking them in given
    // beforehand.
    std::int32_t getWriteParameters(std::uint32_t, WriteParameters* out) override
    {
        *out = given;
        return getStatus;
    }
    // A request is kept before the status is returned, so refused ones count too. After two
    // accepted calls and one refused, sent holds three entries.
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t) override
    {
        sent.push_back(*in);
        return setStatus;
    }
    // Keeps write mode, track mode and track number in that order and leaves out the third
    // argument. Each call replaces the record of the one before.
    std::int32_t getNextWritableAddress(std::int32_t writeMode, std::int32_t trackMode, std::int32_t,
                                        std::int32_t track) override
    {
        addressAsked = {writeMode, trackMode, track};
        return nextWritable;
    }
    // The record holds seven of the nine arguments, in the order form, mode, track, end, address,
    // last-track flag, multisession. The tests index it by position: 2 is the track number and 5
    // the last-track flag.
    std::int32_t writeTrack(std::uint8_t form, std::uint8_t mode, std::uint8_t track, std::uint8_t, std::uint8_t,
                            std::int32_t end, std::int32_t address, std::uint8_t lastTrack,
                            std::uint8_t multisession) override
    {
        trackStarted = {form, mode, track, end, address, lastTrack, multisession};
        return trackStatus;
    }
    // Keeps the four arguments widened to 32 bits, so that one vector comparison checks them
    // together.
    std::int32_t fixation(std::uint8_t writeMode, std::uint8_t trackMode, std::uint8_t flags,
                          std::uint8_t track) override
    {
        fixed = {writeMode, trackMode, flags, track};
        return fixationStatus;
    }

    // A null track list is recorded as -1, which keeps it apart from a list that is present but
    // holds no tracks.
    bool prepareDao(TrackList* tracks, std::uint32_t multisession) override
    {
        prepared = {tracks ? tracks->count : -1, static_cast<std::int32_t>(multisession)};
        return daoResult;
    }
    bool endDao(TrackList* tracks) override
    {
        ended = tracks ? tracks->count : -1;
        return daoResult;
    }

    // Answers for both prepareDao and endDao, so a test that sets it to false makes the start and
    // the end of a session fail alike.
    bool daoResult = true;
    std::vector<std::int32_t> prepared;
    std::int32_t ended = 0;
    WriteParameters given{};
    // The tests use 0 for success and -1 for a refusal. With the zero defaults a fresh spy accepts
    // what it is asked.
    std::int32_t getStatus = 0, setStatus = 0, trackStatus = 0, fixationStatus = 0;
    std::int32_t nextWritable = 0;
    // Grows with each request, whereas the vectors below hold only the latest call.
    std::vector<WriteParameters> sent;
    std::vector<std::int32_t> addressAsked, trackStarted, fixed;
};

// Fixture for both drive generations. A test loads a CD-R with loadCdR, which also picks the
// driver, and may then put a recorder of its own in place with useRecorder. Options and disc
// belong to the test and not to a load, so values set for one case of a loop are still there in
// the next unless set again.
class CdRecording : public devtest::MmcDriveTest {
protected:
    void SetUp() override
    {
        MmcDriveTest::SetUp();
        previousSleep = tavu::win32::setSleepFunction(noSleep);
    }
    void TearDown() override
    {
        tavu::win32::setSleepFunction(previousSleep);
        // Must come before the base TearDown, while the drives and their media objects can still
        // be reached.
        releaseProperties();
        MmcDriveTest::TearDown();
    }
    // Clears each pointer after releasing it, so it can run again without a second release. That
    // matters because both loadCdR and TearDown call it.
    void releaseProperties()
    {
        for (auto& drive : drives)
            for (MediaObject* m : drive->context.mediaObjects)
                if (m->properties) {
                    m->properties->Release();
                    m->properties = nullptr;
                }
    }
    ::testing::AssertionResult loadCdR(const std::string& extra = "", const MediaDriver* driver = &kMmcWriterDriver)
    {
        // Tests call loadCdR once for each case in a loop, so the properties made for the previous
        // load are given back before the new scenario is loaded.
        releaseProperties();
        auto loaded = load({"Medium=CD-R\n" + extra});
        if (!loaded)
            return loaded;
        // Chooses the write operations under test: the default driver works through MMC commands,
        // while kCwDriver leads to the older path that works through the recorder class.
        BindDriverContext(context(), driver);
        for (MediaObject* m : context()->mediaObjects)
            m->properties = ORBX_CreateProperties();
        return ::testing::AssertionSuccess();
    }
    MediaObject* cdr() { return media(kCdR); }
    // Puts the test's recorder into the driver context and points the reader at its transfer and
    // sense buffers, so that both halves of the drive share the same memory. The context keeps a
    // bare pointer to what is usually a local variable, so restoreRecorder has to be called before
    // that variable goes out of scope.
    void useRecorder(Dev_ATAPIRecorder& recorder)
    {
        ASSERT_TRUE(recorder.attach(0, 0, 0));
        context()->recorder = &recorder;
        context()->reader->setTransferBuffer(recorder.getTransferBuffer());
        context()->reader->setSenseBuffer(recorder.getSenseBuffer());
    }
    // Binds the fixture's own drive to the context again, which replaces the pointer to a test's
    // local recorder before that recorder is destroyed.
    void restoreRecorder() { drives[0]->drive.bind(*context()); }
    // The pages the drive received through MODE SELECT(10), each without its mode header.
    std::vector<Bytes> pagesSelected()
    {
        std::vector<Bytes> pages;
        const std::vector<devtest::LogEntry> entries = log();
        for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
            if (entries[static_cast<std::size_t>(i)].opcode != 0x55)
                continue;
            const Bytes data = bus.logDataOut(i);
            if (data.size() < 8)
                continue;
            // The mode header is 8 bytes, and its bytes 6 and 7 give the big-endian length of the
            // block descriptors that precede the page. A length of 8 puts the page at offset 16, a
            // length of 0 at offset 8.
            const std::size_t at = 8u + (static_cast<std::size_t>(data[6]) << 8 | data[7]);
            // Limiting the offset to the data's size turns an overlong descriptor length into an
            // empty page instead of an iterator past the end.
            pages.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(std::min(at, data.size())), data.end());
        }
        return pages;
    }
    // Counts the logged commands with this operation code, whatever their outcome.
    int count(int opcode) { return static_cast<int>(cdbsOf(opcode).size()); }

    WriteOptions options{};
    FakeDisc disc;
    tavu::win32::SleepFunction previousSleep = nullptr;
};

TEST(LegacySpeedCode, EvenFactorsUpToEightyAndTheThreeSlowOnes)
{
    struct Case {
        std::int32_t factor, code;
    };
    // Factors 1, 2 and 4 map to the codes 0, 1 and 2, and even factors from 6 to 80 stand for
    // themselves. Other values give 99: odd ones such as 3 and 7, those above 80, zero and
    // negative ones.
    for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{4, 2}, Case{6, 6}, Case{7, 99}, Case{24, 24}, Case{80, 80},
                          Case{82, 99}, Case{0, 99}, Case{3, 99}, Case{-2, 99}})
        EXPECT_EQ(LegacySpeedCode(c.factor), c.code) << c.factor;
}

// Compares function addresses, so an operation put into the wrong table is caught here without a
// drive. The DVD drive's CD table shares its track opening with the MMC one, and the three tables
// share one first-address function.
TEST_F(CdRecording, TheCdWriteTablesHoldTheirRecordingOperations)
{
    const MediaOpTable& mmc = media_tables::CdWriteOps;
    const MediaOpTable& legacy = media_tables::LegacyCdWriteOps;
    EXPECT_EQ(mmc.setWriteOptions, &SetWriteOptionsStreaming);
    EXPECT_EQ(mmc.beginTao, &BeginTAOPage);
    EXPECT_EQ(mmc.openTrack, &OpenTrackMMC);
    EXPECT_EQ(mmc.getCapacity, &GetCapacityMMC);
    EXPECT_EQ(media_tables::DvdDriveCdWriteOps.openTrack, &OpenTrackMMC);
    EXPECT_EQ(legacy.setWriteOptions, &SetWriteOptionsLegacy);
    EXPECT_EQ(legacy.openTrack, &OpenTrackLegacy);
    EXPECT_EQ(legacy.endTao, &EndTAOLegacy);
    EXPECT_EQ(legacy.getCapacity, &GetCapacityLegacy);
    for (const MediaOpTable* t : {&mmc, &legacy, &media_tables::DvdDriveCdWriteOps})
        EXPECT_EQ(t->getFirstWriteAddress, &GetFirstWriteAddressCD);
}

TEST_F(CdRecording, SetWriteOptionsVariantsSetTheirPageAndSpeed)
{
    using Fn = bool (*)(MediaObject*, orbx::IInterface*, const WriteOptions*);
    struct Case {
        const char* name;
        Fn fn;
        bool bufeCleared;  // underrun protection off is honoured
        bool pageReset;    // everything but BUFE cleared, track-at-once, audio pause 150
        bool streaming;    // the speed set by the multimedia commands, which read the capacity first
    };
    const Case cases[] = {
        {"plain", SetWriteOptionsPlain, false, false, false},
        {"bufe", SetWriteOptionsBufe, true, false, false},
        {"reset", SetWriteOptionsReset, true, true, false},
        {"streaming", SetWriteOptionsStreaming, true, true, true},
        {"streaming performance", SetWriteOptionsStreamingPerformance, true, true, true},
    };
    // The page starts with 0x52 in byte 2: BUFE 0x40, test write 0x10 and write type 2. With
    // simulate off and protection off, the plain form leaves 0x42, the bufe form 0x02 and the
    // resetting forms 0x01.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadCdR(kPage05));
        // Set to a value other than 0, so that the 0 checked after the call is known to come from
        // the function.
        context()->writeDataMode = 4;
        options.speedFactor = 8;
        options.underrunProtectionOff = 1;
        options.simulate = 0;
        disc.lastSessionEnd = 12345;
        ASSERT_TRUE(c.fn(cdr(), &disc, &options));
        EXPECT_EQ(context()->writeDataMode, 0);
        const std::vector<Bytes> pages = pagesSelected();
        ASSERT_FALSE(pages.empty());
        // The last page sent is the one that stays in force, so that is the one examined.
        const Bytes& page = pages.back();
        EXPECT_EQ((page[2] & 0x40) == 0, c.bufeCleared) << std::hex << int(page[2]);
        EXPECT_EQ(page[2] & 0x10, 0) << "test write follows simulate";
        if (c.pageReset) {
            EXPECT_EQ(page[2] & 0x0F, 1);
            EXPECT_EQ(page[3], 0);
            EXPECT_EQ(page[14] << 8 | page[15], 150);
        } else {
            EXPECT_EQ(page[2] & 0x0F, 2);
            EXPECT_EQ(page[3], 0xC4);
        }
        // READ CAPACITY tells the two ways of setting the speed apart: only the streaming forms
        // send it.
        EXPECT_EQ(count(0x25) > 0, c.streaming);
    }
    EXPECT_FALSE(SetWriteOptionsPlain(cdr(), &disc, nullptr));
}

TEST_F(CdRecording, BeginTaoSetsTrackAtOnceWithAPauseOf150)
{
    ASSERT_TRUE(loadCdR(kPage05));
    ASSERT_TRUE(BeginTAOPage(cdr(), nullptr, &options));
    const std::vector<Bytes> pages = pagesSelected();
    ASSERT_EQ(pages.size(), 1u);
    // Only the low nibble changes, from 0x52 to 0x51. BUFE and the test write bit are carried over
    // from the page the drive reported.
    EXPECT_EQ(pages[0][2], 0x51) << "test write kept, write type 1";
    EXPECT_EQ(pages[0][14], 0x00);
    EXPECT_EQ(pages[0][15], 0x96);
    EXPECT_EQ(pages[0][3], 0xC4) << "nothing else changed";
    // From here the drive rejects MODE SELECT, and that rejection must reach the caller.
    refuse(0x55);
    EXPECT_FALSE(BeginTAOPage(cdr(), nullptr, &options));
}

TEST_F(CdRecording, OpenTrackSetsTheBlockTypeSessionFormatAndMultiSessionOfTheTrack)
{
    struct Case {
        const char* name;
        std::int32_t mode, sectorFormat, control, blockSize;
        bool finalized, final;
        int blockType;  // -1: as the drive had it (8 | 0xA0)
        std::uint8_t sessionFormat, multiSession;
    };
    const Case cases[] = {
        {"mode 1, disc closed", 1, 8, 4, 2048, true, true, 8, 0x00, 0x00},
        {"mode 1, not final", 1, 8, 4, 2048, true, false, 8, 0x00, 0xC0},
        {"mode 1, disc kept open", 1, 8, 6, 2048, false, true, 8, 0x00, 0xC0},
        {"audio", 3, -3, 0, 2352, true, true, 0, 0x00, 0x00},
        {"mode 2 form 1", 2, 10, 4, 2048, true, true, 10, 0x20, 0x00},
        {"mode 2 with sub-header", 2, 11, 4, 2056, true, true, 11, 0x20, 0x00},
        {"mode 2 form 2", 2, 12, 4, 2324, true, true, 12, 0x20, 0x00},
        {"mode 2 mixed", 2, 13, 4, 2332, true, true, 13, 0x20, 0x00},
        {"mode 2 formless", 2, 9, 4, 2336, true, true, 9, 0x20, 0x00},
        {"mode 2 of 2340 bytes", 2, 13, 4, 2340, true, true, -1, 0x20, 0x00},
        {"raw with P-W", 4, 3, 4, 2448, true, true, 3, 0x00, 0x00},
    };
    // Byte 4 joins the drive's own high nibble 0xA0 with the block type, so mode 2 form 1 gives
    // 0xAA. Byte 3 joins the multi-session bits with the track's control: a mode 1 track with
    // control 6 on a disc kept open gives 0xC6. The multi-session bits go to zero only when the
    // disc is finalized and the track is final.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadCdR(kPage05));
        disc.finalized = c.finalized;
        FakeSession session(&disc, OneTrackLayout(c.mode, 150, 0, 1000, c.sectorFormat, c.control, c.blockSize));
        session.track(0).sectorFormat = c.sectorFormat;
        // The 7s, like the two context fields set next, differ from the expected results, so a
        // function that leaves them untouched fails the checks.
        std::uint32_t reserved = 7, address = 7;
        context()->writeDataMode = 0;
        context()->firstWritePending = 0;
        ASSERT_TRUE(OpenTrackMMC(cdr(), &session.track(0), &options, c.final, &reserved, &address));
        EXPECT_EQ(reserved, 0u);
        EXPECT_EQ(address, 0u) << "the blank disc's next writable address";
        EXPECT_EQ(context()->writeDataMode, 4);
        EXPECT_EQ(context()->firstWritePending, 1);
        const std::vector<Bytes> pages = pagesSelected();
        ASSERT_EQ(pages.size(), 1u);
        const Bytes& page = pages[0];
        // For the 2340-byte blocks no block type is chosen, and the 0xA8 the drive reported must
        // come back unchanged.
        EXPECT_EQ(page[4], c.blockType < 0 ? 0xA8 : 0xA0 | c.blockType);
        EXPECT_EQ(page[8], c.sessionFormat);
        EXPECT_EQ(page[3], c.multiSession | (c.control & 0x0F));
        EXPECT_EQ(count(0x00), 1) << "one readiness test";
        EXPECT_EQ(count(0x52), 1) << "the first writable address";
    }
}

TEST_F(CdRecording, OpenTrackRefusesWhatItCannotDescribeBeforeWritingThePage)
{
    ASSERT_TRUE(loadCdR(kPage05));
    FakeSession session(&disc, OneTrackLayout(1, 150, 0, 1000, 8, 4, 2048));
    std::uint32_t reserved = 0, address = 0;
    // The three calls that follow fail on their arguments: an unknown track type, null options and
    // a disc object where a track is expected. None of them may have reached MODE SELECT, which
    // the count of 0x55 confirms.
    session.track(0).type = 5;
    EXPECT_FALSE(OpenTrackMMC(cdr(), &session.track(0), &options, true, &reserved, &address));
    EXPECT_FALSE(OpenTrackMMC(cdr(), &session.track(0), nullptr, true, &reserved, &address));
    EXPECT_FALSE(OpenTrackMMC(cdr(), &disc, &options, true, &reserved, &address)) << "not a track";
    EXPECT_EQ(count(0x55), 0);

    session.track(0).type = 0;
    // Sense 2/04/01 reports a unit that is still becoming ready. The track type is valid again by
    // now, so the refusal comes from the drive's state.
    fail(0x00, FaultKind::Sense, 2, 0x04, 0x01);
    EXPECT_FALSE(OpenTrackMMC(cdr(), &session.track(0), &options, true, &reserved, &address))
        << "a drive that does not become ready";
    // Without this the readiness fault would still apply, and the next call would fail before it
    // asked for the address.
    bus.clearFaults();
    fail(0x52, FaultKind::Sense, 5, 0x24, 0x00);
    EXPECT_FALSE(OpenTrackMMC(cdr(), &session.track(0), &options, true, &reserved, &address))
        << "no first writable address";
    // No refused call may announce a first write, since a write would otherwise be treated as the
    // start of a track that was never opened.
    EXPECT_EQ(context()->firstWritePending, 0);
}

TEST_F(CdRecording, CapacityOfAnEmptyDiscFromItsLastPossibleLeadOut)
{
    ASSERT_TRUE(loadCdR(kPage05));
    // The drive class finds no first writable address and gives 0 free blocks.
    fail(0x52, FaultKind::Sense, 5, 0x24, 0x00);
    Bytes info(34, 0);
    // The length field does not count its own two bytes, so 32 describes a reply of 34 bytes.
    info[1] = 32;
    info[2] = 0x00;  // empty
    info[4] = 1;
    info[21] = 79, info[22] = 59, info[23] = 74;
    answer(0x51, info);
    // The last possible lead-out, 79:59:74, is (79 * 60 + 59) * 75 + 74 = 359999 frames. Taking
    // off the 150 frames before address 0 leaves 359849 blocks.
    EXPECT_EQ(GetCapacityMMC(cdr()), 359849);

    // Page 0x05 was set for track-at-once while asking and given back afterwards.
    const std::vector<Bytes> pages = pagesSelected();
    // Two pages mean one change and one restoration. Byte 2 goes from 0x52 to 0x51 and back, byte
    // 4 from 0xA8 to 0xA0 and back, and the pause from 0 to 150 and back.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0][2], 0x51);
    EXPECT_EQ(pages[0][4], 0xA0);
    EXPECT_EQ(pages[0][14] << 8 | pages[0][15], 150);
    EXPECT_EQ(pages[1][2], 0x52);
    EXPECT_EQ(pages[1][4], 0xA8);
    EXPECT_EQ(pages[1][14] << 8 | pages[1][15], 0);
}

TEST_F(CdRecording, CapacityOfAnAppendableDiscByTrackInformationOrReadCapacity)
{
    struct Case {
        const char* name;
        std::uint32_t trackFailures;  // READ TRACK INFORMATION refused this many times
        std::uint8_t sessions, lastSessionState;
        std::int32_t free;
    };
    // Lead-out start 79:59:74 = 359999; READ CAPACITY's last address 99999.
    const Case cases[] = {
        {"last track's free blocks", 0, 1, 3, 4321},
        {"the invisible track's", 1, 1, 3, 4321},
        {"read capacity, two sessions", 100, 2, 3, 359999 - 99999 - 303 - 11250},
        {"read capacity, three sessions", 100, 3, 3, 359999 - 99999 - 303 - 6750},
        {"read capacity, incomplete session", 100, 3, 1, 359999 - 99999 - 303},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadCdR());
        Bytes info(34, 0);
        info[1] = 32;
        // Bits 2 and 3 hold the state of the last session and the low bits mark the disc as
        // appendable: state 3 gives 0x0D, state 1 gives 0x05.
        info[2] = static_cast<std::uint8_t>(c.lastSessionState << 2 | 1);
        info[4] = c.sessions;
        info[6] = 2;
        info[21] = 79, info[22] = 59, info[23] = 74;
        answer(0x51, info);
        Bytes track(34, 0);
        track[1] = 32;
        // The free block count is big-endian: 0x000010E1 is 4321.
        track[16] = 0, track[17] = 0, track[18] = 0x10, track[19] = 0xE1;
        // The drive class's own count asks for track FFh first and fails, so it gives 0.
        fail(0x52, FaultKind::Sense, 5, 0x24, 0x00, 1 + c.trackFailures);
        answer(0x52, track);
        // The last address is 0x0001869F, which is 99999, and the block length is 0x0800, which is
        // 2048.
        answer(0x25, Bytes{0x00, 0x01, 0x86, 0x9F, 0x00, 0x00, 0x08, 0x00});
        EXPECT_EQ(GetCapacityMMC(cdr()), c.free);
        // The cases that ask for 100 failures do not use them up; the remainder must not reach the
        // next case.
        bus.clearFaults();
    }
}

TEST_F(CdRecording, OlderDriveOptionsSpeedCodeAndUnderrunProtection)
{
    ASSERT_TRUE(loadCdR("", &kCwDriver));
    SpyRecorder spy(&orbx::scsiManager());
    useRecorder(spy);
    spy.given.underrunProtection = 7;
    // With no factor given, the speed comes from the rate: 8 * 176 = 1408 KB/s makes factor 8,
    // whose code is also 8.
    options.speedFactor = 0;
    options.speedKBs = 8 * 176;
    options.simulate = 1;
    options.underrunProtectionOff = 0;
    context()->writeDataMode = 2;
    ASSERT_TRUE(SetWriteOptionsLegacy(cdr(), nullptr, &options));
    EXPECT_EQ(context()->writeDataMode, 0);
    ASSERT_EQ(spy.sent.size(), 1u);
    EXPECT_EQ(spy.sent[0].speedCode, 8);
    EXPECT_EQ(spy.sent[0].testWrite, 1);
    EXPECT_EQ(spy.sent[0].underrunProtection, 7) << "the plain form leaves it";

    options.speedFactor = 7;
    options.underrunProtectionOff = 1;
    ASSERT_TRUE(SetWriteOptionsLegacyBufe(cdr(), nullptr, &options));
    // Factor 7 has no code of its own and is sent as 99. It is not rejected.
    EXPECT_EQ(spy.sent[1].speedCode, 99);
    EXPECT_EQ(spy.sent[1].underrunProtection, 0) << "BUF offered, switched off";

    // A refused set must fail the call and raise message 59 once. The messages are cleared first,
    // so that earlier ones are not counted.
    spy.setStatus = -1;
    messages.clear();
    EXPECT_FALSE(SetWriteOptionsLegacy(cdr(), nullptr, &options));
    EXPECT_EQ(messages.countOf(59), 1);
    spy.getStatus = -1;
    EXPECT_FALSE(SetWriteOptionsLegacy(cdr(), nullptr, &options));
    // Two accepted requests and one refused make three. When the parameters cannot be read,
    // nothing is sent, so the count stays there.
    EXPECT_EQ(spy.sent.size(), 3u);
    restoreRecorder();
}

TEST_F(CdRecording, OlderDriveOpensATrackThroughItsClass)
{
    struct Case {
        const char* name;
        std::int32_t mode, sectorFormat, control;
        bool finalized, final;
        std::int32_t writeMode, trackMode, audioFlag, multisession;
    };
    const Case cases[] = {
        {"audio, disc closed", 3, -3, 0, true, true, 4, 15, 1, 0},
        {"mode 1, kept open", 1, 8, 4, false, true, 0, 1, 0, 1},
        {"mode 2, not final", 2, 13, 4, true, false, 0, 3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadCdR("", &kCwDriver));
        SpyRecorder spy(&orbx::scsiManager());
        useRecorder(spy);
        // Marks the byte in the parameters the drive reports, so that the 0 expected later shows
        // it was cleared deliberately.
        spy.given.vendorBytes[legacy_track::kClearedByte] = 0x5A;
        spy.nextWritable = 11400;
        disc.finalized = c.finalized;
        // The session below is number 2 of 2 and therefore the disc's last. Whether another may
        // follow then depends only on the finalized and final flags of the case.
        disc.sessionCount = 2;
        orbx::SessionLayoutPtr layout = orbx::MakeDefaultLayout(2);
        layout->blockSize = 2352;
        // The fields are mode, pregap, start, length, sector format, control and track number. The
        // second track starts at 14550: the first ends at 11400 + 3000 = 14400, and 150 blocks of
        // pregap follow.
        layout->track(0) = {c.mode, 150, 11400, 3000, c.sectorFormat, c.control, 2};
        layout->track(1) = {c.mode, 150, 14550, 500, c.sectorFormat, c.control, 3};
        FakeSession session(&disc, std::move(layout), 2);
        options.simulate = 1;
        std::uint32_t reserved = 9, address = 0;
        ASSERT_TRUE(OpenTrackLegacy(cdr(), &session.track(0), &options, c.final, &reserved, &address));
        EXPECT_EQ(reserved, 0u);
        EXPECT_EQ(address, 11400u);
        ASSERT_EQ(spy.sent.size(), 1u);
        const WriteParameters& p = spy.sent[0];
        EXPECT_EQ(p.vendorBytes[legacy_track::kTrackNumberByte], 2);
        EXPECT_EQ(p.vendorBytes[legacy_track::kAudioTrackByte], c.audioFlag);
        EXPECT_EQ(p.vendorBytes[legacy_track::kClearedByte], 0);
        EXPECT_EQ(p.trackMode, c.trackMode);
        EXPECT_EQ(p.blockLength, 2352);
        EXPECT_EQ(p.speedCode, -1);
        EXPECT_EQ(p.testWrite, 1);
        EXPECT_EQ(spy.addressAsked, (std::vector<std::int32_t>{c.writeMode, c.trackMode, 2}));
        // The end address is the start plus the length, 11400 + 3000 = 14400. The 0 after the
        // start address says that this is not the session's last track.
        EXPECT_EQ(spy.trackStarted,
                  (std::vector<std::int32_t>{c.writeMode, c.trackMode, 2, 14400, 11400, 0, c.multisession}));
        EXPECT_EQ(context()->writeDataMode, 4);

        // The session's last track says so to the drive.
        ASSERT_TRUE(OpenTrackLegacy(cdr(), &session.track(1), &options, c.final, &reserved, &address));
        EXPECT_EQ(spy.trackStarted[2], 3);
        EXPECT_EQ(spy.trackStarted[5], 1);

        // Two refusals by the class must each fail the opening: first the start of the track, then
        // the missing next writable address.
        spy.trackStatus = -1;
        EXPECT_FALSE(OpenTrackLegacy(cdr(), &session.track(1), &options, c.final, &reserved, &address));
        spy.nextWritable = -1;
        EXPECT_FALSE(OpenTrackLegacy(cdr(), &session.track(1), &options, c.final, &reserved, &address));
        restoreRecorder();
    }
}

TEST_F(CdRecording, OlderDriveEndsTrackAtOnceWithTheFixationsAnswer)
{
    struct Case {
        const char* name;
        bool finalized;
        std::int32_t sessionCount, fixationStatus;
        std::uint8_t flags;
        bool result;
    };
    const Case cases[] = {
        {"disc closed", true, 1, 0, 0, true},
        {"a session follows", true, 2, 0, 8, true},
        {"disc kept open", false, 1, 0, 8, true},
        {"fixation refused", true, 1, -1, 0, false},
    };
    // Flag 8 leaves the disc open for another session. It is sent when session 1 is not the last
    // of the disc or when the disc is not to be finalized; otherwise the flags are 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadCdR("", &kCwDriver));
        SpyRecorder spy(&orbx::scsiManager());
        useRecorder(spy);
        spy.fixationStatus = c.fixationStatus;
        disc.finalized = c.finalized;
        disc.sessionCount = c.sessionCount;
        FakeSession session(&disc, OneTrackLayout(3, 150, 0, 1000, -3, 0, 2352));
        EXPECT_EQ(EndTAOLegacy(cdr(), &session, nullptr, nullptr), c.result);
        // Write mode 4 and track mode 15 are what the opening of an audio track also uses. The
        // final 1 is the track number.
        EXPECT_EQ(spy.fixed, (std::vector<std::int32_t>{4, 15, c.flags, 1}));
        // Holds for the refused fixation as well: the drive is asked for readiness whatever the
        // answer was.
        EXPECT_GE(count(0x00), 1) << "a readiness test after the fixation";
        restoreRecorder();
    }
}

TEST_F(CdRecording, FirstWriteAddressOfTheDriveClass)
{
    ASSERT_TRUE(loadCdR("", &kCwDriver));
    SpyRecorder spy(&orbx::scsiManager());
    useRecorder(spy);
    spy.nextWritable = 300;
    std::uint32_t address = 0;
    ASSERT_TRUE(GetFirstWriteAddressCD(cdr(), 2, 10, 4, &address));
    EXPECT_EQ(address, 300u);
    // Sector format 10 of mode 2 is asked for as track mode 2, while the opening test shows format
    // 13 becoming track mode 3. The write mode for data is 0.
    EXPECT_EQ(spy.addressAsked, (std::vector<std::int32_t>{0, 2, 4}));
    spy.nextWritable = -1;
    EXPECT_FALSE(GetFirstWriteAddressCD(cdr(), 3, -3, 1, &address));
    restoreRecorder();
}

TEST_F(CdRecording, OlderDriveCapacityWithTheSpeedLeftAtItsMaximum)
{
    ASSERT_TRUE(loadCdR("", &kCwDriver));
    SpyRecorder spy(&orbx::scsiManager());
    useRecorder(spy);
    spy.given.speedCode = 4;
    // Reading and setting the parameters both fail here, and the capacity must still be returned,
    // since neither status decides the result.
    spy.getStatus = -1;
    spy.setStatus = -1;
    EXPECT_EQ(GetCapacityLegacy(cdr()), spy.getFreeBlocks());
    ASSERT_EQ(spy.sent.size(), 1u);
    // The reported speed code of 4 is replaced by -1 before the parameters are sent.
    EXPECT_EQ(spy.sent[0].speedCode, -1);
    restoreRecorder();
}

TEST_F(CdRecording, BeginSaoRefusesALayoutOtherThanWholeSectorsOrUserDataBeforeTouchingTheDrive)
{
    ASSERT_TRUE(loadCdR(kPage05));
    FakeSession session(&disc, OneTrackLayout(3, 150, 0, 1000, -3, 0, 2352));
    // Only the layouts 0, 2 and 4 are accepted; these values lie between and outside them.
    for (std::int32_t layout : {1, 3, 5, -1}) {
        options.readMode = layout;
        // Set before each call to show that even a refused start drops the mark of an earlier cue
        // sheet.
        context()->cueSheetSent = 1;
        EXPECT_FALSE(BeginSAOCue(cdr(), &session, &options)) << layout;
        EXPECT_EQ(context()->cueSheetSent, 0);
    }
    EXPECT_FALSE(BeginSAOCue(cdr(), &session, nullptr));
    // No command at all may have gone out, neither for the refused layouts nor for the null
    // options.
    EXPECT_TRUE(cdbs().empty());
}

TEST_F(CdRecording, BeginSaoSendsTheCueSheetItBuiltAfterSettingPageFive)
{
    ASSERT_TRUE(loadCdR(kPage05));
    disc.sessionFormat = 0x00;
    FakeSession session(&disc, OneTrackLayout(3, 150, 0, 1000, -3, 0, 2352));
    options.readMode = 0;
    ASSERT_TRUE(BeginSAOCue(cdr(), &session, &options));

    const std::vector<Bytes> pages = pagesSelected();
    ASSERT_EQ(pages.size(), 1u);
    const Bytes& page = pages[0];
    EXPECT_EQ(page[2], 0x52) << "session-at-once, BUFE and test write kept";
    EXPECT_EQ(page[3], 0x00) << "no next session on the disc's last, finalized session; track mode 0";
    EXPECT_EQ(page[4], 0xA0) << "data block type 0";
    EXPECT_EQ(page[8], 0x00);
    EXPECT_EQ(Bytes(page.begin() + 10, page.begin() + 16), Bytes(6, 0)) << "no packet size, no audio pause";

    // The invisible track is read before the sheet goes out; the sheet is the builder's.
    const std::vector<devtest::LogEntry> entries = log();
    int sheetAt = -1, trackInfoAt = -1;
    // Finds the positions of two commands in the log: SEND CUE SHEET, and READ TRACK INFORMATION
    // for track 0xFF, the invisible track. Comparing the indexes checks their order.
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        if (entries[static_cast<std::size_t>(i)].opcode == 0x5D)
            sheetAt = i;
        if (entries[static_cast<std::size_t>(i)].opcode == 0x52 && entries[static_cast<std::size_t>(i)].cdb[5] == 0xFF)
            trackInfoAt = i;
    }
    ASSERT_GE(sheetAt, 0);
    EXPECT_LT(trackInfoAt, sheetAt);
    const Bytes cdb = entries[static_cast<std::size_t>(sheetAt)].cdbBytes();
    // Bytes 6 to 8 carry the sheet's length: 32 bytes are four entries of 8.
    EXPECT_EQ(cdb, (Bytes{0x5D, 0, 0, 0, 0, 0, 0, 0, 32, 0}));
    const Bytes sent = bus.logDataOut(sheetAt);
    // The entries are the lead-in, index 0 at 00:00:00, index 1 at 00:02:00 after the 150-frame
    // pregap, and the lead-out. The last stands at 150 + 1000 = 1150 frames, which is 15 * 75 + 25
    // and so 00:15:25.
    const Bytes expected = {0x01, 0x00, 0x00, 0x01, 0, 0, 0, 0,    0x01, 0x01, 0x00, 0x00, 0, 0, 0,  0,
                            0x01, 0x01, 0x01, 0x00, 0, 0, 2, 0,    0x01, 0xAA, 0x01, 0x01, 0, 0, 15, 25};
    EXPECT_EQ(sent, expected);
    // The sheet must also stay in the context after it is sent, byte for byte.
    EXPECT_EQ(Bytes(context()->cueSheet, context()->cueSheet + 32), expected);
    EXPECT_EQ(context()->cueSheetLength, 32);
    EXPECT_EQ(context()->cueSheetSent, 1);
    EXPECT_EQ(context()->firstWritePending, 1);
    EXPECT_EQ(context()->writeDataMode, 0);
    EXPECT_EQ(context()->sectorLayout, 0);
}

TEST_F(CdRecording, BeginSaoFormsDifferInControlFormsStrippingAndCalibration)
{
    using Fn = bool (*)(MediaObject*, orbx::IInterface*, const WriteOptions*);
    struct Case {
        const char* name;
        Fn fn;
        std::int32_t readMode;
        std::uint8_t leadInCtlAdr, leadInForm, trackForm, leadOutForm;
        std::int32_t writeDataMode;
        bool forcedCalibration;
    };
    // One mode-1 data track of a second session, kept open for a third.
    const Case cases[] = {
        {"cue", BeginSAOCue, 0, 0x41, 0x01, 0x11, 0x01, 0, false},
        {"cue of user data", BeginSAOCue, 4, 0x41, 0x01, 0x10, 0x01, 5, false},
        {"no control", BeginSAOCueNoControl, 2, 0x01, 0x01, 0x11, 0x01, 2, false},
        {"lead-in 41", BeginSAOCueLeadIn41, 0, 0x41, 0x41, 0x11, 0x01, 0, false},
        {"forms by the tracks", BeginSAOCueAutoForms, 0, 0x41, 0x14, 0x11, 0x14, 0, false},
        {"stripped", BeginSAOCueStripped, 0, 0x41, 0x14, 0x10, 0x14, 4, false},
        {"forced calibration", BeginSAOCueForcedOpc, 0, 0x41, 0x01, 0x11, 0x01, 0, true},
        {"calibration if needed", BeginSAOCueThenOpc, 0, 0x41, 0x01, 0x11, 0x01, 0, false},
    };
    // Three entries of 8 bytes are expected, so the forms stand at offsets 3, 11 and 19 for
    // lead-in, track and lead-out. The lead-in's first byte is 0x41 for control 4 with address
    // type 1, and 0x01 in the form that leaves the control out.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadCdR(kPage05));
        disc.sessionFormat = 0x20;
        disc.sessionCount = 2;
        disc.finalized = false;
        // The pregap is 0 and the session number 2, which is what removes the index 0 entry and
        // makes the sheet 24 bytes long instead of 32.
        FakeSession session(&disc, OneTrackLayout(1, 0, 11400, 600, 8, 4, 2048), 2);
        options.readMode = c.readMode;
        ASSERT_TRUE(c.fn(cdr(), &session, &options));
        const Bytes page = pagesSelected().at(0);
        EXPECT_EQ(page[3], 0xC0) << "a next session stays possible";
        EXPECT_EQ(page[8], 0x20);
        const std::vector<Bytes> sheets = cdbsOf(0x5D);
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0][8], 24) << "no index 0 for a second session without pregap";
        const Bytes sheet(context()->cueSheet, context()->cueSheet + 24);
        EXPECT_EQ(sheet[0], c.leadInCtlAdr);
        EXPECT_EQ(sheet[3], c.leadInForm);
        EXPECT_EQ(sheet[11], c.trackForm);
        EXPECT_EQ(sheet[19], c.leadOutForm);
        // The data mode does not simply repeat the layout: layout 4 gives mode 5, and the stripped
        // form gives mode 4 although its layout is 0.
        EXPECT_EQ(context()->writeDataMode, c.writeDataMode);
        EXPECT_EQ(context()->sectorLayout, c.readMode);
        // Only the forced form may send the calibration command. The form that calibrates if
        // needed sends none on this disc.
        EXPECT_EQ(count(0x54), c.forcedCalibration ? 1 : 0) << "the virtual disc asks for no calibration";
    }
}

TEST_F(CdRecording, BeginSaoSendsNothingWhenTheSheetCannotBeBuilt)
{
    ASSERT_TRUE(loadCdR(kPage05));
    // A mode-2 track of sub-form 12 has no data form in a cue sheet.
    FakeSession session(&disc, OneTrackLayout(2, 150, 0, 1000, 12, 4, 2352));
    options.readMode = 0;
    EXPECT_FALSE(BeginSAOCue(cdr(), &session, &options));
    EXPECT_EQ(count(0x5D), 0);
    EXPECT_EQ(context()->cueSheetSent, 0);

    // This session can be described, so the sheet is built and the failure comes from the drive.
    // It must leave the sheet marked as unsent and raise message 59.
    FakeSession fine(&disc, OneTrackLayout(1, 150, 0, 1000, 8, 4, 2352));
    fail(0x5D, FaultKind::Sense, 5, 0x24, 0x00);
    messages.clear();
    EXPECT_FALSE(BeginSAOCue(cdr(), &fine, &options));
    EXPECT_EQ(context()->cueSheetSent, 0);
    EXPECT_GE(messages.countOf(59), 1);
}

TEST_F(CdRecording, OlderDriveWritesASessionAtOnceThroughItsClass)
{
    struct Case {
        const char* name;
        bool raw;
        std::int32_t readMode;
        bool finalized;
        std::int32_t writeDataMode, blockLength, multisession;
    };
    const Case cases[] = {
        {"whole sectors, disc closed", false, 0, true, 0, 2352, 0},
        {"user data, disc kept open", false, 4, false, 0, 2048, 1},
        {"raw sectors completed by Write", true, 2, true, 2, 2352, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadCdR("", &kCwDriver));
        SpyRecorder spy(&orbx::scsiManager());
        useRecorder(spy);
        disc.finalized = c.finalized;
        FakeSession session(&disc, OneTrackLayout(3, 150, 0, 1000, -3, 0, 2352));
        options.readMode = c.readMode;
        options.simulate = 1;
        // Both functions take the same arguments, so the case only chooses which one runs.
        ASSERT_TRUE((c.raw ? BeginSAOLegacyRaw : BeginSAOLegacy)(cdr(), &session, &options));
        // One track is passed to the class, with 1 for multisession when the disc is to stay open.
        EXPECT_EQ(spy.prepared, (std::vector<std::int32_t>{1, c.multisession}));
        ASSERT_EQ(spy.sent.size(), 1u);
        // Only the user-data layout uses blocks of 2048 bytes; the other two keep the full 2352.
        EXPECT_EQ(spy.sent[0].blockLength, c.blockLength);
        EXPECT_EQ(spy.sent[0].speedCode, -1);
        EXPECT_EQ(spy.sent[0].testWrite, 1);
        EXPECT_EQ(context()->skipBlocks, 150) << "the drive makes the first pregap";
        EXPECT_EQ(context()->cueSheetSent, 1);
        EXPECT_EQ(context()->cueSheetLength, 32) << "kept for Write, not sent";
        EXPECT_EQ(context()->firstWritePending, 0);
        EXPECT_EQ(context()->writeDataMode, c.writeDataMode);
        EXPECT_EQ(context()->sectorLayout, c.readMode);
        EXPECT_EQ(count(0x5D), 0);

        // Ending the session hands the class a list of the same single track and clears the state
        // that Write relied on, so a later write skips no blocks.
        ASSERT_TRUE(EndSAOTrackList(cdr(), &session, nullptr, nullptr));
        EXPECT_EQ(spy.ended, 1);
        EXPECT_EQ(context()->cueSheetSent, 0);
        EXPECT_EQ(context()->skipBlocks, 0);
        // The class now refuses, and neither the end nor a new start may hide that.
        spy.daoResult = false;
        EXPECT_FALSE(EndSAOTrackList(cdr(), &session, nullptr, nullptr));
        EXPECT_FALSE(BeginSAOLegacy(cdr(), &session, &options));
        spy.daoResult = true;
        // Emptied so that a track list found here afterwards could only come from the call with
        // layout 3.
        spy.prepared.clear();
        options.readMode = 3;
        EXPECT_FALSE(BeginSAOLegacy(cdr(), &session, &options));
        EXPECT_TRUE(spy.prepared.empty()) << "a layout other than 0, 2 and 4 never reaches the drive class";
        context()->writeDataMode = 0;
        restoreRecorder();
    }
}

TEST_F(CdRecording, ASessionAtOnceFromTheCueSheetToAClosedDisc)
{
    ASSERT_TRUE(loadCdR());
    Dev_Teac_CD_512EB teac(&orbx::scsiManager());  // ends disc-at-once with SYNCHRONIZE CACHE
    useRecorder(teac);
    bus.setLogDataOutLimit(0, 0, 65536);
    const std::int32_t blocks = 300;
    FakeSession session(&disc, OneTrackLayout(1, 150, 0, blocks, 8, 4, 2048));
    // Layout 4 means user data only, which is why the writes below pass blocks of 2048 bytes.
    options.readMode = 4;
    MediaObject* m = cdr();
    ASSERT_TRUE(m->table->beginSao(m, &session, &options));

    // The sheet the drive received is the builder's for the same session.
    struct Source final : ICueLayoutSource {
        // Adapts the session to the interface the builder reads from. It holds a reference, so the
        // session has to outlive it.
        explicit Source(FakeSession& s) : s(s) {}
        const orbx::SessionLayout* GetCueLayout() override { return s.GetLayout(); }
        std::int32_t GetCueSessionNumber() override { return s.GetNumber(); }
        FakeSession& s;
    } source(session);
    // The buffer starts at the largest size a sheet can have and is then cut to the length the
    // builder returned, so that the comparison covers exactly the sheet.
    Bytes built(kMaxCueSheetBytes);
    const std::uint32_t size = BuildCueSheet(m, 5, source, built.data(), false, 1, 1);
    built.resize(size);
    const std::vector<devtest::LogEntry> entries = log();
    int sheetAt = -1;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i)
        if (entries[static_cast<std::size_t>(i)].opcode == 0x5D)
            sheetAt = i;
    ASSERT_GE(sheetAt, 0);
    EXPECT_EQ(bus.logDataOut(sheetAt), built);

    // The caller's pregap from -150, then the track.
    std::uint8_t* buffer = context()->recorder->getTransferBuffer();
    // Five writes of 30 blocks cover the addresses -150 to -1. The cast to unsigned keeps the bit
    // pattern, so -150 travels as 0xFFFFFF6A, the bytes checked in the first WRITE command below.
    for (std::int32_t lba = -150; lba < 0; lba += 30) {
        std::memset(buffer, 0, 30 * 2048);
        ASSERT_TRUE(m->table->write(m, static_cast<std::uint32_t>(lba), 30, 2048, false)) << lba;
    }
    for (std::int32_t done = 0; done < blocks; done += 30) {
        // Each block is filled with the low byte of its own address: block 299 holds 299 - 256 =
        // 43.
        for (int i = 0; i < 30 * 2048; ++i)
            buffer[i] = static_cast<std::uint8_t>(done + i / 2048);
        // Ten writes cover the 300 blocks, and only the one that starts at 270 is marked as the
        // last.
        ASSERT_TRUE(m->table->write(m, static_cast<std::uint32_t>(done), 30, 2048, done + 30 == blocks));
    }
    const std::vector<Bytes> writes = cdbsOf(0x2A);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(Bytes(writes[0].begin() + 2, writes[0].begin() + 6), (Bytes{0xFF, 0xFF, 0xFF, 0x6A}));
    // The disc status is read only after this call, because it is the end of the session that
    // completes the disc.
    ASSERT_TRUE(m->table->endSao(m, &session, nullptr, nullptr));
    std::uint8_t* info = nullptr;
    ASSERT_TRUE(MMCReadDiscInformation(context(), &info, false, true));
    EXPECT_EQ(info[2] & 3, 2) << "a complete disc";
    FreeReply(info);
    // The recorder is a local of this test, so the context must stop pointing to it before the
    // test returns.
    restoreRecorder();
}

} // namespace
