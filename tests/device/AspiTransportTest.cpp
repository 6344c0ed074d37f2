// The transport against the virtual drives: host adapters, channels and the time-out and
// completion handling of commands, checked in the module's command log.
#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "device/AspiCmd.h"
#include "device/AspiModule.h"
#include "device/AspiRequestBlocks.h"
#include "device/CAspiChannel.h"
#include "device/IHostAdapter.h"
#include "device/ScsiBaseDevice.h"
#include "tests/device/VirtualBus.h"

namespace devtest {
namespace {

struct TargetCountCase {
    const char* identifier;
    bool driveAtThree;
    std::uint16_t targets;
};

TEST(AspiHostAdapters, TargetCountFromTheInquiryOrFromProbing)
{
    const TargetCountCase cases[] = {
        {"ATAPI", true, 2},        // the identifier alone decides: no probing
        {"ESDI PORT", true, 2},
        {"VIRTUAL HA", true, 8},   // a device of type above 0 at a target from 2 to 7
        {"VIRTUAL HA", false, 2},
    };
    for (const auto& c : cases) {
        VirtualBus bus;
        std::string ini = std::string("[Scenario]\nAdapters=1\n[Adapter0]\nIdentifier=") + c.identifier +
                          "\nTargets=4\nReportedTargets=0\n[Adapter0.Target0]\nMedium=CD-ROM\nImage=a.img\n"
                          "[Adapter0.Target1]\nPresent=0\n[Adapter0.Target2]\nPresent=0\n";
        ini += c.driveAtThree ? "[Adapter0.Target3]\nMedium=CD-ROM\nImage=b.img\n" : "[Adapter0.Target3]\nPresent=0\n";
        ASSERT_TRUE(bus.load(ini));
        std::uint16_t targets = 0;
        std::uint32_t maxTransfer = 0;
        char identifier[17];
        ASSERT_TRUE(AspiManager::instance().getAdapterInfo(0, &targets, &maxTransfer, identifier));
        EXPECT_EQ(targets, c.targets) << c.identifier << (c.driveAtThree ? " with" : " without") << " a drive at 3";
        EXPECT_EQ(std::string(identifier, std::strlen(c.identifier)), c.identifier);
    }
}

TEST(AspiHostAdapters, SmallTransferLimitIsRaisedAndMissingAdaptersAnswerFalse)
{
    VirtualBus bus;
    ASSERT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\nMaxTransfer=16384\n"
                         "[Adapter0.Target0]\nMedium=CD-ROM\nImage=a.img\n"));
    EXPECT_EQ(orbx::scsiManager().adapterCount(), 1);
    std::uint16_t targets = 0;
    std::uint32_t maxTransfer = 0;
    ASSERT_TRUE(AspiManager::instance().getAdapterInfo(0, &targets, &maxTransfer, nullptr));
    EXPECT_EQ(maxTransfer, 32000u);
    EXPECT_EQ(targets, 1);
    EXPECT_FALSE(AspiManager::instance().getAdapterInfo(1, &targets, &maxTransfer, nullptr));

    AspiCmd none(1, 0, 0);  // adapter number equal to the count
    EXPECT_FALSE(none.hasChannel());
    const std::uint8_t tur[6] = {};
    EXPECT_FALSE(none.execute(0, 0, 0, nullptr, tur, 240));
    EXPECT_STREQ(none.getErrorText(), "No device attached.");
    EXPECT_STREQ(AspiManager::instance().errorText(), "Host not found.");
    EXPECT_EQ(none.poll(), -1);
    EXPECT_EQ(none.getDeviceType(), -1);
}

TEST(AspiHostAdapters, NoAdaptersFailsTheInitialisation)
{
    VirtualBus bus;
    EXPECT_FALSE(bus.load("[Scenario]\nAdapters=0\n"));
    EXPECT_STREQ(orbx::scsiManager().errorText(), "No Host Adapter found");
}

// An ASPI manager that does not support Windows (status E1h) still gives its adapters: the
// transport says so once in a box and goes on with them; the statuses that give none fail the
// initialisation with their own text and no box.
TEST(AspiHostAdapters, AnOldManagerIsToldInOneBoxAndItsAdaptersAreUsed)
{
    struct Case {
        const char* status;
        bool initialised;
        const char* text;
    };
    const Case cases[] = {
        {"0xE1", true, "An ASPI manager whoich does not Support Windows is Installed\n"},
        {"0xE2", false, "ASPI for Windows does not support this mode!\n"},
        {"0xE3", false, "No ASPI managers were found!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        VirtualBus bus;
        shownBoxes().clear();
        const ::testing::AssertionResult loaded =
            bus.load(std::string("[Scenario]\nAdapters=1\nSupportStatus=") + c.status +
                     "\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=CD-ROM\nImage=a.img\n");
        EXPECT_EQ(bool(loaded), c.initialised);
        EXPECT_STREQ(AspiManager::instance().errorText(), c.text);
        EXPECT_EQ(shownBoxes(), c.initialised ? std::vector<std::string>{c.text} : std::vector<std::string>{});
        if (c.initialised) {
            EXPECT_EQ(orbx::scsiManager().adapterCount(), 1);
            ScsiBaseDevice device(&orbx::scsiManager());
            EXPECT_TRUE(device.attach(0, 0, 0)) << device.getErrorText();
        }
    }
    VirtualBus bus;
    ASSERT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=CD-ROM\n"
                         "Image=a.img\n"));
}

class AspiCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.loaded());
        ASSERT_TRUE(bus.load(cdRomScenario()));
        ASSERT_TRUE(device.attach(0, 0, 0)) << device.getErrorText();
        bus.clearLog();
    }
    // A TEST UNIT READY the virtual drive completes only once the test has moved the module's
    // clock on by ms.
    static FaultSpec heldTestUnitReady(std::uint32_t ms)
    {
        FaultSpec delay;
        delay.opcode = 0x00;
        delay.kind = FaultKind::Delay;
        delay.delayMs = ms;
        return delay;
    }
    VirtualBus bus;
    ScsiBaseDevice device{&orbx::scsiManager()};
};

TEST_F(AspiCommands, WrongGroupsAndLengthsFailBeforeAnyRequestBlock)
{
    device.setCommandTimeout(0x00, 7);
    ASSERT_EQ(device.testUnitReady(), 0);
    ASSERT_EQ(bus.timeout(), 14);
    bus.clearLog();
    device.setCommandTimeout(0x88, 3);
    ISCSIDeviceChannel* channel = AspiManager::instance().adapter(0)->createChannel(0);
    ASSERT_NE(channel, nullptr);
    std::uint8_t cdb[16] = {0x88};
    std::uint8_t data[512];
    EXPECT_FALSE(channel->execute(3, 0x08, sizeof data, data, cdb, 3));
    EXPECT_STREQ(channel->getErrorText(), "SCSI I/O: Wrong GroupCode (3)\n");
    channel->release();

    EXPECT_EQ(device.executeCdb(16, cdb, sizeof data, 0), 0xFFFF);
    EXPECT_STREQ(device.getErrorText(), "Wrong SCSI-Command");
    EXPECT_EQ(device.lastStatus(), 0xFFFF);

    EXPECT_EQ(bus.logCount(), 0);
    EXPECT_EQ(bus.timeout(), 14);  // not even the time-out block went out
}

TEST_F(AspiCommands, FailedCommandLeavesSenseNameOsErrorOpcodeAndCodes)
{
    FaultSpec refuse;
    refuse.opcode = 0x5A;
    refuse.kind = FaultKind::Sense;
    refuse.key = 5;
    refuse.asc = 0x24;
    ASSERT_TRUE(bus.injectFault(0, 0, refuse));
    const std::uint8_t modeSense[10] = {0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 0xFF, 0};
    EXPECT_EQ(device.executeCdb(10, modeSense, 0xFF, 0), 0xFFFF);
    EXPECT_STREQ(device.getErrorText(), "Illegal Request! (OSERR:0) (support info: 5a, 24, 00 )");
    EXPECT_EQ(device.getSenseBuffer()[2] & 0x0F, 5);
    EXPECT_EQ(device.getSenseBuffer()[12], 0x24);
    ASSERT_EQ(bus.logCount(), 1);
    EXPECT_EQ(bus.lastEntry().opcode, 0x5A);

    // The next good command clears the sense data.
    EXPECT_EQ(device.testUnitReady(), 0);
    EXPECT_EQ(device.getSenseBuffer()[2], 0);
}

TEST_F(AspiCommands, TimeOutGoesToTheMakersModuleInHalfSeconds)
{
    EXPECT_EQ(device.testUnitReady(), 0);
    EXPECT_EQ(bus.timeout(), 480);
    EXPECT_EQ(device.setCommandTimeout(0x00, 3), 240u);
    EXPECT_EQ(device.testUnitReady(), 0);
    EXPECT_EQ(bus.timeout(), 6);
    EXPECT_EQ(device.setCommandTimeout(0x00, 240), 3u);
}

TEST_F(AspiCommands, SignalLeftByARequestFinishedInTheCallDoesNotEndTheNextWait)
{
    FaultSpec signal;
    signal.opcode = 0x00;
    signal.kind = FaultKind::SignalInCall;
    ASSERT_TRUE(bus.injectFault(0, 0, signal));
    const FaultSpec delay = heldTestUnitReady(5000);
    ASSERT_TRUE(bus.injectFault(0, 0, delay));

    EXPECT_EQ(device.testUnitReady(), 0);
    auto held = std::async(std::launch::async, [&] { return device.testUnitReady(); });
    // The module's clock moves only when the test moves it; the command must still be
    // waiting for it, however soon this runs.
    while (held.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        bus.advanceClock(delay.delayMs);
        std::this_thread::yield();
    }
    EXPECT_EQ(held.get(), 0) << device.getErrorText();
    EXPECT_EQ(bus.logCount(), 2);
}

TEST_F(AspiCommands, RequestAsyncStartsOnlyTheNextCommand)
{
    ASSERT_TRUE(bus.injectFault(0, 0, heldTestUnitReady(1000)));
    device.requestAsync();
    EXPECT_EQ(device.testUnitReady(), 0);  // started, not finished
    EXPECT_EQ(device.pollCommand(), 1);
    bus.advanceClock(1000);
    std::int16_t state;
    while ((state = device.pollCommand()) == 1)
        std::this_thread::yield();
    EXPECT_EQ(state, 0);
    EXPECT_EQ(device.testUnitReady(), 0);  // waited for: nothing left to poll
    EXPECT_EQ(device.pollCommand(), 0);
    EXPECT_EQ(bus.logCount(), 2);
}

std::vector<std::string> g_notices;
bool takeNotice(void*, const char* text)
{
    g_notices.push_back(text);
    return true;
}
bool refuseNotice(void*, const char* text)
{
    g_notices.push_back(text);
    return false;
}

TEST_F(AspiCommands, CommandPastItsOwnTimeoutIsAbortedToldOnceAndTheNextOneRuns)
{
    struct Case {
        const char* name;
        ScsiBaseDevice::TimeoutNotice notice;
        bool box;
    };
    const Case cases[] = {
        {"nobody to tell: the box", nullptr, true},
        {"a taker of messages: no box", takeNotice, false},
        {"a taker that declines: the box", refuseNotice, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test never moves the module's clock.
        ASSERT_TRUE(bus.injectFault(0, 0, heldTestUnitReady(3600000)));
        device.setCommandTimeout(0x00, 1);
        device.setTimeoutNotice(c.notice, nullptr);
        shownBoxes().clear();
        g_notices.clear();
        const DWORD start = GetTickCount();
        EXPECT_NE(device.testUnitReady(), 0);
        EXPECT_LT(GetTickCount() - start, 20000u);  // its own second, not the transport's 720
        const std::string text = "SCSI TIMEOUT occurred: command 00 to [0:0] did not complete within 1 s";
        EXPECT_EQ(device.getErrorText(), text);
        EXPECT_EQ(shownBoxes(), c.box ? std::vector<std::string>{"SCSI TIMEOUT occurred"} : std::vector<std::string>{});
        EXPECT_EQ(g_notices, c.notice ? std::vector<std::string>{text} : std::vector<std::string>{});
        // The abort ended the request in the module: the drive takes the next one.
        EXPECT_EQ(device.testUnitReady(), 0) << device.getErrorText();
        device.setCommandTimeout(0x00, 240);
        bus.clearFaults();
    }
    device.setTimeoutNotice(nullptr, nullptr);
}

// A module that answers SC_ABORT_SRB without ending the request, as ASPI allows.
AspiModule::SendCommandFn g_forward = nullptr;
DWORD __cdecl ignoreAborts(void* srb)
{
    if (static_cast<aspi::SrbHeader*>(srb)->SRB_Cmd == aspi::kAbortSrb)
        return aspi::kComplete;
    return g_forward(srb);
}

TEST_F(AspiCommands, WhileTheModuleStillHoldsAGivenUpRequestLaterCommandsFailAtOnce)
{
    const FaultSpec held = heldTestUnitReady(3600000);
    ASSERT_TRUE(bus.injectFault(0, 0, held));
    device.setCommandTimeout(0x00, 1);
    struct AbortsIgnored {
        AbortsIgnored() { g_forward = std::exchange(AspiModule::instance().sendCommand, ignoreAborts); }
        ~AbortsIgnored() { AspiModule::instance().sendCommand = g_forward; }
    } ignoring;
    shownBoxes().clear();
    EXPECT_NE(device.testUnitReady(), 0);
    EXPECT_STREQ(device.getErrorText(), "SCSI TIMEOUT occurred: command 00 to [0:0] did not complete within 1 s");
    const std::uint8_t inquiry[6] = {0x12, 0, 0, 0, 36, 0};
    for (const bool async : {false, true}) {
        SCOPED_TRACE(async ? "asynchronous" : "synchronous");
        const DWORD start = GetTickCount();
        if (async)
            device.requestAsync();
        EXPECT_EQ(device.executeCdb(6, inquiry, 36, 0), 0xFFFF);
        EXPECT_LT(GetTickCount() - start, 500u);  // no wait for a time-out of its own
        EXPECT_STREQ(device.getErrorText(),
                     "SCSI TIMEOUT occurred: command 12 to [0:0] not sent, the drive still holds one that timed out");
    }
    EXPECT_EQ(shownBoxes().size(), 1u);  // only for the command that timed out
    EXPECT_EQ(bus.logCount(), 0);
    // Once the module has ended it, the drive takes commands again.
    bus.advanceClock(held.delayMs);
    const DWORD start = GetTickCount();
    std::uint16_t status = 0xFFFF;
    while ((status = device.executeCdb(6, inquiry, 36, 0)) != 0 && GetTickCount() - start < 10000)
        std::this_thread::yield();
    EXPECT_EQ(status, 0) << device.getErrorText();
    device.setCommandTimeout(0x00, 240);
}

// A wait for the completion event that fails at once, as on a handle the system no longer
// takes; the module is sent every request as it comes and the aborts are counted.
DWORD failingWait(HANDLE, DWORD)
{
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}
int g_aborts = 0;
DWORD __cdecl countAborts(void* srb)
{
    if (static_cast<aspi::SrbHeader*>(srb)->SRB_Cmd == aspi::kAbortSrb)
        ++g_aborts;
    return g_forward(srb);
}

TEST_F(AspiCommands, AWaitThatFailsShowsOneBoxAndAbortsItsRequestOnce)
{
    for (const ScsiBaseDevice::TimeoutNotice notice : {ScsiBaseDevice::TimeoutNotice(nullptr), takeNotice}) {
        SCOPED_TRACE(notice ? "a taker of time-out messages" : "nobody to tell");
        device.setTimeoutNotice(notice, nullptr);
        ASSERT_TRUE(bus.injectFault(0, 0, heldTestUnitReady(3600000)));
        g_forward = std::exchange(AspiModule::instance().sendCommand, countAborts);
        const CAspiChannel::EventWait previous = CAspiChannel::setEventWait(failingWait);
        shownBoxes().clear();
        g_notices.clear();
        g_aborts = 0;
        EXPECT_NE(device.testUnitReady(), 0);
        CAspiChannel::setEventWait(previous);
        AspiModule::instance().sendCommand = g_forward;
        EXPECT_EQ(shownBoxes(), std::vector<std::string>{"ASPI WAIT FAILED"});
        EXPECT_TRUE(g_notices.empty()) << "a wait that failed is not a time-out: " << g_notices.front();
        EXPECT_STREQ(device.getErrorText(),
                     "SCSI WAIT FAILED: command 00 to [0:0] given up, the wait for its end failed");
        EXPECT_EQ(g_aborts, 1);
        // The abort ended the request in the module: nothing holds the drive.
        EXPECT_EQ(device.testUnitReady(), 0) << device.getErrorText();
        bus.clearFaults();
    }
    device.setTimeoutNotice(nullptr, nullptr);
}

TEST_F(AspiCommands, AsynchronousCommandGivenUpIsAbortedAndNamedWithItsLimit)
{
    ASSERT_TRUE(bus.injectFault(0, 0, heldTestUnitReady(3600000)));
    device.requestAsync();
    EXPECT_EQ(device.testUnitReady(), 0);
    EXPECT_EQ(device.pollCommand(), 1);
    device.abandonCommand(150);
    EXPECT_STREQ(device.getErrorText(), "SCSI TIMEOUT occurred: command 00 to [0:0] did not complete within 150 s");
    EXPECT_EQ(device.pollCommand(), 0);  // nothing pending any more
    EXPECT_EQ(device.testUnitReady(), 0) << device.getErrorText();
    EXPECT_EQ(bus.logCount(), 1);  // the given-up one never reached the drive's log as done
}

// The module's entry replaced for one test.
struct ModuleReplaced {
    explicit ModuleReplaced(AspiModule::SendCommandFn f) { g_forward = std::exchange(AspiModule::instance().sendCommand, f); }
    ~ModuleReplaced() { AspiModule::instance().sendCommand = g_forward; }
};

// The requests as they leave for the module, forwarded to it; what each was sent with is kept.
struct SentRequest {
    std::uint8_t flags;
    void* postProc;
};
std::vector<SentRequest> g_sent;
DWORD __cdecl recordRequests(void* srb)
{
    auto* block = static_cast<aspi::SrbExecScsiCmd*>(srb);
    if (block->header.SRB_Cmd == aspi::kExecScsiCommand)
        g_sent.push_back({block->header.SRB_Flags, block->SRB_PostProc});
    return g_forward(srb);
}

TEST_F(AspiCommands, AnAsynchronousRequestTellsItsEndOnAnEventOfItsOwn)
{
    ModuleReplaced recording(recordRequests);
    g_sent.clear();
    EXPECT_EQ(device.testUnitReady(), 0);
    // Nothing queued before it: the module ends a notified request inside the call.
    device.requestAsync();
    EXPECT_EQ(device.testUnitReady(), 0);
    EXPECT_EQ(device.pollCommand(), 0);
    // One the module queues signals the event when it ends on the module's thread.
    ASSERT_TRUE(bus.injectFault(0, 0, heldTestUnitReady(1000)));
    device.requestAsync();
    EXPECT_EQ(device.testUnitReady(), 0);
    EXPECT_EQ(device.pollCommand(), 1);
    bus.advanceClock(1000);
    ASSERT_EQ(g_sent.size(), 3u);
    EXPECT_EQ(WaitForSingleObject(static_cast<HANDLE>(g_sent[2].postProc), 60000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(device.pollCommand(), 0);
    for (const std::size_t i : {1u, 2u}) {
        EXPECT_TRUE(g_sent[i].flags & aspi::kEventNotify) << i;
        EXPECT_NE(g_sent[i].postProc, nullptr) << i;
        EXPECT_NE(g_sent[i].postProc, g_sent[0].postProc) << "the synchronous commands' event";
    }
    EXPECT_EQ(bus.logCount(), 3);
}

// A module that holds every request until the test ends it, and ignores aborts.
std::vector<aspi::SrbExecScsiCmd*> g_held;
DWORD __cdecl holdRequests(void* srb)
{
    auto* block = static_cast<aspi::SrbExecScsiCmd*>(srb);
    if (block->header.SRB_Cmd == aspi::kAbortSrb)
        return aspi::kComplete;
    if (block->header.SRB_Cmd != aspi::kExecScsiCommand)
        return g_forward(srb);
    g_held.push_back(block);
    __atomic_store_n(&block->header.SRB_Status, aspi::kPending, __ATOMIC_RELEASE);
    return aspi::kPending;
}
void endHeld(aspi::SrbExecScsiCmd* block)
{
    __atomic_store_n(&block->header.SRB_Status, aspi::kComplete, __ATOMIC_RELEASE);
    SetEvent(static_cast<HANDLE>(block->SRB_PostProc));
}

TEST_F(AspiCommands, ALateEndOfAnAbandonedRequestSignalsNoLaterRequestsWait)
{
    ModuleReplaced holding(holdRequests);
    g_held.clear();
    device.requestAsync();
    EXPECT_EQ(device.testUnitReady(), 0);
    device.abandonCommand(150);
    ASSERT_EQ(g_held.size(), 1u);
    // The module ends the request given up; its event comes only after the next request left.
    void* late = g_held[0]->SRB_PostProc;
    __atomic_store_n(&g_held[0]->header.SRB_Status, aspi::kComplete, __ATOMIC_RELEASE);
    device.requestAsync();
    EXPECT_EQ(device.testUnitReady(), 0);
    ASSERT_EQ(g_held.size(), 2u);
    aspi::SrbExecScsiCmd* next = g_held[1];
    ASSERT_NE(late, nullptr);
    SetEvent(static_cast<HANDLE>(late));
    EXPECT_NE(next->SRB_PostProc, late);
    EXPECT_EQ(WaitForSingleObject(static_cast<HANDLE>(next->SRB_PostProc), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(device.pollCommand(), 1);
    // Its own end ends the wait, however long the wait was to be.
    endHeld(next);
    const DWORD start = GetTickCount();
    device.awaitCommand(600000);
    EXPECT_LT(GetTickCount() - start, 60000u);
    EXPECT_EQ(device.pollCommand(), 0);
}

TEST_F(AspiCommands, AsyncFailureIsDescribedThroughTheMessageFile)
{
    FaultSpec fail;
    fail.opcode = 0x00;
    fail.kind = FaultKind::Sense;
    fail.key = 2;
    fail.asc = 0x3A;
    ASSERT_TRUE(bus.injectFault(0, 0, fail));
    device.requestAsync();
    device.testUnitReady();
    std::int16_t state;
    while ((state = device.pollCommand()) == 1)
        std::this_thread::yield();
    EXPECT_EQ(state, -1);
    // Without a message file the sense-key message is empty.
    EXPECT_STREQ(device.getErrorText(), "SCSI I/O: Error\n\nNot Ready!\n\n(Support Info: 00, 3a, 00 )");
}

} // namespace
} // namespace devtest
