#include "tavu/CException.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/CObject.h"
#include "tavu/P.h"
#include "tavu/stringConv.h"
#include "tavu/win32/CMessageWindow.h"
#include "tavu/win32/CWindowTimer.h"
#include "tavu/win32/windowsApi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavu;
using win32::CMessageWindow;
using win32::CWindowTimer;

namespace {

std::string utf8(const String& s)
{
    String u = toUTF8(s);
    return std::string(reinterpret_cast<const char*>(u.data()), static_cast<std::size_t>(u.byteLength()));
}

class TickCounter : public CObject, public virtual CWindowTimer::ITimerListener {
public:
    void onTimer() override { ++ticks; }
    int ticks = 0;
};

class MessageLog : public CObject, public virtual CMessageWindow::IMessageListener {
public:
    void onMessage(UINT message, WPARAM wParam, LPARAM) override
    {
        if (message >= WM_USER) seen.push_back(static_cast<int>(wParam));
    }
    std::vector<int> seen;
};

// Dispatches every message waiting in the thread's queue; the count of those dispatched.
int pumpWaiting()
{
    int count = 0;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
        ++count;
    }
    return count;
}

int waitingTimerMessages(HWND window)
{
    int count = 0;
    MSG message;
    // PM_NOREMOVE sees only the first; count by taking them and posting them back.
    std::vector<MSG> taken;
    while (PeekMessageW(&message, window, WM_TIMER, WM_TIMER, PM_REMOVE)) taken.push_back(message);
    for (const MSG& m : taken) PostMessageW(window, m.message, m.wParam, m.lParam);
    count = static_cast<int>(taken.size());
    return count;
}

// A running timer with an interval far longer than any test, so that only posted timer
// messages reach it.
P<CWindowTimer> runningTimer(TickCounter* listener)
{
    P<CWindowTimer> timer = P<CWindowTimer>::adopt(new CWindowTimer(nullptr, 0));
    timer->setInterval(3600000);
    timer->addTimerListener(listener);
    timer->start();
    return timer;
}

TEST(WindowTimerTest, WaitingTimerMessagesMergeIntoOneCall)
{
    P<TickCounter> listener = P<TickCounter>::adopt(new TickCounter);
    P<CWindowTimer> timer = runningTimer(listener.get());
    ASSERT_TRUE(timer->isRunning());
    HWND window = timer->getWindow();
    PostMessageW(window, WM_TIMER, CWindowTimer::TimerId, 0);
    PostMessageW(window, WM_TIMER, CWindowTimer::TimerId, 0);

    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, window, WM_TIMER, WM_TIMER, PM_REMOVE));
    DispatchMessageW(&message);
    EXPECT_EQ(listener->ticks, 1);
    EXPECT_EQ(waitingTimerMessages(window), 0);
    timer->removeTimerListener(listener.get());
}

TEST(WindowTimerTest, OnlyItsOwnRunningTimerReachesTheListeners)
{
    P<TickCounter> listener = P<TickCounter>::adopt(new TickCounter);
    P<CWindowTimer> timer = runningTimer(listener.get());
    HWND window = timer->getWindow();

    PostMessageW(window, WM_TIMER, CWindowTimer::TimerId + 1, 0);
    pumpWaiting();
    EXPECT_EQ(listener->ticks, 0);

    // A tick taken from the queue before the stop reaches nobody.
    timer->stop();
    EXPECT_FALSE(timer->isRunning());
    SendMessageW(window, WM_TIMER, CWindowTimer::TimerId, 0);
    EXPECT_EQ(listener->ticks, 0);

    // Stop on a stopped timer still clears its waiting timer messages.
    PostMessageW(window, WM_TIMER, CWindowTimer::TimerId, 0);
    PostMessageW(window, WM_TIMER, CWindowTimer::TimerId, 0);
    timer->stop();
    EXPECT_EQ(waitingTimerMessages(window), 0);
    timer->removeTimerListener(listener.get());
}

TEST(WindowTimerTest, IntervalRules)
{
    P<CWindowTimer> timer = P<CWindowTimer>::adopt(new CWindowTimer(nullptr, 0));
    EXPECT_EQ(timer->getInterval(), 0);
    for (std::int32_t bad : {0, -1, -100}) {
        try {
            timer->setInterval(bad);
            ADD_FAILURE() << bad;
        } catch (const CInvalidArgError& e) {
            EXPECT_EQ(utf8(e.getArgumentName()), "window timer intervals have to be >=0");
            EXPECT_NE(utf8(e.getMessage()).find("window timer intervals have to be >=0"), std::string::npos);
        }
    }
    EXPECT_EQ(timer->getInterval(), 0);
    EXPECT_THROW(CWindowTimer(nullptr, -5), CInvalidArgError);

    // While stopped only the value is stored; a running timer restarts at once.
    timer->setInterval(50);
    EXPECT_FALSE(timer->isRunning());
    EXPECT_EQ(timer->getInterval(), 50);
    timer->start();
    EXPECT_TRUE(timer->isRunning());
    timer->setInterval(20);
    EXPECT_TRUE(timer->isRunning());
    EXPECT_EQ(timer->getInterval(), 20);
}

TEST(WindowTimerTest, RealTicksArriveThroughTheMessageLoop)
{
    P<TickCounter> listener = P<TickCounter>::adopt(new TickCounter);
    P<CWindowTimer> timer = P<CWindowTimer>::adopt(new CWindowTimer(nullptr, 20));
    timer->addTimerListener(listener.get());
    timer->start();
    DWORD start = GetTickCount();
    while (listener->ticks == 0 && GetTickCount() - start < 5000) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        pumpWaiting();
    }
    EXPECT_GE(listener->ticks, 1);
    timer->removeTimerListener(listener.get());
}

TEST(MessageWindowTest, ListenersHearEveryPostedMessageOncePerEntry)
{
    P<MessageLog> log = P<MessageLog>::adopt(new MessageLog);
    P<CMessageWindow> first = P<CMessageWindow>::adopt(new CMessageWindow(nullptr));
    P<CMessageWindow> second = P<CMessageWindow>::adopt(new CMessageWindow(first->getWindow()));
    ASSERT_NE(first->getWindow(), nullptr);
    ASSERT_NE(second->getWindow(), nullptr);

    // Posted before the listeners exist, handled with those present at the pump.
    first->postMessage(WM_USER + 1, 1, 0);
    first->addMessageListener(log.get());
    first->addMessageListener(log.get());
    second->addMessageListener(log.get());
    second->postMessage(WM_USER + 1, 2, 0);
    pumpWaiting();
    EXPECT_EQ(log->seen, (std::vector<int>{1, 1, 2}));

    EXPECT_TRUE(first->removeMessageListener(log.get()));
    EXPECT_TRUE(first->removeMessageListener(log.get()));
    EXPECT_FALSE(first->removeMessageListener(log.get()));
    second->removeMessageListener(log.get());
}

// A class of the same name left behind with a procedure that is not ours (as by an earlier
// load of the library): the window must still reach its object.
TEST(MessageWindowTest, ReplacesAForeignClassOfItsName)
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&pumpWaiting), &module);
    WNDCLASSW foreign{};
    foreign.lpfnWndProc = DefWindowProcW;
    foreign.hInstance = module;
    foreign.lpszClassName = CMessageWindow::WindowClassName;
    if (!RegisterClassW(&foreign)) GTEST_SKIP() << "the class was registered earlier in this process";

    P<MessageLog> log = P<MessageLog>::adopt(new MessageLog);
    P<CMessageWindow> window = P<CMessageWindow>::adopt(new CMessageWindow(nullptr));
    window->addMessageListener(log.get());
    window->postMessage(WM_USER + 7, 7, 0);
    pumpWaiting();
    EXPECT_EQ(log->seen, (std::vector<int>{7}));
    window->removeMessageListener(log.get());
}

// A listener that drops the last reference to its window while it is told.
class SelfRelease : public CObject, public virtual CMessageWindow::IMessageListener {
public:
    void onMessage(UINT message, WPARAM, LPARAM) override
    {
        if (message == WM_USER + 9 && window) {
            window->removeMessageListener(this);
            window.reset();
            ++calls;
        }
    }
    P<CMessageWindow> window;
    int calls = 0;
};

TEST(MessageWindowTest, ListenerMayReleaseTheWindowWhileItIsTold)
{
    P<SelfRelease> listener = P<SelfRelease>::adopt(new SelfRelease);
    listener->window = P<CMessageWindow>::adopt(new CMessageWindow(nullptr));
    HWND handle = listener->window->getWindow();
    listener->window->addMessageListener(listener.get());
    listener->window->postMessage(WM_USER + 9, 0, 0);
    pumpWaiting();
    EXPECT_EQ(listener->calls, 1);
    EXPECT_FALSE(IsWindow(handle));
}

} // namespace
