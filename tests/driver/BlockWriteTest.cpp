// "Write" on a blank virtual CD-R: the write commands as the module logged them with their
// data out, the retries by sense and by implementation, the reports of slow and failed writes,
// and the in-place rearrangements of the transfer buffer. Time is a fake clock in which every
// command the drive receives costs it one second where a test says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "orbx/IFeedback.h"
#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "device/DriverCommand.h"
#include "device/SectorCodes.h"
#include "driver/BlockWriteOps.h"
#include "driver/DriverContext.h"
#include "driver/MediaDriver.h"
#include "driver/OperationAlternatives.h"
#include "driver/SectorExpansion.h"
#include "drives/ScsiDevice.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"
#include "tests/device/VirtualBus.h"
#include "tests/driver/PostedMessages.h"
#include "tests/support/DrivePair.h"

namespace {

using devtest::FaultKind;
using devtest::FaultSpec;
using devtest::VirtualBus;
using drivertest::Posted;
using Bytes = std::vector<std::uint8_t>;
using WriteOp = bool (*)(MediaObject*, std::uint32_t, std::uint32_t, std::uint32_t, bool);

constexpr std::uint8_t kWrite10 = 0x2A;
constexpr std::uint8_t kWrite12 = 0xAA;  // the drive-class write of the test's recorder class
constexpr std::int64_t kClockBase = 4000000000LL * 1000000;  // a whole second

// The library's clock moves by secondsPerTry with each write attempt and, where a test says
// so, with the fake sleeps. The module's clock always follows the sleeps, so that a delayed
// command ends; the 2 ms polls while the module's worker runs in real time would otherwise
// make the library's seconds depend on the machine's load.
VirtualBus* g_bus = nullptr;
std::int64_t g_sleptMicros = 0;
bool g_sleepsMoveClock = false;
std::int64_t g_sleepScale = 1;  // library microseconds per microsecond slept
std::int64_t g_secondsPerTry = 0;
const std::uint32_t* g_tries = nullptr;
std::int64_t fakeClock()
{
    const std::int64_t attempts = g_tries ? *g_tries : 0;
    return kClockBase + (g_sleepsMoveClock ? g_sleptMicros : 0) + attempts * g_secondsPerTry * 1000000;
}
std::vector<std::uint32_t> g_sleeps;
void fakeSleep(std::uint32_t ms)
{
    g_sleeps.push_back(ms);
    g_sleptMicros += std::int64_t(ms) * 1000 * g_sleepScale;
    if (g_sleepScale > 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (g_bus)
        g_bus->advanceClock(ms);
    std::this_thread::yield();
}

std::string blankCdR(const std::string& extra = "")
{
    return "[Scenario]\nAdapters=1\n[Adapter0]\nIdentifier=VIRTUAL HA\nTargets=1\n"
           "MaxTransfer=1048576\n[Adapter0.Target0]\nVendor=EMUDRV\nProduct=VIRTUAL CDR\nRevision=1.00\nMedium=CD-R\nStatus=blank\n"
           "Image=cdr.img\n" +
           extra;
}

// Page 05 for raw data: track-at-once, data track, data block type 0 (2352 bytes).
std::string rawPage05()
{
    std::string hex = "Page05=05 36 41 04 00";
    for (int i = 5; i < 56; ++i)
        hex += i == 15 ? " 96" : " 00";
    return hex + "\n";
}

class BlockWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(messages.open());
        g_bus = &bus;
        g_sleptMicros = 0;
        g_sleepsMoveClock = false;
        g_sleepScale = 1;
        g_secondsPerTry = 0;
        g_tries = &context.writeTries;
        g_sleeps.clear();
        previousClock = tavu::win32::setClockFunction(fakeClock);
        previousSleep = tavu::win32::setSleepFunction(fakeSleep);
        load(blankCdR());
    }
    void load(const std::string& scenario)
    {
        ASSERT_TRUE(bus.load(scenario));
        ASSERT_TRUE(drive.attach(0, 0, 0)) << drive.getErrorText();
        drive.bind(context);
        messages.bind(context);
        BindDriverContext(&context, &kMmcWriterDriver);
        media = &context.media[kCdR];
        ASSERT_TRUE(bus.setLogDataOutLimit(0, 0, 1 << 20));
        bus.clearLog();
    }
    void TearDown() override
    {
        bus.advanceClock(100000);
        while (drive.recorder.pollCommand() == 1)
            std::this_thread::yield();
        bus.clearFaults();
        tavu::win32::setClockFunction(previousClock);
        tavu::win32::setSleepFunction(previousSleep);
        g_bus = nullptr;
        g_tries = nullptr;
        messages.close();
    }
    void fail(std::uint8_t opcode, std::uint32_t count, std::uint8_t key, std::uint8_t asc, std::uint8_t ascq)
    {
        FaultSpec f;
        f.opcode = opcode;
        f.kind = FaultKind::Sense;
        f.count = count;
        f.key = key;
        f.asc = asc;
        f.ascq = ascq;
        ASSERT_TRUE(bus.injectFault(0, 0, f));
    }
    std::uint8_t* buffer() { return drive.recorder.getTransferBuffer(); }
    // A transfer buffer of the test's own, for requests larger than the drive object's.
    void useLargeBuffer(std::size_t bytes)
    {
        largeBuffer.assign(bytes, 0);
        drive.recorder.setTransferBuffer(largeBuffer.data());
        drive.reader.setTransferBuffer(largeBuffer.data());
    }
    // Block k of the caller's data: its number in the first four bytes, then the byte k + 1.
    void fillBlocks(std::uint32_t count, std::uint32_t blockSize)
    {
        for (std::uint32_t k = 0; k < count; ++k) {
            std::uint8_t* block = buffer() + std::size_t(k) * blockSize;
            std::memset(block, static_cast<int>(k + 1), blockSize);
            std::memcpy(block, &k, 4);
        }
    }
    static Bytes block(std::uint32_t k, std::uint32_t blockSize)
    {
        Bytes b(blockSize, static_cast<std::uint8_t>(k + 1));
        std::memcpy(b.data(), &k, 4);
        return b;
    }
    std::vector<int> logged(std::uint8_t opcode)
    {
        std::vector<int> at;
        for (int i = 0; i < bus.logCount(); ++i)
            if (bus.logEntry(i).opcode == opcode)
                at.push_back(i);
        return at;
    }
    Bytes dataOut(int index)
    {
        Bytes bytes(1 << 20);
        const int n = bus.dataOut(index, bytes.data(), static_cast<int>(bytes.size()));
        bytes.resize(n > 0 ? std::size_t(n) : 0);
        return bytes;
    }
    std::vector<std::int32_t> postedIds() const
    {
        std::vector<std::int32_t> ids;
        for (const Posted& p : feedback.posted)
            ids.push_back(p.id);
        return ids;
    }

    drivertest::PostedMessages messages;
    drivertest::Feedback& feedback = messages.feedback;
    VirtualBus bus;
    std::vector<std::uint8_t> largeBuffer;  // outlives the drive objects that point at it
    orbxtest::DrivePair drive;
    DriverContext context;
    MediaObject* media = nullptr;
    tavu::win32::ClockFunction previousClock = nullptr;
    tavu::win32::SleepFunction previousSleep = nullptr;
};

TEST_F(BlockWrite, SkippedBlocksAreDroppedAndTheRestGoesInOneWriteFromTheirOffset)
{
    useLargeBuffer(200 * 2048);
    context.skipBlocks = 150;
    fillBlocks(200, 2048);
    ASSERT_TRUE(WriteMMC10(media, std::uint32_t(-150), 200, 2048, false));
    EXPECT_EQ(context.skipBlocks, 0);
    const std::vector<int> writes = logged(kWrite10);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(bus.logEntry(writes[0]).cdbBytes(), (Bytes{kWrite10, 0, 0, 0, 0, 0, 0, 0, 50, 0}));
    const Bytes out = dataOut(writes[0]);
    ASSERT_EQ(out.size(), 50u * 2048);
    for (std::uint32_t k : {0u, 1u, 49u})
        EXPECT_EQ(Bytes(out.begin() + k * 2048, out.begin() + (k + 1) * 2048), block(150 + k, 2048)) << k;
    EXPECT_EQ(context.writeCount, 1u);
    EXPECT_EQ(context.writeTries, 1u);
}

TEST_F(BlockWrite, RequestInsideSkippedBlocksSendsNothing)
{
    context.skipBlocks = 150;
    context.firstWritePending = 1;
    EXPECT_TRUE(WriteMMC10(media, std::uint32_t(-150), 100, 2048, false));
    EXPECT_EQ(context.skipBlocks, 50);
    EXPECT_EQ(context.firstWritePending, 0);  // cleared by every call, also one that sends nothing
    EXPECT_EQ(bus.logCount(), 0);
    EXPECT_TRUE(feedback.posted.empty());
}

TEST_F(BlockWrite, LongWriteInProgressForTenSecondsIsRetriedAndReportedAsSlow)
{
    g_secondsPerTry = 1;
    fail(kWrite10, 9, 2, 0x04, 0x08);  // the tenth attempt is taken, ten seconds in
    fillBlocks(16, 2048);
    EXPECT_TRUE(WriteMMC10(media, 0, 16, 2048, false));
    EXPECT_EQ(logged(kWrite10).size(), 10u);
    EXPECT_EQ(context.writeTries, 10u);
    EXPECT_EQ(context.writeCount, 1u);
    ASSERT_EQ(postedIds(), (std::vector<std::int32_t>{59, 59, 45}));
    EXPECT_EQ(feedback.posted[0].text, "Write 0-15, command 2A\n");
    EXPECT_EQ(feedback.posted[1].text.rfind("SCSI_ERROR from [0:0]: ", 0), 0u);
    EXPECT_EQ(feedback.posted[2].c1, 1);
    EXPECT_EQ(feedback.posted[2].c2, 2);
    EXPECT_EQ(feedback.posted[2].seconds, 10);
    // Before each of the nine re-sends a pause that doubles from 2 ms up to 100 ms; the other
    // sleeps are the 2 ms polls of a running command.
    std::vector<std::uint32_t> pauses;
    for (std::uint32_t ms : g_sleeps)
        if (ms != 2)
            pauses.push_back(ms);
    EXPECT_EQ(pauses, (std::vector<std::uint32_t>{4, 8, 16, 32, 64, 100, 100, 100}));
    EXPECT_GE(g_sleeps.size(), 9u);
}

TEST_F(BlockWrite, ListedFailuresByKindAreResentOrFinal)
{
    struct Case {
        const char* name;
        std::uint8_t key, asc, ascq;
        std::uint32_t failures;  // commands that fail before the drive takes one
        std::size_t sends;
        bool result;
        const char* codes;  // in the write's report when it failed
    };
    const Case cases[] = {
        {"persistent invalid field: four sends", 5, 0x24, 0x00, 100000, 4, false, "(5:24/00)"},
        {"persistent address out of range", 5, 0x21, 0x00, 100000, 4, false, "(5:21/00)"},
        {"persistent invalid address for write", 5, 0x21, 0x02, 100000, 4, false, "(5:21/02)"},
        {"invalid field three times, then taken", 5, 0x24, 0x00, 3, 4, true, nullptr},
        {"long write in progress for a few commands", 2, 0x04, 0x08, 6, 7, true, nullptr},
        // The drive object sends a command again after a reset's or a medium's unit attention,
        // three times in a row; the loop adds none.
        {"unit attention of a reset three times, then taken", 6, 0x29, 0x00, 3, 4, true, nullptr},
        {"persistent unit attention of a reset: four sends", 6, 0x29, 0x00, 100000, 4, false, "(6:29/00)"},
        {"persistent unit attention of a medium change: four sends", 6, 0x28, 0x00, 100000, 4, false, "(6:28/00)"},
        {"one CRC error stays final", 4, 0x08, 0x03, 1, 1, false, "(4:08/03)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(blankCdR());
        feedback.posted.clear();
        fail(kWrite10, c.failures, c.key, c.asc, c.ascq);
        fillBlocks(4, 2048);
        EXPECT_EQ(WriteMMC10(media, 0, 4, 2048, false), c.result);
        const std::vector<int> writes = logged(kWrite10);
        EXPECT_EQ(writes.size(), c.sends);
        // Every send carries the caller's blocks.
        Bytes blocks;
        for (std::uint32_t k = 0; k < 4; ++k) {
            const Bytes b = block(k, 2048);
            blocks.insert(blocks.end(), b.begin(), b.end());
        }
        for (int w : writes)
            EXPECT_EQ(dataOut(w), blocks) << "send " << w;
        if (c.codes) {
            ASSERT_GE(feedback.posted.size(), 3u);
            const std::size_t report = feedback.posted.size() - 2;  // before the seconds
            EXPECT_NE(feedback.posted[report].text.find(c.codes), std::string::npos) << feedback.posted[report].text;
            EXPECT_EQ(feedback.posted[report - 1].text, "Write 0-3, command 2A\n");
        }
        bus.clearFaults();
    }
}

TEST_F(BlockWrite, RetriesByImplementationAndSense)
{
    struct Case {
        const char* name;
        WriteOp write;
        std::uint8_t opcode;
        std::uint8_t key, asc, ascq;
        std::size_t commands;  // the two failures, then the one taken; 1: never sent again
        bool result;
    };
    const Case cases[] = {
        {"medium error, WRITE(10) long list", WriteMMC10MediumRetry, kWrite10, 3, 0x0C, 0x00, 3, true},
        {"medium error, WRITE(10) short list", WriteMMC10, kWrite10, 3, 0x0C, 0x00, 1, false},
        {"medium error 0C/0D, drive class long list", WriteDriveClassMediumRetry, kWrite12, 3, 0x0C, 0x0D, 3, true},
        {"medium error, drive class short list", WriteDriveClass, kWrite12, 3, 0x0C, 0x00, 1, false},
        {"becoming ready, drive class short list", WriteDriveClass, kWrite12, 2, 0x04, 0x01, 3, true},
        {"unit attention, WRITE(10)", WriteMMC10, kWrite10, 6, 0x28, 0x00, 3, true},
        {"invalid address 21/02, WRITE(10)", WriteMMC10, kWrite10, 5, 0x21, 0x02, 3, true},
        {"listed sense, no retry list", WriteDriveClassNoRetry, kWrite12, 2, 0x04, 0x08, 1, false},
        {"medium error 0C/0E is not listed", WriteMMC10MediumRetry, kWrite10, 3, 0x0C, 0x0E, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(blankCdR());
        fail(c.opcode, 2, c.key, c.asc, c.ascq);
        fillBlocks(4, 2048);
        EXPECT_EQ(c.write(media, 0, 4, 2048, false), c.result);
        EXPECT_EQ(logged(c.opcode).size(), c.commands);
        bus.clearFaults();
    }
}

TEST_F(BlockWrite, FailedWritePostsTheRangeTheErrorAndTheSeconds)
{
    fail(kWrite10, 1, 3, 0x0C, 0x00);
    fillBlocks(8, 2048);
    EXPECT_FALSE(WriteMMC10(media, 0, 8, 2048, false));
    // WaitAsyncCommand reports the unlisted failure first; then the three of the write.
    ASSERT_EQ(postedIds(), (std::vector<std::int32_t>{59, 59, 59, 45}));
    EXPECT_NE(feedback.posted[0].text.find("MEDIUM ERROR"), std::string::npos);
    EXPECT_EQ(feedback.posted[1].text, "Write 0-7, command 2A\n");
    EXPECT_NE(feedback.posted[2].text.find("(3:0C/00)"), std::string::npos);
    EXPECT_EQ(feedback.posted[3].seconds, 0);
}

TEST_F(BlockWrite, WithoutRetriesOnlyASlowWriteIsReportedAndWithoutItsRange)
{
    for (std::int64_t seconds : {3, 4}) {
        SCOPED_TRACE(seconds);
        load(blankCdR());
        feedback.posted.clear();
        context.writeTries = 0;
        g_secondsPerTry = seconds;
        fillBlocks(2, 2048);
        EXPECT_TRUE(WriteDriveClassNoRetry(media, 0, 2, 2048, false));
        if (seconds == 3) {
            EXPECT_TRUE(feedback.posted.empty());
        } else {
            ASSERT_EQ(postedIds(), (std::vector<std::int32_t>{59, 45}));
            EXPECT_EQ(feedback.posted[0].text.rfind("SCSI_ERROR from", 0), 0u);
            EXPECT_EQ(feedback.posted[1].seconds, 4);
        }
    }
}

// A drive that says a long write is in progress for ever has the request's WRITE re-sent for
// the time one command may take, 150 s from the first attempt, and no longer: then the write
// fails with that sense.
TEST_F(BlockWrite, ListedSenseForeverStopsRetryingWithinTheCommandsTimeOut)
{
    g_secondsPerTry = 1;
    fail(kWrite10, 100000, 2, 0x04, 0x08);
    fillBlocks(1, 2048);
    EXPECT_FALSE(WriteMMC10(media, 0, 1, 2048, false));
    const std::size_t tries = logged(kWrite10).size();
    EXPECT_GE(tries, 149u);
    EXPECT_LE(tries, 151u);
    EXPECT_LE(fakeClock() - kClockBase, std::int64_t(151) * 1000000);
    ASSERT_GE(feedback.posted.size(), 2u);
    EXPECT_NE(feedback.posted[feedback.posted.size() - 2].text.find("(2:04/08)"), std::string::npos);
    EXPECT_EQ(feedback.posted.back().id, 45);
    EXPECT_GE(feedback.posted.back().seconds, 149);
    EXPECT_LE(feedback.posted.back().seconds, 151);
}

TEST_F(BlockWrite, WriteThatNeverCompletesIsAbortedNamedAndReportedWithTheSenseItFailedOn)
{
    struct Case {
        const char* name;
        std::uint32_t listedFailures;  // before the attempt that never completes
        const char* codes;             // in the write's report; null: no sense to report
    };
    const Case cases[] = {
        {"the first attempt never completes", 0, nullptr},
        {"re-sent after long write in progress", 1, "(2:04/08)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(blankCdR());
        feedback.posted.clear();
        // Each 2 ms poll takes a real millisecond and is 40 ms on the library's clock: the
        // 150 s pass in some four seconds, long after any answer of the module's worker.
        g_sleepsMoveClock = true;
        g_sleepScale = 20;
        g_sleptMicros = 0;
        if (c.listedFailures)
            fail(kWrite10, c.listedFailures, 2, 0x04, 0x08);
        FaultSpec never;
        never.opcode = kWrite10;
        never.kind = FaultKind::Delay;
        never.delayMs = 3600000;
        ASSERT_TRUE(bus.injectFault(0, 0, never));
        fillBlocks(4, 2048);
        EXPECT_FALSE(WriteMMC10(media, 100, 4, 2048, false));
        EXPECT_EQ(logged(kWrite10).size(), c.listedFailures);  // the held one never ran
        EXPECT_LE(fakeClock() - kClockBase, std::int64_t(160) * 1000000);
        std::vector<std::string> texts;
        for (const Posted& p : feedback.posted)
            texts.push_back(p.text);
        const auto timeout = std::find(texts.begin(), texts.end(),
                                       "SCSI TIMEOUT occurred: command 2A to [0:0] did not complete within 150 s\n");
        ASSERT_NE(timeout, texts.end());
        // Then the range, the sense it failed on (a time-out alone has none to tell) and the
        // seconds.
        ASSERT_GE(texts.end() - timeout, c.codes ? 4 : 3);
        EXPECT_EQ(timeout[1], "Write 100-103, command 2A\n");
        if (c.codes) {
            EXPECT_NE(timeout[2].find(c.codes), std::string::npos) << timeout[2];
        } else {
            for (auto t = timeout + 1; t != texts.end(); ++t)
                EXPECT_EQ(t->find("SCSI_ERROR"), std::string::npos) << *t;
        }
        // The abort ended the request in the module: the drive answers at once.
        g_sleepsMoveClock = false;
        EXPECT_EQ(drive.recorder.testUnitReady(), 0) << drive.recorder.getErrorText();
        bus.clearFaults();
    }
}

TEST_F(BlockWrite, DriveClassThatRefusesWithoutACommandIsAFailureAndLeavesNothingPending)
{
    // The base recorder class writes only for its own drive class: it answers without sending.
    ScsiDevice plain{&orbx::scsiManager()};
    ASSERT_TRUE(plain.attach(0, 0, 0)) << plain.getErrorText();
    ASSERT_NE(plain.driveClassIndex(), 16);
    context.recorder = &plain;
    bus.clearLog();
    fillBlocks(2, 2048);
    EXPECT_FALSE(WriteDriveClass(media, 0, 2, 2048, false));
    EXPECT_EQ(bus.logCount(), 0);
    // The next command runs as asked: a refusal comes back from the call itself.
    FaultSpec f;
    f.opcode = 0x00;
    f.kind = FaultKind::Refuse;
    ASSERT_TRUE(bus.injectFault(0, 0, f));
    EXPECT_NE(plain.testUnitReady(), 0);
    context.recorder = &drive.recorder;
}

TEST_F(BlockWrite, RequestsNoSingleCommandCarriesAreRefusedBeforeAnythingIsSent)
{
    struct Case {
        const char* name;
        WriteOp write;
        std::uint32_t count, blockSize;
    };
    const Case cases[] = {
        {"65,536 blocks: the 16-bit count would send none", WriteMMC10, 65536, 1},
        {"65,536 blocks through the drive class", WriteDriveClass, 65536, 1},
        {"widened past the transfer buffer", WriteMMC10, 140, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.sectorLayout = c.count == 140 ? 4 : 0;  // 140 x 2048 fits, 140 x 2352 does not
        feedback.posted.clear();
        EXPECT_FALSE(c.write(media, 0, c.count, c.blockSize, false));
        EXPECT_EQ(bus.logCount(), 0);
        ASSERT_EQ(feedback.posted.size(), 1u);
        EXPECT_NE(feedback.posted[0].text.find("do not fit one command"), std::string::npos);
    }
}

TEST_F(BlockWrite, UserDataIsWidenedToRawSectorsInPlace)
{
    // Page 05 with data block type 0: the drive takes 2352-byte blocks.
    load(blankCdR(rawPage05()));
    context.sectorLayout = 4;
    context.writeDataMode = 0;
    fillBlocks(3, 2048);
    ASSERT_TRUE(WriteMMC10(media, 0, 3, 2048, false));
    const std::vector<int> writes = logged(kWrite10);
    ASSERT_EQ(writes.size(), 1u);
    const Bytes out = dataOut(writes[0]);
    ASSERT_EQ(out.size(), 3u * 2352);
    for (std::uint32_t k = 0; k < 3; ++k) {
        const auto sector = out.begin() + k * 2352;
        EXPECT_EQ(Bytes(sector, sector + 16), Bytes(16, 0)) << k;
        EXPECT_EQ(Bytes(sector + 16, sector + 2064), block(k, 2048)) << k;
        EXPECT_EQ(Bytes(sector + 2064, sector + 2352), Bytes(288, 0)) << k;
    }
}

TEST_F(BlockWrite, OnlyUserDataOfLayoutFourInWriteModeZeroIsWidened)
{
    struct Case {
        std::int32_t layout, mode;
        std::uint32_t blockSize, result;
    };
    for (const Case& c : {Case{4, 0, 2048, 2352}, Case{4, 0, 2352, 2352}, Case{4, 4, 2048, 2048},
                          Case{0, 0, 2048, 2048}, Case{4, 2, 2048, 2048}}) {
        SCOPED_TRACE(std::to_string(c.layout) + "/" + std::to_string(c.mode) + "/" + std::to_string(c.blockSize));
        context.sectorLayout = c.layout;
        context.writeDataMode = c.mode;
        fillBlocks(3, c.blockSize);
        const Bytes before(buffer(), buffer() + 3 * c.blockSize);
        EXPECT_EQ(ExpandedSectorSize(&context, c.blockSize), c.result);
        EXPECT_EQ(ExpandSectorsTo2352(&context, 3, c.blockSize), c.result);
        if (c.result == c.blockSize)
            EXPECT_EQ(Bytes(buffer(), buffer() + 3 * c.blockSize), before);  // left alone
        else
            EXPECT_EQ(Bytes(buffer() + 2 * 2352 + 16, buffer() + 2 * 2352 + 16 + 2048), block(2, 2048));
    }
}

// A cue sheet of two entries of track 1: data form df0 from lba0 on, df1 from lba1 on.
void putCueSheet(DriverContext& context, std::int32_t lba0, std::uint8_t df0, std::int32_t lba1, std::uint8_t df1)
{
    std::uint8_t* e = context.cueSheet;
    for (auto [lba, form, index] : {std::tuple{lba0, df0, 0}, std::tuple{lba1, df1, 1}}) {
        const std::int32_t a = lba + 150;
        const std::uint8_t entry[8] = {0x41, 1, std::uint8_t(index), form, 0, std::uint8_t(a / 4500),
                                       std::uint8_t(a / 75 % 60), std::uint8_t(a % 75)};
        std::memcpy(e, entry, 8);
        e += 8;
    }
    context.cueSheetLength = 16;
    context.cueSheetSent = 1;
}

TEST_F(BlockWrite, StrippedPayloadDropsGeneratedSectorsAndSendsModeOneUserData)
{
    struct Case {
        const char* name;
        std::int32_t lba;
        std::uint32_t count;
        std::size_t writes;
    };
    const Case cases[] = {
        {"only generated pregap sectors: nothing sent", -4, 4, 0},
        {"two pregap sectors, then two of track 1", -2, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(blankCdR());
        putCueSheet(context, -150, 0x01, 0, 0x10);
        context.writeDataMode = 4;
        context.sectorLayout = 0;
        fillBlocks(c.count, 2352);
        EXPECT_TRUE(WriteStrippedPayload(media, std::uint32_t(c.lba), c.count, 2352, true));
        const std::vector<int> writes = logged(kWrite12);
        ASSERT_EQ(writes.size(), c.writes);
        if (c.writes == 0)
            continue;
        EXPECT_EQ(bus.logEntry(writes[0]).cdbBytes(), (Bytes{kWrite12, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0}));
        const Bytes out = dataOut(writes[0]);
        ASSERT_EQ(out.size(), 2u * 2048);
        for (std::uint32_t k = 0; k < 2; ++k) {
            const Bytes whole = block(2 + k, 2352);
            EXPECT_EQ(Bytes(out.begin() + k * 2048, out.begin() + (k + 1) * 2048),
                      Bytes(whole.begin() + 16, whole.begin() + 16 + 2048)) << k;
        }
    }
}

TEST(SectorPadding, PrefixAndSuffixByLayoutAndDataForm)
{
    struct Case {
        std::int32_t layout;
        std::uint8_t form;
        std::int32_t prefix, suffix;
    };
    const Case cases[] = {
        {0, 0x00, 0, 0},    {1, 0x00, 0, 96},     {3, 0x33, 0, 96},   {0, 0x01, 2352, 0},
        {1, 0x34, 2352, 96}, {0, 0x10, 16, 288},  {3, 0x12, 16, 384}, {2, 0x20, 16, 0},
        {1, 0x32, 16, 96},  {0, 0x40, 0, 0},      {4, 0x10, 0, 0},    {-1, 0x10, 0, 0},
    };
    for (const Case& c : cases) {
        std::int32_t prefix = -1, suffix = -1;
        SectorPadding(c.layout, c.form, &prefix, &suffix);
        EXPECT_EQ(prefix, c.prefix) << c.layout << " " << int(c.form);
        EXPECT_EQ(suffix, c.suffix) << c.layout << " " << int(c.form);
    }
}

TEST_F(BlockWrite, RawEncodedSectorsGetHeaderCodesAndScramblingAudioStaysAsGiven)
{
    load(blankCdR(rawPage05()));
    // Audio at 0, then mode 1 from 1 on: the first sector stays, the second is completed.
    putCueSheet(context, 0, 0x00, 1, 0x10);
    context.writeDataMode = 2;
    fillBlocks(2, 2352);
    std::memset(buffer() + 2352, 0, 16);  // the caller leaves sync and header to the library
    ASSERT_TRUE(WriteRawEncoded(media, 0, 2, 2352, false));
    const std::vector<int> writes = logged(kWrite12);
    ASSERT_EQ(writes.size(), 1u);
    Bytes out = dataOut(writes[0]);
    ASSERT_EQ(out.size(), 2u * 2352);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 2352), block(0, 2352));
    std::uint8_t* sector = out.data() + 2352;
    ScrambleSector(sector);  // undone
    const Bytes sync = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_EQ(Bytes(sector, sector + 12), sync);
    EXPECT_EQ(Bytes(sector + 12, sector + 16), (Bytes{0x00, 0x02, 0x01, 0x01}));  // 00:02:01 BCD, mode 1
    std::uint32_t edc = 0;
    std::memcpy(&edc, sector + 2064, 4);
    EXPECT_EQ(edc, ComputeSectorEdc(sector, 2064));
    const Bytes user = block(1, 2352);
    EXPECT_EQ(Bytes(sector + 16, sector + 2064), Bytes(user.begin() + 16, user.begin() + 2064));
}

TEST_F(BlockWrite, PacedWriteSleepsForTheMissingRoomThenWritesWhatFits)
{
    // Buffer capacity replies: 2 blocks free, then 2 again after 250 ms, in block units.
    const std::uint8_t capacity[12] = {0, 10, 0, 1, 0, 0, 0x10, 0, 0, 0, 0, 2};
    ASSERT_TRUE(bus.setReply(0, 0, 0x5C, capacity, sizeof capacity));
    g_sleepsMoveClock = true;
    fillBlocks(10, 2048);
    EXPECT_TRUE(WritePacedBlockUnits(media, 0, 10, 2048, true));
    bus.setReply(0, 0, 0x5C, nullptr, -1);
    // 8 blocks missing at 88 blocks a second would take 90 ms; sleeps never pass 200 ms.
    ASSERT_FALSE(g_sleeps.empty());
    EXPECT_EQ(g_sleeps.front(), 90u);
    for (std::uint32_t ms : g_sleeps)
        EXPECT_LE(ms, 200u);
    const std::vector<int> writes = logged(kWrite12);
    ASSERT_EQ(writes.size(), 2u);  // the two that fit, then the rest
    EXPECT_EQ(bus.logEntry(writes[0]).cdbBytes(), (Bytes{kWrite12, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0}));
    EXPECT_EQ(bus.logEntry(writes[1]).cdbBytes(), (Bytes{kWrite12, 0, 0, 0, 0, 2, 0, 0, 0, 8, 0, 0}));
    const Bytes second = dataOut(writes[1]);
    ASSERT_EQ(second.size(), 8u * 2048);
    EXPECT_EQ(Bytes(second.begin(), second.begin() + 2048), block(2, 2048));
    const std::uint8_t cdb[10] = {0x5C, 1, 0, 0, 0, 0, 0, 0, 12, 0};
    EXPECT_EQ(bus.logEntry(0).cdbBytes(), Bytes(cdb, cdb + 10));
}

TEST_F(BlockWrite, PacedWriteSendsTheFirstRequestAfterATrackOpensWithoutAsking)
{
    context.firstWritePending = 1;
    fillBlocks(4, 2048);
    EXPECT_TRUE(WritePacedBytes(media, 0, 4, 2048, false));
    EXPECT_TRUE(logged(0x5C).empty());
    EXPECT_EQ(logged(kWrite12).size(), 1u);
}

TEST(BlockWriteTables, EveryWriteTableHasItsDefaultAndTheListKeepsItsPositions)
{
    EXPECT_EQ(media_tables::CdWriteOps.write, &WriteMMC10);
    EXPECT_EQ(media_tables::LegacyCdWriteOps.write, &WriteDriveClass);
    EXPECT_EQ(media_tables::DvdDriveCdWriteOps.write, &WriteStrippedPayload);
    for (const MediaOpTable* t : {&media_tables::DvdMinusROps, &media_tables::DvdPlusRDlOps, &media_tables::BdROps,
                                  &media_tables::DvdRamOps, &media_tables::BdReOps})
        EXPECT_EQ(t->write, &WriteMMC10);
    for (const MediaOpTable* t : {&media_tables::CdReadOps, &media_tables::DvdReadOps, &media_tables::ReadOnlyGenericOps})
        EXPECT_EQ(t->write, nullptr);
    const OperationAlternatives* list = FindOperationAlternatives("Write");
    ASSERT_NE(list, nullptr);
    const WriteOp order[] = {WriteDriveClassNoRetry, WriteDriveClass,          WriteStrippedPayload,
                             WritePacedBlockUnits,   WritePacedBytes,          WriteRawEncoded,
                             WriteDriveClassMediumRetry, WriteMMC10MediumRetry, WriteMMC10};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(reinterpret_cast<WriteOp>(list->entries[i]), order[i]) << i;
}

} // namespace
