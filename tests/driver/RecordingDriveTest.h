#pragma once
// A virtual CD-RW bound to a driver context, for the recording commands and waits: the test's
// own clock and sleep (a sleep moves the library's clock and the module's), the progress
// values a wait reports, and the command log and reports at hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"
#include "tests/device/MmcDriveFixture.h"

namespace recordingtest {

using devtest::Bytes;
using devtest::FaultKind;
using devtest::FaultSpec;

inline std::int64_t g_nowMs = 0;
inline std::vector<std::uint32_t> g_sleeps;
inline devtest::VirtualBus* g_bus = nullptr;
inline tavu::win32::SleepFunction g_realSleep = nullptr;
inline std::int64_t fakeClock() { return 1'000'000'000'000LL + g_nowMs * 1000; }
// The waits for the drive (a second and more) run on the test's clock. The polls of an
// asynchronous command every few milliseconds yield to the module's worker instead, without
// moving that clock: moved, they would run out the command's time limit in a tight loop
// whenever the worker waits for a processor.
inline void fakeSleep(std::uint32_t ms)
{
    if (ms < 10 && g_realSleep) {
        g_realSleep(1);
        return;
    }
    g_sleeps.push_back(ms);
    g_nowMs += ms;
    if (g_bus)
        g_bus->advanceClock(ms);
}

inline std::vector<double> g_percents;
inline void recordPercent(void*, double percent) { g_percents.push_back(percent); }

inline constexpr const char* kBlankCdRw = "Medium=CD-RW\nStatus=blank\nImmediatePolls=0\n";

class RecordingDriveTest : public devtest::MmcDriveTest {
protected:
    void SetUp() override
    {
        MmcDriveTest::SetUp();
        g_nowMs = 0;
        g_sleeps.clear();
        g_percents.clear();
        g_bus = &bus;
        previousSleep = tavu::win32::setSleepFunction(fakeSleep);
        g_realSleep = previousSleep;
        previousClock = tavu::win32::setClockFunction(fakeClock);
        ASSERT_TRUE(load({kBlankCdRw}));
    }
    void TearDown() override
    {
        tavu::win32::setSleepFunction(previousSleep);
        tavu::win32::setClockFunction(previousClock);
        g_realSleep = nullptr;
        g_bus = nullptr;
        bus.setSense(0, 0, 0xA1, nullptr, -1);
        MmcDriveTest::TearDown();
    }
    void inject(int opcode, FaultKind kind, std::uint8_t key, std::uint8_t asc, std::uint8_t ascq, std::uint32_t count,
                std::uint32_t progressStart = 0, std::uint32_t progressStep = 0)
    {
        FaultSpec f;
        f.opcode = static_cast<std::uint32_t>(opcode);
        f.kind = kind;
        f.key = key;
        f.asc = asc;
        f.ascq = ascq;
        f.count = count;
        f.progressStart = progressStart;
        f.progressStep = progressStep;
        ASSERT_TRUE(bus.injectFault(0, 0, f));
    }
    std::vector<int> opcodes()
    {
        std::vector<int> all;
        for (const auto& e : log())
            all.push_back(e.opcode);
        return all;
    }
    int scsiErrorReports() const
    {
        int n = 0;
        for (const std::string& text : messages.texts)
            n += text.find("SCSI_ERROR") != std::string::npos;
        return n;
    }
    bool reportedScsiError() const { return scsiErrorReports() > 0; }
    std::uint32_t timeoutOf(int opcode) { return context()->recorder->getCommandTimeout(static_cast<std::uint8_t>(opcode)); }
    std::uint32_t readerTimeoutOf(int opcode)
    {
        return context()->reader->getCommandTimeout(static_cast<std::uint8_t>(opcode));
    }

    tavu::win32::SleepFunction previousSleep = nullptr;
    tavu::win32::ClockFunction previousClock = nullptr;
};

inline Bytes cdb10(std::initializer_list<std::uint8_t> head)
{
    Bytes b(10, 0);
    std::copy(head.begin(), head.end(), b.begin());
    return b;
}

} // namespace recordingtest
