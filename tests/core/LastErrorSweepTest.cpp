// When the last-error table asks the system about other threads: after it grew, after a
// thread ended, and otherwise at most once per interval of the library's clock.
#include "core/LastErrorTable.h"

#include "tavu/win32/clock.h"

#include <gtest/gtest.h>

#include <thread>

using orbx::LastErrorTable;

namespace {

std::int64_t gNow = 0;
std::int64_t fakeNow() { return gNow; }

class LastErrorSweep : public ::testing::Test {
protected:
    void SetUp() override { previous_ = tavu::win32::setClockFunction(fakeNow); }
    void TearDown() override { tavu::win32::setClockFunction(previous_); }

    // A thread that records an error and ends; joined, so that it has ended on return.
    void errorOnAnEndedThread() { std::thread([&] { table.set(-7, nullptr); }).join(); }

    LastErrorTable table;

private:
    tavu::win32::ClockFunction previous_ = nullptr;
};

TEST_F(LastErrorSweep, AnEndedThreadsEntryGoesOnceTheIntervalHasPassed)
{
    gNow = 1000000;
    table.code();
    // The other thread's first access grew the table and swept it, while that thread ran.
    errorOnAnEndedThread();
    EXPECT_EQ(table.size(), 2u);
    gNow += LastErrorTable::kSweepIntervalMicros / 2;
    table.code();
    EXPECT_EQ(table.size(), 2u) << "within the interval nothing asks the system";
    gNow += LastErrorTable::kSweepIntervalMicros;
    table.code();
    EXPECT_EQ(table.size(), 1u) << "the interval passed: the ended thread's entry is gone";
}

TEST_F(LastErrorSweep, ANotedThreadEndSweepsAtTheNextAccess)
{
    gNow = 5000000;
    table.code();
    errorOnAnEndedThread();
    ASSERT_EQ(table.size(), 2u);
    LastErrorTable::noteThreadEnded();
    table.code();
    EXPECT_EQ(table.size(), 1u);
}

TEST_F(LastErrorSweep, AClockThatGoesBackSweeps)
{
    gNow = 9000000;
    table.code();
    errorOnAnEndedThread();
    ASSERT_EQ(table.size(), 2u);
    gNow -= 1;
    table.code();
    EXPECT_EQ(table.size(), 1u);
}

} // namespace
