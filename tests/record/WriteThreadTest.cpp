// The write thread over a fragmented image: the chunks it hands to the area, its messages,
// padding, aborts, failures, progress and speeds, first on an area in memory, then on the
// random-access area of virtual DVD+RW and DVD-RAM drives (the module's command log and the
// medium).
#include "record/WriteThread.h"

#include "record/AreaFormatting.h"

#include "VirtualAreaFixture.h"

#include <gtest/gtest.h>

namespace {

using writetest::Bytes;
using writetest::WriteCall;
using namespace writetest::virtualarea;


// The context is a local filled from plain pointers, so the caller keeps its own references until
// the call has returned. The outcome comes back directly, and the recorded writes and messages can
// be checked straight after.
bool runThread(orbx::IFragmentedDiscImage* image, orbx::ISessionDescriptor* descriptor, orbx::IRADisc* disc,
               orbx::IStatusDevice* sd, std::int32_t discType, std::int32_t padAreaEnd)
{
    orbx::WriteThreadContext context;
    context.image = image;
    context.descriptor = descriptor;
    context.disc = disc;
    context.statusDevice = sd;
    context.discType = discType;
    context.padAreaEnd = padAreaEnd;
    return orbx::RunWriteThread(context);
}

// --- On an area in memory ----------------------------------------------------------------

class WriteThreadInMemory : public ::testing::Test {
protected:
    // A reference on the library's manager, whose memory and streams the thread uses.
    void SetUp() override
    {
        // The manager comes back through an untyped pointer, so the cast below is right only for
        // the interface number asked for here.
        void* out = nullptr;
        ASSERT_TRUE(ORBX_CreateManager(orbx::iid::Manager, &out));
        manager = static_cast<orbx::IManager*>(out);
    }
    void TearDown() override
    {
        // The clock function is not part of the fixture and would outlive it, so it is put back
        // here even when a test leaves early through an ASSERT.
        tavu::win32::setClockFunction(nullptr);
        manager->Release();
    }

    orbx::IManager* manager = nullptr;
    // New for each test but shared by the rows inside one. Tests that count messages or polls per
    // row make a recorder of their own in the loop.
    writetest::StatusRecorder sd;
};

TEST(PaddingStart, FromTheLastUnitBelowTheEndOrTheDataEnd)
{
    struct Row {
        // The start is the larger of `highest` and the last unit boundary at or below end - 257.
        // For 300 and 32 that is 43 / 32 * 32 = 32. In the second row 3900 beats 3824 and is taken
        // as it is, without rounding to the unit.
        std::int64_t end, unit, highest, start;
    } rows[] = {
        {4096, 16, 100, 3824},   // (4096 - 257) / 16 * 16
        {4096, 16, 3900, 3900},  // the data reach further
        {300, 32, 0, 32},
        {100, 16, 0, 0},         // an area shorter than 257 blocks pads from the data's end
        {4096, 0, 0, 4096},      // no write unit: nothing
    };
    for (const Row& r : rows)
        EXPECT_EQ(orbx::PaddingStart(r.end, r.unit, r.highest), r.start) << r.end << " " << r.unit << " " << r.highest;
}

TEST_F(WriteThreadInMemory, PaddingWritesZeroUnitsToTheAreaEnd)
{
    // DVD+RW pads only with PadAreaEnd; other discs always. A write unit larger than a
    // transfer still pads with whole zero units.
    struct Row {
        std::int32_t discType, pad;
        std::uint64_t unit, chunk, end;
        std::int64_t dataEnd;
        // The writes expected past the data, in order. For an end of 400 they start at (400 - 257)
        // / 16 * 16 = 128. For 300 the boundary would be 32, inside the data, so they start at 100
        // and the last one is cut to 8 blocks to stop at 300.
        std::vector<WriteCall> padding;
    } rows[] = {
        {kDvdPlusRw, 0, 16, 32, 400, 100, {}},
        {kDvdPlusRw, 1, 16, 32, 400, 100, {{128, 16}, {144, 16}, {160, 16}, {176, 16}, {192, 16}, {208, 16},
                                            {224, 16}, {240, 16}, {256, 16}, {272, 16}, {288, 16}, {304, 16},
                                            {320, 16}, {336, 16}, {352, 16}, {368, 16}, {384, 16}}},
        {kDvdRam, 0, 16, 32, 300, 100, {{100, 16}, {116, 16}, {132, 16}, {148, 16}, {164, 16}, {180, 16},
                                         {196, 16}, {212, 16}, {228, 16}, {244, 16}, {260, 16}, {276, 16},
                                         {292, 8}}},
        {kDvdRam, 0, 32, 16, 700, 40, {{416, 32}, {448, 32}, {480, 32}, {512, 32}, {544, 32}, {576, 32},
                                        {608, 32}, {640, 32}, {672, 28}}},
    };
    for (const Row& r : rows) {
        // A new disc for each row, so neither the write list nor the zeros of an earlier row can
        // satisfy a later one.
        writetest::SpyDisc disc(kBlock, r.unit, r.chunk, r.end);
        const Bytes data = writetest::patternBlocks(static_cast<std::uint64_t>(r.dataEnd), kBlock, 3);
        ImageOf image(data, {{0, r.dataEnd, 0, 1.0}});
        auto descriptor = trackDescriptor(0, static_cast<std::int32_t>(r.dataEnd));
        ASSERT_TRUE(runThread(image.get(), descriptor.get(), &disc, &sd, r.discType, r.pad));
        // The data writes end at dataEnd at the latest, so the filter leaves just the padding.
        EXPECT_EQ(disc.writesFrom(static_cast<std::uint64_t>(r.dataEnd)), r.padding) << r.discType << " " << r.unit;
        EXPECT_EQ(Bytes(disc.medium.begin(), disc.medium.begin() + data.size()), data);
        // front() needs an entry, and the first row expects no padding.
        if (!r.padding.empty()) {
            const std::uint64_t from = r.padding.front().start * kBlock;
            // Everything from the first padding block to the end of the disc must be zero; a block
            // left out would still show the 0xEE fill.
            EXPECT_EQ(Bytes(disc.medium.begin() + from, disc.medium.end()), Bytes(disc.medium.size() - from, 0));
        }
    }
}

TEST_F(WriteThreadInMemory, AnAbortStopsAtOnceOrAfterTheFragmentItsKindLetsFinish)
{
    // Two fragments of 64 blocks, 32-block chunks; the user aborts after the first chunk.
    struct Row {
        std::int32_t kind1, kind2;
        // Each fragment takes two chunks, so 4 is a complete write. With kinds 3 and 0 the first
        // fragment gives 2 writes, and the second stops after its own first chunk, which makes 3.
        std::size_t writes;
        bool result;
    } rows[] = {
        {0, 0, 1, false},  // stops at once
        {1, 0, 2, false},  // the first fragment finishes, then the write stops
        {3, 0, 3, false},  // goes on after the first, the second stops at once
        {3, 3, 4, true},   // both finish
    };
    for (const Row& r : rows) {
        writetest::StatusRecorder status;
        // The first poll already answers true and so do the later ones. The single write expected
        // in the first row shows that the thread polls after a chunk has gone out, not before.
        status.abortAtPoll = 1;
        writetest::SpyDisc disc(kBlock, 16, 32, 128);
        const Bytes data = writetest::patternBlocks(128, kBlock);
        ImageOf image(data, {{0, 64, r.kind1, 0.5}, {64, 128, r.kind2, 0.5}});
        auto descriptor = trackDescriptor(0, 128);
        // The last error outlives a run, so the -56 of an earlier row would still be there when
        // the last row expects 0.
        ORBX_SetLastError(0, nullptr);
        EXPECT_EQ(runThread(image.get(), descriptor.get(), &disc, &status, kDvdPlusRw, 0), r.result)
            << r.kind1 << " " << r.kind2;
        EXPECT_EQ(disc.writes.size(), r.writes) << r.kind1 << " " << r.kind2;
        // An abort that both fragments outlast is not reported at all: the run succeeds and sends
        // no -56.
        EXPECT_EQ(status.countOf(-56) > 0, !r.result);
        EXPECT_EQ(ORBX_GetLastError(), r.result ? 0 : -56) << "the thread's last error";
        EXPECT_EQ(disc.closes, 1) << "the write is closed after an abort too";
    }
}

TEST_F(WriteThreadInMemory, FailuresEndTheWriteAndSayHowFarItCame)
{
    struct Row {
        const char* what;
        bool open, close;
        int failWriteAt;
        // 36 follows each write that succeeded, so the refused second write leaves a single 36
        // before 72. That row then has 60 in place of 41 but still ends with 38; a refused close
        // has 41 but no 38.
        std::vector<std::int32_t> tail;  // the messages after the data phase
        std::size_t writes;
    } rows[] = {
        {"open refused", false, true, -1, {40}, 0},
        {"second write refused", true, true, 1, {36, 72, 60, 38}, 2},
        {"close refused", true, false, -1, {36, 72, 41}, 4},
    };
    for (const Row& r : rows) {
        writetest::StatusRecorder status;
        writetest::SpyDisc disc(kBlock, 16, 32, 128);
        disc.openResult = r.open;
        disc.closeResult = r.close;
        // Index 1 refuses the second write. The spy lists a write before refusing it, hence 2
        // writes in that row.
        disc.failWriteAt = r.failWriteAt;
        const Bytes data = writetest::patternBlocks(128, kBlock);
        ImageOf image(data, {{0, 64, 0, 0.5}, {64, 128, 0, 0.5}});
        auto descriptor = trackDescriptor(0, 128);
        EXPECT_FALSE(runThread(image.get(), descriptor.get(), &disc, &status, kDvdPlusRw, 0)) << r.what;
        EXPECT_EQ(disc.writes.size(), r.writes) << r.what;
        std::vector<std::int32_t> ids = status.ids();
        // 37 goes out before the disc is opened, so it is the one message left when the open is
        // refused. Nothing was opened then, so nothing may be closed either.
        if (!r.open) {
            EXPECT_EQ(ids, (std::vector<std::int32_t>{37})) << r.what;
            EXPECT_EQ(disc.closes, 0) << r.what;
            continue;
        }
        // Without this check a list shorter than the tail would put ends.end() - size before its
        // beginning.
        ASSERT_GE(ids.size(), r.tail.size());
        EXPECT_EQ(std::vector<std::int32_t>(ids.end() - r.tail.size(), ids.end()), r.tail) << r.what;
        EXPECT_EQ(disc.closes, 1) << r.what;
    }
}

// A fragment stream that delivers nothing and never says it failed, as a buffered fragment
// does whose copy out of the buffer fails.
class SilentStream final : public orbx::CInterface_Impl<orbx::IBlockReadStream, orbx::iid::BlockReadStream> {
public:
    explicit SilentStream(std::uint64_t blocks) : blocks_(blocks) {}
    void* QuerySource(std::int32_t) override { return nullptr; }
    std::uint64_t GetBlockSize() override { return kBlock; }
    std::uint64_t GetBlockCount() override { return blocks_; }
    std::uint64_t GetSizeInBytes() override { return blocks_ * kBlock; }
    bool Rewind() override { return false; }
    // The count of 0 is the only sign of trouble, as IsEOF and HasFailed both stay false. A reader
    // that asked only those two would take the untouched buffer for data.
    std::uint64_t Read(void*, std::uint64_t) override { return 0; }
    bool Skip(std::uint64_t) override { return false; }
    bool IsEOF() override { return false; }
    bool HasFailed() override { return false; }
    bool IsReadable() override { return true; }
    std::uint64_t GetPosition() override { return 0; }
    std::uint64_t GetPositionInBytes() override { return 0; }
    std::uint64_t GetReadGranularity() override { return orbx::kNoReadGranularity; }

private:
    std::uint64_t blocks_;
};

TEST_F(WriteThreadInMemory, AShortReadFailsTheWriteAfterItsChunk)
{
    // The silent fragment covers blocks 0 to 63 and a healthy one 64 to 127. One 32-block chunk of
    // the first still goes out, then the write ends with a single 60 and the healthy fragment is
    // never reached.
    writetest::SpyDisc disc(kBlock, 16, 32, 128);
    // Held by a plain pointer, so the Release at the end of the test gives back the reference that
    // came with `new`. The checks between are EXPECTs, which do not leave the test early.
    auto* image = new writetest::FragmentImage;
    orbx::Ref<orbx::IBlockReadStream> silent = orbx::Ref<orbx::IBlockReadStream>::adopt(new SilentStream(64));
    const Bytes data = writetest::patternBlocks(64, kBlock);
    image->add(0, silent.get(), 0, 0.5);
    image->add(64, writetest::memoryBlocks(data, kBlock).get(), 0, 0.5);
    // The queue must be ended after the last add and selected before the run.
    image->EndFragments();
    image->SelectQueue(0);
    auto descriptor = trackDescriptor(0, 128);
    EXPECT_FALSE(runThread(image, descriptor.get(), &disc, &sd, kDvdPlusRw, 0));
    EXPECT_EQ(disc.writes, (std::vector<WriteCall>{{0, 32}})) << "the chunk goes out, nothing after it";
    EXPECT_EQ(sd.countOf(60), 1);
    image->Release();
}

// The time in microseconds. It stands outside the test because steppedClock is a plain function
// that captures nothing, while the disc's onWrite moves it forward.
std::int64_t g_now = 0;
std::int64_t steppedClock() { return g_now; }

TEST_F(WriteThreadInMemory, SpeedComesAtMostEveryHalfSecondAndTheAverageCountsAHundredSeconds)
{
    // Four writes of 32 blocks of 2048 bytes, the clock moving by `step` at each.
    struct Row {
        // One write is 32 * 2048 bytes = 64 KB. At 0.3 s a write the first is too early for a
        // report, and the second gives 128 KB / 0.6 s = 213. At 12.5 s each write reports 64 /
        // 12.5 = 5, at 50 s 64 / 50 = 1, fractions dropped.
        std::int64_t stepMicros;
        std::vector<std::uint64_t> speeds;
        // All four writes make 256 KB, divided by the seconds taken but by at least 100: 256 / 100
        // = 2 for the first two rows, 256 / 200 = 1 for the last.
        std::int32_t average;
    } rows[] = {
        {300000, {213, 213}, 2},   // a report every second write; 1.2 s count as 100
        {12500000, {5, 5, 5, 5}, 2},  // 50 s: half the real 5 KB/s
        {50000000, {1, 1, 1, 1}, 1},  // 200 s: the real average
    };
    for (const Row& r : rows) {
        // 3000000000 seconds is more than a signed 32-bit number can hold, so the run also shows
        // that times this large are carried through.
        g_now = 3000000000LL * 1000000;
        tavu::win32::setClockFunction(steppedClock);
        writetest::StatusRecorder status;
        writetest::SpyDisc disc(kBlock, 16, 32, 128);
        // The clock moves inside the write, so the whole step counts as time spent on that write
        // and the thread sees it as soon as the call returns.
        disc.onWrite = [&] { g_now += r.stepMicros; };
        const Bytes data = writetest::patternBlocks(128, kBlock);
        ImageOf image(data, {{0, 32, 0, 0.5}, {32, 128, 0, 0.5}});
        auto descriptor = trackDescriptor(0, 128);
        EXPECT_TRUE(runThread(image.get(), descriptor.get(), &disc, &status, kDvdPlusRw, 0));
        // Put back before the checks, since the ASSERT below can leave the test.
        tavu::win32::setClockFunction(nullptr);
        std::vector<std::uint64_t> speeds;
        for (const auto& [channel, value] : status.speeds) {
            EXPECT_EQ(channel, 0);
            speeds.push_back(value);
        }
        EXPECT_EQ(speeds, r.speeds) << r.stepMicros;
        const writetest::Sent* average = status.find(72);
        ASSERT_NE(average, nullptr);
        EXPECT_EQ(average->values.at("WSPEED"), r.average) << r.stepMicros;
        // Progress follows the weights, not the block counts. The first fragment is one write and
        // brings its full 50; the second shares its 50 among three writes, giving 66.6, 83.3 and
        // 100 with the fraction dropped.
        EXPECT_EQ(status.progress, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 50}, {1, 66}, {1, 83}, {1, 100}}));
    }
}

// --- On virtual drives -------------------------------------------------------------------

using WriteThreadOnVirtualDrive = VirtualAreaTest;

TEST_F(WriteThreadOnVirtualDrive, FragmentsGoOutInChunksAlignedToTheWriteUnit)
{
    open("DVD+RW", kDvdPlusRw);
    const Bytes data = writetest::patternBlocks(100, kBlock, 5);
    ImageOf image(data, {{0, 5, 0, 0.05}, {5, 100, 0, 0.95}});
    auto descriptor = trackDescriptor(0, 100);
    ASSERT_TRUE(runThread(image.get(), descriptor.get(), spy.get(), &sd, kDvdPlusRw, 0));

    // The second fragment starts at block 5, inside a unit of 16, so its first chunk is cut to 11
    // blocks and ends at 16. From there chunks of 32 stay aligned, and the last one takes the 20
    // blocks that remain.
    EXPECT_EQ(spy->writes, (std::vector<WriteCall>{{0, 5}, {5, 11}, {16, 32}, {48, 32}, {80, 20}}))
        << "no padding on a DVD+RW without PadAreaEnd";
    EXPECT_EQ(spy->opens, (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(spy->closes, 1);
    // 76 opens each of the two fragments and 36 follows each of the five writes: one in the first
    // fragment, four in the second.
    EXPECT_EQ(sd.ids(), (std::vector<std::int32_t>{37, 40, 76, 36, 76, 36, 36, 36, 36, 72, 41, 38}));
    const writetest::Sent* track = sd.find(40);
    ASSERT_NE(track, nullptr);
    // The length is also given as a time of 75 frames a second: 100 blocks are 1 second and 25
    // frames. Comparing the whole map also shows that no other parameter the recorder looks for
    // was sent.
    EXPECT_EQ(track->values, (std::map<std::string, std::int32_t>{{"TRACK", 1}, {"PREDICTED_START", 0},
                                                                  {"ACTUAL_START", 0}, {"LENGTH", 100},
                                                                  {"MINUTES", 0}, {"SECONDS", 1}, {"FRAMES", 25}}));
    EXPECT_EQ(sd.find(37)->values.at("DT"), kDvdPlusRw);
    // Entry 4 is the second 76, that of the fragment from 5 to 100; find(76) would return the
    // first.
    EXPECT_EQ(sd.sent[4].values.at("START"), 5);
    EXPECT_EQ(sd.sent[4].values.at("END"), 100);
    EXPECT_EQ(sd.find(38)->context2, 0) << "the closing message";
    EXPECT_EQ(sd.find(37)->context1, 1);

    EXPECT_EQ(mediumBlocks(0, 100), data);
}

TEST_F(WriteThreadOnVirtualDrive, ADvdRamIsPaddedWithZeroBlocksToItsEnd)
{
    open("DVD-RAM", kDvdRam);
    const Bytes data = writetest::patternBlocks(100, kBlock, 9);
    ImageOf image(data, {{0, 100, 0, 1.0}});
    auto descriptor = trackDescriptor(0, 100);
    ASSERT_TRUE(runThread(image.get(), descriptor.get(), spy.get(), &sd, kDvdRam, 0));

    // The same rule as in PaddingStart with a unit of 16. The loop expects whole units up to the
    // end, which holds for a capacity that is a multiple of 16.
    const std::uint64_t from = (kCapacity - 257) / 16 * 16;
    std::vector<WriteCall> padding;
    for (std::uint64_t p = from; p < kCapacity; p += 16)
        padding.push_back({p, 16});
    EXPECT_EQ(spy->writesFrom(100), padding);
    EXPECT_EQ(mediumBlocks(0, 100), data);
    // The blocks between the data and the first padding unit must keep what the medium held
    // before: padding covers the tail of the disc, not all the free space.
    EXPECT_EQ(mediumBlocks(100, from - 100), originalBlocks(100, from - 100));
    EXPECT_EQ(mediumBlocks(from, kCapacity - from), Bytes((kCapacity - from) * kBlock, 0));
}

TEST_F(WriteThreadOnVirtualDrive, ARefusedWriteKeepsTheBlocksBeforeIt)
{
    open("DVD+RW", kDvdPlusRw);
    // The second WRITE (10) of the drive fails with 03/0C/00: that of the second chunk.
    fail(0x2A, devtest::FaultKind::Sense, 3, 0x0C, 0, 1, 1);
    const Bytes data = writetest::patternBlocks(100, kBlock, 5);
    ImageOf image(data, {{0, 5, 0, 0.05}, {5, 100, 0, 0.95}});
    auto descriptor = trackDescriptor(0, 100);
    EXPECT_FALSE(runThread(image.get(), descriptor.get(), spy.get(), &sd, kDvdPlusRw, 0));
    // The spy notes a write before it forwards it, so the one the drive refuses is listed too, and
    // nothing may follow it.
    EXPECT_EQ(spy->writes, (std::vector<WriteCall>{{0, 5}, {5, 11}}));
    EXPECT_EQ(sd.countOf(60), 1);
    EXPECT_EQ(sd.countOf(41), 0);
    EXPECT_EQ(sd.countOf(38), 1) << "the write is still closed";
    bus.clearFaults();
    EXPECT_EQ(mediumBlocks(0, 5), Bytes(data.begin(), data.begin() + 5 * kBlock));
}

TEST_F(WriteThreadOnVirtualDrive, AFormattedDvdPlusRwIsFormattedAgainOnlyWhenAsked)
{
    open("DVD+RW", kDvdPlusRw);
    orbx::Ref<orbx::IRAArea> ra = orbx::queryAs<orbx::IRAArea>(area, orbx::iid::RAArea);
    struct Row {
        // Mode 0 leaves a formatted disc alone if the image fits. Mode 1 formats it even so, with
        // one FORMAT UNIT (0x04) and the messages 73 and 74. One block more than the capacity
        // fails with -34 before a format command is sent.
        std::int32_t mode;
        std::int64_t need;
        bool result;
        std::size_t formatUnits;
        std::vector<std::int32_t> ids;
    } rows[] = {
        {0, 100, true, 0, {}},
        {1, 100, true, 1, {73, 74}},
        {0, kCapacity + 1, false, 0, {-34}},
    };
    for (const Row& r : rows) {
        // The log runs on across rows, so without this the FORMAT UNIT of the second row would be
        // counted again in the third.
        bus.clearLog();
        writetest::StatusRecorder status;
        EXPECT_EQ(orbx::FormatAreaForImage(ra.get(), r.need, r.mode, &status), r.result) << r.mode;
        EXPECT_EQ(cdbsOf(0x04).size(), r.formatUnits) << r.mode;
        EXPECT_EQ(status.ids(), r.ids) << r.mode;
    }
}

} // namespace
