// The recording-control commands and waits against a virtual CD-RW: the CDBs and time-outs
// as the module logged them, the time-outs put back, the waits on a fake clock, the reports
// of failures, and the final-session test over a session and track of the test's own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "device/DriverCommand.h"
#include "device/SenseInfo.h"
#include "driver/RecordingCommands.h"
#include "driver/RecordingWaits.h"
#include "drives/Dev_ATAPIRecorder.h"
#include "tests/driver/RecordingDriveTest.h"
#include "tests/support/CDRStub.h"
#include "tests/support/SessionStubs.h"

namespace {

using namespace recordingtest;
using RecordingCommands = RecordingDriveTest;

TEST_F(RecordingCommands, CloseAndReserveCommandsCarryFunctionTrackAndSize)
{
    orbxtest::TrackStub track;
    track.number = 7;
    orbxtest::SessionStub session;
    session.number = 3;
    struct Case {
        const char* name;
        std::function<bool(DriverContext*)> send;
        Bytes cdb;
    };
    const std::vector<Case> cases = {
        {"function masked to 3 bits, 16-bit track", [](DriverContext* c) { return MMCCloseTrackSession(c, 0x0D, 0x1234, 420); },
         cdb10({0x5B, 0x00, 0x05, 0x00, 0x12, 0x34})},
        {"immediate", [](DriverContext* c) { return MMCCloseTrackSessionImmed(c, 2, 0); }, cdb10({0x5B, 0x01, 0x02})},
        {"track object", [&](DriverContext* c) { return MMCCloseTrackOf(c, &track, 420); },
         cdb10({0x5B, 0x00, 0x01, 0x00, 0x00, 0x07})},
        {"no track object", [](DriverContext* c) { return MMCCloseTrackOf(c, nullptr, 420); }, cdb10({0x5B, 0x00, 0x01})},
        {"track object, immediate", [&](DriverContext* c) { return MMCCloseTrackImmedOf(c, &track); },
         cdb10({0x5B, 0x01, 0x01, 0x00, 0x00, 0x07})},
        {"session object", [&](DriverContext* c) { return MMCCloseSessionOf(c, &session, 420); },
         cdb10({0x5B, 0x00, 0x02, 0x00, 0x00, 0x03})},
        {"session object, immediate", [&](DriverContext* c) { return MMCCloseSessionImmedOf(c, &session); },
         cdb10({0x5B, 0x01, 0x02, 0x00, 0x00, 0x03})},
        {"no session object, immediate", [](DriverContext* c) { return MMCCloseSessionImmedOf(c, nullptr); },
         cdb10({0x5B, 0x01, 0x02})},
        {"reserve", [](DriverContext* c) { return MMCReserveTrack(c, 0x01020304); },
         cdb10({0x53, 0, 0, 0, 0, 0x01, 0x02, 0x03, 0x04})},
    };
    // The drive takes every close and reservation: only the commands are looked at here.
    ASSERT_TRUE(answer(0x5B, {}));
    ASSERT_TRUE(answer(0x53, {}));
    const std::uint32_t ownTimeout = timeoutOf(0x5B);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus.clearLog();
        EXPECT_TRUE(c.send(context()));
        ASSERT_EQ(bus.logCount(), 1);
        EXPECT_EQ(bus.logEntry(0).cdbBytes(), c.cdb);
        EXPECT_EQ(timeoutOf(0x5B), ownTimeout);
    }
    EXPECT_EQ(track.count, 1);
    EXPECT_EQ(session.count, 1);
    EXPECT_FALSE(reportedScsiError());
}

TEST_F(RecordingCommands, ARefusedCloseOrReserveIsReportedAndFails)
{
    refuse(0x5B);
    refuse(0x53);
    EXPECT_FALSE(MMCCloseTrackSession(context(), 1, 1, 420));
    EXPECT_EQ(messages.texts.size(), 2u);  // the CDB, then the sense
    EXPECT_TRUE(reportedScsiError());
    messages.clear();
    EXPECT_FALSE(MMCReserveTrack(context(), 100));
    EXPECT_TRUE(reportedScsiError());
    // The caller's time-out held for the one command only.
    EXPECT_EQ(timeoutOf(0x5B), 240u);
}

TEST_F(RecordingCommands, ImmediateCloseAndFlushWaitThroughNotReadyButNotThroughOtherErrors)
{
    struct Case {
        const char* name;
        std::uint8_t opcode;
        std::uint8_t key, asc, ascq;
        bool result;
        std::size_t sends = 1;  // of the command
    };
    const Case cases[] = {
        {"close, not ready", 0x5B, 2, 0x04, 0x08, true},
        {"close, illegal request", 0x5B, 5, 0x24, 0x00, false},
        // A flush refused while the drive is busy was not started: it goes out again.
        {"flush, long write in progress", 0x35, 2, 0x04, 0x08, true, 2},
        {"flush, not ready without a cause", 0x35, 2, 0x04, 0x00, true},
        {"flush, illegal request", 0x35, 5, 0x24, 0x00, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus.clearFaults();
        bus.clearLog();
        messages.clear();
        inject(c.opcode, FaultKind::Sense, c.key, c.asc, c.ascq, 1);
        const bool done = c.opcode == 0x5B ? MMCCloseTrackSessionImmedWait(context(), 2, 0, 20, nullptr, nullptr)
                                           : MMCSynchronizeCacheImmedWait(context(), 30, nullptr, nullptr);
        EXPECT_EQ(done, c.result);
        EXPECT_EQ(bus.logEntry(0).cdbBytes()[1], c.opcode == 0x5B ? 0x01 : 0x02);  // Immed
        if (c.result) {
            std::vector<int> sent(c.sends, c.opcode);
            sent.insert(sent.end(), {0x00, 0x51});  // ready, disc information read
            EXPECT_EQ(opcodes(), sent);
            EXPECT_FALSE(reportedScsiError());
        } else {
            EXPECT_EQ(opcodes(), (std::vector<int>{c.opcode}));
            EXPECT_EQ(scsiErrorReports(), 1);  // one report, not two
        }
    }
}

// A drive still busy when the flush's time-out has passed never took it: the wait fails with
// its report instead of waiting for a unit that is ready without having flushed.
TEST_F(RecordingCommands, AFlushStillRefusedAsBusyPastItsTimeOutFailsTheWait)
{
    context()->recorder->setCommandTimeout(0x35, 1);
    inject(0x35, FaultKind::Sense, 2, 0x04, 0x08, 100000);
    EXPECT_FALSE(MMCSynchronizeCacheImmedWait(context(), 30, nullptr, nullptr));
    const std::vector<int> sent = opcodes();
    EXPECT_GT(sent.size(), 2u);
    EXPECT_EQ(sent, std::vector<int>(sent.size(), 0x35)) << "no wait for the unit";
    EXPECT_GE(g_nowMs, 1000);
    EXPECT_LE(g_nowMs, 1100);
    EXPECT_EQ(scsiErrorReports(), 1);
}

TEST_F(RecordingCommands, UnitReadyWaitPollsOnceASecondWithTheDrivesProgress)
{
    ASSERT_EQ(timeoutOf(0x00), 240u);
    inject(0x00, FaultKind::NotReadyProgress, 2, 0x04, 0x07, 3, 0x4000, 0x4000);
    SenseInfo record{9, 9, 9, 9};
    EXPECT_EQ(WaitForUnitReady(context(), 60000, recordPercent, nullptr, &record), kUnitReady);
    EXPECT_EQ(opcodes(), (std::vector<int>{0x00, 0x00, 0x00, 0x00, 0x51}));
    EXPECT_EQ(g_percents, (std::vector<double>{25.0, 50.0, 75.0}));
    EXPECT_EQ(g_sleeps, (std::vector<std::uint32_t>{1000, 1000, 1000}));
    EXPECT_EQ(record.key, 0);
    EXPECT_EQ(record.asc, 0);
    EXPECT_EQ(record.progress, 0);
    // The drive's own time-out afterwards on both drive objects.
    EXPECT_EQ(timeoutOf(0x00), 240u);
    EXPECT_EQ(readerTimeoutOf(0x00), 240u);
}

TEST_F(RecordingCommands, UnitReadyWaitEndsAtOnceOnDriveErrorsAndAfterItsTime)
{
    struct Case {
        const char* name;
        std::uint8_t key, asc, ascq;
        int result;
        int sendsPerPoll = 1;
    };
    const Case cases[] = {
        {"medium not present, even with NOT READY", 2, 0x3A, 0x00, kUnitDriveError},
        {"hardware error", 4, 0x08, 0x00, kUnitDriveError},
        {"becoming ready for ever", 2, 0x04, 0x01, kUnitTimeout},
        // Each poll is sent again after the unit attention as often as any command.
        {"unit attention for ever", 6, 0x29, 0x00, kUnitTimeout, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus.clearFaults();
        bus.clearLog();
        g_sleeps.clear();
        g_nowMs = 0;
        inject(0x00, FaultKind::Sense, c.key, c.asc, c.ascq, 1000);
        SenseInfo record{9, 9, 9, 9};
        EXPECT_EQ(WaitForUnitReady(context(), 5000, nullptr, nullptr, &record), c.result);
        if (c.result == kUnitDriveError) {
            EXPECT_EQ(bus.logCount(), 1);
            EXPECT_TRUE(g_sleeps.empty());
            EXPECT_EQ(record.key, c.key);
            EXPECT_EQ(record.asc, c.asc);
        } else {
            EXPECT_GT(g_nowMs, 5000);
            EXPECT_LE(g_nowMs, 6000);
            EXPECT_EQ(bus.logCount(), 6 * c.sendsPerPoll);  // no REQUEST SENSE without a callback
            EXPECT_EQ(record.key, 0);
        }
        EXPECT_EQ(timeoutOf(0x00), 240u);
    }
}

TEST_F(RecordingCommands, UnitReadyWaitAsksRequestSenseWhenThePollCarriesNoProgress)
{
    inject(0x00, FaultKind::Sense, 2, 0x04, 0x07, 1);
    EXPECT_EQ(WaitForUnitReady(context(), 60000, recordPercent, nullptr, nullptr), kUnitReady);
    EXPECT_EQ(opcodes(), (std::vector<int>{0x00, 0x03, 0x00, 0x51}));
    ASSERT_EQ(g_percents.size(), 1u);
    EXPECT_LT(g_percents[0], 0);  // none known
}

TEST_F(RecordingCommands, SessionCompleteWaitReadsTheStateOfTheLastSession)
{
    struct Case {
        const char* name;
        std::uint8_t state;  // byte 2
        std::uint32_t timeoutMs;
        bool result;
        int reads;
    };
    const Case cases[] = {
        {"complete", 0x0E, 10000, true, 1},
        {"empty", 0x00, 10000, true, 1},
        {"damaged", 0x08, 10000, false, 1},
        {"incomplete until the time runs out", 0x05, 3000, false, 3},
        {"no time", 0x0E, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus.clearLog();
        g_nowMs = 0;
        Bytes info(34, 0);
        info[1] = 32;
        info[2] = c.state;
        ASSERT_TRUE(answer(0x51, info));
        EXPECT_EQ(MMCWaitSessionComplete(context(), c.timeoutMs), c.result);
        EXPECT_EQ(bus.logCount(), c.reads);
    }
}

TEST_F(RecordingCommands, CloseSessionWaitsBrieflyAndReadsTheDiscInformation)
{
    ASSERT_TRUE(answer(0x5B, {}));
    EXPECT_TRUE(MMCCloseSession(context()));
    const auto all = cdbs();
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all.front(), cdb10({0x5B, 0x00, 0x02}));
    EXPECT_EQ(all[1][0], 0x00);
    EXPECT_EQ(all.back()[0], 0x51);
    EXPECT_EQ(timeoutOf(0x00), 240u);
}

TEST_F(RecordingCommands, SynchronizeCacheRunsUnderTheCallersTimeOutAndPutsItBack)
{
    EXPECT_TRUE(MMCSynchronizeCache(media(kCdRw), 1800));
    ASSERT_GE(bus.logCount(), 2);
    EXPECT_EQ(bus.logEntry(0).cdbBytes(), cdb10({0x35}));
    EXPECT_EQ(opcodes().back(), 0x51);
    EXPECT_EQ(timeoutOf(0x35), 240u);
    EXPECT_EQ(readerTimeoutOf(0x35), 240u);

    // A refused flush: false without a report, the time-out back all the same.
    bus.clearLog();
    messages.clear();
    refuse(0x35);
    EXPECT_FALSE(MMCSynchronizeCache(media(kCdRw), 1800));
    EXPECT_EQ(bus.logCount(), 1);
    EXPECT_FALSE(reportedScsiError());
    EXPECT_EQ(timeoutOf(0x35), 240u);
    EXPECT_EQ(readerTimeoutOf(0x35), 240u);
}

TEST_F(RecordingCommands, ImmediateSynchronizeCacheWaitsForTheBuffer)
{
    EXPECT_TRUE(MMCSynchronizeCacheImmed(media(kCdRw), 120, recordPercent, nullptr));
    EXPECT_EQ(bus.logEntry(0).cdbBytes(), cdb10({0x35, 0x02}));
    EXPECT_EQ(opcodes().back(), 0x51);
    bus.clearLog();
    refuse(0x35);
    EXPECT_FALSE(MMCSynchronizeCacheImmed(media(kCdRw), 120, nullptr, nullptr));
    EXPECT_EQ(bus.logCount(), 1);
}

TEST_F(RecordingCommands, FlushRecorderFramesTheDriveClassFlushWithItsMessages)
{
    orbxtest::TrackStub track;
    track.number = 2;
    track.type = 3;
    for (orbx::ITrack* t : {static_cast<orbx::ITrack*>(&track), static_cast<orbx::ITrack*>(nullptr)}) {
        bus.clearLog();
        messages.clear();
        EXPECT_TRUE(FlushRecorder(context(), t, true));
        EXPECT_EQ(messages.ids, (std::vector<std::int32_t>{57, 58}));
        EXPECT_EQ(messages.pairs.front(), (std::pair<std::int32_t, std::int32_t>{1, 2}));
        // The ATAPI class flushes with SYNCHRONIZE CACHE twice.
        EXPECT_EQ(opcodes(), (std::vector<int>{0x35, 0x35}));
    }
}

TEST_F(RecordingCommands, FlushRecorderFailsWhenTheDriveClassFlushFails)
{
    struct Case {
        const char* name;
        std::uint8_t key, asc, ascq;
        std::uint32_t count;  // SYNCHRONIZE CACHE commands that fail
        bool flushed;
    };
    // The ATAPI class answers its second SYNCHRONIZE CACHE.
    const Case cases[] = {
        {"medium error on both", 3, 0x0C, 0x00, 2, false},
        {"hardware error on both", 4, 0x44, 0x00, 2, false},
        {"the first alone", 3, 0x0C, 0x00, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus.clearFaults();
        bus.clearLog();
        messages.clear();
        fail(0x35, FaultKind::Sense, c.key, c.asc, c.ascq, c.count);
        EXPECT_EQ(FlushRecorder(context(), nullptr, false), c.flushed);
        EXPECT_EQ(opcodes(), (std::vector<int>{0x35, 0x35}));
        // No "Cache flushed" after a failed flush; its sense stays for the caller's report.
        std::vector<std::int32_t> flushMessages;
        for (std::int32_t id : messages.ids)
            if (id == 57 || id == 58)
                flushMessages.push_back(id);
        EXPECT_EQ(flushMessages, c.flushed ? (std::vector<std::int32_t>{57, 58}) : (std::vector<std::int32_t>{57}));
        if (!c.flushed) {
            SenseInfo sense;
            GetSenseInfo(context(), &sense);
            EXPECT_EQ(sense.key, c.key);
            EXPECT_EQ(sense.asc, c.asc);
        }
    }
    bus.clearFaults();

    // A class without a flush of its own sends nothing, and nothing failed.
    ScsiDevice plain{&orbx::scsiManager()};
    ScsiDevice* own = context()->recorder;
    context()->recorder = &plain;
    bus.clearLog();
    EXPECT_TRUE(FlushRecorder(context(), nullptr, false));
    context()->recorder = own;
    EXPECT_TRUE(opcodes().empty());
}

// A recorder class that keeps what its flush was asked.
class FlushSpy final : public Dev_ATAPIRecorder {
public:
    using Dev_ATAPIRecorder::Dev_ATAPIRecorder;
    std::int32_t closeTrack(std::uint8_t a, std::uint8_t b, std::uint8_t track, std::uint32_t last, std::uint8_t mode,
                            std::uint8_t sixth) override
    {
        calls.push_back({a, b, track, last, mode, sixth});
        return 0;
    }
    std::vector<std::vector<std::uint32_t>> calls;
};

TEST_F(RecordingCommands, FlushRecorderHandsTheDriveClassTheTrackAndItsWriteMode)
{
    FlushSpy spy{&orbx::scsiManager()};
    ScsiDevice* own = context()->recorder;
    context()->recorder = &spy;
    orbxtest::TrackStub audio;
    audio.number = 4;
    audio.type = 3;
    orbxtest::TrackStub data;
    data.number = 9;
    data.type = 2;
    FlushRecorder(context(), &audio, true);
    FlushRecorder(context(), &data, false);
    FlushRecorder(context(), nullptr, true);
    context()->recorder = own;
    using Call = std::vector<std::uint32_t>;
    EXPECT_EQ(spy.calls, (std::vector<Call>{{1, 1, 4, 1, 4, 1}, {1, 1, 9, 0, 0, 1}, {1, 1, 0, 1, 0, 1}}));
}

TEST_F(RecordingCommands, FormatWaitSendsTheDescriptorWithImmedThenWaits)
{
    const std::uint8_t descriptor[8] = {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_TRUE(MMCFormatUnitWait(context(), descriptor, 80, nullptr, nullptr));
    const auto all = log();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0].cdbBytes(), (Bytes{0x04, 0x11, 0, 0, 0, 0}));
    EXPECT_EQ(bus.logDataOut(0), (Bytes{0x00, 0x82, 0x00, 0x08, 0x00, 0x00, 0x01, 0x00, 0, 0, 0, 0}));
    EXPECT_EQ(all[1].opcode, 0x00);
    EXPECT_EQ(timeoutOf(0x04), 240u);

    bus.clearLog();
    inject(0x04, FaultKind::Sense, 5, 0x26, 0x00, 1);
    EXPECT_FALSE(MMCFormatUnitWait(context(), descriptor, 80, nullptr, nullptr));
    EXPECT_EQ(opcodes(), (std::vector<int>{0x04}));
}

TEST_F(RecordingCommands, OpcRunsWhenTheDiscListsTablesOrWhenForced)
{
    struct Case {
        const char* name;
        std::uint8_t opcTables;
        bool force;
        bool sendsOpc;
    };
    const Case cases[] = {
        {"no tables, if needed", 0, false, false},
        {"no tables, forced", 0, true, true},
        {"one table, if needed", 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus.clearLog();
        Bytes info(42, 0);
        info[1] = 40;  // 34 bytes and one 8-byte table
        info[33] = c.opcTables;
        ASSERT_TRUE(answer(0x51, info));
        EXPECT_TRUE(c.force ? MMCPerformOPCForced(context()) : MMCPerformOPCIfNeeded(context()));
        const auto all = cdbs();
        ASSERT_EQ(all.size(), c.sendsOpc ? 3u : 2u);
        EXPECT_EQ(all[0], cdb10({0x51, 0, 0, 0, 0, 0, 0, 0, 34}));
        EXPECT_EQ(all[1], cdb10({0x51, 0, 0, 0, 0, 0, 0, 0, 40}));
        if (c.sendsOpc) {
            EXPECT_EQ(all[2], cdb10({0x54, 0x01}));
        }
    }
    bus.setReply(0, 0, 0x51, nullptr, -1);
    refuse(0x51);
    messages.clear();
    EXPECT_FALSE(MMCPerformOPCForced(context()));
    EXPECT_TRUE(reportedScsiError());
}

// A disc of the test's own: its session count and finalize flag.
class FinalDisc final : public orbxtest::CDRStub {
public:
    std::int32_t GetSessionCount() override { return sessions; }
    bool IsFinalized() override { return finalize; }
    std::int32_t sessions = 2;
    bool finalize = true;
};

TEST(FinalSession, IsTheLastSessionOfADiscToBeFinalized)
{
    struct Case {
        std::int32_t number, sessions;
        bool finalize, result;
    };
    const Case cases[] = {{2, 2, true, true}, {1, 2, true, false}, {2, 2, false, false}, {3, 2, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number * 100 + c.sessions * 10 + c.finalize);
        auto* disc = new FinalDisc;
        disc->sessions = c.sessions;
        disc->finalize = c.finalize;
        orbxtest::SessionStub session;
        session.number = c.number;
        session.disc = disc;
        orbxtest::TrackStub track;
        track.session = &session;
        EXPECT_EQ(IsLastSessionToFinalize(&session), c.result);
        EXPECT_EQ(IsLastSessionToFinalizeOf(&track), c.result);
        // Every reference taken is given back.
        EXPECT_EQ(session.count, 1);
        EXPECT_EQ(disc->Release(), 0);
    }
    EXPECT_FALSE(IsLastSessionToFinalize(nullptr));
    EXPECT_FALSE(IsLastSessionToFinalizeOf(nullptr));
    orbxtest::TrackStub orphan;
    EXPECT_FALSE(IsLastSessionToFinalizeOf(&orphan));
}

} // namespace
