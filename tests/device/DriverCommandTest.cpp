// Commands of the media drivers through a driver context on a virtual drive: time-outs for one
// command, the reports of a failure as the status device receives them, and the sense texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "orbx/IFeedback.h"
#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "device/DriverCommand.h"
#include "orbx/DriveExports.h"
#include "device/ScsiBaseDevice.h"
#include "device/SenseInfo.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"
#include "tests/device/VirtualBus.h"
#include "tests/support/DrivePair.h"

namespace {

using devtest::FaultKind;
using devtest::FaultSpec;
using devtest::VirtualBus;
using Bytes = std::vector<std::uint8_t>;

std::string take(orbx::IString* s)
{
    std::string text = s ? s->GetA() : "<null>";
    if (s)
        s->Release();
    return text;
}

class Messages final : public orbx::IFeedback {
public:
    std::int32_t AddRef() override { return ++count; }
    std::int32_t Release() override { return --count; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = (n == 0 || n == orbx::iid::Feedback) ? this : nullptr;
        if (*out)
            AddRef();
        return *out != nullptr;
    }
    bool OnMessage(orbx::IInterface*, std::int32_t c1, std::int32_t c2, std::int32_t id,
                   orbx::IProperties* parameters) override
    {
        std::string text;
        orbx::IInterface* value = nullptr;
        if (parameters && parameters->GetInterfaceA("MESSAGE", &value) && value) {
            text = static_cast<orbx::IString*>(value)->GetA();
            value->Release();
        }
        if (id == 59)
            texts.push_back(std::to_string(c1) + "," + std::to_string(c2) + ":" + text);
        else if (formatter && id != 67)  // not the drive layer's traces
            others.push_back(std::to_string(c1) + "," + std::to_string(c2) + "," + std::to_string(id) + ":" +
                             take(formatter->FormatMessage(id, parameters)));
        return true;
    }
    bool OnProgress(orbx::IInterface*, std::int32_t, std::int32_t) override { return true; }
    bool OnProgress2(orbx::IInterface*, std::int32_t, std::int32_t) override { return true; }
    bool IsAborted(orbx::IInterface*, std::int32_t) override { return false; }
    bool OnSpeed(orbx::IInterface*, std::int32_t, std::uint64_t) override { return true; }
    void DeletingDestructor(std::uint32_t) override {}

    std::int32_t count = 1;
    std::vector<std::string> texts;
    // Every other message as the manager formats it with its parameters.
    orbx::IManager* formatter = nullptr;
    std::vector<std::string> others;
};

class DriverCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        void* out = nullptr;
        ASSERT_TRUE(ORBX_CreateManager(orbx::iid::Manager, &out));
        manager = static_cast<orbx::IManager*>(out);
        const std::uint8_t filters[5] = {};
        ASSERT_TRUE(manager->SetFeedback(&feedback, filters));
        void* device = nullptr;
        ASSERT_TRUE(manager->QueryInterface(orbx::iid::StatusDevice, &device));
        status = static_cast<orbx::IStatusDevice*>(device);
        feedback.formatter = manager;

        ASSERT_TRUE(bus.load(devtest::cdRomScenario()));
        ASSERT_TRUE(drive.attach(0, 0, 0)) << drive.getErrorText();
        drive.bind(context);
        context.owner = manager;
        context.statusDevice = status;
        BindDriverContext(&context, &kMmcWriterDriver);
        bus.clearLog();
    }
    void TearDown() override
    {
        bus.setSense(0, 0, 0x25, nullptr, -1);
        bus.clearFaults();
        if (status)
            status->Release();
        if (manager) {
            manager->SetFeedback(nullptr, nullptr);
            manager->Release();
        }
        ORBX_Cleanup();
    }
    void refuse(std::uint8_t opcode, std::uint8_t key, std::uint8_t asc, std::uint8_t ascq)
    {
        FaultSpec f;
        f.opcode = opcode;
        f.kind = FaultKind::Sense;
        f.key = key;
        f.asc = asc;
        f.ascq = ascq;
        f.count = 100;
        ASSERT_TRUE(bus.injectFault(0, 0, f));
    }

    orbx::IManager* manager = nullptr;
    orbx::IStatusDevice* status = nullptr;
    Messages feedback;
    VirtualBus bus;
    orbxtest::DrivePair drive;
    DriverContext context;
};

const std::uint8_t kTestUnitReady[6] = {0, 0, 0, 0, 0, 0};
const std::uint8_t kReadCapacity[10] = {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0};

TEST_F(DriverCommand, TimeoutIsToldToAStatusDeviceThatTakesMessagesAndOtherwiseInTheBox)
{
    RouteTimeoutNotices(&context);
    const std::int32_t plainClass = manager->GetMessageClass(59);
    for (const bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "plain messages filtered" : "plain messages taken");
        status->SetClassFilter(plainClass, filtered ? 1 : 0);
        FaultSpec never;
        never.opcode = 0x00;
        never.kind = FaultKind::Delay;
        never.delayMs = 3600000;
        ASSERT_TRUE(bus.injectFault(0, 0, never));
        devtest::shownBoxes().clear();
        feedback.texts.clear();
        EXPECT_FALSE(ExecuteDriverCommand(&context, 6, kTestUnitReady, 0, 2, 1, false));
        const std::string told = "19,4:SCSI TIMEOUT occurred: command 00 to [0:0] did not complete within 1 s\n";
        if (filtered) {
            EXPECT_EQ(devtest::shownBoxes(), std::vector<std::string>{"SCSI TIMEOUT occurred"});
            EXPECT_TRUE(feedback.texts.empty());
        } else {
            EXPECT_TRUE(devtest::shownBoxes().empty());
            EXPECT_EQ(feedback.texts, std::vector<std::string>{told});
        }
        bus.clearFaults();
        EXPECT_TRUE(ExecuteDriverCommand(&context, 6, kTestUnitReady, 0, 2, 0, false));
    }
    status->SetClassFilter(plainClass, 0);
}

TEST_F(DriverCommand, PositiveTimeoutHoldsForOneCommandOnly)
{
    EXPECT_TRUE(ExecuteDriverCommand(&context, 6, kTestUnitReady, 0, 2, 30, true));
    EXPECT_EQ(bus.timeout(), 60);  // the transport sends half-seconds
    EXPECT_EQ(GetDriverCommandTimeout(&context, 0), 240);
    EXPECT_TRUE(ExecuteDriverCommand(&context, 6, kTestUnitReady, 0, 2, 0, true));
    EXPECT_EQ(bus.timeout(), 480);
    EXPECT_TRUE(ExecuteDriverCommand(&context, 6, kTestUnitReady, 0, 2, -1, true));
    EXPECT_EQ(bus.timeout(), 480);
    EXPECT_EQ(SetDriverCommandTimeout(&context, 0, 10), 240);
    EXPECT_EQ(GetDriverCommandTimeout(&context, 0), 10);
    EXPECT_TRUE(feedback.texts.empty());
}

TEST_F(DriverCommand, FailureReportsTheCdbOnlyWhenAskedAndTheErrorText)
{
    refuse(0x25, 5, 0x24, 0);
    EXPECT_FALSE(ExecuteDriverCommand(&context, 10, kReadCapacity, 8, 0, 0, false));
    EXPECT_TRUE(feedback.texts.empty());
    EXPECT_FALSE(ExecuteDriverCommand(&context, 10, kReadCapacity, 8, 0, 0, true));
    // The OS error of a refused command is 0: no second text.
    EXPECT_EQ(feedback.texts, (std::vector<std::string>{"19,4:25 00 00 00 00 00 00 00 00 00 \n"}));

    SenseInfo info;
    context.driver->getSenseInfo(&context, &info);
    EXPECT_EQ(info.key, 5);
    EXPECT_EQ(info.asc, 0x24);
    EXPECT_EQ(info.ascq, 0);
    EXPECT_EQ(GetSenseKey(&context), 5);

    const std::uint8_t* sense = GetSenseData(&context);
    std::string dump;
    char byte[4];
    for (int i = 0; i < 18; ++i) {
        std::snprintf(byte, sizeof byte, "%02X ", sense[i]);
        dump += byte;
        if (i == 7 || i == 15 || i == 17)
            dump += '\n';
    }
    EXPECT_EQ(sense[7], 10);
    EXPECT_EQ(take(FormatScsiError(&context)),
              "SCSI_ERROR from [0:0]: ILLEGAL REQUEST - INVALID FIELD IN CDB(5:24/00)\nDump:\n" + dump);
    EXPECT_EQ(take(FormatHexDump(&context, sense, 10, 8)), dump.substr(0, 24) + "\n" + dump.substr(25, 6) + "\n");
}

TEST_F(DriverCommand, ErrorTextNamesTheAdapterAndTargetOfTheRecorder)
{
    ASSERT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=2\n[Adapter0.Target0]\nMedium=CD-ROM\n"
                         "Image=a.img\n[Adapter0.Target1]\nMedium=CD-ROM\nImage=b.img\n"));
    orbxtest::DrivePair second;
    ASSERT_TRUE(second.attach(0, 0, 1)) << second.getErrorText();
    second.bind(context);
    FaultSpec f;
    f.opcode = 0x25;
    f.key = 5;
    f.asc = 0x24;
    ASSERT_TRUE(bus.injectFault(0, 1, f));
    EXPECT_FALSE(ExecuteDriverCommand(&context, 10, kReadCapacity, 8, 0, 0, false));
    const std::string text = take(FormatScsiError(&context));
    const std::string head = "SCSI_ERROR from [0:1]: ILLEGAL REQUEST - INVALID FIELD IN CDB(5:24/00)\nDump:\n";
    ASSERT_EQ(text.rfind(head, 0), 0u) << text;
    // 18 bytes of sense in lines of 8, 8 and 2.
    const std::string dump = text.substr(head.size());
    ASSERT_EQ(dump.size(), 18u * 3 + 3);
    EXPECT_EQ(dump.substr(0, 9), "70 00 05 ");
    EXPECT_EQ(dump[8 * 3], '\n');
    EXPECT_EQ(dump[16 * 3 + 1], '\n');
    EXPECT_EQ(dump.substr(16 * 3 + 2), "00 00 \n");
    bus.clearFaults(0, 1);
    drive.bind(context);
}

TEST_F(DriverCommand, SenseOfOtherLayoutsIsReadByItsResponseCode)
{
    auto setSense = [&](const Bytes& bytes) {
        return bus.setSense(0, 0, 0x25, bytes.data(), static_cast<int>(bytes.size()));
    };
    // Descriptor format: key, ASC and ASCQ in bytes 1-3, no progress.
    ASSERT_TRUE(setSense({0x72, 0x02, 0x04, 0x07, 0, 0, 0, 0}));
    EXPECT_FALSE(ExecuteDriverCommand(&context, 10, kReadCapacity, 8, 0, 0, false));
    SenseInfo info;
    GetSenseInfo(&context, &info);
    EXPECT_EQ(info.key, 2);
    EXPECT_EQ(info.asc, 4);
    EXPECT_EQ(info.ascq, 7);
    EXPECT_EQ(info.progress, -1);
    EXPECT_EQ(take(FormatScsiError(&context)),
              "SCSI_ERROR from [0:0]: NOT READY - LOGICAL UNIT NOT READY, OPERATION IN PROGRESS(2:04/07)\nDump:\n"
              "72 02 04 07 00 00 00 00 \n");

    // 0xF0: fixed format with the valid bit, progress with SKSV.
    ASSERT_TRUE(setSense({0xF0, 0, 0x02, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x04, 0x04, 0, 0x80, 0x40, 0x00}));
    EXPECT_FALSE(ExecuteDriverCommand(&context, 10, kReadCapacity, 8, 0, 0, false));
    GetSenseInfo(&context, &info);
    EXPECT_EQ(info.key, 2);
    EXPECT_EQ(info.asc, 4);
    EXPECT_EQ(info.ascq, 4);
    EXPECT_EQ(info.progress, 0x4000);

    // Any other response code: no key, and the report says so over 8 bytes.
    ASSERT_TRUE(setSense({0x7F, 0x05, 0x24, 0x00, 1, 2, 3, 0xFF, 9, 9}));
    EXPECT_FALSE(ExecuteDriverCommand(&context, 10, kReadCapacity, 8, 0, 0, false));
    EXPECT_EQ(GetSenseKey(&context), 0);
    EXPECT_EQ(take(FormatScsiError(&context)),
              "SCSI_ERROR from [0:0]: UNKNOWN RESPONSE\nDump:\n7F 05 24 00 01 02 03 FF \n");

    // A fixed sense announcing more than the buffer holds is dumped to the buffer's end.
    ASSERT_TRUE(setSense({0x70, 0, 0x03, 0, 0, 0, 0, 0xF0, 0, 0, 0, 0, 0x11, 0x00}));
    EXPECT_FALSE(ExecuteDriverCommand(&context, 10, kReadCapacity, 8, 0, 0, false));
    const std::string text = take(FormatScsiError(&context));
    EXPECT_EQ(text.rfind("SCSI_ERROR from [0:0]: MEDIUM ERROR - UNRECOVERED READ ERROR(3:11/00)\nDump:\n", 0), 0u);
    EXPECT_EQ(text.size() - text.find("Dump:\n") - 6, 32u * 3 + 4);
}

TEST_F(DriverCommand, InquiryCopiesTheReplyAndReportsAFailure)
{
    std::uint8_t reply[44] = {};
    EXPECT_TRUE(MMCInquiry(&context, reply));
    EXPECT_EQ(bus.lastEntry().cdbBytes(), (Bytes{0x12, 0, 0, 0, 44, 0}));
    EXPECT_EQ(std::memcmp(reply + 8, "EMUDRV", 6), 0);
    refuse(0x12, 5, 0x24, 0);
    EXPECT_FALSE(MMCInquiry(&context, reply));
    ASSERT_EQ(feedback.texts.size(), 2u);
    EXPECT_EQ(feedback.texts[0], "19,4:12 00 00 00 2C 00 \n");
    EXPECT_EQ(feedback.texts[1].rfind("19,4:SCSI_ERROR from [0:0]: ILLEGAL REQUEST - INVALID FIELD IN CDB(5:24/00)", 0),
              0u);
}

TEST_F(DriverCommand, FilteredPlainMessageIsNotSent)
{
    status->SetClassFilter(3, 1);  // message 59 is of the debug class
    refuse(0x25, 5, 0x24, 0);
    EXPECT_FALSE(ExecuteDriverCommand(&context, 10, kReadCapacity, 8, 0, 0, true));
    ASSERT_TRUE(status->IsFiltered(59));
    EXPECT_TRUE(feedback.texts.empty());
}

TEST_F(DriverCommand, DriveErrorMessageCarriesTheDiscStateOfTheSense)
{
    struct Case {
        std::uint8_t key, asc, ascq;
        const char* message;
    };
    const Case cases[] = {
        {2, 0x3A, 0x00, "0,1,-89:DiscInDrive: No disc in drive. (KEY: 2 ASC:3a ASCQ:0 - NOT READY: MEDIUM NOT PRESENT"},
        {2, 0x04, 0x04, "0,1,-90:DiscInDrive: Drive becoming ready. (KEY: 2 ASC:4 ASCQ:4 - NOT READY: "
                        "LOGICAL UNIT NOT READY, FORMAT IN PROGRESS)"},
        {3, 0x11, 0x00, "0,1,-91:DiscInDrive: Error. (KEY: 3 ASC:11 ASCQ:0 - MEDIUM ERROR: UNRECOVERED READ ERROR)"},
    };
    for (const Case& c : cases) {
        bus.clearFaults();
        feedback.others.clear();
        refuse(0x25, c.key, c.asc, c.ascq);
        EXPECT_FALSE(ExecuteDriverCommand(&context, 10, kReadCapacity, 8, 0, 0, false));
        BuildDriveErrorMessage(&context);
        EXPECT_EQ(feedback.others, (std::vector<std::string>{c.message}));
    }
    // A good command leaves sense 0: code 0 is sent like the others.
    bus.clearFaults();
    feedback.others.clear();
    EXPECT_TRUE(ExecuteDriverCommand(&context, 10, kReadCapacity, 8, 0, 0, false));
    BuildDriveErrorMessage(&context);
    ASSERT_EQ(feedback.others.size(), 1u);
    EXPECT_EQ(feedback.others[0].rfind("0,1,0:", 0), 0u);
    // No status device, or one that filters the code: nothing.
    refuse(0x25, 2, 0x3A, 0);
    EXPECT_FALSE(ExecuteDriverCommand(&context, 10, kReadCapacity, 8, 0, 0, false));
    feedback.others.clear();
    context.statusDevice = nullptr;
    BuildDriveErrorMessage(&context);
    context.statusDevice = status;
    const std::int32_t messageClass = manager->GetMessageClass(-89);
    status->SetClassFilter(messageClass, 1);
    ASSERT_TRUE(status->IsFiltered(-89));
    BuildDriveErrorMessage(&context);
    status->SetClassFilter(messageClass, 0);
    EXPECT_TRUE(feedback.others.empty());
}

// The library's clock and sleep while an asynchronous command runs: each sleep moves the
// clock, and the module's clock too when the command is to finish.
std::int64_t g_nowMicros = 0;
VirtualBus* g_bus = nullptr;
bool g_moduleClockFollows = true;
std::vector<std::uint32_t> g_sleeps;
std::int64_t fakeClock() { return g_nowMicros; }
void fakeSleep(std::uint32_t ms)
{
    g_sleeps.push_back(ms);
    g_nowMicros += std::int64_t(ms) * 1000;
    if (g_moduleClockFollows)
        g_bus->advanceClock(ms);
    std::this_thread::yield();
}

class AsyncCommand : public DriverCommand {
protected:
    void SetUp() override
    {
        DriverCommand::SetUp();
        g_nowMicros = 1000 * std::int64_t(1000000);
        g_bus = &bus;
        g_moduleClockFollows = true;
        g_sleeps.clear();
        previousClock = tavu::win32::setClockFunction(fakeClock);
        previousSleep = tavu::win32::setSleepFunction(fakeSleep);
    }
    void TearDown() override
    {
        // Nothing may still run when the next test starts.
        bus.advanceClock(100000);
        while (drive.recorder.pollCommand() == 1)
            std::this_thread::yield();
        tavu::win32::setClockFunction(previousClock);
        tavu::win32::setSleepFunction(previousSleep);
        DriverCommand::TearDown();
    }
    void startAsync(FaultKind kind, std::uint8_t key = 0, std::uint8_t asc = 0, std::uint8_t ascq = 0,
                    std::uint32_t delayMs = 0)
    {
        FaultSpec f;
        f.opcode = 0x00;
        f.kind = kind;
        f.key = key;
        f.asc = asc;
        f.ascq = ascq;
        f.delayMs = delayMs;
        ASSERT_TRUE(bus.injectFault(0, 0, f));
        drive.recorder.requestAsync();
        drive.recorder.testUnitReady();
        start = DriverClockSeconds();
    }
    bool sleptOnly2Ms() const
    {
        for (std::uint32_t ms : g_sleeps)
            if (ms != 2)
                return false;
        return true;
    }

    tavu::win32::ClockFunction previousClock = nullptr;
    tavu::win32::SleepFunction previousSleep = nullptr;
    std::int64_t start = 0;
};

TEST_F(AsyncCommand, WaitPollsEvery2MsUntilTheCommandEnds)
{
    startAsync(FaultKind::Delay, 0, 0, 0, 1000);
    EXPECT_EQ(WaitAsyncCommand(&context, start, 600, nullptr, 0), 2);
    EXPECT_GE(g_sleeps.size(), 500u);  // the module finished once its clock had moved 1 s
    EXPECT_TRUE(sleptOnly2Ms());
    EXPECT_TRUE(feedback.texts.empty());
    EXPECT_EQ(bus.lastEntry().cdbBytes(), (Bytes{0, 0, 0, 0, 0, 0}));
}

TEST_F(AsyncCommand, FailureWithAListedSenseIsExpectedAndAnyOtherIsReported)
{
    struct Case {
        std::vector<ExpectedSense> list;
        int result;
    };
    const Case cases[] = {
        {{{5, 0x24, 0, 0}, {2, 0x3A, 0, 99}}, 0},  // the fourth value is not compared
        {{{2, 0x3A, 1, 0}}, 1},
        {{{-1, 0x3A, 0, 0}}, 1},  // no "any" here: all three must be equal
        {{}, 1},
    };
    for (const Case& c : cases) {
        bus.clearFaults();
        feedback.texts.clear();
        startAsync(FaultKind::Sense, 2, 0x3A, 0);
        EXPECT_EQ(WaitAsyncCommand(&context, start, 600, c.list.data(), int(c.list.size())), c.result);
        if (c.result == 0) {
            EXPECT_TRUE(feedback.texts.empty());
        } else {
            ASSERT_EQ(feedback.texts.size(), 1u);  // no OS error: one text
            EXPECT_EQ(feedback.texts[0].rfind("19,4:SCSI_ERROR from [0:0]: NOT READY - MEDIUM NOT PRESENT(2:3A/00)", 0),
                      0u);
        }
    }
}

TEST_F(AsyncCommand, CommandPastTheLimitIsAbortedAtTheFirstPollAfterItAndNamed)
{
    g_moduleClockFollows = false;  // the command never ends by itself
    struct Case {
        int limit;
        std::size_t polls;  // seconds are rounded: the first poll past limit + 0.5 s ends it
    };
    for (const Case c : {Case{0, 250}, Case{3, 1750}}) {
        SCOPED_TRACE(c.limit);
        bus.clearFaults();
        g_sleeps.clear();
        feedback.texts.clear();
        g_nowMicros = 1000 * std::int64_t(1000000);  // a whole second
        startAsync(FaultKind::Delay, 0, 0, 0, 60000);
        EXPECT_EQ(WaitAsyncCommand(&context, start, c.limit, nullptr, 0), 1);
        EXPECT_EQ(g_sleeps.size(), c.polls);
        // Given up is aborted: nothing is left running in front of the drive's next command.
        EXPECT_EQ(drive.recorder.pollCommand(), 0);
        EXPECT_EQ(feedback.texts, std::vector<std::string>{"19,4:SCSI TIMEOUT occurred: command 00 to [0:0] did not "
                                                           "complete within " + std::to_string(c.limit) + " s\n"});
    }
}

// The disc-in-drive probe: a drive that says it is becoming ready or busy is asked again once a
// second until TEST UNIT READY's time-out has passed; any other answer ends the probe at once.
class ReadinessProbe : public AsyncCommand {};

TEST_F(ReadinessProbe, ADriveBecomingReadyIsAskedAgainOnceASecondWithinTheTimeOutOfTheProbe)
{
    drive.recorder.setCommandTimeout(0x00, 5);
    struct Case {
        const char* name;
        std::uint8_t key, asc, ascq;
        std::uint32_t failures;
        bool ready;
        int sends;
    };
    const Case cases[] = {
        {"becoming ready twice", 2, 0x04, 0x01, 2, true, 3},
        {"format in progress once", 2, 0x04, 0x04, 1, true, 2},
        {"operation in progress once", 2, 0x04, 0x07, 1, true, 2},
        {"long write in progress for ever", 2, 0x04, 0x08, 1000, false, 6},
        {"no medium", 2, 0x3A, 0x00, 1000, false, 1},
        {"not ready, no cause given", 2, 0x04, 0x00, 1000, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus.clearFaults();
        bus.clearLog();
        g_sleeps.clear();
        feedback.texts.clear();
        FaultSpec f;
        f.opcode = 0x00;
        f.kind = FaultKind::Sense;
        f.key = c.key;
        f.asc = c.asc;
        f.ascq = c.ascq;
        f.count = c.failures;
        ASSERT_TRUE(bus.injectFault(0, 0, f));
        EXPECT_EQ(IsDriveReady(&context), c.ready);
        EXPECT_EQ(bus.logCount(), c.sends);
        EXPECT_EQ(g_sleeps, std::vector<std::uint32_t>(std::size_t(c.sends - 1), 1000u));
        // A drive that is not ready gets its report.
        EXPECT_EQ(feedback.texts.size(), c.ready ? 0u : 1u);
    }
}

TEST(AscAscqText, T10DescriptionsAndUnknownPairs)
{
    EXPECT_TRUE(AscTableIsOrdered());
    struct Case {
        int asc, ascq;
        const char* text;
    };
    const Case cases[] = {
        {0x3A, 0, "MEDIUM NOT PRESENT"},     {0x24, 0, "INVALID FIELD IN CDB"},
        {0x20, 0x05, "Obsolete"},            {0x04, 0x07, "LOGICAL UNIT NOT READY, OPERATION IN PROGRESS"},
        {0x40, 0x05, "UNKNOWN"},             {0x00, 0x00, "NO ADDITIONAL SENSE INFORMATION"},
        {0x73, 0x17, "RDZ IS FULL"},         {0xFF, 0xFF, "UNKNOWN"},
        {-1, 0, "UNKNOWN"},                  {0x3A, 0x100, "UNKNOWN"},
        {0x5D, 0x10, "HARDWARE IMPENDING FAILURE GENERAL HARD DRIVE FAILURE"},
        {0x5D, 0x6C, "FIRMWARE IMPENDING FAILURE DRIVE CALIBRATION RETRY COUNT"},
        {0x5D, 0x0D, "UNKNOWN"},             {0x04, 0x12, "LOGICAL UNIT NOT READY, OFFLINE"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(AscAscqText(c.asc, c.ascq), c.text) << c.asc << "/" << c.ascq;
}

} // namespace

namespace {

// The texts that tests/device/check_sense_texts.sh compares with sg_decode_sense on Linux.
TEST(AscAscqTextPair, WritesTheTextsThatAnOutsideDecoderJudges)
{
    const char* path = std::getenv("ORBX_SENSE_TEXTS_OUT");
    if (!path)
        GTEST_SKIP() << "ORBX_SENSE_TEXTS_OUT not set";
    const int pairs[][3] = {{2, 0x04, 0x07}, {5, 0x21, 0x00}, {5, 0x24, 0x00},
                            {6, 0x28, 0x00}, {2, 0x3A, 0x00}, {5, 0x64, 0x00}};
    std::ofstream out(path, std::ios::binary);
    char line[160];
    for (const auto& p : pairs) {
        std::snprintf(line, sizeof line, "%02x %02x %02x %s\n", p[0], p[1], p[2], AscAscqText(p[1], p[2]));
        out << line;
    }
    // Then every other pair of the table, so that a mistyped description anywhere shows; the
    // pairs T10 marks obsolete have a text of their own in the outside decoder.
    int described = 0;
    for (int code = 0; code <= 0xFFFF; ++code) {
        const char* text = AscAscqText(code >> 8, code & 0xFF);
        if (std::strcmp(text, "UNKNOWN") == 0)
            continue;
        ++described;
        if (std::strcmp(text, "Obsolete") == 0)
            continue;
        std::snprintf(line, sizeof line, "05 %02x %02x %s\n", code >> 8, code & 0xFF, text);
        out << line;
    }
    EXPECT_GT(described, 500);
    EXPECT_TRUE(out.good());
}

} // namespace

namespace {

// As a host calls it: by name from orbx.dll, with the standard Windows calling convention.
TEST(SenseToString, ExportGivesKeyNameAndDescriptionOnceTheManagerExists)
{
    HMODULE dll = LoadLibraryW((AspiModule::libraryFolder() + L"orbx.dll").c_str());
    ASSERT_NE(dll, nullptr);
    auto proc = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(dll, name)); };
    auto toString = reinterpret_cast<orbx::IString*(__stdcall*)(int, int, int)>(proc("ORBX_SCSISenseToString"));
    auto create = reinterpret_cast<bool (*)(std::int32_t, void**)>(proc("ORBX_CreateManager"));
    auto cleanup = reinterpret_cast<void (*)()>(proc("ORBX_Cleanup"));
    ASSERT_TRUE(toString && create && cleanup);
    EXPECT_EQ(toString(2, 0x3A, 0), nullptr);

    void* manager = nullptr;
    ASSERT_TRUE(create(orbx::iid::Manager, &manager));
    struct Case {
        int key, asc, ascq;
        const char* text;
    };
    const Case cases[] = {
        {2, 0x3A, 0, "NOT READY: MEDIUM NOT PRESENT"},
        {5, 0x24, 0, "ILLEGAL REQUEST: INVALID FIELD IN CDB"},
        {12, 0x24, 0, "UNKNOWN: INVALID FIELD IN CDB"},
        {15, 0x3A, 0, "UNKNOWN: MEDIUM NOT PRESENT"},
        {4, 0x40, 0x05, "HARDWARE ERROR: UNKNOWN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(take(toString(c.key, c.asc, c.ascq)), c.text);
    static_cast<orbx::IManager*>(manager)->Release();
    cleanup();
    FreeLibrary(dll);
}

} // namespace
