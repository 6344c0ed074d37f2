// The drive object's block-write thread over a virtual DVD-R: a transfer buffer whose reads
// follow a script, and the drive table's "Write" replaced by one that records each write and
// the blocks it found at the front of the driver's transfer buffer. What the thread writes,
// where, in which units, with which last-write flag, what it reports and how it ends.
#include "DiscTestSupport.h"
#include "DriveObjectSupport.h"
#include "WriteFeedback.h"

#include "orbx/IBuffer.h"
#include "disc/CCDWriter_Impl.h"
#include "driver/DriverContext.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"
#include "tests/device/MmcDriveFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

namespace {

using disctest::Bytes;

constexpr std::uint32_t kBlock = 2048;

// A transfer buffer whose ring holds what the script says. Each read hands out at most the
// read limit of the next arrival (an arrival of 0 is a read that finds the ring empty); the
// data are the blocks of `data` in order. The end of the sources shows once every arrival
// was read out, or with lateEnd only after a wait. The fill loop runs until Stop.
class ScriptedBuffer final : public orbx::IBuffer {
public:
    ScriptedBuffer(Bytes data, std::deque<std::int32_t> arrivals) : data_(std::move(data)), arrivals_(std::move(arrivals))
    {
        stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ~ScriptedBuffer() { CloseHandle(stop_); }

    // Counted, so that a test sees when the write thread let go of the buffer.
    std::int32_t AddRef() override { return ++references; }
    std::int32_t Release() override { return --references; }
    bool QueryInterface(std::int32_t, void** out) override
    {
        *out = nullptr;
        return false;
    }
    bool LockMemory() override { return true; }
    bool UnlockMemory() override { return true; }
    bool AddReadStream(orbx::IReadStream*, std::uint32_t) override { return false; }
    bool AddWeakReadStream(orbx::IWeakReadStream*, std::uint32_t) override { return false; }
    bool Fill(bool*, std::uint32_t) override { return true; }
    bool StartFillThread(std::uint32_t) override { return false; }
    bool FillOnCallingThread(std::uint32_t) override
    {
        fillLoopRan = true;
        if (!sourcesEnded)
            WaitForSingleObject(stop_, INFINITE);
        return !failed;
    }
    bool IsFillDone() override { return true; }
    std::int32_t GetFilledBlocks() override { return 16; }
    std::int32_t GetCapacity() override { return 64; }
    bool Read(void* destination, std::int32_t* blocks) override
    {
        ++reads;
        limits.push_back(limit_);
        if (failReadAt == reads)
            return false;
        if (failAfterReads && reads >= failAfterReads)
            failed = true;
        std::int32_t n = 0;
        if (!failed && !arrivals_.empty()) {
            n = std::min(arrivals_.front(), limit_);
            if (arrivals_.front() == 0 || n == arrivals_.front())
                arrivals_.pop_front();
            else
                arrivals_.front() -= n;
        }
        std::memcpy(destination, data_.data() + std::size_t(position_) * kBlock, std::size_t(n) * kBlock);
        position_ += n;
        *blocks = n;
        return true;
    }
    bool IsExhausted() override { return arrivals_.empty() && (!lateEnd || waited); }
    std::int64_t GetBlockSize() override { return kBlock; }
    std::int64_t GetTotalBlocks() override { return std::int64_t(data_.size() / kBlock); }
    void Stop() override
    {
        ++stops;
        SetEvent(stop_);
    }
    void Reset() override {}
    std::uint32_t WaitForData() override
    {
        waited = true;
        return 1;
    }
    std::int32_t SetMaxReadBlocks(std::int32_t blocks) override { return limit_ = blocks; }
    bool HasFailed() override { return failed; }
    bool HasMemory() override { return true; }
    void DeletingDestructor(std::uint32_t) override {}
    bool AllocateMemory() override { return true; }
    bool FreeMemory() override { return true; }
    void CopyOut(void*, std::uint32_t) override {}

    bool lateEnd = false;
    bool sourcesEnded = false;  // the fill loop returns at once, the ring holding every block
    std::atomic<int> references{0};
    int failReadAt = 0;     // this read answers false
    int failAfterReads = 0; // from this read on the buffer reports failure
    bool failed = false;
    bool waited = false;
    bool fillLoopRan = false;
    int reads = 0, stops = 0;
    std::vector<std::int32_t> limits;

private:
    Bytes data_;
    std::deque<std::int32_t> arrivals_;
    std::int32_t limit_ = 0;
    std::int32_t position_ = 0;
    HANDLE stop_;
};

struct Write {
    std::uint32_t address, blocks, blockSize;
    bool more;
    bool operator==(const Write&) const = default;
};

// What the replaced "Write" saw, and its answers. One drive at a time.
struct Recorder {
    DriverContext* context = nullptr;
    std::uint32_t maxTransfer = 65536;
    std::vector<Write> writes;
    std::map<std::uint32_t, Bytes> blocks;  // by address
    int failAt = 0;                          // this write answers false
    std::int64_t microsPerWrite = 0;         // the library's clock moves on by this per write
} g_recorder;

std::int64_t g_now = 0;
std::int64_t fakeClock() { return g_now; }
void noSleep(std::uint32_t) {}

bool scriptedWrite(MediaObject*, std::uint32_t address, std::uint32_t blocks, std::uint32_t blockSize, bool more)
{
    g_recorder.writes.push_back({address, blocks, blockSize, more});
    if (int(g_recorder.writes.size()) == g_recorder.failAt)
        return false;
    const std::uint8_t* staged = g_recorder.context->recorder->getTransferBuffer();
    for (std::uint32_t i = 0; i < blocks; ++i)
        g_recorder.blocks[address + i] = Bytes(staged + std::size_t(i) * blockSize, staged + std::size_t(i + 1) * blockSize);
    g_now += g_recorder.microsPerWrite;
    return true;
}
std::uint32_t scriptedMaxTransfer(MediaObject*) { return g_recorder.maxTransfer; }

// The blocks of every chunk message, in order.
std::vector<std::int32_t> chunkBlocks(const disctest::WriteFeedback& feedback)
{
    std::vector<std::int32_t> blocks;
    for (const auto& m : feedback.all)
        if (m.id == 36)
            blocks.push_back(m["BLOCKS"]);
    return blocks;
}

class BlockWriteThread : public devtest::MmcDriveTest {
protected:
    void SetUp() override
    {
        MmcDriveTest::SetUp();
        previousClock = tavu::win32::setClockFunction(fakeClock);
        previousSleep = tavu::win32::setSleepFunction(noSleep);
        g_recorder = Recorder{};
        g_now = 4000000000LL * 1000000;
        const std::uint8_t filters[5] = {};
        ASSERT_TRUE(manager->SetFeedback(&feedback, filters));
        targets = 1;
        ASSERT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\nMaxTransfer=65536\n[Adapter0.Target0]\n"
                             "Vendor=EMUDRV\nProduct=VIRTUAL RW\nMedium=DVD-R\nImage=t0.img\n"));
        DriverContext* context = nullptr;
        writer = disctest::openWriterDrive(manager, kMmcDvdDriver, &context);
        ASSERT_NE(writer, nullptr);
        drive = static_cast<orbx::CCDWriter_Impl*>(writer);
        g_recorder.context = context;
        table = context->mediaObjects[kDvdMinusR]->table;
        realWrite = table->write;
        table->write = scriptedWrite;
        table->queryMaxTransferLength = scriptedMaxTransfer;
        bus.clearLog();
    }
    void TearDown() override
    {
        if (writer)
            writer->Release();
        manager->SetFeedback(nullptr, nullptr);
        tavu::win32::setClockFunction(previousClock);
        tavu::win32::setSleepFunction(previousSleep);
        MmcDriveTest::TearDown();
    }
    // Writes the buffer from block 100 on with the unit given; the address after it in `address`.
    bool write(ScriptedBuffer& buffer, std::uint32_t unit)
    {
        address = 100;
        return drive->WriteBlocks(kDvdMinusR, unit, &address, &buffer);
    }

    disctest::WriteFeedback feedback;
    orbx::ICDWriter* writer = nullptr;
    orbx::CCDWriter_Impl* drive = nullptr;
    MediaOpTable* table = nullptr;
    bool (*realWrite)(MediaObject*, std::uint32_t, std::uint32_t, std::uint32_t, bool) = nullptr;
    std::uint32_t address = 0;
    tavu::win32::ClockFunction previousClock = nullptr;
    tavu::win32::SleepFunction previousSleep = nullptr;
};

TEST_F(BlockWriteThread, ChunksWholeUnitsTheLimitOfReadsAndTheLastWriteFlag)
{
    struct Case {
        const char* what;
        std::uint32_t unit, maxTransfer, blocks;
        std::deque<std::int32_t> arrivals;
        bool lateEnd;
        std::vector<Write> writes;
        std::vector<std::int32_t> limits;  // empty: not looked at
    };
    const Case cases[] = {
        {"a drained buffer writes nothing", 16, 65536, 0, {}, false, {}, {}},
        {"a transfer below one unit still writes whole units", 16, 4096, 48, {48}, false,
         {{100, 16, kBlock, true}, {116, 16, kBlock, true}, {132, 16, kBlock, false}}, {16, 16, 16}},
        {"after 10 blocks the reads ask for the rest of the chunk", 1, 65536, 64, {10, 30, 24}, false,
         {{100, 32, kBlock, true}, {132, 32, kBlock, false}}, {32, 22, 32, 24}},
        {"the chunk is rounded down to whole units", 16, 40960, 32, {32}, false,
         {{100, 16, kBlock, true}, {116, 16, kBlock, false}}, {16, 16}},
        {"an end noticed after the last write leaves every flag set", 1, 65536, 64, {64, 0}, true,
         {{100, 32, kBlock, true}, {132, 32, kBlock, true}}, {}},
        {"a short last part is padded to a unit in one write", 16, 65536, 1001, {1001}, false, {}, {}},
        {"blocks collected before an empty read go out when the end shows", 1, 65536, 10, {10, 0}, true,
         {{100, 10, kBlock, false}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_recorder.writes.clear();
        g_recorder.blocks.clear();
        g_recorder.maxTransfer = c.maxTransfer;
        const Bytes data = disctest::patternBlocks(c.blocks, kBlock);
        ScriptedBuffer buffer(data, c.arrivals);
        buffer.lateEnd = c.lateEnd;
        ASSERT_TRUE(write(buffer, c.unit));
        EXPECT_TRUE(buffer.fillLoopRan);
        EXPECT_GE(buffer.stops, 1) << "the thread stops the filling";
        const std::uint32_t written = c.blocks + (c.blocks % c.unit ? c.unit - c.blocks % c.unit : 0);
        EXPECT_EQ(address, 100 + written);
        if (!c.writes.empty() || c.blocks == 0) {
            EXPECT_EQ(g_recorder.writes, c.writes);
        }
        if (!c.limits.empty()) {
            EXPECT_EQ(buffer.limits, c.limits);
        }
        ASSERT_EQ(g_recorder.blocks.size(), written);
        for (std::uint32_t i = 0; i < c.blocks; ++i)
            ASSERT_TRUE(g_recorder.blocks[100 + i] == Bytes(data.begin() + i * kBlock, data.begin() + (i + 1) * kBlock))
                << "block " << i;
        for (std::uint32_t i = c.blocks; i < written; ++i)
            ASSERT_TRUE(g_recorder.blocks[100 + i] == Bytes(kBlock, 0)) << "padding block " << i;
    }
}

TEST_F(BlockWriteThread, AThousandAndOneBlocksEndInOneSixteenBlockWrite)
{
    const Bytes data = disctest::patternBlocks(1001, kBlock);
    ScriptedBuffer buffer(data, {1001});
    ASSERT_TRUE(write(buffer, 16));
    ASSERT_EQ(g_recorder.writes.size(), 32u);
    for (std::size_t i = 0; i + 1 < g_recorder.writes.size(); ++i)
        ASSERT_EQ(g_recorder.writes[i], (Write{std::uint32_t(100 + 32 * i), 32, kBlock, true})) << i;
    EXPECT_EQ(g_recorder.writes.back(), (Write{100 + 992, 16, kBlock, false})) << "the last 9 blocks and 7 of zeros";
    EXPECT_EQ(address, 100u + 1008);
    EXPECT_EQ(chunkBlocks(feedback).back(), 16);
}

TEST_F(BlockWriteThread, ReportsLevelAndSpeedButNoProgressWithoutATotal)
{
    // 32 blocks of 2048 bytes a write, 0.25 s each: a speed report after every second write.
    g_recorder.microsPerWrite = 250000;
    ScriptedBuffer buffer(disctest::patternBlocks(32 * 7, kBlock), {32 * 7});
    ASSERT_TRUE(write(buffer, 16));
    EXPECT_EQ(chunkBlocks(feedback), std::vector<std::int32_t>(7, 32));
    EXPECT_EQ(feedback.levels, (std::vector<std::pair<std::int32_t, std::int32_t>>(7, {0, 25})));
    EXPECT_TRUE(feedback.progress.empty()) << "no total to measure the progress against";
    // 2 x 32 x 2048 bytes in 0.5 s.
    EXPECT_EQ(feedback.speeds, (std::vector<std::pair<std::int32_t, std::int32_t>>(3, {0, 256})));
    EXPECT_EQ(feedback.polls, 7) << "the abort poll after every chunk";
}

TEST_F(BlockWriteThread, FailuresEndTheWriteWithTheirMessages)
{
    struct Case {
        const char* what;
        int failWriteAt, abortAtPoll, failReadAt, failAfterReads;
        bool result;
        std::int32_t message;  // 0: none of the write's own
        std::uint32_t address, writes;
    };
    const Case cases[] = {
        {"an abort after the second chunk leaves the address at its start", 0, 2, 0, 0, false, -56, 132, 2},
        {"a failing buffer", 0, 0, 0, 3, false, -60, 164, 2},
        {"a read that fails", 0, 0, 2, 0, false, 0, 132, 1},
        {"a refused write does not advance", 2, 0, 0, 0, false, -25, 132, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_recorder.writes.clear();
        g_recorder.blocks.clear();
        g_recorder.failAt = c.failWriteAt;
        feedback.clear();
        feedback.abortAtPoll = c.abortAtPoll;
        ScriptedBuffer buffer(disctest::patternBlocks(128, kBlock), {32, 32, 32, 32});
        buffer.failReadAt = c.failReadAt;
        buffer.failAfterReads = c.failAfterReads;
        EXPECT_EQ(write(buffer, 16), c.result);
        EXPECT_GE(buffer.stops, 1);
        EXPECT_EQ(address, c.address);
        EXPECT_EQ(g_recorder.writes.size(), c.writes);
        for (std::int32_t id : {-56, -60, -25})
            EXPECT_EQ(feedback.countOf(id), id == c.message ? 1 : 0) << id;
        if (c.message) {
            EXPECT_EQ(ORBX_GetLastError(), c.message) << "the caller's thread learns the failure";
        }
    }
}

TEST_F(BlockWriteThread, AnAbortLetsTheDriveFinishBeforeTheMessage)
{
    feedback.abortAtPoll = 1;
    ScriptedBuffer buffer(disctest::patternBlocks(64, kBlock), {64});
    EXPECT_FALSE(write(buffer, 16));
    EXPECT_FALSE(cdbsOf(0x00).empty()) << "the drive was asked whether it is ready again";
    EXPECT_EQ(feedback.all.back().id, -56);
}

TEST_F(BlockWriteThread, AMediumErrorOfTheDriveCarriesItsSense)
{
    table->write = realWrite;
    fail(0x2A, devtest::FaultKind::Sense, 3, 0x0C, 0);
    ScriptedBuffer buffer(disctest::patternBlocks(32, kBlock), {32});
    address = 0;
    EXPECT_FALSE(drive->WriteBlocks(kDvdMinusR, 16, &address, &buffer));
    EXPECT_EQ(address, 0u);
    EXPECT_EQ(ORBX_GetLastError(), -25);
    const auto* failed = feedback.find(-25);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ((*failed)["SENSEKEY"], 3);
    EXPECT_EQ((*failed)["ASC"], 0x0C);
    EXPECT_EQ((*failed)["ASCQ"], 0);
    EXPECT_EQ(cdbsOf(0x2A).size(), 1u);
}

// The write thread kept away in the host, after its sources ended or while the ring is full
// and the fill loop waits for it: once it has stayed away from the drive longer than any drive
// command may take, the call gives it up and says so. Coming back, the thread sends nothing
// more, moves neither the caller's address nor the buffer, and the drive takes the next write.
TEST_F(BlockWriteThread, AThreadKeptAwayByTheHostIsGivenUpAndLeavesTheDriveAlone)
{
    struct Case {
        const char* what;
        bool sourcesEnded;
        bool stopped;  // a fill loop still running is stopped by the call, not by the thread
    };
    const Case cases[] = {
        {"after the fill loop returned", true, false},
        {"while the fill loop waits for space", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_recorder.writes.clear();
        feedback.clear();
        HANDLE comeBack = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        feedback.onPoll = [&](int poll) {
            if (poll != 1)
                return;
            g_now += 721LL * 1000000;
            WaitForSingleObject(comeBack, 30000);
        };
        ScriptedBuffer buffer(disctest::patternBlocks(128, kBlock), {128});
        buffer.sourcesEnded = c.sourcesEnded;
        address = 100;
        auto call =
            std::async(std::launch::async, [&] { return drive->WriteBlocks(kDvdMinusR, 16, &address, &buffer); });
        const bool returned = call.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        EXPECT_TRUE(returned) << "the call still waits for the thread";
        if (!returned)
            SetEvent(comeBack);
        EXPECT_FALSE(call.get());
        const std::uint32_t addressOnReturn = address;
        EXPECT_EQ(addressOnReturn, 100u) << "the chunk before the stall is not counted, as after an abort";
        EXPECT_EQ(g_recorder.writes.size(), 1u);
        const int stopsOnReturn = buffer.stops;
        EXPECT_EQ(stopsOnReturn > 0, c.stopped);
        bool told = false;
        for (const auto& m : feedback.all)
            told = told || (m.id == 59 && m.text.find("did not come back within 720 s") != std::string::npos);
        EXPECT_TRUE(told);

        SetEvent(comeBack);
        for (int i = 0; i < 2000 && buffer.references.load() != 0; ++i)
            Sleep(10);
        ASSERT_EQ(buffer.references.load(), 0) << "the thread let go of the buffer";
        EXPECT_EQ(g_recorder.writes.size(), 1u) << "nothing written after it was given up";
        EXPECT_EQ(buffer.stops, stopsOnReturn) << "a buffer that may serve the next write is not stopped";
        EXPECT_EQ(address, addressOnReturn);
        CloseHandle(comeBack);

        feedback.onPoll = nullptr;
        ScriptedBuffer next(disctest::patternBlocks(32, kBlock), {32});
        EXPECT_TRUE(write(next, 16));
        EXPECT_EQ(g_recorder.writes.size(), 2u);
    }
}

} // namespace
