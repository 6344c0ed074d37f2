#include "tavu/CError.h"
#include "tavu/CObject.h"
#include "tavu/ISignal.h"
#include "tavu/ISignalFactory.h"
#include "tavu/IThread.h"
#include "tavu/IThreadManager.h"
#include "tavu/ThreadRoutine.h"
#include "tavu/win32/CLiveThreads.h"
#include "tavu/win32/CThreadManager.h"
#include "tavu/win32/windowsApi.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace tavu;

namespace {

constexpr int PollLimitMs = 10000;

// A routine that reports where it ran and waits until it is let go.
class Gate : public CObject {
public:
    P<ISignal> running = getSignalFactory()->createSignal();
    P<ISignal> letGo = getSignalFactory()->createSignal();
    std::uint64_t idSeen = 0;
    int prioritySeen = 0;

    void run()
    {
        idSeen = getThreadManager()->getCurrentThreadId();
        running->set();
        letGo->wait(-1);
        prioritySeen = GetThreadPriority(GetCurrentThread());
    }
};

// Waits until the object's count drops to `count`, as a thread that ends drops its own.
bool countReaches(CObject* object, std::int32_t count)
{
    for (int i = 0; i < PollLimitMs && object->referenceCount() != count; ++i) Sleep(1);
    return object->referenceCount() == count;
}

TEST(ThreadTest, JoinWaitsForTheRoutineAndCanBeRepeated)
{
    P<Gate> gate = P<Gate>::adopt(new Gate);
    P<IThread> thread = getThreadManager()->createThread(ThreadRoutine::bind<&Gate::run>(gate.get()));
    gate->running->wait(-1);
    try {
        thread->join(20);
        FAIL() << "join returned while the routine still ran";
    } catch (const CError& e) {
        EXPECT_STREQ(e.what(), "timeout for thread join reached");
    }
    gate->letGo->set();
    EXPECT_TRUE(thread->join(0));
    EXPECT_TRUE(thread->join(0));
    EXPECT_TRUE(thread->join(-1));
    EXPECT_TRUE(thread->join(1));
}

TEST(ThreadTest, IdIsTheThreadsOwnAndHasNoHighHalf)
{
    P<Gate> gate = P<Gate>::adopt(new Gate);
    P<IThread> thread = getThreadManager()->createThread(ThreadRoutine::bind<&Gate::run>(gate.get()));
    gate->letGo->set();
    thread->join(0);
    EXPECT_EQ(thread->getId(), gate->idSeen);
    EXPECT_EQ(gate->idSeen >> 32, 0u);
    EXPECT_NE(gate->idSeen, getThreadManager()->getCurrentThreadId());
}

TEST(ThreadTest, PrioritiesMapToWindowsPriorities)
{
    struct Case { std::int32_t priority; int windows; };
    const Case cases[] = {
        {1, THREAD_PRIORITY_LOWEST}, {2, THREAD_PRIORITY_BELOW_NORMAL}, {3, THREAD_PRIORITY_NORMAL},
        {4, THREAD_PRIORITY_ABOVE_NORMAL}, {5, THREAD_PRIORITY_HIGHEST}, {7, THREAD_PRIORITY_NORMAL},
        {-1, THREAD_PRIORITY_NORMAL},
    };
    for (const Case& c : cases) {
        P<Gate> gate = P<Gate>::adopt(new Gate);
        P<IThread> thread = getThreadManager()->createThread(ThreadRoutine::bind<&Gate::run>(gate.get()));
        gate->running->wait(-1);
        // From a non-normal start, so that "normal" is seen to be set.
        if (c.windows == THREAD_PRIORITY_NORMAL) thread->setPriority(ThreadPriority::lowest);
        thread->setPriority(static_cast<ThreadPriority>(c.priority));
        gate->letGo->set();
        thread->join(0);
        EXPECT_EQ(gate->prioritySeen, c.windows) << c.priority;
    }
}

TEST(ThreadTest, CountedKeeperIsHeldForTheThreadsLifeAndFrailOneIsNot)
{
    P<Gate> gate = P<Gate>::adopt(new Gate);
    P<IThread> thread = getThreadManager()->createThread(ThreadRoutine::bind<&Gate::run>(gate.get()));
    gate->running->wait(-1);
    EXPECT_EQ(gate->referenceCount(), 2);
    gate->letGo->set();
    thread->join(0);
    thread.reset();
    EXPECT_TRUE(countReaches(gate.get(), 1));

    P<Gate> frail = P<Gate>::adopt(new Gate);
    P<IThread> second = getThreadManager()->createThread(
        ThreadRoutine::bind<&Gate::run>(frail.get(), ThreadRoutine::Hold::frail));
    frail->running->wait(-1);
    EXPECT_EQ(frail->referenceCount(), 1);
    frail->letGo->set();
    second->join(0);
}

TEST(ThreadTest, ThreadOutlivesItsCreatorsPointerAndDestroysItself)
{
    P<Gate> gate = P<Gate>::adopt(new Gate);
    P<IThread> thread = getThreadManager()->createThread(ThreadRoutine::bind<&Gate::run>(gate.get()));
    gate->running->wait(-1);
    thread.reset();
    EXPECT_EQ(gate->referenceCount(), 2);
    gate->letGo->set();
    // The thread object dies on its own thread, after its routine, and drops the keeper.
    EXPECT_TRUE(countReaches(gate.get(), 1));
}

// Work that a thread does after its routine has returned and it has signalled its end: the
// destructor of a thread-local object runs while the thread leaves the runtime.
std::atomic<bool> g_leftTheRuntime{false};

struct LeavesLate {
    ~LeavesLate()
    {
        for (int i = 0; i < 200; ++i) SwitchToThread();
        g_leftTheRuntime = true;
    }
};

class LateLeaver : public CObject {
public:
    void run()
    {
        static thread_local LeavesLate late;
        (void)&late;
    }
};

TEST(ThreadTest, JoinReturnsOnlyOnceTheThreadHasEnded)
{
    g_leftTheRuntime = false;
    P<LateLeaver> leaver = P<LateLeaver>::adopt(new LateLeaver);
    P<IThread> thread = getThreadManager()->createThread(ThreadRoutine::bind<&LateLeaver::run>(leaver.get()));
    EXPECT_TRUE(thread->join(0));
    EXPECT_TRUE(g_leftTheRuntime);
}

// A thread whose routine takes a while and whose end is then held back until it is let go.
HANDLE g_endHeld = nullptr;

struct EndHeld {
    ~EndHeld() { WaitForSingleObject(g_endHeld, PollLimitMs); }
};

class SlowThenHeld : public CObject {
public:
    void run()
    {
        static thread_local EndHeld held;
        (void)&held;
        Sleep(500);
    }
};

TEST(ThreadTest, JoinKeepsOneDeadlineForTheRoutineAndTheThreadsEnd)
{
    g_endHeld = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    P<SlowThenHeld> slow = P<SlowThenHeld>::adopt(new SlowThenHeld);
    P<IThread> thread = getThreadManager()->createThread(ThreadRoutine::bind<&SlowThenHeld::run>(slow.get()));
    const ULONGLONG start = GetTickCount64();
    // The routine returns after 500 ms and the thread then cannot end: the whole join is
    // bounded by its 700 ms, not 700 ms for the routine and 700 ms more for the end.
    EXPECT_THROW(thread->join(700), CError);
    const ULONGLONG spent = GetTickCount64() - start;
    EXPECT_LT(spent, 950u);
    SetEvent(g_endHeld);
    EXPECT_TRUE(thread->join(0));
    CloseHandle(g_endHeld);
}

DWORD WINAPI waitForEvent(void* event)
{
    WaitForSingleObject(static_cast<HANDLE>(event), INFINITE);
    return 0;
}

TEST(ThreadTest, LiveThreadsAreWaitedForUntilTheyEnd)
{
    win32::CLiveThreads live;
    HANDLE letGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, waitForEvent, letGo, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    live.add(thread);
    // The list keeps a handle of its own.
    CloseHandle(thread);
    EXPECT_EQ(live.count(), 1u);
    EXPECT_FALSE(live.waitForAll(0));
    SetEvent(letGo);
    EXPECT_TRUE(live.waitForAll(PollLimitMs));
    EXPECT_EQ(live.count(), 0u);
    CloseHandle(letGo);
}

class Probe : public CObject {
public:
    bool mainSeen = true;
    P<win32::CThreadManager> manager;
    void run() { mainSeen = manager->isMainThread(); }
};

TEST(ThreadManagerTest, MainThreadIsTheEarliestThread)
{
    // A manager of its own, so that its first question comes from a later thread.
    P<Probe> probe = P<Probe>::adopt(new Probe);
    probe->manager = P<win32::CThreadManager>::adopt(new win32::CThreadManager);
    getThreadManager()->createThread(ThreadRoutine::bind<&Probe::run>(probe.get()))->join(0);
    EXPECT_FALSE(probe->mainSeen);
    // The test runner runs the tests on the process's first thread.
    EXPECT_TRUE(probe->manager->isMainThread());
    EXPECT_TRUE(getThreadManager()->isMainThread());
}

TEST(ThreadManagerTest, CurrentThreadIdIsThePlatformId)
{
    std::uint64_t id = getThreadManager()->getCurrentThreadId();
    EXPECT_EQ(id, static_cast<std::uint64_t>(GetCurrentThreadId()));
    EXPECT_EQ(id >> 32, 0u);
}

} // namespace
