// The device base over a virtual drive: attach, INQUIRY, the retry loop on the library's
// clock, and the scan device's identification text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/CWScsiBaseDevice.h"
#include "device/DeviceConversions.h"
#include "device/ScsiBaseDevice.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"
#include "tests/device/VirtualBus.h"

namespace devtest {
namespace {

TEST(ScsiBaseDevice, ConstructionGivesTimeOutsBuffersAndNoCommandPath)
{
    ScsiBaseDevice device(&orbx::scsiManager());
    for (int opcode = 0; opcode < 256; ++opcode)
        ASSERT_EQ(device.getCommandTimeout(std::uint8_t(opcode)), 240u) << opcode;
    ASSERT_NE(device.getTransferBuffer(), nullptr);
    EXPECT_EQ(device.getTransferBuffer()[ScsiBaseDevice::kTransferBufferBytes - 1], 0);
    EXPECT_EQ(device.driveClassIndex(), 999);
    EXPECT_FALSE(device.isAttached());
    EXPECT_STREQ(device.getPath(), "");
    const std::uint8_t tur[6] = {};
    EXPECT_EQ(device.executeCdb(6, tur, 0, 2), 0xFFFF);
    EXPECT_STREQ(device.getErrorText(), "Not allocated");
    EXPECT_EQ(device.pollCommand(), -1);
}

TEST(ScsiBaseDevice, AttachReadsTypeAndInquiryWithRevisionAndByte36Cleared)
{
    VirtualBus bus;
    ASSERT_TRUE(bus.load(cdRomScenario()));
    ScsiBaseDevice device(&orbx::scsiManager());
    ASSERT_TRUE(device.attach(0, 0, 0)) << device.getErrorText();
    EXPECT_TRUE(device.isAttached());
    const std::uint8_t* inquiry = device.getInquiryData();
    EXPECT_EQ(inquiry[0] & 0x1F, 5);
    EXPECT_EQ(inquiry[32], 0);
    EXPECT_EQ(inquiry[36], 0);
    EXPECT_STREQ(device.getPath(), "EMUDRV  VIRTUAL CD");
    ASSERT_GE(bus.logCount(), 1);
    const LogEntry inq = bus.lastEntry();
    EXPECT_EQ(inq.cdbBytes(), (std::vector<std::uint8_t>{0x12, 0, 0, 0, 0x2C, 0}));

    ScsiBaseDevice nobody(&orbx::scsiManager());
    EXPECT_FALSE(nobody.attach(0, 0, 5));  // no device at that target: no text
    EXPECT_STREQ(nobody.getErrorText(), "");
    EXPECT_FALSE(nobody.isAttached());
}

TEST(ScsiBaseDevice, ScanDeviceCutsTheProductsBlanksAndPicksNoClass)
{
    VirtualBus bus;
    ASSERT_TRUE(bus.load(cdRomScenario()));
    CWScsiBaseDevice device(&orbx::scsiManager());
    ASSERT_TRUE(device.attach(0, 0, 0));
    EXPECT_STREQ(device.getPath(), "EMUDRV  VIRTUAL CD");
    EXPECT_EQ(device.driveClassIndex(), 999);
    EXPECT_EQ(device.getInquiryData()[36], 0);
}

TEST(ScsiBaseDevice, AttachWithoutATransferBufferFailsBeforeAnyCommand)
{
    VirtualBus bus;
    ASSERT_TRUE(bus.load(cdRomScenario()));
    bus.clearLog();
    ScsiBaseDevice device(&orbx::scsiManager());
    device.setTransferBuffer(nullptr);  // as when the allocation failed
    EXPECT_FALSE(device.attach(0, 0, 0));
    EXPECT_FALSE(device.isAttached());
    EXPECT_EQ(bus.logCount(), 0);
    const std::uint8_t tur[6] = {};
    EXPECT_EQ(device.executeCdb(6, tur, 0, 2), 0xFFFF);
    EXPECT_STREQ(device.getErrorText(), "Not allocated");
}

// A clock that moves one second at every look, so that the retry loop ends after a known
// number of attempts without anyone waiting.
std::int64_t g_now = 0;
std::int64_t steppingClock()
{
    g_now += 1000000;
    return g_now;
}

TEST(ScsiBaseDevice, RetryRepeatsOnlyBecomingReadyUntilTheOpcodesTimeOut)
{
    VirtualBus bus;
    ASSERT_TRUE(bus.load(cdRomScenario()));
    ScsiBaseDevice device(&orbx::scsiManager());
    ASSERT_TRUE(device.attach(0, 0, 0));
    device.setCommandTimeout(0x00, 5);
    const auto previous = tavu::win32::setClockFunction(steppingClock);
    struct Case {
        std::uint8_t key, asc, ascq;
        int attempts;
    };
    // 04/01 is retried: the start is taken at 1 s, attempts end when 5 s have passed. A unit
    // attention is sent again by the command itself, and no more often here.
    const Case cases[] = {{2, 0x04, 0x01, 5}, {6, 0x28, 0x00, 4}, {2, 0x3A, 0x00, 1}, {2, 0x04, 0x02, 1}};
    for (const Case& c : cases) {
        bus.clearLog();
        g_now = 0;
        FaultSpec busy;
        busy.opcode = 0x00;
        busy.kind = FaultKind::Sense;
        busy.key = c.key;
        busy.asc = c.asc;
        busy.ascq = c.ascq;
        busy.count = 100;
        ASSERT_TRUE(bus.injectFault(0, 0, busy));
        const std::uint8_t tur[6] = {};
        EXPECT_EQ(device.executeCdbRetry(6, tur, 0, 2), 0xFFFF);
        EXPECT_EQ(bus.logCount(), c.attempts) << std::hex << int(c.asc) << "/" << int(c.ascq);
        bus.clearFaults();
    }
    tavu::win32::setClockFunction(previous);
}

// A drive reports a reset or a changed medium to the first command after it, which it does not
// carry out: that command goes out again, at most three times in a row, whether it waits for
// its end or is polled; other unit attentions and other failures go out once.
TEST(ScsiBaseDevice, AUnitAttentionIsSentAgainThreeTimesInARowAndTheFourthIsFinal)
{
    VirtualBus bus;
    ASSERT_TRUE(bus.load(cdRomScenario()));
    ScsiBaseDevice device(&orbx::scsiManager());
    ASSERT_TRUE(device.attach(0, 0, 0));
    struct Case {
        const char* name;
        std::uint8_t key, asc, ascq;
        std::uint32_t failures;
        int sends;
        bool passes;
        bool mediumChange;
    };
    const Case cases[] = {
        {"power on once", 6, 0x29, 0x00, 1, 2, true, false},
        {"bus reset once", 6, 0x29, 0x02, 1, 2, true, false},
        {"medium changed three times", 6, 0x28, 0x00, 3, 4, true, true},
        {"power on four times", 6, 0x29, 0x00, 4, 4, false, false},
        {"mode parameters changed", 6, 0x2A, 0x01, 1, 1, false, false},
        {"becoming ready", 2, 0x04, 0x01, 1, 1, false, false},
    };
    for (const bool polled : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (polled ? ", polled" : ""));
            bus.clearLog();
            FaultSpec f;
            f.opcode = 0x00;
            f.kind = FaultKind::Sense;
            f.key = c.key;
            f.asc = c.asc;
            f.ascq = c.ascq;
            f.count = c.failures;
            ASSERT_TRUE(bus.injectFault(0, 0, f));
            const std::uint8_t tur[6] = {};
            bool passed = false;
            if (polled) {
                device.requestAsync();
                ASSERT_EQ(device.executeCdb(6, tur, 0, 2), 0);
                std::int16_t state = 1;
                while ((state = device.pollCommand()) == 1)
                    device.awaitCommand(2);
                passed = state == 0;
            } else {
                passed = device.executeCdb(6, tur, 0, 2) == 0;
            }
            EXPECT_EQ(passed, c.passes);
            EXPECT_EQ(bus.logCount(), c.sends);
            EXPECT_EQ(device.takeMediumChangeNotice(), c.mediumChange);
            if (!c.passes) {
                const std::uint8_t* sense = device.getSenseBuffer();
                EXPECT_EQ(sense[2] & 0x0F, c.key);
                EXPECT_EQ(sense[12], c.asc);
                EXPECT_EQ(sense[13], c.ascq);
            }
            bus.clearFaults();
        }
    }
}

// A SYNCHRONIZE CACHE the drive refuses while it is busy goes out again, after pauses that
// double from 2 ms to 100 ms, until it is taken or the opcode's time-out has passed on the
// library's clock; other commands, and other refusals, go out once.
std::vector<std::uint32_t> g_pauses;
void recordPause(std::uint32_t ms) { g_pauses.push_back(ms); }

TEST(ScsiBaseDevice, AFlushRefusedWhileTheDriveIsBusyIsSentAgainWithinItsTimeOut)
{
    VirtualBus bus;
    ASSERT_TRUE(bus.load(cdRomScenario()));
    ScsiBaseDevice device(&orbx::scsiManager());
    ASSERT_TRUE(device.attach(0, 0, 0));
    device.setCommandTimeout(0x35, 5);
    const auto previousClock = tavu::win32::setClockFunction(steppingClock);
    const auto previousSleep = tavu::win32::setSleepFunction(recordPause);
    struct Case {
        const char* name;
        std::uint8_t opcode;
        FaultKind kind;
        std::uint8_t ascq;
        std::uint32_t failures;
        int sends;
        bool passes;
    };
    const Case cases[] = {
        {"long write in progress three times", 0x35, FaultKind::NotReadyProgress, 0x08, 3, 4, true},
        {"becoming ready once", 0x35, FaultKind::Sense, 0x01, 1, 2, true},
        // The clock is read at each refusal, a second later each time: the sixth is 5 s after
        // the first.
        {"busy for ever", 0x35, FaultKind::Sense, 0x08, 1000, 6, false},
        {"not ready without a cause", 0x35, FaultKind::Sense, 0x00, 1, 1, false},
        {"another command", 0x00, FaultKind::Sense, 0x08, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus.clearLog();
        g_now = 0;
        g_pauses.clear();
        FaultSpec f;
        f.opcode = c.opcode;
        f.kind = c.kind;
        f.key = 2;
        f.asc = 0x04;
        f.ascq = c.ascq;
        f.count = c.failures;
        ASSERT_TRUE(bus.injectFault(0, 0, f));
        const std::uint8_t cdb[10] = {c.opcode};
        EXPECT_EQ(device.executeCdb(c.opcode == 0x35 ? 10 : 6, cdb, 0, 2) == 0, c.passes);
        EXPECT_EQ(bus.logCount(), c.sends);
        const std::vector<std::uint32_t> doubling = {2, 4, 8, 16, 32};
        EXPECT_EQ(g_pauses, std::vector<std::uint32_t>(doubling.begin(), doubling.begin() + (c.sends - 1)));
        bus.clearFaults();
    }
    tavu::win32::setSleepFunction(previousSleep);
    tavu::win32::setClockFunction(previousClock);
}

TEST(DeviceConversions, AddressesAndBcd)
{
    std::uint8_t m, s, f;
    LbaToMsfParts(0, &m, &s, &f);
    EXPECT_EQ((std::vector<int>{m, s, f}), (std::vector<int>{0, 2, 0}));
    LbaToMsfParts(449850, &m, &s, &f);
    EXPECT_EQ((std::vector<int>{m, s, f}), (std::vector<int>{100, 0, 0}));
    EXPECT_EQ(MsfToLba(0, 2, 0), 0);
    EXPECT_EQ(MsfToLba(100, 0, 0), 449850);
    EXPECT_EQ(BcdMsfToLba(0x10, 0x20, 0x30), (10 * 60 + 20 - 2) * 75 + 30);
    EXPECT_EQ(BinToBcd(59), 0x59);
    EXPECT_EQ(BcdToBin(0x74), 74);
}

} // namespace
} // namespace devtest
