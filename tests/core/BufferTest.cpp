// The transfer buffer: what reaches the consumer (zero fill, block rules, the ring's
// capacity), the filler thread and its hand-over, the sources that must fail a fill, and
// the sizes that must leave it without memory.
#include <windows.h>

#include "BufferTestStreams.h"

#include "core/CBuffer.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/OrbxExports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <string>
#include <thread>

using namespace orbx;
using namespace buffertest;

namespace {

constexpr std::int32_t kBlock = 2048;

Ref<CBuffer> makeBuffer(IStatusDevice* sd, std::int32_t blocks, std::int32_t blockSize = kBlock,
                        std::int32_t maxRead = 1000, std::int32_t maxFill = 10)
{
    return Ref<CBuffer>::adopt(new CBuffer(sd, blocks, blockSize, maxRead, maxFill, -1));
}

// Takes blocks out until the buffer is exhausted, has failed or its filler is gone with
// nothing left.
std::vector<unsigned char> drain(IBuffer* buffer, std::int32_t* reads = nullptr)
{
    std::vector<unsigned char> out;
    std::vector<unsigned char> chunk(static_cast<std::size_t>(buffer->GetCapacity() * buffer->GetBlockSize()));
    for (;;) {
        std::int32_t blocks = 0;
        EXPECT_TRUE(buffer->Read(chunk.data(), &blocks));
        if (blocks > 0) {
            out.insert(out.end(), chunk.begin(), chunk.begin() + blocks * buffer->GetBlockSize());
            if (reads)
                ++*reads;
            continue;
        }
        if (buffer->IsExhausted() || buffer->HasFailed())
            break;
        if (buffer->WaitForData() == static_cast<std::uint32_t>(BufferWait::FillerEnded) &&
            buffer->GetFilledBlocks() == 0 && !buffer->IsExhausted())
            break;
    }
    return out;
}

std::vector<unsigned char> zeros(std::size_t n) { return std::vector<unsigned char>(n, 0); }

std::vector<unsigned char> operator+(std::vector<unsigned char> a, const std::vector<unsigned char>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Buffer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ORBX_CreateManager(1, manager.out())); }
    void TearDown() override
    {
        manager.reset();
        ORBX_Cleanup();
    }

    std::string format(const Sent& s)
    {
        Ref<IString> text = Ref<IString>::adopt(manager->FormatMessage(s.id, s.properties.get()));
        return text ? text->GetA() : "";
    }

    Ref<IManager> manager;
    Ref<RecordingDevice> device = Ref<RecordingDevice>::adopt(new RecordingDevice);
};

struct Source {
    std::size_t size;
    std::uint32_t flags;
};

// The ring's content in the order the consumer takes it, through the filler thread.
TEST_F(Buffer, ZeroFillAndBlockRulesReachTheConsumer)
{
    struct Case {
        const char* what;
        std::vector<Source> sources;
        std::int64_t totalBlocks;
        std::vector<unsigned char> expected;
    };
    auto a = bytesFrom(3000, 1), b = bytesFrom(1000, 2), c = bytesFrom(1096, 3), d = bytesFrom(9000, 4);
    const Case cases[] = {
        {"both aligned", {{3000, 1}, {1000, 1}}, 3, a + zeros(1096) + b + zeros(1048)},
        {"second unaligned", {{3000, 1}, {1096, 0}}, 3, a + c},
        // The last partial block is padded even without the flag, so no byte is lost.
        {"unaligned end", {{3000, 0}}, 2, a + zeros(1096)},
        {"wraps the ring", {{9000, 1}, {3000, 1}}, 7, d + zeros(1240) + a + zeros(1096)},
    };
    const std::vector<unsigned char>* data[] = {&a, &b, &c, &d};
    for (const Case& k : cases) {
        Ref<CBuffer> buffer = makeBuffer(device.get(), 4);
        for (const Source& s : k.sources) {
            const std::vector<unsigned char>* bytes = nullptr;
            for (auto* v : data)
                if (v->size() == s.size)
                    bytes = v;
            ASSERT_TRUE(buffer->AddReadStream(FakeReadStream::of(*bytes).get(), s.flags)) << k.what;
        }
        EXPECT_EQ(buffer->GetTotalBlocks(), k.totalBlocks) << k.what;
        ASSERT_TRUE(buffer->StartFillThread(kNoProgressChannel)) << k.what;
        EXPECT_EQ(drain(buffer.get()), k.expected) << k.what;
        EXPECT_TRUE(buffer->IsExhausted()) << k.what;
        EXPECT_FALSE(buffer->HasFailed()) << k.what;
        buffer->Stop();
        EXPECT_TRUE(buffer->IsFillDone()) << k.what;
    }
}

TEST_F(Buffer, FillLoopEndsWithNoMoreDataAndTheCounts)
{
    Ref<CBuffer> buffer = makeBuffer(device.get(), 4);
    buffer->AddReadStream(FakeReadStream::of(bytesFrom(3000, 1)).get(), BufferSourceFlags::BlockAligned);
    buffer->AddReadStream(FakeReadStream::of(bytesFrom(1000, 2)).get(), BufferSourceFlags::BlockAligned);
    ASSERT_TRUE(buffer->StartFillThread(kNoProgressChannel));
    EXPECT_EQ(drain(buffer.get()).size(), 6144u);
    buffer->Stop();
    std::vector<Sent> sent = device->sent();
    auto loopEnd = std::find_if(sent.begin(), sent.end(), [](const Sent& s) { return s.id == 62 || s.id == 63; });
    ASSERT_NE(loopEnd, sent.end());
    EXPECT_EQ(loopEnd->id, 62);
    EXPECT_EQ(format(*loopEnd).rfind("Buffer: Filling loop stopped. no more data. Count:3 Read:", 0), 0u)
        << format(*loopEnd);
    EXPECT_TRUE(device->has(61));
}

TEST_F(Buffer, RingHoldsItsCapacityAndReadsObeyTheirLimit)
{
    const std::vector<unsigned char> data = bytesFrom(20000, 5);
    Ref<CBuffer> buffer = makeBuffer(device.get(), 4, kBlock, 1);
    EXPECT_EQ(buffer->GetCapacity(), 4);
    buffer->AddReadStream(FakeReadStream::of(data).get(), 0);
    bool more = false;
    EXPECT_TRUE(buffer->Fill(&more, kNoProgressChannel));
    EXPECT_TRUE(more);
    EXPECT_EQ(buffer->GetFilledBlocks(), 4);

    std::vector<unsigned char> block(kBlock);
    for (int i = 0; i < 4; ++i) {
        std::int32_t blocks = -1;
        ORBX_SetLastError(-19, nullptr);
        EXPECT_TRUE(buffer->Read(block.data(), &blocks));
        EXPECT_EQ(blocks, 1);
        EXPECT_EQ(ORBX_GetLastError(), 0);
        EXPECT_EQ(block, std::vector<unsigned char>(data.begin() + i * kBlock, data.begin() + (i + 1) * kBlock));
    }
    std::int32_t blocks = -1;
    EXPECT_TRUE(buffer->Read(block.data(), &blocks));
    EXPECT_EQ(blocks, 0);
    EXPECT_FALSE(buffer->IsExhausted());
}

TEST_F(Buffer, CallingThreadFillsWhileAnotherConsumes)
{
    Ref<CBuffer> buffer = makeBuffer(device.get(), 3, 512, 2, 1);
    auto data = bytesFrom(100000, 9);
    buffer->AddReadStream(FakeReadStream::of(data).get(), 0);
    std::vector<unsigned char> got;
    // Until the fill on the calling thread has begun, the fill-done event still tells of no
    // fill running: a consumer that waited then would take it for the filler's end and leave
    // the fill waiting for space forever.
    std::thread consumer([&] {
        while (buffer->IsFillDone() && buffer->GetFilledBlocks() == 0)
            std::this_thread::yield();
        got = drain(buffer.get());
    });
    EXPECT_TRUE(buffer->FillOnCallingThread(0));
    consumer.join();
    EXPECT_EQ(got, data + zeros(512 - 100000 % 512));
}

TEST_F(Buffer, WeakSourceOfUnknownSizeLeavesTheTotalUnknownUntilReset)
{
    Ref<CBuffer> buffer = makeBuffer(device.get(), 4);
    buffer->AddReadStream(FakeReadStream::of(bytesFrom(4096, 1)).get(), 0);
    auto weak = Ref<IWeakReadStream>::adopt(new UnknownSizeWeakStream(bytesFrom(5000, 2)));
    ASSERT_TRUE(buffer->AddWeakReadStream(weak.get(), 0));
    buffer->AddReadStream(FakeReadStream::of(bytesFrom(4096, 3)).get(), 0);
    EXPECT_EQ(buffer->GetTotalBlocks(), -1);
    ASSERT_TRUE(buffer->StartFillThread(kNoProgressChannel));
    EXPECT_EQ(drain(buffer.get()), bytesFrom(4096, 1) + bytesFrom(5000, 2) + bytesFrom(4096, 3) + zeros(1144));
    buffer->Reset();
    EXPECT_EQ(buffer->GetTotalBlocks(), 0);
    EXPECT_TRUE(buffer->IsExhausted());
}

// A source held back by a full ring keeps the filler thread alive for the checks.
TEST_F(Buffer, FillerThreadOwnsTheFillUntilStopped)
{
    Ref<CBuffer> buffer = makeBuffer(device.get(), 4);
    buffer->AddReadStream(FakeReadStream::of(bytesFrom(100000, 1)).get(), 0);
    ASSERT_TRUE(buffer->StartFillThread(kNoProgressChannel));
    EXPECT_FALSE(buffer->StartFillThread(kNoProgressChannel));
    EXPECT_FALSE(buffer->AddReadStream(FakeReadStream::of(bytesFrom(10, 1)).get(), 0));

    bool more = true;
    ORBX_SetLastError(0, nullptr);
    EXPECT_FALSE(buffer->Fill(&more, kNoProgressChannel));
    EXPECT_EQ(ORBX_GetLastError(), -54);
    EXPECT_TRUE(more);
    EXPECT_FALSE(buffer->FillOnCallingThread(0));
    EXPECT_EQ(ORBX_GetLastError(), -54);

    buffer->Stop();
    EXPECT_TRUE(buffer->IsFillDone());
    EXPECT_FALSE(buffer->HasFailed());
    EXPECT_TRUE(buffer->AddReadStream(FakeReadStream::of(bytesFrom(10, 1)).get(), 0));
}

TEST_F(Buffer, ResetMakesItReusable)
{
    Ref<CBuffer> buffer = makeBuffer(device.get(), 4);
    buffer->AddReadStream(FakeReadStream::of(bytesFrom(100000, 1)).get(), 0);
    ASSERT_TRUE(buffer->StartFillThread(kNoProgressChannel));
    buffer->Reset();
    EXPECT_EQ(buffer->GetFilledBlocks(), 0);
    buffer->AddReadStream(FakeReadStream::of(bytesFrom(6000, 2)).get(), 0);
    ASSERT_TRUE(buffer->StartFillThread(kNoProgressChannel));
    EXPECT_EQ(drain(buffer.get()), bytesFrom(6000, 2) + zeros(144));
}

// Sources that cannot give the image they announced fail the fill; the bytes the ring got
// are only those that belong to it.
TEST_F(Buffer, BadSourcesFailTheFill)
{
    struct Case {
        const char* what;
        Held held;
        std::int32_t error;
        std::int32_t blocksEntered;
    } cases[] = {
        {"larger than announced", {bytesFrom(10000, 1), 4096}, -17, 2},
        {"read fails", {bytesFrom(10000, 1), 10000, 5000}, -16, 2},
        {"ends before its size", {bytesFrom(3000, 1), 8192}, -16, 1},
    };
    for (const Case& c : cases) {
        Ref<CBuffer> buffer = makeBuffer(device.get(), 8, kBlock, 1000, 1);
        auto stream = Ref<IReadStream>::adopt(new FakeReadStream(c.held));
        buffer->AddReadStream(stream.get(), 0);
        bool more = true;
        EXPECT_FALSE(buffer->Fill(&more, kNoProgressChannel)) << c.what;
        EXPECT_FALSE(more) << c.what;
        EXPECT_TRUE(buffer->HasFailed()) << c.what;
        EXPECT_EQ(ORBX_GetLastError(), c.error) << c.what;
        EXPECT_EQ(buffer->GetFilledBlocks(), c.blocksEntered) << c.what;

        // A second pass finds nothing left to read and must end: one that spun would hold
        // its caller until the abort below.
        std::atomic<bool> ended{false};
        std::thread second([&] {
            buffer->Fill(nullptr, kNoProgressChannel);
            ended = true;
        });
        for (int waited = 0; !ended && waited < 5000; waited += 10)
            Sleep(10);
        const bool endedByItself = ended;
        device->abort = true;
        second.join();
        device->abort = false;
        EXPECT_TRUE(endedByItself) << c.what << ": the second pass spun";
        EXPECT_TRUE(buffer->HasFailed()) << c.what;

        // Through the thread too: the consumer sees the failure, never a clean end.
        buffer->Reset();
        buffer->AddReadStream(Ref<IReadStream>::adopt(new FakeReadStream(c.held)).get(), 0);
        ASSERT_TRUE(buffer->StartFillThread(kNoProgressChannel));
        drain(buffer.get());
        buffer->Stop();
        EXPECT_TRUE(buffer->HasFailed()) << c.what;
    }
}

// The fill level is the share of the capacity, also for a ring of many small blocks (the
// read-ahead streams' blocks are one byte).
TEST_F(Buffer, FillLevelIsAShareOfTheCapacity)
{
    struct Case {
        const char* what;
        std::int32_t blocks, blockSize, maxFill;
        std::size_t sourceBytes;
    } cases[] = {
        {"2048-byte blocks", 4, kBlock, 1, 20000},
        {"1-byte blocks", 24000000, 1, 65536, 25000000},
    };
    for (const Case& c : cases) {
        Ref<RecordingDevice> levels = Ref<RecordingDevice>::adopt(new RecordingDevice);
        levels->keepsFillLevels = true;
        Ref<CBuffer> buffer = makeBuffer(levels.get(), c.blocks, c.blockSize, 1000, c.maxFill);
        ASSERT_TRUE(buffer->HasMemory()) << c.what;
        buffer->AddReadStream(FakeReadStream::of(bytesFrom(c.sourceBytes, 7)).get(), 0);
        bool more = false;
        EXPECT_TRUE(buffer->Fill(&more, kNoProgressChannel)) << c.what;
        EXPECT_TRUE(more) << c.what << ": the source is larger than the ring";
        const std::vector<std::int32_t> seen = levels->fillLevels();
        ASSERT_FALSE(seen.empty()) << c.what;
        EXPECT_EQ(seen.front(), 0) << c.what;
        EXPECT_EQ(seen.back(), 100) << c.what << ": the pass ends with the ring full";
        for (std::size_t i = 1; i < seen.size(); ++i) {
            EXPECT_GE(seen[i], seen[i - 1]) << c.what << " at report " << i;
            EXPECT_LE(seen[i], 100) << c.what << " at report " << i;
        }
    }
}

TEST_F(Buffer, AbortFailsTheFill)
{
    Ref<CBuffer> buffer = makeBuffer(device.get(), 4);
    buffer->AddReadStream(FakeReadStream::of(bytesFrom(3000, 1)).get(), 0);
    device->abort = true;
    EXPECT_FALSE(buffer->Fill(nullptr, kNoProgressChannel));
    EXPECT_TRUE(buffer->HasFailed());
    EXPECT_EQ(ORBX_GetLastError(), -56);
}

TEST_F(Buffer, EmptyReadAsksTheFillerForMore)
{
    Ref<CBuffer> buffer = makeBuffer(device.get(), 4);
    std::vector<unsigned char> block(kBlock);
    std::int32_t blocks = -1;
    EXPECT_TRUE(buffer->Read(block.data(), &blocks));
    EXPECT_EQ(blocks, 0);
    EXPECT_TRUE(buffer->IsExhausted());
    EXPECT_EQ(buffer->WaitForData(), static_cast<std::uint32_t>(BufferWait::FillerEnded));
}

// Sizes from the host that must never become a ring: none at all, negative, or a product
// past what the positions address; and one that cannot be committed.
TEST_F(Buffer, SizesThatGiveNoMemory)
{
    struct Case {
        std::int32_t blocks, blockSize;
    } cases[] = {{0, 2048}, {4, 0}, {-1, 2048}, {4, -2048}, {INT_MAX, 2048}, {1 << 20, 4096}, {1, 0x3FFFFFFF}};
    for (const Case& c : cases) {
        ORBX_SetLastError(0, nullptr);
        IBuffer* buffer = ORBX_CreateBuffer(device.get(), c.blocks, c.blockSize, 1, 1, -1);
        ASSERT_NE(buffer, nullptr);
        EXPECT_FALSE(buffer->HasMemory()) << c.blocks << " x " << c.blockSize;
        EXPECT_FALSE(buffer->HasFailed());
        EXPECT_EQ(ORBX_GetLastError(), -120);
        Ref<IProperties> props = Ref<IProperties>::adopt(ORBX_GetLastErrorProperties());
        std::int32_t bytes = 0;
        ASSERT_TRUE(props && props->GetIntA("BYTES", &bytes));
        EXPECT_EQ(bytes, static_cast<std::int32_t>(static_cast<std::int64_t>(c.blocks) * c.blockSize));
        EXPECT_FALSE(buffer->StartFillThread(kNoProgressChannel));
        EXPECT_FALSE(buffer->Fill(nullptr, kNoProgressChannel));
        buffer->Release();
    }
    IBuffer* fine = ORBX_CreateBuffer(nullptr, 4, 2048, 1, 1, -1);
    ASSERT_NE(fine, nullptr);
    EXPECT_TRUE(fine->HasMemory());
    EXPECT_EQ(fine->GetCapacity(), 4);
    fine->Release();
}

} // namespace
