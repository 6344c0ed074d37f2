#include "tavu/CNoSuchObjectError.h"
#include "tavu/CObject.h"
#include "tavu/CURI.h"
#include "tavu/IAction.h"
#include "tavu/IEnum.h"
#include "tavu/ISystem.h"
#include "tavu/IWorkLoopListener.h"
#include "tavu/P.h"
#include "tavu/cast.h"
#include "tavu/stringConv.h"
#include "tavu/win32/CSystem.h"
#include "tavu/win32/IWin32System.h"
#include "tavu/win32/versionTests.h"
#include "tavu/win32/windowsApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace tavu;
using win32::CSystem;

namespace {

std::string utf8(const String& s)
{
    String u = toUTF8(s);
    return std::string(reinterpret_cast<const char*>(u.data()), static_cast<std::size_t>(u.byteLength()));
}

P<CSystem> makeSystem()
{
    return P<CSystem>::adopt(new CSystem);
}

class Marker : public CObject {};

class FakeWorker : public CObject, public virtual IWorker {
public:
    explicit FakeWorker(std::int32_t period) : period_(period) {}
    void work() override
    {
        ++runs;
        if (onWork) onWork();
    }
    std::int32_t getPeriod() override { return period_; }
    void attach(IWorkerManager*) override {}
    bool detach(IWorkerManager*) override { return true; }

    std::function<void()> onWork;
    int runs = 0;

private:
    std::int32_t period_;
};

class RecordingAction : public CObject, public virtual IAction {
public:
    explicit RecordingAction(std::function<void()> body) : body_(std::move(body)) {}
    void run() override { body_(); }

private:
    std::function<void()> body_;
};

class IdleCounter : public CObject, public virtual IWorkLoopListener {
public:
    void onIdle() override
    {
        ++calls;
        if (onIdleDo) onIdleDo();
    }
    std::function<void()> onIdleDo;
    int calls = 0;
};

class QuitEater : public CObject, public virtual win32::IWin32SystemMessageHandler {
public:
    bool handleMessage(const MSG& message) override
    {
        if (message.message != WM_QUIT) return false;
        ++eaten;
        return true;
    }
    int eaten = 0;
};

// Ends a loop that a broken test would leave waiting.
class Watchdog {
public:
    explicit Watchdog(ISystem* system)
        : thread_([this, system] {
              for (int i = 0; i < 100 && !done_; ++i) Sleep(50);
              if (!done_) {
                  fired = true;
                  system->requestStop();
              }
          })
    {
    }
    ~Watchdog()
    {
        done_ = true;
        thread_.join();
    }
    std::atomic<bool> fired{false};

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

TEST(SystemTest, RegistryHandsOutOneSystem)
{
    P<ISystem>& first = getSystem();
    P<ISystem>& second = getSystem();
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    win32::IWin32System* windows = dynamicCast<win32::IWin32System>(first.get());
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(utf8(first->getLineSeparator()), "\r\n");
    P<IURI> executable = first->getExecutableURI();
    ASSERT_TRUE(executable);
    EXPECT_TRUE(executable->isScheme(String("file")));
    EXPECT_NE(utf8(executable->getPath()).find("tavu_tests.exe"), std::string::npos);
}

TEST(SystemTest, SubSystemRegistry)
{
    P<CSystem> system = makeSystem();
    try {
        system->getSubSystem(String("x"));
        ADD_FAILURE();
    } catch (const CNoSuchObjectError& e) {
        EXPECT_EQ(utf8(e.getMessage()), "No sub system of type x was found.");
    }
    EXPECT_FALSE(system->findSubSystem(String("x")));
    EXPECT_FALSE(system->getSubSystems(String("x"))->hasMoreElements());

    P<Marker> a = P<Marker>::adopt(new Marker);
    P<Marker> b = P<Marker>::adopt(new Marker);
    P<Marker> c = P<Marker>::adopt(new Marker);
    system->addSubSystem(String("codec"), a.get());
    system->addSubSystem(String("codec"), b.get());
    system->addSubSystem(String("store"), c.get());
    EXPECT_EQ(system->getSubSystem(String("codec")).get(), static_cast<IBase*>(a.get()));
    EXPECT_EQ(system->findSubSystem(String("store")).get(), static_cast<IBase*>(c.get()));
    EXPECT_EQ(system->getSubSystems(String("codec"))->getCount(), 2);
    EXPECT_EQ(system->getSubSystems(String())->getCount(), 3);

    EXPECT_FALSE(system->removeSubSystem(String("store"), a.get()));
    EXPECT_TRUE(system->removeSubSystem(String("codec"), a.get()));
    EXPECT_TRUE(system->removeSubSystem(String(), c.get()));
    EXPECT_EQ(system->getSubSystems(String())->getCount(), 1);
}

TEST(SystemTest, TimerIntervalFollowsThePeriodOnlyOnWorkerChanged)
{
    struct Case { std::vector<std::int32_t> periods; std::int32_t period; std::int32_t interval; };
    const Case cases[] = {
        {{}, 0, 100},
        {{30, 45}, 15, 20},
        {{1}, 1, 20},
        {{200, 300}, 100, 100},
        {{500}, 500, 500},
    };
    for (const Case& c : cases) {
        P<CSystem> system = makeSystem();
        std::vector<P<FakeWorker>> workers;
        for (std::int32_t period : c.periods) {
            workers.push_back(P<FakeWorker>::adopt(new FakeWorker(period)));
            system->addWorker(workers.back().get());
        }
        EXPECT_EQ(system->getPeriod(), c.period);
        EXPECT_EQ(system->getTimer()->getInterval(), 100) << "adding leaves the interval";
        system->workerChanged(nullptr);
        EXPECT_EQ(system->getTimer()->getInterval(), c.interval) << c.period;
        for (const P<FakeWorker>& worker : workers) system->removeWorker(worker.get());
    }
    EXPECT_EQ(CSystem::timerIntervalFor(0), 100);
    EXPECT_EQ(CSystem::timerIntervalFor(19), 20);
    EXPECT_EQ(CSystem::timerIntervalFor(20), 20);
}

TEST(SystemTest, OwnedWorkersLiveUntilRemovedOrTheSystemGoes)
{
    P<FakeWorker> owned = P<FakeWorker>::adopt(new FakeWorker(0));
    P<FakeWorker> plain = P<FakeWorker>::adopt(new FakeWorker(0));
    {
        P<CSystem> system = makeSystem();
        system->addOwnedWorker(owned.get());
        system->addWorker(plain.get());
        EXPECT_EQ(owned->referenceCount(), 2);
        EXPECT_EQ(plain->referenceCount(), 1);
    }
    EXPECT_EQ(owned->referenceCount(), 1);
}

TEST(SystemTest, WorkTickRunsWorkersActionsAndIdleCallbacks)
{
    P<CSystem> system = makeSystem();
    std::vector<std::string> order;
    P<FakeWorker> first = P<FakeWorker>::adopt(new FakeWorker(0));
    P<FakeWorker> second = P<FakeWorker>::adopt(new FakeWorker(0));
    first->onWork = [&] { order.push_back("first"); };
    // Removing itself during the tick neither skips nor repeats the other worker.
    second->onWork = [&] {
        order.push_back("second");
        system->removeWorker(second.get());
    };
    system->addWorker(first.get());
    system->addWorker(second.get());
    P<RecordingAction> action = P<RecordingAction>::adopt(new RecordingAction([&] { order.push_back("action"); }));
    system->postAction(action.get());

    int idleRuns = 0;
    auto* node = new IdleCallback;
    node->routine.method = [](void* count) { ++*static_cast<int*>(count); };
    node->routine.target = &idleRuns;
    *system->getIdleCallbacks() = node;

    system->work();
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first", "action"}));
    EXPECT_EQ(idleRuns, 1);
    // Nothing handled: the idle callbacks stay quiet.
    order.clear();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    system->work();
    EXPECT_EQ(order, (std::vector<std::string>{"first"}));
    EXPECT_EQ(idleRuns, 1);
    system->removeWorker(first.get());
}

TEST(SystemTest, StopBeforeTheLoopReturnsAtOnce)
{
    P<CSystem> system = makeSystem();
    EXPECT_FALSE(system->isStopRequested());
    system->requestStop();
    EXPECT_TRUE(system->isStopRequested());
    PostMessageW(system->getMessageWindow()->getWindow(), WM_USER + 1, 0, 0);
    system->runMessageLoop();
    // The loop retrieved nothing: the message is still waiting.
    MSG message;
    EXPECT_TRUE(PeekMessageW(&message, system->getMessageWindow()->getWindow(), WM_USER + 1, WM_USER + 1, PM_REMOVE));
    system->runMessageLoop();
}

TEST(SystemTest, ActionPostedFromAnotherThreadRunsOnTheWindowThread)
{
    P<CSystem> system = makeSystem();
    Watchdog watchdog(system.get());
    DWORD loopThread = GetCurrentThreadId();
    DWORD ranOn = 0;
    DWORD posted = 0;
    DWORD ran = 0;
    P<RecordingAction> action = P<RecordingAction>::adopt(new RecordingAction([&] {
        ran = GetTickCount();
        ranOn = GetCurrentThreadId();
        system->requestStop();
    }));
    std::thread poster([&] {
        posted = GetTickCount();
        system->postAction(action.get());
    });
    poster.join();
    system->runMessageLoop();
    EXPECT_FALSE(watchdog.fired);
    EXPECT_EQ(ranOn, loopThread);
    // One timer interval with no workers, with room for a slow machine.
    EXPECT_LT(ran - posted, 1000u);
}

TEST(SystemTest, TimerTicksRunTheWorkersInsideTheLoop)
{
    P<CSystem> system = makeSystem();
    Watchdog watchdog(system.get());
    P<FakeWorker> worker = P<FakeWorker>::adopt(new FakeWorker(20));
    DWORD loopThread = GetCurrentThreadId();
    DWORD ranOn = 0;
    worker->onWork = [&] {
        ranOn = GetCurrentThreadId();
        if (worker->runs == 3) system->requestStop();
    };
    system->addWorker(worker.get());
    system->workerChanged(worker.get());
    EXPECT_EQ(system->getTimer()->getInterval(), 20);
    system->runMessageLoop();
    EXPECT_FALSE(watchdog.fired);
    // A tick already queued ahead of the stop message still runs; none runs after the loop.
    EXPECT_GE(worker->runs, 3);
    int runsAtReturn = worker->runs;
    EXPECT_EQ(ranOn, loopThread);
    system->removeWorker(worker.get());
    EXPECT_EQ(worker->runs, runsAtReturn);
}

// A tick pumps the waiting messages; a worker slower than the timer leaves a tick of that
// same timer among them, which must merge into the running tick, not start one inside it:
// nested ticks grow the stack for as long as the worker stays slow.
class TickDepthSystem : public CSystem {
public:
    void work() override
    {
        ++depth;
        deepest = std::max(deepest, depth);
        CSystem::work();
        --depth;
    }
    int depth = 0;
    int deepest = 0;
};

TEST(SystemTest, TicksThatFallDueDuringATickMergeIntoIt)
{
    P<TickDepthSystem> system = P<TickDepthSystem>::adopt(new TickDepthSystem);
    Watchdog watchdog(system.get());
    P<FakeWorker> worker = P<FakeWorker>::adopt(new FakeWorker(20));
    worker->onWork = [&] {
        if (worker->runs > 5) return;
        Sleep(60);
        if (worker->runs == 5) system->requestStop();
    };
    system->addWorker(worker.get());
    system->workerChanged(worker.get());
    system->runMessageLoop();
    system->removeWorker(worker.get());
    EXPECT_FALSE(watchdog.fired);
    EXPECT_GE(worker->runs, 5);
    EXPECT_EQ(system->deepest, 1);
}

TEST(SystemTest, StopFromAnotherThreadWakesTheWaitingLoop)
{
    P<CSystem> system = makeSystem();
    Watchdog watchdog(system.get());
    std::thread stopper([&] {
        Sleep(30);
        system->requestStop();
    });
    system->runMessageLoop();
    stopper.join();
    EXPECT_FALSE(watchdog.fired);
}

// Without the window nothing posts the stop message, so the loop notices the stop only when
// some message arrives: ours, or one the system sends meanwhile.
TEST(SystemTest, WithoutTheWindowAStopEndsTheLoopAtTheNextMessage)
{
    P<CSystem> system = makeSystem();
    system->setMessageWindowEnabled(false);
    Watchdog watchdog(system.get());
    DWORD loopThread = GetCurrentThreadId();
    std::thread stopper([&] {
        system->requestStop();
        Sleep(100);
        PostThreadMessageW(loopThread, WM_USER + 4, 0, 0);
    });
    system->runMessageLoop();
    stopper.join();
    EXPECT_FALSE(watchdog.fired);
}

TEST(SystemTest, QuitEndsTheLoopUnlessAHandlerConsumesIt)
{
    P<CSystem> system = makeSystem();
    Watchdog watchdog(system.get());
    P<QuitEater> eater = P<QuitEater>::adopt(new QuitEater);
    system->addMessageHandler(eater.get());
    PostQuitMessage(0);
    P<RecordingAction> stop = P<RecordingAction>::adopt(new RecordingAction([&] { system->requestStop(); }));
    system->postAction(stop.get());
    system->runMessageLoop();
    EXPECT_EQ(eater->eaten, 1);
    EXPECT_FALSE(watchdog.fired);

    P<CSystem> other = makeSystem();
    Watchdog otherWatchdog(other.get());
    system->removeMessageHandler(eater.get());
    PostQuitMessage(0);
    other->runMessageLoop();
    EXPECT_TRUE(other->isStopRequested());
    EXPECT_FALSE(otherWatchdog.fired);
}

TEST(SystemTest, ListenerIsToldOnceBeforeEveryWait)
{
    P<CSystem> system = makeSystem();
    Watchdog watchdog(system.get());
    P<IdleCounter> listener = P<IdleCounter>::adopt(new IdleCounter);
    HWND window = system->getMessageWindow()->getWindow();
    listener->onIdleDo = [&] {
        if (listener->calls < 3) PostMessageW(window, WM_USER + 2, 0, 0);
        else system->requestStop();
    };
    system->addWorkLoopListener(listener.get());
    system->runMessageLoop();
    EXPECT_EQ(listener->calls, 3);
    EXPECT_FALSE(watchdog.fired);
    EXPECT_TRUE(system->removeWorkLoopListener(listener.get()));
    EXPECT_FALSE(system->removeWorkLoopListener(listener.get()));

    P<IdleCounter> adopted = P<IdleCounter>::adopt(new IdleCounter);
    system->adoptWorkLoopListener(adopted.get());
    EXPECT_EQ(adopted->referenceCount(), 2);
    EXPECT_TRUE(system->removeWorkLoopListener(adopted.get()));
    EXPECT_EQ(adopted->referenceCount(), 1);
}

TEST(SystemTest, PumpsAndLoopValue)
{
    P<CSystem> system = makeSystem();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    EXPECT_FALSE(system->pumpPendingMessage());
    PostMessageW(system->getMessageWindow()->getWindow(), WM_USER + 3, 0, 0);
    EXPECT_TRUE(system->pumpPendingMessage());
    PostQuitMessage(0);
    system->pumpMessage();
    EXPECT_TRUE(system->isStopRequested());

    EXPECT_EQ(system->getLoopValue(), 0u);
    system->setLoopValue(42);
    EXPECT_EQ(system->getLoopValue(), 42u);
}

TEST(SystemTest, DisabledWindowMeansNoTimerUntilEnabledAgain)
{
    P<CSystem> system = makeSystem();
    system->setMessageWindowEnabled(false);
    EXPECT_FALSE(system->getMessageWindow());
    EXPECT_FALSE(system->getTimer());
    // An action waits in the queue until a tick runs.
    bool ran = false;
    P<RecordingAction> action = P<RecordingAction>::adopt(new RecordingAction([&] { ran = true; }));
    system->postAction(action.get());
    system->requestStop();
    EXPECT_FALSE(ran);

    P<FakeWorker> worker = P<FakeWorker>::adopt(new FakeWorker(250));
    system->addWorker(worker.get());
    system->setMessageWindowEnabled(true);
    ASSERT_TRUE(system->getTimer());
    EXPECT_TRUE(system->getTimer()->isRunning());
    EXPECT_EQ(system->getTimer()->getInterval(), 250);
    system->work();
    EXPECT_TRUE(ran);
    system->removeWorker(worker.get());
}

class SystemWithoutVersions : public CSystem {
public:
    std::uint32_t getDllVersion(const String&) override { return 0; }
};

TEST(SystemTest, ShellLibraryVersions)
{
    P<CSystem> system = makeSystem();
    EXPECT_EQ(system->getDllVersion(String("kernel32.dll")), 0u);
    EXPECT_EQ(system->getDllVersion(String("no-such-library.dll")), 0u);
    std::uint32_t shell32 = system->getShell32Version();
    EXPECT_GE(shell32, 0x40000u);
    EXPECT_EQ(system->isShell32VersionAtLeast(shell32 >> 16, shell32 & 0xFFFF), true);
    EXPECT_EQ(system->isShell32VersionAtLeast((shell32 >> 16) + 1, 0), false);

    P<SystemWithoutVersions> bare = P<SystemWithoutVersions>::adopt(new SystemWithoutVersions);
    EXPECT_EQ(bare->getShell32Version(), 0x40000u);
    EXPECT_EQ(bare->getComctl32Version(), 0x40000u);
    EXPECT_TRUE(bare->isShell32VersionAtLeast(4, 0));
    EXPECT_FALSE(bare->isShell32VersionAtLeast(4, 71));
    EXPECT_FALSE(bare->isShlwapiVersionAtLeast(5, 0));
}

win32::WindowsVersion g_fakeVersion;
bool fakeVersion(win32::WindowsVersion& out)
{
    out = g_fakeVersion;
    return true;
}

TEST(SystemTest, WindowsVersionChecks)
{
    P<CSystem> system = makeSystem();
    struct Case {
        win32::WindowsVersion version;
        bool nt, w98, me, w2000, xpFamily, xp, vista, w7, w8;
    };
    constexpr std::uint32_t NT = 2;
    constexpr std::uint32_t Windows9x = 1;
    const Case cases[] = {
        {{Windows9x, 4, 10, 0}, false, true, false, false, false, false, false, false, false},
        {{Windows9x, 4, 90, 0}, false, true, true, false, false, false, false, false, false},
        {{NT, 5, 0, 0}, true, true, true, true, false, false, false, false, false},
        {{NT, 5, 1, 0}, true, true, true, true, true, true, false, false, false},
        {{NT, 5, 2, 0}, true, true, true, true, true, true, false, false, false},
        {{NT, 6, 0, 0}, true, true, true, true, false, true, true, false, false},
        {{NT, 6, 1, 0}, true, true, true, true, false, true, true, true, false},
        {{NT, 10, 0, 0}, true, true, true, true, false, true, true, true, true},
    };
    win32::VersionProvider previous = win32::setVersionProvider(fakeVersion);
    for (const Case& c : cases) {
        g_fakeVersion = c.version;
        SCOPED_TRACE(std::to_string(c.version.platformId) + " " + std::to_string(c.version.major) + "." +
                     std::to_string(c.version.minor));
        EXPECT_EQ(system->isWindowsNT(), c.nt);
        EXPECT_EQ(system->isWindows98OrLater(), c.w98);
        EXPECT_EQ(system->isWindowsMEOrLater(), c.me);
        EXPECT_EQ(system->isWindows2000OrLater(), c.w2000);
        EXPECT_EQ(system->isWindowsXPFamily(), c.xpFamily);
        EXPECT_EQ(system->isWindowsXPOrLater(), c.xp);
        EXPECT_EQ(system->isWindowsVistaOrLater(), c.vista);
        EXPECT_EQ(system->isWindows7OrLater(), c.w7);
        EXPECT_EQ(system->isWindows8OrLater(), c.w8);
    }
    win32::setVersionProvider(previous);
}

TEST(SystemTest, PathOperationsForwardToThePathsObject)
{
    P<CSystem> system = makeSystem();
    P<IURI> uri = system->toURI(String("C:\\dir\\a.txt"));
    EXPECT_EQ(utf8(uri->toString()), "file:///C:/dir/a.txt");
    EXPECT_EQ(utf8(system->toWindowsPath(*uri, false)), "C:\\dir\\a.txt");
    EXPECT_TRUE(system->isRelative(String("dir\\a.txt")));
    EXPECT_FALSE(system->isRelative(String("C:\\a.txt")));
}

} // namespace
