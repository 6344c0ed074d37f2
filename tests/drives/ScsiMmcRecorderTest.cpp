// The SCSI MMC recorders that set the write parameters page themselves, against multimedia
// virtual drives: SET CD SPEED and the write parameters they read and send, the page of each
// track between REZERO UNIT and READ TRACK INFORMATION, closing with its bounded wait, free
// space, CD-DA reads and disc-at-once with its cue sheet and host-written first pregap.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>

#include "drives/BigEndian.h"
#include "drives/Dev_Generic_CRD_BP4.h"
#include "drives/Dev_JVC2082.h"
#include "drives/Dev_SanyoR800.h"
#include "drives/Dev_TEAC56S.h"
#include "drives/RecorderFactory.h"
#include "tests/drives/VendorRecorderFixture.h"

namespace {

using namespace vendortest;

// One mode-1 track at block 0 (start 00:00:00), pregap 00:02:00, length 00:13:25.
TrackList oneTrack(std::int16_t mode)
{
    TrackList tracks;
    // The arguments after the mode are start block, length and pregap. 150 + 1000 blocks put the
    // lead-out at frame 1150, which is the 15:25 the expected cue sheets end with (15 * 75 + 25).
    tracks.append(daoTrack(1, mode, 0, 1000, 150));
    // The disc mode ends up in byte 8 of the write parameters page: the cases below expect 0x00
    // for 1, 0x20 for 2 and 0x10 for 4.
    tracks.discMode = 1;
    return tracks;
}

// The speed code is not the speed factor: code 0 stands for 2x, 2 for 4x and 3 for 6x, while 16 is
// 16x. The pause is in seconds, and the page carries it in blocks, 75 to the second, so 2 becomes
// 150.
WriteParameters parameters(std::int16_t speedCode, bool testWrite, bool underrun, std::uint16_t pause)
{
    // Value initialization zeroes the fields not set here. trackMode is one of them, and the TEAC
    // test sets it afterwards.
    WriteParameters w{};
    w.speedCode = speedCode;
    w.testWrite = testWrite ? 1 : 0;
    w.blockLength = 2048;
    w.pauseSeconds = pause;
    w.underrunProtection = underrun ? 1 : 0;
    return w;
}

// Fixture for these recorders. The tests drive a device, then compare what the virtual bus logged:
// CDBs, data sent and the order of log indices. They count commands straight after open(), so they
// depend on each opened device starting with an empty log.
class ScsiMmcRecorder : public VendorRecorder {
public:
    template <typename Device = Dev_Generic_CRD_BP4>
    Device* open(const std::string& extra = "")
    {
        // The extra text is appended as it stands, so each setting in it must end its own line, as
        // "BlockDescriptors10=0\n" does.
        return attach<Device>(vendorScenario("mmc", "ImmediatePolls=0\n" + extra));
    }

protected:
    // nth counts from 0 among the logged commands with this opcode. A command that was not sent
    // gives an empty result, so a comparison fails cleanly instead of reading past the log. Check
    // the size before taking iterators or indices into the result.
    Bytes cdbOf(int opcode, std::size_t nth = 0)
    {
        const auto all = entries(opcode);
        return nth < all.size() ? all[nth].cdbBytes() : Bytes{};
    }
    Bytes outOf(int opcode, std::size_t nth = 0)
    {
        // The bus keeps the sent data under the log index, not per opcode, hence the way through
        // indicesOf.
        const auto at = indicesOf(opcode);
        return nth < at.size() ? bus.logDataOut(at[nth]) : Bytes{};
    }
    // Page 05 bytes 0-15 of a 60-byte MODE SELECT(10) list.
    static Bytes pageOf(const Bytes& list)
    {
        // 60 bytes are an 8-byte header and a page of 2 + 0x32 = 52 bytes. The checks here are
        // EXPECTs because a function that returns a value cannot use ASSERT, so the next test has
        // to guard the iterators itself.
        EXPECT_EQ(list.size(), 60u);
        if (list.size() < 24)
            return {};
        // A zero header also means a block descriptor length of 0, which is why the page can be
        // taken from offset 8.
        EXPECT_EQ(Bytes(list.begin(), list.begin() + 8), Bytes(8, 0)) << "a zero header";
        return Bytes(list.begin() + 8, list.begin() + 24);
    }
};

TEST_F(ScsiMmcRecorder, SetWriteParametersSendsThePageThenTheSpeed)
{
    struct Case {
        std::int16_t speedCode;
        Bytes speedFields;  // SET CD SPEED bytes 2-5
    };
    // Both fields are the factor times 177 KB/s, high byte first: 6 * 177 = 1062 = 0x0426 and 16 *
    // 177 = 2832 = 0x0B10. Code 99 is the exception, with 0xFFFF for reading and 4 * 177 = 708 =
    // 0x02C4 for writing.
    const Case cases[] = {
        {99, {0xFF, 0xFF, 0x02, 0xC4}},
        {3, {0x04, 0x26, 0x04, 0x26}},  // factor 6
        {0, {0x01, 0x62, 0x01, 0x62}},  // factor 2
        {16, {0x0B, 0x10, 0x0B, 0x10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speedCode);
        Dev_Generic_CRD_BP4* d = open();
        const WriteParameters w = parameters(c.speedCode, true, true, 2);
        EXPECT_EQ(d->setWriteParameters(&w, 0), 0);
        const auto select = indicesOf(0x55), speed = indicesOf(0xBB);
        ASSERT_EQ(select.size(), 1u);
        ASSERT_EQ(speed.size(), 1u);
        // Log indices grow with time, so comparing them checks the order of the commands. The
        // Sanyo test expects the opposite order.
        EXPECT_LT(select[0], speed[0]);
        EXPECT_EQ(cdbOf(0x55), (Bytes{0x55, 0x10, 0, 0, 0, 0, 0, 0, 60, 0}));
        // Byte 2 is 0x40 for underrun protection, 0x10 for the test write and 0x01 for
        // track-at-once, together 0x51. The last two bytes are the pause, 2 * 75 = 150 blocks.
        EXPECT_EQ(pageOf(outOf(0x55)), (Bytes{0x05, 0x32, 0x51, 0xC4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 150}));
        const Bytes cdb = cdbOf(0xBB);
        ASSERT_EQ(cdb.size(), 12u);
        EXPECT_EQ(Bytes(cdb.begin() + 2, cdb.begin() + 6), c.speedFields);
    }

    // A refused speed is a failure even though the page was taken; a refused page alone is not.
    Dev_Generic_CRD_BP4* d = open();
    // Sense key 5 with code 0x24, for one command. The failure is used up by the next call, so the
    // second half below starts with a speed command that works again.
    failWith(0xBB, 5, 0x24, 1);
    const WriteParameters w = parameters(2, false, false, 0);
    EXPECT_EQ(d->setWriteParameters(&w, 0), -1);
    EXPECT_EQ(entries(0x55).at(0).status, 0);
    // The speed command comes last and its result is the answer, so the earlier refusal of the
    // page does not reach the caller.
    failWith(0x55, 5, 0x26, 1);
    EXPECT_EQ(d->setWriteParameters(&w, 0), 0);
}

TEST_F(ScsiMmcRecorder, GetWriteParametersReadsPage05AndTheSpeedOfPage2A)
{
    Dev_Generic_CRD_BP4* d = open();
    const WriteParameters set = parameters(2, true, false, 3);
    ASSERT_EQ(d->setWriteParameters(&set, 0), 0);
    // Without this the MODE SENSE commands of setting the parameters, if any, would shift the
    // indices 0 and 1 used below.
    bus.clearLog();

    WriteParameters got{};
    // A value no drive reports, so a speed left unwritten would show up.
    got.speedCode = -7;
    ASSERT_EQ(d->getWriteParameters(0, &got), 0);
    // 68 bytes hold the 8-byte header, an 8-byte block descriptor and the 52-byte page. The 38
    // bytes of the second command leave 22 for page 2A, just enough to reach its bytes 20-21.
    EXPECT_EQ(cdbOf(0x5A, 0), (Bytes{0x5A, 0, 0x05, 0, 0, 0, 0, 0, 68, 0}));
    EXPECT_EQ(cdbOf(0x5A, 1), (Bytes{0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 38, 0}));
    EXPECT_EQ(got.testWrite, 1) << "from the page the drive kept";
    EXPECT_EQ(got.underrunProtection, 0);
    EXPECT_EQ(got.blockLength, 2048) << "from the block descriptor";
    EXPECT_EQ(got.pauseSeconds, 3) << "the value last set, not the page's blocks";
    // The default page reports 8,467 KB/s: 48 by 176 (47, an odd factor, by 177).
    EXPECT_EQ(got.speedCode, 48);

    // A unit attention is no failure; any other leaves the block untouched.
    failWith(0x5A, 6, 0x28, 2);
    WriteParameters attention{};
    EXPECT_EQ(d->getWriteParameters(0, &attention), 0);
    failWith(0x5A, 3, 0x11, 1);
    WriteParameters untouched{};
    untouched.blockLength = 1234;
    EXPECT_NE(d->getWriteParameters(0, &untouched), 0);
    EXPECT_EQ(untouched.blockLength, 1234);
}

TEST_F(ScsiMmcRecorder, WriteTrackSendsEachTracksPageBetweenRezeroAndTrackInformation)
{
    struct Case {
        std::uint8_t kind, dataForm, track, leaveOpen;
        std::uint8_t byte3, blockType, sessionFormat;
    };
    // Byte 3 is 0xC0 when the disc stays open, plus 4 for a data track: an open mode 1 track gives
    // 0xC4, a closed one 0x04. The session format turns to 0x20 only for the mode 2 forms, and
    // only on track 1.
    const Case cases[] = {
        {4, 0, 1, 0, 0x00, 0, 0x00},   // audio
        {4, 0, 2, 1, 0xC0, 0, 0x00},
        {0, 1, 1, 1, 0xC4, 8, 0x00},   // mode 1
        {0, 2, 1, 0, 0x04, 10, 0x20},  // mode 2 form 1
        {0, 3, 1, 0, 0x04, 12, 0x20},  // mode 2 form 2: XA on track 1 only
        {0, 3, 2, 0, 0x04, 12, 0x00},
        {0, 9, 1, 1, 0xC4, 0, 0x00},   // an unknown form leaves the block type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << "/" << int(c.dataForm) << " track " << int(c.track));
        Dev_Generic_CRD_BP4* d = open();
        // Only the first three arguments and the last one vary. The last is the leave-open flag
        // that sets the top two bits of page byte 3.
        EXPECT_EQ(d->writeTrack(c.kind, c.dataForm, c.track, 0, 0, 0, 0, 0, c.leaveOpen), 0);
        const auto rezero = indicesOf(0x01), select = indicesOf(0x55), info = indicesOf(0x52);
        ASSERT_EQ(rezero.size(), 1u);
        ASSERT_EQ(select.size(), 1u);
        ASSERT_EQ(info.size(), 1u);
        // The page is read from the drive before it is sent, since its test write and underrun
        // bits are carried over. REZERO UNIT has to come before that read, not just before the
        // MODE SELECT.
        EXPECT_LT(rezero[0], indicesOf(0x5A).at(0));
        EXPECT_LT(select[0], info[0]);
        // Address type 1 with track 0xFF asks for the invisible or incomplete track, the one about
        // to be written.
        EXPECT_EQ(cdbOf(0x52), (Bytes{0x52, 0x01, 0, 0, 0, 0xFF, 0, 0, 28, 0}));
        const Bytes page = pageOf(outOf(0x55));
        ASSERT_EQ(page.size(), 16u);
        EXPECT_EQ(page[2], 0x41) << "track-at-once with the drive's underrun protection";
        EXPECT_EQ(page[3], c.byte3);
        EXPECT_EQ(page[4], c.blockType);
        EXPECT_EQ(page[8], c.sessionFormat);
        EXPECT_EQ(Be16(page.data() + 14), 150u) << "no pause set: 150 blocks";
    }

    // The test write and underrun bits come from the drive's page; a set pause goes in blocks.
    Dev_Generic_CRD_BP4* d = open();
    const WriteParameters w = parameters(2, true, true, 3);
    ASSERT_EQ(d->setWriteParameters(&w, 0), 0);
    // setWriteParameters sent a MODE SELECT of its own. Were it left in the log, outOf(0x55) would
    // return that page instead of the one writeTrack sends.
    bus.clearLog();
    EXPECT_EQ(d->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0), 0);
    const Bytes page = pageOf(outOf(0x55));
    ASSERT_EQ(page.size(), 16u);
    EXPECT_EQ(page[2], 0x51);
    // The pause of 3 seconds set above is 3 * 75 = 225 blocks, in place of the default 150.
    EXPECT_EQ(Be16(page.data() + 14), 225u);

    // A refused page is the track's failure; a failing parameter read stops before it.
    failWith(0x55, 5, 0x26, 1);
    EXPECT_NE(d->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0), 0);
    // The refused MODE SELECT from the call before must leave the log, or the check for none at
    // the end could not hold.
    bus.clearLog();
    failWith(0x5A, 3, 0x11, 1);
    EXPECT_NE(d->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_TRUE(indicesOf(0x55).empty());
}

TEST_F(ScsiMmcRecorder, TrackAtOnceRunWritesClosesAndFinalizes)
{
    Dev_Generic_CRD_BP4* d = open();
    EXPECT_EQ(d->getNextWritableAddress(0, 0, 0, 0), 0);
    const WriteParameters w = parameters(2, false, false, 0);
    ASSERT_EQ(d->setWriteParameters(&w, 0), 0);
    ASSERT_EQ(d->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(d->writeBlocks(0, 16, 0, 2048), 0) << d->getErrorText();
    // Bytes 2-5 are the block address, 0 here, and bytes 7-8 the count of 16.
    EXPECT_EQ(cdbOf(0x2A), (Bytes{0x2A, 0, 0, 0, 0, 0, 0, 0, 16, 0}));
    EXPECT_EQ(d->closeTrack(0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(cdbOf(0x35), (Bytes{0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Drops the waits of the steps before, so that the list compared below belongs to fixation
    // alone.
    FakeTime::sleeps().clear();
    EXPECT_EQ(d->fixation(0, 0, 0, 0x0101 & 0xFF), 0);
    EXPECT_EQ(cdbOf(0x5B), (Bytes{0x5B, 0, 0x02, 0, 0, 0x01, 0, 0, 0, 0}));
    // Exactly one poll interval: the drive is found ready at the first look, and no further wait
    // may follow.
    EXPECT_EQ(FakeTime::sleeps(), (std::vector<std::uint32_t>{Dev_Generic_CRD_BP4::kFixationPollMs}));
    EXPECT_EQ(d->getFreeBlocks(), 0) << "a finalized disc has no room";

    // Too many blocks for the transfer buffer are refused before anything is sent.
    bus.clearLog();
    // 1000 * 2352 is 2,352,000 bytes. The driver answers 65535 for a request it turns down itself,
    // so the exact value is checked and not just a nonzero one.
    EXPECT_EQ(d->writeBlocks(0, 1000, 0, 2352), 65535);
    EXPECT_TRUE(indicesOf(0x2A).empty());
}

TEST_F(ScsiMmcRecorder, ARefusedCloseIsReportedWithoutWaiting)
{
    Dev_Generic_CRD_BP4* e = open();
    failWith(0x5B, 5, 0x2C, 1);
    EXPECT_NE(e->fixation(0, 0, 0, 1), 0);
    // Opcode 0x00 is TEST UNIT READY, the command the wait polls with. If the refused close were
    // ignored, fixation would go on to poll.
    EXPECT_TRUE(indicesOf(0x00).empty()) << "nothing to wait for";
}

TEST_F(ScsiMmcRecorder, FreeBlocksOfAnEmptyDiscAndFailedQueries)
{
    Dev_Generic_CRD_BP4* d = open();
    const std::int32_t free = d->getFreeBlocks();
    EXPECT_GT(free, 0);
    EXPECT_EQ(cdbOf(0x51), (Bytes{0x51, 0, 0, 0, 0, 0, 0, 0, 32, 0}));

    // Each failure lasts for one command. The disc information fails first, then the track
    // information that follows it, and the last call has to give the first figure again, so a
    // failure leaves nothing behind in the device.
    failWith(0x51, 3, 0x11, 1);
    EXPECT_EQ(d->getFreeBlocks(), 0);
    failWith(0x52, 3, 0x11, 1);
    EXPECT_EQ(d->getFreeBlocks(), 0) << "no next writable address, nothing counted";
    EXPECT_EQ(d->getFreeBlocks(), free);
}

TEST_F(ScsiMmcRecorder, ReadCddaSelectsUserDataAndTakesRecoveredErrors)
{
    Dev_Generic_CRD_BP4* d = open();
    d->readCdda(16, 4, 0);
    // Byte 5 is the start block 16, byte 8 the count 4, and 0x10 in byte 9 selects the user data.
    EXPECT_EQ(cdbOf(0xBE), (Bytes{0xBE, 0, 0, 0, 0, 16, 0, 0, 4, 0x10, 0, 0}));
    d->readCdda(16, 4, 1);
    EXPECT_EQ(cdbOf(0xBE, 1), cdbOf(0xBE, 0)) << "the same CDB for 2368-byte blocks";
    bus.clearLog();
    // 140 * 2368 = 331,520 bytes. As with writeBlocks, the size is checked before a CDB goes out.
    EXPECT_EQ(d->readCdda(0, 140, 1), 65535) << "140 blocks of 2368 bytes pass the transfer buffer";
    EXPECT_TRUE(indicesOf(0xBE).empty());

    // Three kinds of bad status: a recovered error (key 1) counts as success, so does a medium
    // error (key 3) with the code 0xD7, while a medium error with 0x11, an unrecovered read, is a
    // failure. The sense key alone therefore does not decide.
    failWith(0xBE, 1, 0x17, 1);
    EXPECT_EQ(d->readCdda(16, 4, 0), 0);
    failWith(0xBE, 3, 0xD7, 1);
    EXPECT_EQ(d->readCdda(16, 4, 0), 0);
    failWith(0xBE, 3, 0x11, 1);
    EXPECT_NE(d->readCdda(16, 4, 0), 0);
}

TEST_F(ScsiMmcRecorder, PrepareDaoSendsTheSheetAndWritesTheFirstPregap)
{
    Dev_Generic_CRD_BP4* d = open();
    TrackList tracks = oneTrack(1);
    ASSERT_TRUE(d->prepareDao(&tracks, 0)) << d->getErrorText();

    const auto select = indicesOf(0x55), info = indicesOf(0x52), cue = indicesOf(0x5D), writes = indicesOf(0x2A);
    ASSERT_EQ(select.size(), 1u);
    ASSERT_EQ(info.size(), 1u);
    ASSERT_EQ(cue.size(), 1u);
    EXPECT_LT(select[0], info[0]);
    EXPECT_LT(info[0], cue[0]);
    // Byte 2 is 0x40 for underrun protection plus 2 for session-at-once. Byte 3 is 0 here even for
    // a data track, unlike the 4 that writeTrack puts there, and the pause is 0 because the sheet
    // carries the pregap.
    EXPECT_EQ(pageOf(outOf(0x55)), (Bytes{0x05, 0x32, 0x42, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))
        << "session-at-once with the drive's underrun protection, the disc closed";
    // The cue sheet has four entries of 8 bytes, so its length is 32.
    EXPECT_EQ(bus.logEntry(cue[0]).cdbBytes(), (Bytes{0x5D, 0, 0, 0, 0, 0, 0, 0, 32, 0}));
    // An entry is control and address, track, index, data form, a zero, then minute, second and
    // frame. The rows are lead-in (track 0), pregap (index 0), track start (index 1) at 00:02:00
    // and lead-out (0xAA) at 00:15:25. Times count from the start of the pregap, so they are 150
    // frames above the block address.
    EXPECT_EQ(bus.logDataOut(cue[0]), (Bytes{0x41, 0x00, 0x00, 0x01, 0, 0, 0, 0,  //
                                             0x41, 0x01, 0x00, 0x11, 0, 0, 0, 0,  //
                                             0x41, 0x01, 0x01, 0x11, 0, 0, 2, 0,  //
                                             0x41, 0xAA, 0x01, 0x01, 0, 0, 15, 25}));
    // The list is compared whole, so both waits must come in this order and no other wait may be
    // added.
    EXPECT_EQ(FakeTime::sleeps(), (std::vector<std::uint32_t>{3000, 5000}));
    ASSERT_EQ(writes.size(), 15u);
    for (std::size_t k = 0; k < writes.size(); ++k) {
        const auto e = bus.logEntry(writes[k]);
        // 15 writes of 10 blocks cover -150 to -1, the last one starting at -10. The cast keeps
        // the sum signed; with std::size_t it would wrap below zero.
        EXPECT_EQ(lbaOf(e), -150 + 10 * std::int32_t(k));
        EXPECT_EQ(count10(e), 10u);
        // The blocks are raw 2352-byte sectors although the track is mode 1.
        EXPECT_EQ(e.dataOutLength, 10u * 2352);
        EXPECT_EQ(e.status, 0);
    }
    const Bytes pregap = bus.logDataOut(writes[0]);
    EXPECT_EQ(pregap, Bytes(pregap.size(), 0));
    EXPECT_TRUE(d->endDao(&tracks));
    EXPECT_EQ(entries(0x35).size(), 1u);
}

TEST_F(ScsiMmcRecorder, CueSheetsOfAudioSeveralTracksAndTheDiscMode)
{
    struct Case {
        const char* name;
        // Builds the list anew for its case, since prepareDao takes a pointer to a list it may
        // change.
        std::function<TrackList()> list;
        std::uint32_t leaveOpen;
        std::uint8_t byte3, sessionFormat;
        Bytes sheet;
    };
    // Control is 0x41 for data and 0x01 for audio; the data form is 0x11 or 0x00. In these sheets
    // the lead-in and lead-out rows carry the control of the first track: the third one ends in an
    // audio track, yet its lead-out is 0x41.
    const Case cases[] = {
        {"audio", [] { return oneTrack(15); }, 1, 0xC0, 0x00,
         {0x01, 0x00, 0x00, 0x01, 0, 0, 0, 0,  //
          0x01, 0x01, 0x00, 0x00, 0, 0, 0, 0,  //
          0x01, 0x01, 0x01, 0x00, 0, 0, 2, 0,  //
          0x01, 0xAA, 0x01, 0x01, 0, 0, 15, 25}},
        {"a second track with a pregap",
         [] {
             TrackList t = oneTrack(1);
             // Start 1150, length 300, pregap 150. Index 1 is at 1150 + 150 = 1300 frames (17:25),
             // index 0 at 1300 - 150 = 1150 (15:25), and the lead-out at 1300 + 300 = 1600
             // (21:25).
             t.append(daoTrack(2, 1, 1150, 300, 150));
             t.discMode = 2;
             return t;
         },
         0, 0x00, 0x20,
         {0x41, 0x00, 0x00, 0x01, 0, 0, 0, 0,      //
          0x41, 0x01, 0x00, 0x11, 0, 0, 0, 0,      //
          0x41, 0x01, 0x01, 0x11, 0, 0, 2, 0,      //
          0x41, 0x02, 0x00, 0x11, 0, 0, 15, 25,    //
          0x41, 0x02, 0x01, 0x11, 0, 0, 17, 25,    //
          0x41, 0xAA, 0x01, 0x01, 0, 0, 21, 25}},
        {"a second audio track without a pregap",
         [] {
             TrackList t = oneTrack(1);
             // Without a pregap the track gets no index 0 row. Index 1 is at 1000 + 150 = 1150
             // frames (15:25) and the lead-out 75 frames later at 16:25, which makes five rows, 40
             // bytes.
             t.append(daoTrack(2, 15, 1000, 75, 0));
             t.discMode = 4;
             return t;
         },
         0, 0x00, 0x10,
         {0x41, 0x00, 0x00, 0x01, 0, 0, 0, 0,      //
          0x41, 0x01, 0x00, 0x11, 0, 0, 0, 0,      //
          0x41, 0x01, 0x01, 0x11, 0, 0, 2, 0,      //
          0x01, 0x02, 0x01, 0x00, 0, 0, 15, 25,    //
          0x41, 0xAA, 0x01, 0x01, 0, 0, 16, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dev_Generic_CRD_BP4* d = open();
        TrackList tracks = c.list();
        ASSERT_TRUE(d->prepareDao(&tracks, c.leaveOpen)) << d->getErrorText();
        const Bytes page = pageOf(outOf(0x55));
        ASSERT_EQ(page.size(), 16u);
        EXPECT_EQ(page[3], c.byte3);
        EXPECT_EQ(page[8], c.sessionFormat);
        EXPECT_EQ(outOf(0x5D), c.sheet);
        const Bytes cue = cdbOf(0x5D);
        ASSERT_EQ(cue.size(), 10u);
        // The sheet's size is a 24-bit number in CDB bytes 6-8, high byte first.
        EXPECT_EQ(std::size_t(cue[6]) << 16 | std::size_t(cue[7]) << 8 | cue[8], c.sheet.size());
    }
}

TEST_F(ScsiMmcRecorder, PrepareDaoStopsAtTheFirstRefusedStep)
{
    struct Case {
        const char* name;
        int opcode;
        std::int32_t lba;
    };
    // The rows follow the order of the steps. Only the write is tied to a block address: -140 is
    // the second write, -150 + 10, so the first one passes and the loop over the pregap is seen to
    // stop midway.
    const Case cases[] = {
        {"page 05 read", 0x5A, INT32_MIN},
        {"session-at-once page", 0x55, INT32_MIN},
        {"track information", 0x52, INT32_MIN},
        {"cue sheet", 0x5D, INT32_MIN},
        {"the second pregap write", 0x2A, -140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dev_Generic_CRD_BP4* d = open();
        failWith(c.opcode, 3, 0x0C, 1, c.lba);
        TrackList tracks = oneTrack(1);
        EXPECT_FALSE(d->prepareDao(&tracks, 0));
        const auto at = indicesOf(c.opcode);
        ASSERT_FALSE(at.empty());
        // The last log entry must be the refused command itself. A flush or any other clean-up
        // command sent after it would fail this check.
        EXPECT_EQ(bus.logEntry(bus.logCount() - 1).opcode, c.opcode) << "nothing sent after the refusal";
        EXPECT_NE(d->lastStatus(), 0) << "the refusal stays the device's status";
    }

    // An empty list sends nothing; a refused flush at the end is a failed write.
    Dev_Generic_CRD_BP4* d = open();
    TrackList empty;
    EXPECT_FALSE(d->prepareDao(&empty, 0));
    EXPECT_EQ(bus.logCount(), 0);
    failWith(0x35, 3, 0x0C, 1);
    EXPECT_FALSE(d->endDao(&empty));
}

TEST_F(ScsiMmcRecorder, SanyoSetsTheSpeedFirstAndReportsItsAddressLate)
{
    Dev_SanyoR800* d = open<Dev_SanyoR800>();
    const WriteParameters w = parameters(3, false, true, 2);
    EXPECT_EQ(d->setWriteParameters(&w, 0), 0);
    const auto speed = indicesOf(0xBB), select = indicesOf(0x55);
    ASSERT_EQ(speed.size(), 1u);
    ASSERT_EQ(select.size(), 1u);
    EXPECT_LT(speed[0], select[0]);
    // Only the write speed is given, 6 * 177 = 0x0426; the read speed is 0xFFFF. The generic
    // recorder sends the factor in both fields.
    EXPECT_EQ(cdbOf(0xBB), (Bytes{0xBB, 0, 0xFF, 0xFF, 0x04, 0x26, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(pageOf(outOf(0x55)), (Bytes{0x05, 0x32, 0x41, 0xC4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 150}));

    // The page decides: a refused speed is not looked at, a refused page is the answer.
    failWith(0xBB, 5, 0x24, 1);
    EXPECT_EQ(d->setWriteParameters(&w, 0), 0);
    failWith(0x55, 5, 0x26, 1);
    EXPECT_NE(d->setWriteParameters(&w, 0), 0);

    EXPECT_EQ(d->getNextWritableAddress(0, 0, 0, 0), 0) << "a blank disc's 0 stays 0";
    // A made-up track information block with the next writable address in bytes 12-15. The
    // recorder reports 75 blocks less, 1000 - 75 = 925, but does not turn a 0 into -75.
    Bytes info(28, 0);
    PutBe32(info.data() + 12, 1000);
    answer(0x52, info);
    EXPECT_EQ(d->getNextWritableAddress(0, 0, 0, 0), 925);
    failWith(0x52, 3, 0x11, 1);
    // A failed query is -1, as 0 is a valid address on a blank disc.
    EXPECT_EQ(d->getNextWritableAddress(0, 0, 0, 0), -1);

    EXPECT_FALSE(d->canErase());
    EXPECT_FALSE(d->canEraseQuick());
    bus.clearLog();
    // 0xA1 is BLANK. The call has to refuse by itself, before anything reaches the drive.
    EXPECT_FALSE(d->eraseDisc());
    EXPECT_TRUE(indicesOf(0xA1).empty());
}

TEST_F(ScsiMmcRecorder, EachIndexOfTheFamilyByWhatItsParametersAndTrackSend)
{
    struct Case {
        std::int32_t index;
        const char* className;
        std::vector<int> setParameters;  // opcodes setWriteParameters sends
        int trackStart;                  // the first opcode of writeTrack
        bool erases;
    };
    // The opcodes are in sending order, so {0xBB, 0x55} and {0x55, 0xBB} are different behaviours.
    // An empty list means that setWriteParameters sends nothing. A track starts with REZERO UNIT
    // (0x01) or with READ DISC INFORMATION (0x51).
    const Case cases[] = {
        {43, "Dev_SanyoR800", {0xBB, 0x55}, 0x01, false},
        {44, "Dev_JVC2082", {0x55, 0xBB}, 0x01, false},
        {45, "Dev_Panasonic7582", {}, 0x51, false},
        {48, "Dev_HP9200", {}, 0x51, true},
        {57, "Dev_Plextor_PX_W1210S", {0x55, 0xBB}, 0x01, true},
        {59, "Dev_Panasonic7585", {0xBB, 0x55}, 0x51, true},
        {60, "Dev_Toshiba_SDR1002", {0xBB, 0x55}, 0x51, true},
        {71, "Dev_Generic_CRD_BP4", {0x55, 0xBB}, 0x01, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        ASSERT_TRUE(bus.load(vendorScenario("mmc", "ImmediatePolls=0\n")));
        // The class comes from the factory's index here, so the scenario is loaded by hand instead
        // of through open(), and the test owns the recorder.
        std::unique_ptr<ScsiDevice> r(CreateRecorder(&orbx::scsiManager(), c.index, 0));
        ASSERT_TRUE(r);
        // The text of typeid names is up to the compiler and may be decorated, so the class name
        // is only searched for in it.
        EXPECT_NE(std::string(typeid(*r).name()).find(c.className), std::string::npos) << typeid(*r).name();
        ASSERT_TRUE(r->attach(0, 0, 0)) << r->getErrorText();
        // Commands sent while attaching must not count as part of the parameters.
        bus.clearLog();
        const WriteParameters w = parameters(2, false, false, 2);
        r->setWriteParameters(&w, 0);
        std::vector<int> sent;
        for (const auto& e : entries())
            sent.push_back(e.opcode);
        EXPECT_EQ(sent, c.setParameters);
        bus.clearLog();
        r->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0);
        ASSERT_FALSE(entries().empty());
        EXPECT_EQ(entries().front().opcode, c.trackStart);
        EXPECT_EQ(r->canErase(), c.erases);
        EXPECT_TRUE(r->supportsDao());
    }
}

TEST_F(ScsiMmcRecorder, JvcFindsItsPagesBehindTheDescriptorItReportsAndSetsItsSpeedOnce)
{
    // Without block descriptors: page 05 at 8, the older capabilities page's speed at 28.
    Dev_JVC2082* d = open<Dev_JVC2082>("BlockDescriptors10=0\n");
    const WriteParameters set = parameters(2, true, true, 3);
    ASSERT_EQ(d->setWriteParameters(&set, 0), 0) << d->getErrorText();
    EXPECT_EQ(indicesOf(0x55).size(), 1u);
    EXPECT_EQ(indicesOf(0xBB).size(), 1u) << "SET CD SPEED once, not the parameters again";
    bus.clearLog();

    WriteParameters got{};
    got.blockLength = 1234;
    ASSERT_EQ(d->getWriteParameters(0, &got), 0);
    // Both lengths leave no room for a block descriptor: 8 + 52 = 60 and 8 + 22 = 30. The speed at
    // page bytes 20-21 is then at 28-29, the last two bytes read.
    EXPECT_EQ(cdbOf(0x5A, 0), (Bytes{0x5A, 0, 0x05, 0, 0, 0, 0, 0, 60, 0}));
    EXPECT_EQ(cdbOf(0x5A, 1), (Bytes{0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 30, 0}));
    EXPECT_EQ(got.testWrite, 1);
    EXPECT_EQ(got.underrunProtection, 1);
    EXPECT_EQ(got.pauseSeconds, 3);
    EXPECT_EQ(got.blockLength, 1234) << "no descriptor, no block length";
    EXPECT_EQ(got.speedCode, 48) << "8,467 KB/s at page bytes 20-21";

    // The slot's speed goes through the parameters: one page, one SET CD SPEED, no recursion.
    bus.clearLog();
    // setSpeed takes the factor, not the code: 4 becomes code 2, and 4 * 177 = 708 = 0x02C4 goes
    // into both speed fields.
    EXPECT_TRUE(d->setSpeed(4));
    EXPECT_EQ(indicesOf(0x55).size(), 1u);
    ASSERT_EQ(indicesOf(0xBB).size(), 1u);
    const Bytes speed = cdbOf(0xBB);
    EXPECT_EQ(Bytes(speed.begin() + 2, speed.begin() + 6), (Bytes{0x02, 0xC4, 0x02, 0xC4}))
        << "4x is speed code 2, factor 4";

    // A drive that does report a descriptor: the page is found behind it, the speed is out of
    // reach of 30 bytes and stays as it was.
    Dev_JVC2082* e = open<Dev_JVC2082>();
    // With an 8-byte descriptor page 2A starts at 16, so its speed would be at 36-37.
    ASSERT_EQ(e->setWriteParameters(&set, 0), 0);
    WriteParameters behind{};
    behind.speedCode = -7;
    ASSERT_EQ(e->getWriteParameters(0, &behind), 0);
    EXPECT_EQ(behind.testWrite, 1);
    EXPECT_EQ(behind.speedCode, -7);
}

TEST_F(ScsiMmcRecorder, JvcWritesTheFirstPregapFromMinus150AndDoesNotErase)
{
    Dev_JVC2082* d = open<Dev_JVC2082>("BlockDescriptors10=0\n");
    TrackList tracks;
    // This track starts at block 1000, not 0, so that its own pregap (850) and the disc's first
    // one (-150) can be told apart. In the sheet index 0 is 850 + 150 = 1000 frames, 13:25.
    tracks.append(daoTrack(1, 1, 1000, 1000, 150));
    tracks.discMode = 1;
    // A refused write ends the pregap at its first block, which shows where it began.
    failWith(0x2A, 3, 0x0C, 100);
    EXPECT_FALSE(d->prepareDao(&tracks, 0));
    const Bytes sheet = outOf(0x5D);
    ASSERT_EQ(sheet.size(), 32u);
    EXPECT_EQ(Bytes(sheet.begin() + 8, sheet.begin() + 16), (Bytes{0x41, 0x01, 0x00, 0x11, 0, 0, 13, 25}))
        << "the sheet keeps the track's own pregap";
    const auto writes = indicesOf(0x2A);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(lbaOf(bus.logEntry(writes.front())), -150) << "not the track's pregap at 850";

    EXPECT_FALSE(d->canErase());
    bus.clearLog();
    EXPECT_FALSE(d->eraseDisc());
    EXPECT_TRUE(indicesOf(0xA1).empty());
}

// The same checks for a drive that takes its track-at-once pages through the 6-byte mode commands,
// with a 4-byte header, a block descriptor and a longer page 05. pageOf does not fit these lists;
// expectList takes its place.
class TeacMmcRecorder : public ScsiMmcRecorder {
protected:
    Dev_TEAC56S* openTeac() { return attach<Dev_TEAC56S>(vendorScenario("teac", "ImmediatePolls=0\n")); }
    // Header, block descriptor and the page's first 16 bytes of a MODE SELECT(6) list.
    static void expectList(const Bytes& list, std::size_t size, std::uint8_t density, std::uint32_t blockLength,
                           const Bytes& page)
    {
        // A failed ASSERT leaves only this helper, not the calling test. It still protects the
        // fixed offsets below.
        ASSERT_EQ(list.size(), size);
        // The 8 is the length of the block descriptor that follows, so the page starts at 4 + 8 =
        // 12.
        EXPECT_EQ(Bytes(list.begin(), list.begin() + 4), (Bytes{0, 0, 0, 8}));
        EXPECT_EQ(list[4], density);
        EXPECT_EQ(std::uint32_t(list[9]) << 16 | std::uint32_t(list[10]) << 8 | list[11], blockLength);
        // Compares as many bytes as the caller gives, 4 for the speed page and 16 for page 05.
        EXPECT_EQ(Bytes(list.begin() + 12, list.begin() + 12 + std::ptrdiff_t(page.size())), page);
    }
};

TEST_F(TeacMmcRecorder, SetsTheSpeedPageThenPage05InSixByteCommandsAndReadsThemBack)
{
    struct Case {
        std::int16_t speedCode, trackMode;
        std::uint16_t blockLength;
        std::uint8_t speedByte, density;
        std::int16_t readBack;
    };
    // Codes 0 to 2 go out unchanged and 6 goes out as 3. Code 3 goes out as 0xFF and reads back as
    // 6, so it does not survive the round trip. The density depends on the block length, and at
    // 2048 also on the track mode: 0x01 for mode 0, 0x81 for mode 2.
    const Case cases[] = {
        {0, 0, 2048, 0x00, 0x01, 0}, {1, 2, 2048, 0x01, 0x81, 1}, {2, 0, 2324, 0x02, 0x82, 2},
        {6, 0, 2352, 0x03, 0x04, 6}, {3, 0, 2048, 0xFF, 0x01, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speedCode);
        Dev_TEAC56S* d = openTeac();
        WriteParameters w = parameters(c.speedCode, true, true, 2);
        w.trackMode = c.trackMode;
        w.blockLength = c.blockLength;
        EXPECT_EQ(d->setWriteParameters(&w, 0), 0) << d->getErrorText();
        ASSERT_EQ(indicesOf(0x15).size(), 2u);
        EXPECT_TRUE(indicesOf(0x55).empty());
        EXPECT_EQ(cdbOf(0x15, 0), (Bytes{0x15, 0x10, 0, 0, 16, 0}));
        expectList(outOf(0x15, 0), 16, c.density, c.blockLength, {0x31, 0x02, c.speedByte, 0});
        EXPECT_EQ(cdbOf(0x15, 1), (Bytes{0x15, 0x10, 0, 0, 68, 0}));
        // 68 bytes are 4 + 8 + a page of 2 + 0x36 = 56. Byte 2 is 0x11, test write and
        // track-at-once: the requested underrun protection is not sent, and it reads back as 0
        // below.
        expectList(outOf(0x15, 1), 68, c.density, c.blockLength,
                   {0x05, 0x36, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 150});
        bus.clearLog();

        WriteParameters got{};
        ASSERT_EQ(d->getWriteParameters(0, &got), 0);
        EXPECT_EQ(cdbOf(0x1A, 0), (Bytes{0x1A, 0, 0x05, 0, 68, 0}));
        EXPECT_EQ(cdbOf(0x1A, 1), (Bytes{0x1A, 0, 0x31, 0, 16, 0}));
        EXPECT_EQ(got.speedCode, c.readBack);
        EXPECT_EQ(got.testWrite, 1);
        EXPECT_EQ(got.underrunProtection, 0);
        EXPECT_EQ(got.blockLength, c.blockLength);
        EXPECT_EQ(got.pauseSeconds, 2);
    }

    // A unit attention is no failure; any other ends the read.
    Dev_TEAC56S* d = openTeac();
    failWith(0x1A, 6, 0x28, 2);
    WriteParameters got{};
    EXPECT_EQ(d->getWriteParameters(0, &got), 0);
    failWith(0x1A, 3, 0x11, 1);
    EXPECT_NE(d->getWriteParameters(0, &got), 0);
}

TEST_F(TeacMmcRecorder, WritesATrackAtOnceTheMultimediaWay)
{
    struct Case {
        std::uint8_t kind, dataForm, track;
        std::uint32_t blockLength;
        std::uint8_t byte3, blockType, sessionFormat;
    };
    const Case cases[] = {
        {4, 0, 1, 2352, 0xC0, 0, 0x00},
        {0, 1, 1, 2048, 0xC4, 8, 0x00},
        {0, 2, 1, 2048, 0xC4, 10, 0x20},
        {0, 3, 2, 2324, 0xC4, 12, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << "/" << int(c.dataForm));
        Dev_TEAC56S* d = openTeac();
        // Four seconds would be 300 blocks, yet the page expected below has 150: writeTrack does
        // not take over the pause set here, unlike the generic recorder.
        const WriteParameters w = parameters(2, false, true, 4);
        ASSERT_EQ(d->setWriteParameters(&w, 0), 0);
        bus.clearLog();
        EXPECT_EQ(d->writeTrack(c.kind, c.dataForm, c.track, 0, 0, 0, 0, 0, 1), 0) << d->getErrorText();
        const auto rezero = indicesOf(0x01), select = indicesOf(0x15), info = indicesOf(0x52);
        ASSERT_EQ(rezero.size(), 1u);
        ASSERT_EQ(select.size(), 1u);
        ASSERT_EQ(info.size(), 1u);
        EXPECT_LT(rezero[0], select[0]);
        EXPECT_LT(select[0], info[0]);
        // The track's own form sets the block length, such as 2324 for mode 2 form 2, and the
        // density is 0 whatever the parameters sent before.
        expectList(outOf(0x15), 68, 0, c.blockLength,
                   {0x05, 0x36, 0x01, c.byte3, c.blockType, 0, 0, 0, c.sessionFormat, 0, 0, 0, 0, 0, 0, 150});
    }

    // Blocks go by plain WRITE(10), tracks close by a flush, the session by CLOSE polled.
    Dev_TEAC56S* d = openTeac();
    ASSERT_EQ(d->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(d->getNextWritableAddress(0, 0, 0, 0), 0);
    ASSERT_EQ(d->writeBlocks(0, 16, 0, 2048), 0) << d->getErrorText();
    EXPECT_EQ(cdbOf(0x2A), (Bytes{0x2A, 0, 0, 0, 0, 0, 0, 0, 16, 0})) << "no continuation flag";
    // The address moves on by the 16 blocks just written.
    EXPECT_EQ(d->getNextWritableAddress(0, 0, 0, 0), 16);
    EXPECT_EQ(d->closeTrack(0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(cdbOf(0x35), (Bytes{0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    FakeTime::sleeps().clear();
    EXPECT_EQ(d->fixation(0, 0, 0, 1), 0);
    EXPECT_EQ(cdbOf(0x5B), (Bytes{0x5B, 0, 0x02, 0, 0, 0x01, 0, 0, 0, 0}));
    EXPECT_EQ(FakeTime::sleeps(), (std::vector<std::uint32_t>{Dev_Generic_CRD_BP4::kFixationPollMs}));
    EXPECT_EQ(d->getFreeBlocks(), 0) << "a finalized disc has no room";
    EXPECT_TRUE(d->queryFlag46());

    Dev_TEAC56S* e = openTeac();
    failWith(0x5B, 5, 0x2C, 1);
    EXPECT_NE(e->fixation(0, 0, 0, 1), 0);
    EXPECT_TRUE(indicesOf(0x00).empty());
}

TEST_F(TeacMmcRecorder, DiscAtOnceSendsTheLongerPageTheSheetAndTheFirstPregap)
{
    Dev_TEAC56S* d = openTeac();
    TrackList tracks = oneTrack(1);
    ASSERT_TRUE(d->prepareDao(&tracks, 1)) << d->getErrorText();
    ASSERT_EQ(indicesOf(0x55).size(), 1u);
    // Disc-at-once goes through the 10-byte MODE SELECT, unlike this drive's other pages: an
    // 8-byte header and the 56-byte page, 64 in all, with no descriptor.
    EXPECT_EQ(cdbOf(0x55), (Bytes{0x55, 0x10, 0, 0, 0, 0, 0, 0, 64, 0}));
    const Bytes list = outOf(0x55);
    ASSERT_EQ(list.size(), 64u);
    EXPECT_EQ(Bytes(list.begin() + 8, list.begin() + 24),
              (Bytes{0x05, 0x36, 0x02, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))
        << "session-at-once, the disc closed whatever the caller asks, no underrun bit";
    EXPECT_EQ(outOf(0x5D), (Bytes{0x41, 0x00, 0x00, 0x01, 0, 0, 0, 0,  //
                                  0x41, 0x01, 0x00, 0x11, 0, 0, 0, 0,  //
                                  0x41, 0x01, 0x01, 0x11, 0, 0, 2, 0,  //
                                  0x41, 0xAA, 0x01, 0x01, 0, 0, 15, 25}));
    EXPECT_EQ(FakeTime::sleeps(), (std::vector<std::uint32_t>{3000, 5000}));
    const auto writes = indicesOf(0x2A);
    ASSERT_EQ(writes.size(), 15u);
    EXPECT_EQ(lbaOf(bus.logEntry(writes.front())), -150);
    EXPECT_EQ(count10(bus.logEntry(writes.front())), 10u);
    EXPECT_TRUE(d->endDao(&tracks));
    EXPECT_EQ(entries(0x35).size(), 1u);

    // An empty list sends nothing; a refused sheet ends the run with its status kept.
    Dev_TEAC56S* e = openTeac();
    TrackList empty;
    EXPECT_FALSE(e->prepareDao(&empty, 0));
    EXPECT_EQ(bus.logCount(), 0);
    failWith(0x5D, 5, 0x26, 1);
    EXPECT_FALSE(e->prepareDao(&tracks, 0));
    EXPECT_EQ(bus.logEntry(bus.logCount() - 1).opcode, 0x5D);
    EXPECT_NE(e->lastStatus(), 0);
}

} // namespace
