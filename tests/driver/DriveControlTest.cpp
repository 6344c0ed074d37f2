// Waiting for a virtual drive and asking what its tray can do: the TEST UNIT READY polls and
// REQUEST SENSE as the module logged them, the sleeps between them on a fake sleep, and the
// answers of the drive, of its capabilities page and of the drive properties.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "device/DriverCommand.h"
#include "driver/DriveWait.h"
#include "driver/DriverContext.h"
#include "driver/RecordingWaits.h"
#include "driver/TrayCaps.h"
#include "tavu/win32/sleep.h"
#include "tests/device/VirtualBus.h"
#include "tests/support/DrivePair.h"

namespace {

using devtest::FaultKind;
using devtest::FaultSpec;
using devtest::VirtualBus;
using Bytes = std::vector<std::uint8_t>;

// The sleep hook is a plain function with nowhere to keep state, so what it records is global;
// start() empties the list.
std::vector<std::uint32_t> g_sleeps;
void recordSleep(std::uint32_t ms) { g_sleeps.push_back(ms); }

std::vector<double> g_percents;
void recordPercent(void*, double percent) { g_percents.push_back(percent); }

// start() attaches a virtual drive and binds it to context with the MMC writer driver. The fake
// only notes the milliseconds asked for, so a 60 s wait returns without sleeping and the tests can
// compare exact lists.
class DriveControl : public ::testing::Test {
protected:
    void SetUp() override { start(devtest::cdRomScenario()); }
    void start(const std::string& scenario)
    {
        ASSERT_TRUE(bus.load(scenario));
        ASSERT_TRUE(drive.attach(0, 0, 0)) << drive.getErrorText();
        drive.bind(context);
        BindDriverContext(&context, &kMmcWriterDriver);
        // Whatever was logged while attaching and binding must not count, because the tests
        // compare the log from its first entry.
        bus.clearLog();
        g_sleeps.clear();
        g_percents.clear();
        // A test may call start() more than once. A second swap would store recordSleep as the
        // previous function, and TearDown would then leave the fake installed.
        if (!sleepFaked)
            previousSleep = tavu::win32::setSleepFunction(recordSleep);
        sleepFaked = true;
    }
    void TearDown() override
    {
        tavu::win32::setSleepFunction(previousSleep);
        // A null reply of length -1 takes the canned answer away again, so the opcode is answered
        // by the virtual drive itself.
        for (int opcode : {0x00, 0x03})
            bus.setReply(0, 0, opcode, nullptr, -1);
        bus.setSense(0, 0, 0x00, nullptr, -1);
        bus.clearFaults();
        // The properties look their names up through the manager, so they are released before it,
        // and ORBX_Cleanup comes last. Both pointers stay null in tests that never call
        // setProperty.
        if (properties)
            properties->Release();
        if (manager) {
            manager->Release();
            ORBX_Cleanup();
        }
    }
    // Makes the next count commands with this opcode fail. Progress counts in 0x10000ths: starting
    // at 0x4000 and rising by 0x4000, three failures report 25, 50 and 75 percent. Only the
    // progress kind of fault needs these two fields.
    void fail(FaultKind kind, std::uint8_t opcode, std::uint32_t count, std::uint8_t key = 0, std::uint8_t asc = 0,
              std::uint8_t ascq = 0)
    {
        FaultSpec f;
        f.opcode = opcode;
        f.kind = kind;
        f.count = count;
        f.key = key;
        f.asc = asc;
        f.ascq = ascq;
        f.progressStart = 0x4000;
        f.progressStep = 0x4000;
        ASSERT_TRUE(bus.injectFault(0, 0, f));
    }
    std::vector<int> opcodes()
    {
        std::vector<int> all;
        for (int i = 0; i < bus.logCount(); ++i)
            all.push_back(bus.logEntry(i).opcode);
        return all;
    }
    // Drive properties as the database gives capabilities: 32-bit floats.
    void setProperty(const char* name, float value)
    {
        if (!properties) {
            // Properties are looked up by names the manager makes.
            void* out = nullptr;
            ASSERT_TRUE(ORBX_CreateManager(orbx::iid::Manager, &out));
            manager = static_cast<orbx::IManager*>(out);
            properties = ORBX_CreateProperties();
            ASSERT_NE(properties, nullptr);
            // The context only borrows the pointer; the fixture keeps the reference and gives it
            // up in TearDown.
            context.properties = properties;
        }
        std::uint32_t bits;
        // SetFloat takes the bit pattern, so 1.0f must arrive as 0x3F800000; a plain conversion
        // would pass the integer 1.
        std::memcpy(&bits, &value, sizeof bits);
        properties->SetFloat(name, bits);
    }

    VirtualBus bus;
    orbxtest::DrivePair drive;
    DriverContext context;
    tavu::win32::SleepFunction previousSleep = nullptr;
    bool sleepFaked = false;
    orbx::IManager* manager = nullptr;
    orbx::IProperties* properties = nullptr;
};

TEST_F(DriveControl, WaitPollsSpreadOverTheTimeAndGivesTheProgressOfEachPoll)
{
    fail(FaultKind::NotReadyProgress, 0x00, 3);
    WaitStatus status{};
    ASSERT_EQ(kMmcWriterDriver.waitForCompletion, WaitForCompletion);
    EXPECT_TRUE(WaitForCompletion(&context, 60000, 60, recordPercent, nullptr, &status, nullptr, 0));
    // Three injected failures and the poll that finds the drive ready. No 0x03 appears, since the
    // sense of each failed poll already carries the progress.
    EXPECT_EQ(opcodes(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(g_sleeps, (std::vector<std::uint32_t>{1000, 1000}));  // the first two polls at once
    EXPECT_EQ(g_percents, (std::vector<double>{25, 50, 75}));
    EXPECT_EQ(status.state, 0);
    EXPECT_EQ(status.code, 0);
    // The ready answer brings no progress of its own, so the value of the last failed poll stays.
    EXPECT_EQ(status.percent, 75);
    EXPECT_EQ(bus.timeout(), 160);  // 80 s in the transport's half-seconds
    // The 80 s belong to the polls alone: once the wait is over the context answers with 240, and
    // so it does after the failed wait below.
    EXPECT_EQ(GetDriverCommandTimeout(&context, 0), 240);

    // An interval below a second gives up after the first poll that is not ready.
    bus.clearLog();
    // 60000 ms over 100 polls is 600 ms each, under the one-second limit, so only one of the three
    // injected failures is used up.
    fail(FaultKind::NotReadyProgress, 0x00, 3);
    EXPECT_FALSE(WaitForCompletion(&context, 60000, 100, nullptr, nullptr, &status, nullptr, 0));
    EXPECT_EQ(opcodes(), (std::vector<int>{0}));
    EXPECT_EQ(status.state, 2);  // becoming ready
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(GetDriverCommandTimeout(&context, 0), 240);
}

TEST_F(DriveControl, WaitStatusNamesTheSenseAndTheStopListEndsTheWait)
{
    struct Case {
        std::uint8_t key, asc, ascq;
        // An entry begins with its flag, followed by the sense code and qualifier to match, where
        // -1 matches any value. That is why the unmatched rows expect back the -1 and the 5 they
        // started with.
        WaitStopEntry entry;
        bool ready;
        int polls;
        std::int32_t flagAfter, state, code;
    };
    // (5000, 5): five polls a second apart, unless an entry ends the wait at the first.
    const Case cases[] = {
        {2, 0x3A, 0x00, {-1, -1, -1, 0}, false, 1, 1, 1, -89},
        {2, 0x3A, 0x00, {0, 0x3A, -1, 0}, false, 1, 1, 1, -89},  // a key other than 0 stops
        {0, 0x3A, 0x00, {0, 0x3A, -1, 0}, false, 5, 0, 1, -89},  // key 0 only marks the entry
        {3, 0x11, 0x00, {-1, 0x3A, -1, 0}, false, 5, -1, 1, -91},  // not matched: untouched
        {2, 0x00, 0x18, {5, 0x3A, 0x01, 0}, false, 5, 5, 2, 0},  // erase in progress: becoming ready
    };
    for (const Case& c : cases) {
        bus.clearLog();
        // Each row injects 100 failures and uses at most five, so the rest would answer the next
        // row's polls with the wrong sense.
        bus.clearFaults();
        fail(FaultKind::Sense, 0x00, 100, c.key, c.asc, c.ascq);
        // The wait writes the flag into the entry, so it gets a copy and the table stays constant.
        WaitStopEntry entry = c.entry;
        WaitStatus status{};
        EXPECT_EQ(WaitForCompletion(&context, 5000, 5, nullptr, nullptr, &status, &entry, 1), c.ready);
        // A status to fill is reason enough to ask for progress, even without a callback: one poll
        // logs 2 commands and five log 10.
        EXPECT_EQ(bus.logCount(), c.polls * 2);  // each poll with its REQUEST SENSE for progress
        EXPECT_EQ(entry.flag, c.flagAfter) << int(c.key) << "/" << int(c.asc);
        EXPECT_EQ(status.state, c.state) << int(c.key) << "/" << int(c.asc);
        EXPECT_EQ(status.code, c.code) << int(c.key) << "/" << int(c.asc);
        EXPECT_LT(status.percent, 0);  // this drive reports no progress
    }
}

TEST_F(DriveControl, ProgressMissingFromTheSenseIsAskedWithRequestSense)
{
    const Bytes plain = {0x70, 0, 0x02, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x04, 0x07, 0, 0, 0, 0};
    Bytes withProgress = plain;
    // The top bit of byte 15 declares the bytes after it valid. Bytes 16 and 17 then hold the
    // progress, high byte first.
    withProgress[15] = 0x80;
    withProgress[16] = 0x80;  // 0x8000 of 0x10000
    ASSERT_TRUE(bus.setSense(0, 0, 0x00, plain.data(), static_cast<int>(plain.size())));
    ASSERT_TRUE(bus.setReply(0, 0, 0x03, withProgress.data(), static_cast<int>(withProgress.size())));
    EXPECT_FALSE(WaitForCompletion(&context, 60000, 100, recordPercent, nullptr, nullptr, nullptr, 0));
    ASSERT_EQ(bus.logCount(), 2);
    // The 18 bytes asked for are the whole fixed-format sense, which just reaches the progress in
    // bytes 16 and 17.
    EXPECT_EQ(bus.logEntry(1).cdbBytes(), (Bytes{0x03, 0, 0, 0, 18, 0}));
    EXPECT_EQ(g_percents, (std::vector<double>{50}));

    // Without anyone to tell, no progress is asked.
    bus.clearLog();
    EXPECT_FALSE(WaitForCompletion(&context, 60000, 100, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(opcodes(), (std::vector<int>{0}));

    // The result is the raw count, here 32768, and not a percentage; -1 stands for no progress,
    // which keeps it apart from a real 0.
    EXPECT_DOUBLE_EQ(GetSenseProgress(withProgress.data(), 18), 0x8000);
    EXPECT_DOUBLE_EQ(GetSenseProgress(plain.data(), 18), -1);
    EXPECT_DOUBLE_EQ(GetSenseProgress(withProgress.data(), 16), -1);  // progress beyond the bytes given
    Bytes descriptor = withProgress;
    descriptor[0] = 0x72;
    // Response code 0x72 announces descriptor format, where these offsets mean something else, so
    // the same bytes must not be read as progress.
    EXPECT_DOUBLE_EQ(GetSenseProgress(descriptor.data(), 18), -1);
}

TEST_F(DriveControl, BufferWaitEndsWithoutAMediumAndNeedsTheDriverOperation)
{
    fail(FaultKind::NotReadyProgress, 0x00, 2);
    WaitStatus status{};
    EXPECT_TRUE(WaitDriveBufferEmpty(&context, 60000, 60, recordPercent, nullptr, &status));
    EXPECT_EQ(opcodes(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(g_percents, (std::vector<double>{25, 50}));

    bus.clearLog();
    g_sleeps.clear();
    // The caller passes no stop list here, yet sense code 0x3A ends the wait at once. The log
    // count is the real proof, because a second poll would also come without a sleep.
    fail(FaultKind::Sense, 0x00, 100, 2, 0x3A, 0x01);
    EXPECT_FALSE(WaitDriveBufferEmpty(&context, 60000, 60, nullptr, nullptr, &status));
    EXPECT_EQ(bus.logCount(), 2);  // one poll and its REQUEST SENSE
    EXPECT_TRUE(g_sleeps.empty());
    EXPECT_EQ(status.code, -89);

    bus.clearLog();
    // With the default driver bound the wait fails before any command is sent, although the same
    // drive answered above.
    BindDriverContext(&context, &kDefaultDriver);
    EXPECT_FALSE(WaitDriveBufferEmpty(&context, 60000, 60, nullptr, nullptr, nullptr));
    EXPECT_EQ(bus.logCount(), 0);
}

TEST_F(DriveControl, TrayCapsComeFromTheFeatureThenThePageThenTheProperties)
{
    TrayCaps caps{};
    ASSERT_TRUE(GetTrayCaps(&context, &caps));
    EXPECT_EQ(caps.canEject, 1);
    EXPECT_EQ(caps.canCloseTray, 0);  // never from the drive
    EXPECT_EQ(caps.loadingMechanism, 0u);
    EXPECT_EQ(opcodes(), (std::vector<int>{0x46, 0x46}));  // all features, into the context's cache

    MediaObject* cdR = context.mediaObjects[kCdR];
    bus.clearLog();
    EXPECT_FALSE(CanCloseTray(cdR));
    setProperty("Caps_CloseTray", 1);
    setProperty("Caps_Eject", 0);  // the drive's answer holds
    ASSERT_TRUE(GetTrayCaps(&context, &caps));
    EXPECT_EQ(caps.canEject, 1);
    EXPECT_EQ(caps.canCloseTray, 1);
    EXPECT_TRUE(CanCloseTray(cdR));
    EXPECT_EQ(bus.logCount(), 0);  // the cached feature answers

    // Without any answer of the drive, the properties describe the tray.
    DriverContext blind;
    // A second context on the same drive starts with an empty cache. The first one would go on
    // answering from its cached feature and never meet the refusals injected below.
    drive.bind(blind);
    blind.properties = properties;
    BindDriverContext(&blind, &kMmcWriterDriver);
    fail(FaultKind::Refuse, 0x46, 100);
    fail(FaultKind::Refuse, 0x5A, 100);
    // The fraction is dropped, not rounded: 2.7 gives mechanism 2.
    setProperty("Caps_LoadingMechanism", 2.7f);
    ASSERT_TRUE(GetTrayCaps(&blind, &caps));
    EXPECT_EQ(caps.canEject, 0);
    EXPECT_EQ(caps.canCloseTray, 1);
    EXPECT_EQ(caps.loadingMechanism, 2u);
    EXPECT_TRUE(CanCloseTray(blind.mediaObjects[kCdRom]));

    // The property still says 1, but with the default driver bound it is not enough. A null media
    // object also gives false.
    BindDriverContext(&context, &kDefaultDriver);
    EXPECT_FALSE(CanCloseTray(cdR));
    EXPECT_FALSE(CanCloseTray(nullptr));
}

TEST_F(DriveControl, TrayCapsWithoutAnyAnswerFail)
{
    fail(FaultKind::Refuse, 0x46, 100);
    fail(FaultKind::Refuse, 0x5A, 100);
    // The sevens show whether a failed call writes to the caller's record; zeros could not be told
    // from an answer of no capabilities.
    TrayCaps caps{7, 7, 7};
    EXPECT_FALSE(GetTrayCaps(&context, &caps));
    EXPECT_EQ(caps.canEject, 7);  // untouched
    EXPECT_FALSE(CanCloseTray(context.mediaObjects[kCdRom]));
}

class DriveControlPage : public DriveControl {
protected:
    // The test below starts its own scenario for each row, so the default CD-ROM drive is not
    // loaded first. TearDown is still inherited.
    void SetUp() override {}
};

// A drive without the Removable Medium feature: its capabilities page answers, once.
TEST_F(DriveControlPage, CapabilitiesPageAnswersWhenTheFeatureIsMissing)
{
    struct Case {
        const char* page;
        int canEject;
    };
    // The two pages differ only in bit 3 of byte 6, the eject bit: 0x21 lacks it and 0x29 has it.
    const Case cases[] = {
        {"2A 12 00 00 00 00 21 00 00 00 00 00 00 00 00 00 00 00 00 00", 0},
        {"2A 12 00 00 00 00 29 00 00 00 00 00 00 00 00 00 00 00 00 00", 1},
    };
    for (const Case& c : cases) {
        start(devtest::cdRomScenario(std::string("Features=0000,0001,0010\nPage2A=") + c.page + "\n"));
        // A new context for each row, because the feature's absence and the page are remembered
        // per context and the second row would get the first one's answer.
        DriverContext fresh;
        drive.bind(fresh);
        BindDriverContext(&fresh, &kMmcWriterDriver);
        TrayCaps caps{};
        ASSERT_TRUE(GetTrayCaps(&fresh, &caps));
        EXPECT_EQ(caps.canEject, c.canEject) << c.page;
        const std::vector<int> first = opcodes();
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first.front(), 0x46);
        EXPECT_EQ(first.back(), 0x5A);
        bus.clearLog();
        ASSERT_TRUE(GetTrayCaps(&fresh, &caps));
        EXPECT_EQ(bus.logCount(), 0) << "the feature's absence and the page are both remembered";
    }
}

} // namespace

namespace {

TEST_F(DriveControl, DiscInformationWaitSleepsToQuartersOfItsTime)
{
    // At most four sends, with sleeps of a quarter of the time: 4000 ms gives 1000, 4 ms gives 1.
    // Two failures sleep once and four sleep three times, so the first retry is immediate and the
    // last failure is still followed by a sleep. A time of 0 sends all four without calling sleep.
    struct Case {
        std::uint32_t failures, timeoutMs;
        bool ready;
        std::vector<int> sends;
        std::vector<std::uint32_t> sleeps;
    };
    const Case cases[] = {
        {0, 4000, true, {0x51}, {}},
        {2, 4000, true, {0x51, 0x51, 0x51}, {1000}},
        {4, 4000, false, {0x51, 0x51, 0x51, 0x51}, {1000, 1000, 1000}},
        {4, 4, false, {0x51, 0x51, 0x51, 0x51}, {1, 1, 1}},
        {4, 0, false, {0x51, 0x51, 0x51, 0x51}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.failures << " failures, " << c.timeoutMs << " ms");
        bus.clearFaults();
        bus.clearLog();
        g_sleeps.clear();
        // A row without failures stands for a drive that is ready at once, so no fault is
        // injected.
        if (c.failures)
            fail(FaultKind::Sense, 0x51, c.failures, 0x02, 0x04, 0x01);
        EXPECT_EQ(MMCWaitDiscInformation(&context, c.timeoutMs), c.ready);
        EXPECT_EQ(opcodes(), c.sends);
        EXPECT_EQ(g_sleeps, c.sleeps);
    }
}

} // namespace
