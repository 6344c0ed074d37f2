// The ends of a DVD+R write against a virtual DVD+R: the retried close, the closing
// alternatives with their progress shares and fall-backs, and the layer steps that run only
// before the first and final session of a dual-layer disc.
#include <gtest/gtest.h>

#include "device/MmcDiscInfo.h"
#include "orbx/ISession.h"
#include "driver/DvdPlusClosing.h"
#include "orbx/WriteOptions.h"
#include "tests/driver/RecordingDriveTest.h"
#include "tests/support/CDRStub.h"
#include "tests/support/SessionStubs.h"

namespace {

using namespace recordingtest;

// An open session of one written track on a DVD+R, closed or finalized by the tests.
constexpr const char* kOpenDvdPlusR =
    "Medium=DVD+R\nStatus=appendable\nLastSession=open\nImmediatePolls=0\nTracks=1\n"
    "[Adapter0.Target0.Track1]\nSize=32\nWritten=32\nState=open\n";

// Stands for the disc that the closing code asks whether to finalize. The defaults, one session
// and finalize set, make a test that changes nothing end in a finalize. It is made with new and
// given up through Release, whereas the session and its track are plain members of the fixture.
class Disc final : public orbxtest::CDRStub {
public:
    std::int32_t GetSessionCount() override { return sessions; }
    bool IsFinalized() override { return finalize; }
    std::int32_t sessions = 1;
    bool finalize = true;
};

// A session of one track.
class OneTrackSession final : public orbxtest::SessionStub {
public:
    std::int32_t GetTrackCount() override { return 1; }
    // Any index gives the same track. The reference is added before the pointer is handed out, so
    // a caller that releases what it got leaves the member's count balanced.
    orbx::ITrack* GetTrack(std::int32_t) override
    {
        track.AddRef();
        return &track;
    }
    std::int64_t GetLength() override { return length; }
    orbxtest::TrackStub track;
    std::int64_t length = 0;
};

// Reads a big-endian 32-bit field. Each byte that moves far is widened to unsigned first, because
// a byte of 0x80 or more shifted by 24 as a plain int would reach the sign bit. The bytes 00 16 E3
// 60 give 1500000.
std::uint32_t be32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

class DvdPlusClosing : public RecordingDriveTest {
protected:
    // May be called many times in one test, once for each case. It replaces the disc and empties
    // the list of sleeps, but the number and length a test stored in the session stay as they
    // were. A failed ASSERT in here leaves only this helper, not the test that called it.
    void loadDvd(const std::string& section)
    {
        ASSERT_TRUE(load({section}));
        BindDriverContext(context(), &kMmcDvdDriver);
        // A disc from an earlier load in the same test is given up here; the last one is left to
        // TearDown.
        if (disc)
            disc->Release();
        disc = new Disc;
        session.disc = disc;
        session.track.session = &session;
        g_sleeps.clear();
    }
    void TearDown() override
    {
        if (disc)
            disc->Release();
        RecordingDriveTest::TearDown();
    }
    // Makes the drive answer the opcode with sense 2/04/07, operation in progress, for count
    // commands after letting the first skip of them through. The skip lets a test pick which of
    // several waits sees the progress.
    void notReady(int opcode, std::uint32_t count, std::uint32_t skip = 0)
    {
        FaultSpec f;
        f.opcode = static_cast<std::uint32_t>(opcode);
        f.kind = FaultKind::NotReadyProgress;
        f.key = 2, f.asc = 0x04, f.ascq = 0x07;
        f.count = count;
        f.skip = skip;
        f.progressStart = 0x8000;  // half done
        ASSERT_TRUE(bus.injectFault(0, 0, f));
    }
    std::vector<Bytes> closes() { return cdbsOf(0x5B); }
    // Collects what was sent with each command of the opcode, in log order. The loop runs by index
    // because the bus hands out the data by position in the whole log, not by position among the
    // matching commands.
    std::vector<Bytes> sent(int opcode)
    {
        std::vector<Bytes> all;
        const auto entries = log();
        for (int i = 0; i < static_cast<int>(entries.size()); ++i)
            if (entries[i].opcode == opcode) {
                Bytes data(entries[i].dataOutLength);
                bus.dataOut(i, data.data(), static_cast<int>(data.size()));
                all.push_back(data);
            }
        return all;
    }
    std::uint8_t discStatus()
    {
        std::uint8_t* di = nullptr;
        EXPECT_TRUE(MMCReadDiscInformation(context(), &di, false, true));
        // The low two bits of byte 2 are the disc status: 1 is appendable, 2 is complete. A
        // missing reply gives 0xFF, which two bits cannot hold, so it cannot be mistaken for a
        // status.
        const std::uint8_t status = di ? di[2] & 0x03 : 0xFF;
        FreeReply(di);
        return status;
    }
    MediaObject* plusR() { return media(kDvdPlusR); }

    Disc* disc = nullptr;
    OneTrackSession session;
};

TEST_F(DvdPlusClosing, CloseWithRetrySleepsOnlyWhileTheDriveIsNotReady)
{
    struct Case {
        int attempts;
        bool illegal;           // the close is refused instead
        std::uint32_t notReady;  // answers before the drive takes it
        bool result;
        std::size_t commands, sleeps;
    };
    // With ten attempts and four not-ready answers the fifth command is taken: five commands, four
    // sleeps. With three attempts and five such answers all three fail, with sleeps only between
    // them. Zero attempts send nothing and count as failure.
    const Case cases[] = {
        {10, false, 4, true, 5, 4},
        {10, true, 0, false, 1, 0},
        {3, false, 5, false, 3, 2},  // every attempt used, no sleep after the last
        {1, false, 0, true, 1, 0},
        {0, false, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attempts << " " << c.illegal << " " << c.notReady);
        loadDvd(kOpenDvdPlusR);
        // The refusal is injected for one command only, so a second attempt would succeed. The
        // expected false with a single command therefore shows that an illegal request is not
        // retried.
        if (c.illegal)
            inject(0x5B, FaultKind::Sense, 5, 0x24, 0, 1);
        if (c.notReady)
            notReady(0x5B, c.notReady);
        EXPECT_EQ(CloseWithRetry(context(), &session, true, true, c.attempts), c.result);
        EXPECT_EQ(closes().size(), c.commands);
        // One comparison checks both how often and how long the code slept: four sleeps must read
        // as four entries of 6000.
        EXPECT_EQ(g_sleeps, std::vector<std::uint32_t>(c.sleeps, 6000));
        for (const Bytes& cdb : closes())
            EXPECT_EQ(cdb, cdb10({0x5B, 0x01, 5})) << "finalize, Immed, track 0";
    }
    // A session close names the node's session and, without Immed, waits in the command.
    loadDvd(kOpenDvdPlusR);
    session.number = 1;
    EXPECT_TRUE(CloseWithRetry(context(), &session, false, false, 1));
    EXPECT_EQ(closes(), (std::vector<Bytes>{cdb10({0x5B, 0x00, 2, 0, 0, 1})}));
    EXPECT_EQ(discStatus(), 1) << "closed, still appendable";
}

TEST_F(DvdPlusClosing, EndSaoSharesTheProgressBetweenTrackAndSessionClose)
{
    struct Case {
        bool final;
        std::uint32_t skip;  // TEST UNIT READY polls before the one that reports half done
        double percent;
        std::uint8_t function, status;
    };
    // Each row's percentage is half of the step's share, added to where the share begins.
    // Finalizing gives 20 + 0.5 * 80 = 60. For a plain session close the two steps share evenly,
    // so half of the first is 25 and half of the second 75.
    const Case cases[] = {
        {true, 1, 10.0, 5, 2},  // the track close: 0-20 per cent
        {true, 2, 60.0, 5, 2},  // finalizing: 20-100
        {false, 1, 25.0, 2, 1},
        {false, 2, 75.0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.final << " " << c.skip);
        loadDvd(kOpenDvdPlusR);
        disc->finalize = c.final;
        session.track.number = 1;
        g_percents.clear();
        // The flush, the track close and the last close are each followed by a wait, and with
        // ImmediatePolls=0 a wait takes one poll. Skipping one poll passes the flush and lands in
        // the track close; skipping two lands in the last close.
        notReady(0x00, 1, c.skip);
        EXPECT_TRUE(EndDvdPlusSAO(plusR(), &session, recordPercent, nullptr));
        EXPECT_EQ(g_percents, std::vector<double>{c.percent});
        EXPECT_EQ(cdbsOf(0x35), (std::vector<Bytes>{cdb10({0x35, 0x02})}));
        // The track must be closed before its session. Both commands carry number 1 in their last
        // listed byte, even when the second one finalizes, unlike the finalize of CloseWithRetry,
        // which leaves it 0.
        EXPECT_EQ(closes(), (std::vector<Bytes>{cdb10({0x5B, 0x01, 1, 0, 0, 1}), cdb10({0x5B, 0x01, c.function, 0, 0, 1})}));
        EXPECT_EQ(discStatus(), c.status);
    }
}

TEST_F(DvdPlusClosing, EndTaoFinalizesOnlyTheLastSessionToBeFinalized)
{
    struct Case {
        std::int32_t sessions;
        bool finalize;
        std::uint8_t function;
    };
    // Function 5 needs both conditions: finalize set and a single session. Dropping finalize, or
    // counting a second session, turns the command into a session close with function 2.
    for (const Case c : {Case{1, true, 5}, Case{1, false, 2}, Case{2, true, 2}}) {
        loadDvd(kOpenDvdPlusR);
        disc->sessions = c.sessions;
        disc->finalize = c.finalize;
        MediaObject* m = plusR();
        // Pins the table entry first, so the call through the table below is known to exercise
        // CloseDvdPlusSession.
        ASSERT_EQ(m->table->endTao, CloseDvdPlusSession);
        EXPECT_TRUE(m->table->endTao(m, &session, nullptr, nullptr));
        EXPECT_EQ(cdbsOf(0x35), (std::vector<Bytes>{cdb10({0x35})})) << "the flush waits in the command";
        EXPECT_EQ(closes(), (std::vector<Bytes>{cdb10({0x5B, 0x01, c.function})})) << c.sessions << c.finalize;
    }
}

TEST_F(DvdPlusClosing, RefusedFinalizeFallsBackOrStillWaits)
{
    // With fallback a refused finalize becomes a session close: the disc stays appendable.
    loadDvd(kOpenDvdPlusR);
    inject(0x5B, FaultKind::Sense, 5, 0x2C, 0, 1);
    // The first of the three flags permits the fallback; it is the only argument that differs from
    // the failing call further down. The fault is used up by the finalize, so the session close
    // that follows is accepted.
    EXPECT_TRUE(CloseSessionOrFinalize(plusR(), &session, nullptr, nullptr, true, true, false));
    EXPECT_EQ(closes(), (std::vector<Bytes>{cdb10({0x5B, 0x01, 5}), cdb10({0x5B, 0x01, 2, 0, 0, 1})}));
    EXPECT_EQ(discStatus(), 1);
    // The refusal stays reported although the call as a whole succeeded.
    EXPECT_TRUE(reportedScsiError());
    // Without it the operation fails there.
    loadDvd(kOpenDvdPlusR);
    inject(0x5B, FaultKind::Sense, 5, 0x2C, 0, 1);
    EXPECT_FALSE(CloseSessionOrFinalize(plusR(), &session, nullptr, nullptr, false, true, false));
    EXPECT_EQ(closes().size(), 1u);

    // FinalizeOrCloseSession waits for the drive after a refused finalize, not after a refused
    // session close.
    loadDvd(kOpenDvdPlusR);
    inject(0x5B, FaultKind::Sense, 5, 0x2C, 0, 1);
    // This form finalizes with function 6 and without Immed. The refused command does not make the
    // call fail: the result is true once the wait has gone through.
    EXPECT_TRUE(FinalizeOrCloseSession(plusR(), &session, nullptr, nullptr));
    EXPECT_EQ(closes(), (std::vector<Bytes>{cdb10({0x5B, 0x00, 6})}));
    EXPECT_NE(opcodes().back(), 0x5B) << "the unit-ready wait came after it";
    loadDvd(kOpenDvdPlusR);
    disc->finalize = false;
    inject(0x5B, FaultKind::Sense, 5, 0x2C, 0, 1);
    EXPECT_FALSE(FinalizeOrCloseSession(plusR(), &session, nullptr, nullptr));
    EXPECT_EQ(closes(), (std::vector<Bytes>{cdb10({0x5B, 0x00, 2})}));
    EXPECT_EQ(opcodes().back(), 0x5B) << "nothing after the refused close";
}

TEST_F(DvdPlusClosing, RefusedCloseIsMendedByPaddingLayerZeroToItsCompatibleEnd)
{
    loadDvd("Medium=DVD+R\nStatus=appendable\nLastSession=open\nImmediatePolls=0\nTracks=1\n"
            "[Adapter0.Target0.Track1]\nSize=1000\nWritten=32\nState=open\n");
    session.length = 16;  // with the 16 blocks after it, the data ends at 32
    // The invisible track: next writable address 32, read compatibility address 64.
    Bytes track(40);
    // Reply layout: byte 1 is the length of what follows the two length bytes (40 - 2), byte 7 bit
    // 0 marks the next writable address as valid, bytes 12-15 hold that address and bytes 36-39
    // the read compatibility address. Both addresses fit in their last byte.
    track[1] = 38;
    track[2] = 1;
    track[7] = 0x01;
    track[15] = 32;
    track[39] = 64;
    ASSERT_TRUE(answer(0x52, track));
    // Only the first close is refused, so the second one, sent after the padding, shows whether
    // the repair led to a closed disc.
    inject(0x5B, FaultKind::Sense, 5, 0x2C, 0, 1);
    EXPECT_TRUE(PadAndCloseSession(plusR(), &session, nullptr, nullptr, true, false));
    const auto sends = sent(0xBF);
    ASSERT_EQ(sends.size(), 1u) << "layer 0 moved down to the compatible end";
    EXPECT_EQ(be32(sends[0].data() + 8), 64u);
    // The gap from 32 to 64 is 32 blocks, which makes two writes of 16, at 32 and 48. Bytes 2-5 of
    // the command are the address and bytes 7-8 the block count.
    std::vector<std::uint32_t> writes;
    for (const Bytes& cdb : cdbsOf(0x2A)) {
        writes.push_back(be32(cdb.data() + 2));
        EXPECT_EQ(cdb[7] << 8 | cdb[8], 16);
    }
    EXPECT_EQ(writes, (std::vector<std::uint32_t>{32, 48})) << "zero blocks from the data's end up to 64";
    for (const Bytes& data : sent(0x2A))
        EXPECT_EQ(data, Bytes(data.size(), 0));
    EXPECT_EQ(closes(), (std::vector<Bytes>{cdb10({0x5B, 0x01, 5}), cdb10({0x5B, 0x01, 5})}));
    EXPECT_EQ(discStatus(), 2);

    // Data already past the compatible end: nothing to pad, the refusal stands.
    loadDvd(kOpenDvdPlusR);
    // The data now ends at 100 + 16 = 116, beyond the compatible end of 16, so no write may be
    // sent and the first refusal decides the result.
    session.length = 100;
    track[39] = 16;
    ASSERT_TRUE(answer(0x52, track));
    inject(0x5B, FaultKind::Sense, 5, 0x2C, 0, 1);
    EXPECT_FALSE(PadAndCloseSession(plusR(), &session, nullptr, nullptr, true, false));
    EXPECT_TRUE(cdbsOf(0x2A).empty());
}

TEST_F(DvdPlusClosing, LayerStepsRunOnlyForTheFirstAndFinalSession)
{
    struct Case {
        const char* medium;
        std::int32_t number, sessions;
        bool finalize;
        std::uint64_t length, layerBreak;
        int format;             // of the SEND DISC STRUCTURE, 0: none sent
        std::uint32_t value;
    };
    // A layer break of 0 splits the length in half: 3000000 gives 1500000. A given break is
    // rounded up to a whole block of 16 sectors: 1000003 becomes 62501 * 16 = 1000016, and 300001
    // becomes 300016. A boundary already set on the disc, a second session or an open end leaves
    // the step out.
    const Case cases[] = {
        {"DVD+R-DL", 1, 1, true, 3000000, 0, 0x20, 1500000},
        {"DVD+R-DL", 1, 1, true, 3000000, 1000003, 0x20, 1000016},
        {"DVD+R-DL", 2, 2, true, 3000000, 0, 0, 0},
        {"DVD+R-DL", 1, 1, false, 3000000, 0, 0, 0},
        {"DVD+R-DL\nLayerBoundarySet=1", 1, 1, true, 3000000, 0, 0, 0},
        {"DVD-R-DL", 1, 1, true, 1000000, 0, 0x21, 500000},
        {"DVD-R-DL", 1, 1, true, 1000000, 300001, 0x21, 300016},
        {"DVD-R-DL", 2, 2, true, 1000000, 0, 0, 0},
        {"DVD-R-DL", 1, 1, false, 1000000, 0, 0, 0},
        {"DVD-R-DL\nMiddleAreaSet=1", 1, 1, true, 1000000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.medium << " " << c.number << "/" << c.sessions << " " << c.finalize << " "
                                        << c.layerBreak);
        loadDvd(std::string("Medium=") + c.medium + "\n");
        disc->sessions = c.sessions;
        disc->finalize = c.finalize;
        session.number = c.number;
        session.length = static_cast<std::int64_t>(c.length);
        WriteOptions options{};
        options.layerBreak = c.layerBreak;
        // The character after "DVD" tells the two families apart. An extra setting follows the
        // medium's name after a line break, so it does not shift this position.
        const bool minusR = c.medium[3] == '-';
        const bool set = minusR ? DvdMinusRDlLayerStep(media(kDvdMinusRDl), &session, &options, false)
                                : DvdPlusRDlLayerStep(media(kDvdPlusRDl), &session, &options, false);
        EXPECT_EQ(set, c.format != 0);
        const auto sends = sent(0xBF);
        if (!c.format) {
            EXPECT_TRUE(sends.empty());
            continue;
        }
        ASSERT_EQ(sends.size(), 1u);
        // Byte 7 of the command is the format code. The address checked next sits at byte 8 of the
        // data, behind the four-byte header and four further bytes.
        EXPECT_EQ(cdbsOf(0xBF)[0][7], c.format);
        EXPECT_EQ(be32(sends[0].data() + 8), c.value);
    }
    EXPECT_FALSE(DvdPlusRDlLayerStep(media(kDvdPlusRDl), &session, nullptr, false)) << "no options";
}

TEST_F(DvdPlusClosing, DiscAtOnceStartOfADualLayerDiscSetsItsBoundaryFirst)
{
    struct Case {
        std::int32_t sessions;
        bool finalize;
        std::uint8_t multiSession;  // byte 3 bits 7-6 of the page sent
        bool boundary;
        std::int64_t sessionStart, trackStart;
        std::int32_t skipped;  // blocks of the session's data before its first track
    };
    // The skipped blocks are the track's start less the session's: 16 - 0 = 16, and 2608 - 2608 =
    // 0. Only the finalized single session sets a boundary, and only there are the multi-session
    // bits clear.
    for (const Case c : {Case{1, true, 0x00, true, 0, 16, 16}, Case{1, false, 0xC0, false, 0, 16, 16},
                         Case{2, false, 0xC0, false, 2608, 2608, 0}}) {
        SCOPED_TRACE(testing::Message() << c.sessions << " " << c.finalize);
        loadDvd("Medium=DVD+R-DL\nImmediatePolls=0\n");
        disc->sessions = c.sessions;
        disc->finalize = c.finalize;
        session.number = c.sessions;
        session.start = c.sessionStart;
        session.length = 3000000;
        session.track.start = c.trackStart;
        session.track.number = 1;
        WriteOptions options{};
        options.readMode = 3;
        MediaObject* m = media(kDvdPlusRDl);
        ASSERT_EQ(m->table->beginSao, BeginDvdPlusRDlSAO);
        EXPECT_TRUE(m->table->beginSao(m, &session, &options));
        const auto boundaries = sent(0xBF);
        ASSERT_EQ(boundaries.size(), c.boundary ? 1u : 0u);
        if (c.boundary) {
            EXPECT_EQ(be32(boundaries[0].data() + 8), 1500000u);
        }
        const auto pages = sent(0x55);
        // The header of this mode select is 8 bytes long and holds the length of the block
        // descriptors in bytes 6-7. Adding that length finds the page whether or not descriptors
        // were sent.
        ASSERT_EQ(pages.size(), 1u);
        // After the mode parameter header and its block descriptors.
        const std::uint8_t* page = pages[0].data() + 8 + (pages[0][6] << 8 | pages[0][7]);
        ASSERT_EQ(page[0] & 0x3F, 0x05);
        EXPECT_EQ(page[2] & 0x0F, 2) << "session at once";
        EXPECT_EQ(page[3] & 0xC0, c.multiSession);
        EXPECT_EQ(page[3] & 0x2F, 0x05) << "FP 0, track mode 5";
        EXPECT_EQ(page[14] << 8 | page[15], 0);
        EXPECT_TRUE(cdbsOf(0x53).empty()) << "no track reserved";
        EXPECT_EQ(context()->skipBlocks, c.skipped);
        EXPECT_EQ(context()->sectorLayout, 3);
        EXPECT_EQ(context()->firstWritePending, 1);
        EXPECT_EQ(context()->writeDataMode, 5);
    }
    EXPECT_FALSE(BeginDvdPlusSAO(plusR(), &session, nullptr, false)) << "no options";
}

} // namespace
