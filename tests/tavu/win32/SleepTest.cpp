#include "tavu/IThreadManager.h"
#include "tavu/win32/sleep.h"

#include "tavu/win32/windowsApi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace tavu;

namespace {

std::vector<std::uint32_t> g_slept;
void fakeSleep(std::uint32_t milliseconds) { g_slept.push_back(milliseconds); }

TEST(SleepTest, ThreadManagerSleepsThroughTheReplaceableSleep)
{
    g_slept.clear();
    win32::SleepFunction previous = win32::setSleepFunction(fakeSleep);
    getThreadManager()->sleep(720000);
    win32::sleep();
    win32::setSleepFunction(previous);
    EXPECT_EQ(g_slept, (std::vector<std::uint32_t>{720000, 1}));

    // Null puts the real sleep back.
    win32::setSleepFunction(fakeSleep);
    EXPECT_EQ(win32::setSleepFunction(nullptr), &fakeSleep);
    g_slept.clear();
    win32::sleep(0);
    EXPECT_TRUE(g_slept.empty());
}

TEST(SleepTest, SleepUntilSignalledWaitsOnTheEventOrPassesTheTimeThroughTheInstalledSleep)
{
    HANDLE event = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    ASSERT_NE(event, nullptr);
    // The real sleep takes the signal: an auto-reset event is left unsignalled, and a wait of
    // an hour ends at once.
    win32::sleepUntilSignalled(event, 3600000);
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    // A fake clock passes the whole time and leaves the event alone.
    g_slept.clear();
    SetEvent(event);
    win32::SleepFunction previous = win32::setSleepFunction(fakeSleep);
    win32::sleepUntilSignalled(event, 2);
    win32::setSleepFunction(previous);
    EXPECT_EQ(g_slept, std::vector<std::uint32_t>{2});
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(event);
}

} // namespace
