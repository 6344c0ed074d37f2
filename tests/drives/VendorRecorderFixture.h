#pragma once
// A recorder class attached to a virtual drive of a vendor command set, with the library's
// sleep and clock replaced: every sleep advances both the library's clock and the virtual
// drive's, so no test waits and a test reads how long an operation waited.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Win32.h"
#include "drives/ScsiDevice.h"
#include "drives/TrackList.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"
#include "tests/device/VirtualBus.h"

namespace vendortest {

using Bytes = std::vector<std::uint8_t>;

struct FakeTime {
    static std::int64_t& micros()
    {
        static std::int64_t now = 0;
        return now;
    }
    static std::vector<std::uint32_t>& sleeps()
    {
        static std::vector<std::uint32_t> all;
        return all;
    }
    static devtest::VirtualBus*& bus()
    {
        static devtest::VirtualBus* b = nullptr;
        return b;
    }
    static std::int64_t clock() { return micros(); }
    static void sleep(std::uint32_t ms)
    {
        sleeps().push_back(ms);
        micros() += std::int64_t(ms) * 1000;
        if (bus())
            bus()->advanceClock(ms);
        // A command started asynchronously runs on the module's worker thread: give it a turn.
        ::Sleep(1);
    }
    static std::uint64_t slept()
    {
        std::uint64_t total = 0;
        for (std::uint32_t ms : sleeps())
            total += ms;
        return total;
    }
};

inline std::string vendorScenario(const std::string& set, const std::string& extra = "",
                                  const std::string& product = "OLD WRITER")
{
    return "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nVendor=EMUDRV\nProduct=" + product +
           "\nMedium=CD-R\nStatus=blank\nImage=cd.img\nCommandSet=" + set + "\n" + extra;
}

// One track of a disc-at-once list: its first block as a count, its length and pregap.
inline TrackEntry daoTrack(int number, std::int16_t mode, std::int32_t firstBlock, std::int32_t length,
                           std::int32_t pregap)
{
    return TrackEntry(number, mode, FramesToMsf(firstBlock), length, pregap);
}

class VendorRecorder : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeTime::bus() = &bus;
        FakeTime::sleeps().clear();
        previousSleep = tavu::win32::setSleepFunction(FakeTime::sleep);
        previousClock = tavu::win32::setClockFunction(FakeTime::clock);
    }
    void TearDown() override
    {
        tavu::win32::setSleepFunction(previousSleep);
        tavu::win32::setClockFunction(previousClock);
        FakeTime::bus() = nullptr;
        bus.clearFaults();
    }
    template <typename Device>
    Device* attach(const std::string& scenario)
    {
        EXPECT_TRUE(bus.load(scenario));
        auto made = std::make_unique<Device>(&orbx::scsiManager());
        Device* device = made.get();
        EXPECT_TRUE(device->attach(0, 0, 0)) << device->getErrorText();
        drive = std::move(made);
        bus.clearLog();
        FakeTime::sleeps().clear();
        return device;
    }
    void answer(int opcode, const Bytes& reply) { bus.setReply(0, 0, opcode, reply.data(), static_cast<int>(reply.size())); }
    void failWith(int opcode, std::uint8_t key, std::uint8_t asc, std::uint32_t count = 100, std::int32_t lba = INT32_MIN)
    {
        devtest::FaultSpec f;
        f.opcode = static_cast<std::uint32_t>(opcode);
        f.kind = devtest::FaultKind::Sense;
        f.key = key;
        f.asc = asc;
        f.count = count;
        if (lba != INT32_MIN)
            f.lbaFirst = f.lbaLast = lba;
        ASSERT_TRUE(bus.injectFault(0, 0, f));
    }
    std::vector<devtest::LogEntry> entries(int opcode = -1)
    {
        std::vector<devtest::LogEntry> all;
        for (int i = 0; i < bus.logCount(); ++i) {
            const auto e = bus.logEntry(i);
            if (opcode < 0 || e.opcode == opcode)
                all.push_back(e);
        }
        return all;
    }
    std::vector<int> indicesOf(int opcode)
    {
        std::vector<int> all;
        for (int i = 0; i < bus.logCount(); ++i)
            if (bus.logEntry(i).opcode == opcode)
                all.push_back(i);
        return all;
    }
    HMODULE module() { return GetModuleHandleA("vor_spti.dll"); }
    Bytes subChannel(std::int32_t lba)
    {
        auto f = reinterpret_cast<int(__cdecl*)(int, int, int, std::uint8_t*)>(
            reinterpret_cast<void*>(GetProcAddress(module(), "VorSpti_GetSubChannel")));
        Bytes q(16);
        if (f(0, 0, lba, q.data()) != 1)
            q.clear();
        return q;
    }
    void keepDataOut(int bytes)
    {
        auto f = reinterpret_cast<int(__cdecl*)(int, int, int)>(
            reinterpret_cast<void*>(GetProcAddress(module(), "VorSpti_SetLogDataOutLimit")));
        ASSERT_EQ(f(0, 0, bytes), 1);
    }
    Bytes dataOut(int index, int size)
    {
        Bytes bytes(static_cast<std::size_t>(size));
        bytes.resize(static_cast<std::size_t>(std::max(0, bus.dataOut(index, bytes.data(), size))));
        return bytes;
    }
    static std::int32_t lbaOf(const devtest::LogEntry& e)
    {
        return static_cast<std::int32_t>(std::uint32_t(e.cdb[2]) << 24 | e.cdb[3] << 16 | e.cdb[4] << 8 | e.cdb[5]);
    }
    static std::uint32_t count10(const devtest::LogEntry& e) { return std::uint32_t(e.cdb[7]) << 8 | e.cdb[8]; }

    devtest::VirtualBus bus;
    std::unique_ptr<ScsiDevice> drive;
    tavu::win32::SleepFunction previousSleep = nullptr;
    tavu::win32::ClockFunction previousClock = nullptr;
};

} // namespace vendortest
