// Drive-status queries on a virtual drive: what the thread's probe answers, the answer when
// no reply comes in time, a stale reply taken away, a stale sample asked for again, and the
// probe kept out of another thread's command by the drive's lock.
#include "VirtualDriveAt.h"

#include "orbx/DriveStatus.h"
#include "disc/IDriverContextGuard.h"
#include "orbx/MechanismStatus.h"
#include "tavu/win32/clock.h"

#include <atomic>
#include <set>
#include <thread>

namespace {

using devtest::FaultKind;
using devtest::FaultSpec;

constexpr int kTestUnitReady = 0x00;
constexpr int kMechanismStatus = 0xBD;

class DriveStatusQuery : public disctest::VirtualDriveAt {
protected:
    int testUnitReadies()
    {
        int n = 0;
        for (int op : opcodes())
            n += op == kTestUnitReady;
        return n;
    }
    DriveStatus query(std::int32_t timeoutMs)
    {
        DriveStatus status{};
        status.state = 7;
        status.code = 7;
        status.percent = 7.0;
        drive->GetDriveStatus(&status, timeoutMs);
        return status;
    }
    void inject(const FaultSpec& f) { ASSERT_TRUE(bus.injectFault(adapter, 0, f)); }
    orbx::IDriverContextGuard* guard()
    {
        void* p = nullptr;
        EXPECT_TRUE(drive->QueryInterface(orbx::iid::DriverContextGuard, &p));
        auto* g = static_cast<orbx::IDriverContextGuard*>(p);
        g->Release();
        return g;
    }
    // Moves the module's clock until the log holds a command with the opcode.
    void releaseHeld(int opcode)
    {
        auto seen = [&] {
            for (int op : opcodes())
                if (op == opcode)
                    return true;
            return false;
        };
        while (!seen()) {
            bus.advanceClock(1000);
            std::this_thread::yield();
        }
    }
};

TEST_F(DriveStatusQuery, TheProbeOfOneRequestIsTheAnswer)
{
    struct Case {
        const char* medium;
        FaultSpec fault;
        std::int32_t state, code;
        double percent;  // below 0: none reported
    };
    FaultSpec none;
    none.count = 0;
    FaultSpec formatting;
    formatting.opcode = kTestUnitReady;
    formatting.kind = FaultKind::NotReadyProgress;
    formatting.key = 2;
    formatting.asc = 4;
    formatting.ascq = 1;
    formatting.progressStart = 0x8000;
    formatting.count = 1000;
    const Case cases[] = {
        {"Medium=CD-R\n", none, 0, 0, -1.0},
        {"Medium=CD-RW\n", formatting, 2, 0, 50.0},
        {"Medium=none\n", none, 1, -89, -0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.medium);
        if (drive) {
            drive->Release();
            drive = nullptr;
        }
        open(c.medium);
        if (c.fault.count)
            inject(c.fault);
        const DriveStatus got = query(5000);
        EXPECT_EQ(got.state, c.state);
        EXPECT_EQ(got.code, c.code);
        if (c.percent < 0)
            EXPECT_LT(got.percent, 0.0);
        else
            EXPECT_DOUBLE_EQ(got.percent, c.percent);
        EXPECT_EQ(testUnitReadies(), 1) << "one request, one probe";
    }
}

// Without a reply in time the state is busy, no progress, and the cause is left as it was.
TEST_F(DriveStatusQuery, AStaleReplyIsTakenAwayBeforeTheNextRequest)
{
    open("Medium=CD-R\n");
    FaultSpec held;
    held.opcode = kTestUnitReady;
    held.kind = FaultKind::Delay;
    held.delayMs = 1000;
    inject(held);
    const DriveStatus late = query(0);
    EXPECT_EQ(late.state, 2);
    EXPECT_EQ(late.code, 7) << "the cause is not written";
    EXPECT_DOUBLE_EQ(late.percent, -1.0);

    // The held probe ends as a ready drive; the thread leaves the drive's lock only after
    // posting its reply, so once the lock is had here the stale reply waits.
    releaseHeld(kTestUnitReady);
    guard()->Lock();
    guard()->Unlock();
    FaultSpec noMedium;
    noMedium.opcode = kTestUnitReady;
    noMedium.key = 2;
    noMedium.asc = 0x3A;
    inject(noMedium);
    const DriveStatus fresh = query(5000);
    EXPECT_EQ(fresh.state, 1) << "the answer of a new probe, not the stale ready drive";
    EXPECT_EQ(fresh.code, -89);
}

// The query's readings of the library's clock step on by 40 ms; the thread's stand at 0, so
// every sample is older than the 100 ms limit: asked again while time remains, then the last
// sample stands. The thread that reads the clock is one and the same for every query.
std::atomic<DWORD> g_queryThread{0};
std::atomic<int> g_queryReads{0};
std::set<DWORD> g_probeThreads;
std::int64_t steppingClock()
{
    if (GetCurrentThreadId() == g_queryThread)
        return (1000 + 40 * std::int64_t(g_queryReads++)) * 1000;
    g_probeThreads.insert(GetCurrentThreadId());
    return 0;
}

TEST_F(DriveStatusQuery, AStaleSampleIsAskedForAgainWhileTimeRemains)
{
    open("Medium=CD-R\n");
    FaultSpec secondFails;
    secondFails.opcode = kTestUnitReady;
    secondFails.key = 2;
    secondFails.asc = 0x3A;
    secondFails.skip = 1;
    inject(secondFails);
    g_queryThread = GetCurrentThreadId();
    g_queryReads = 0;
    g_probeThreads.clear();
    const auto previous = tavu::win32::setClockFunction(steppingClock);
    const DriveStatus got = query(100);
    const int firstRound = testUnitReadies();
    query(100);
    query(100);
    tavu::win32::setClockFunction(previous);
    EXPECT_EQ(firstRound, 2) << "start 1000, replies at 1040 and 1120, the limit out at 1160";
    EXPECT_EQ(got.state, 1) << "the second sample stands";
    EXPECT_EQ(got.code, -89);
    EXPECT_EQ(g_probeThreads.size(), 1u) << "later queries reuse the first query's thread";
}

// Another thread keeps the drive's lock over a command that the drive holds: the query
// answers in time, and no probe reaches the drive until that thread has let the lock go.
TEST_F(DriveStatusQuery, TheProbeWaitsForTheDriveLockAndTheQueryDoesNot)
{
    open("Medium=CD-R\n");
    FaultSpec held;
    held.opcode = kMechanismStatus;
    held.kind = FaultKind::Delay;
    held.delayMs = 1000;
    inject(held);
    orbx::IDriverContextGuard* lock = guard();
    std::atomic<int> step{0};
    std::thread holder([&] {
        lock->Lock();
        step = 1;
        MechanismStatus mechanism{};
        drive->GetMechanismStatus(&mechanism);
        step = 2;
        while (step != 3)
            std::this_thread::yield();
        lock->Unlock();
    });
    while (step != 1)
        std::this_thread::yield();
    const DriveStatus during = query(100);
    EXPECT_EQ(during.state, 2);
    EXPECT_DOUBLE_EQ(during.percent, -1.0);

    releaseHeld(kMechanismStatus);
    while (step != 2)
        std::this_thread::yield();
    // The drive is idle now, but its lock is still held.
    const DriveStatus stillHeld = query(100);
    EXPECT_EQ(stillHeld.state, 2);
    EXPECT_EQ(testUnitReadies(), 0);

    step = 3;
    holder.join();
    const DriveStatus after = query(5000);
    EXPECT_EQ(after.state, 0);
    const std::vector<int> sent = opcodes();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), kMechanismStatus) << "every probe came after the held command";
    drive->Close();  // returns once the thread has ended
}

TEST_F(DriveStatusQuery, AThreadThatHoldsTheDriveLockIsAnsweredAtOnce)
{
    open("Medium=CD-R\n");
    guard()->Lock();
    const DriveStatus got = query(60000);
    guard()->Unlock();
    EXPECT_EQ(got.state, 2);
    EXPECT_DOUBLE_EQ(got.percent, -1.0);
    EXPECT_EQ(testUnitReadies(), 0);
}

} // namespace
