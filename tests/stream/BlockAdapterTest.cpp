// The block adapters over a block stream of known bytes: the converter's header and
// trailer fills and cuts, grouping, windows, zero blocks and cyclic memory.
#include "FakeBlockStream.h"
#include "StreamTestSupport.h"

#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "stream/CBlockingBlockStream.h"
#include "stream/CBufferBlockReadStream.h"
#include "stream/CConverterBlockReadStream.h"
#include "stream/CNullBlockStream.h"
#include "stream/CProjectedBlockStream.h"

#include <gtest/gtest.h>

using namespace orbx;
using namespace streamtest;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Ref<FakeBlockStream> fake(std::size_t size, std::uint64_t blockSize, std::uint64_t failAt = FakeBlockStream::kNever)
{
    return Ref<FakeBlockStream>::adopt(new FakeBlockStream(pattern(size), blockSize, failAt));
}

Bytes readBlocks(IBlockReadStream* s, std::uint64_t blocks)
{
    Bytes out(static_cast<std::size_t>(blocks * s->GetBlockSize()));
    out.resize(static_cast<std::size_t>(s->Read(out.data(), blocks)));
    return out;
}

// What the converter must make of source bytes cut into blocks: the reference, block by
// block, written the plain way.
Bytes converted(const Bytes& source, std::size_t blockSize, int header, int trailer, const Bytes& headerFill,
                const Bytes& trailerFill)
{
    Bytes out;
    for (std::size_t at = 0; at < source.size(); at += blockSize) {
        std::size_t len = std::min(blockSize, source.size() - at);
        if (header > 0)
            out.insert(out.end(), headerFill.begin(), headerFill.begin() + header);
        std::size_t front = header < 0 ? std::size_t(-header) : 0;
        std::size_t end = trailer < 0 ? std::size_t(-trailer) : 0;
        if (len > front + end)
            out.insert(out.end(), source.begin() + at + front, source.begin() + at + len - end);
        if (trailer > 0)
            out.insert(out.end(), trailerFill.begin(), trailerFill.begin() + trailer);
    }
    return out;
}

TEST(ConverterBlockReadStream, HeadersAndTrailersAddedOrCut)
{
    struct Case {
        const char* what;
        std::size_t size, blockSize;
        int header, trailer;
        std::uint32_t chunk;
        bool fills;
        std::uint64_t readBlocks;
    } cases[] = {
        {"raw from data, zero fills", 3 * 2048, 2048, 16, 288, 26, false, 3},
        {"raw from data, patterns, small chunks", 7 * 2048, 2048, 16, 288, 2, true, 7},
        {"data from raw", 5 * 2352, 2352, -16, -288, 26, false, 5},
        {"form-2 payload", 4 * 2352, 2352, -24, -4, 3, false, 4},
        {"short last block", 2048 + 1024, 2048, 16, 288, 26, true, 2},
        {"short block shorter than the cuts", 2352 + 10, 2352, -16, -288, 26, false, 2},
        {"no chunk given", 3 * 2048, 2048, 16, 0, 0, false, 3},
    };
    const Bytes headerFill = pattern(64, 1000), trailerFill = pattern(512, 5000);
    for (const Case& c : cases) {
        Ref<FakeBlockStream> source = fake(c.size, c.blockSize);
        auto conv = Ref<IBlockReadStream>::adopt(new CConverterBlockReadStream(
            nullptr, source.get(), c.header, c.trailer, c.chunk, c.fills ? headerFill.data() : nullptr,
            c.fills ? trailerFill.data() : nullptr));
        std::uint64_t outBlock = c.blockSize + c.header + c.trailer;
        EXPECT_EQ(conv->GetBlockSize(), outBlock) << c.what;
        EXPECT_EQ(conv->GetBlockCount(), source->GetBlockCount()) << c.what;
        EXPECT_EQ(conv->GetSizeInBytes(), source->GetBlockCount() * outBlock) << c.what;
        // Its blocks are copied out of its own chunk: any reader's memory will do, whatever the
        // source takes.
        EXPECT_TRUE(queryAs<IBlockReadStream>(conv.get(), kBlockSourceTakesAnyBuffer)) << c.what;
        Bytes expected = converted(pattern(c.size), c.blockSize, c.header, c.trailer,
                                   c.fills ? headerFill : Bytes(64), c.fills ? trailerFill : Bytes(512));
        EXPECT_EQ(readBlocks(conv.get(), c.readBlocks), expected) << c.what;
        EXPECT_EQ(conv->GetPosition(), (expected.size() + outBlock - 1) / outBlock) << c.what;
        EXPECT_EQ(conv->GetPositionInBytes(), expected.size()) << c.what;
        EXPECT_TRUE(conv->IsEOF()) << c.what;
        EXPECT_LE(source->largestRequest, std::max(c.chunk, 1u)) << c.what;
    }
}

TEST(ConverterBlockReadStream, FailedSourceGivesNothingAndKeepsThePosition)
{
    Ref<FakeBlockStream> source = fake(10 * 2048, 2048, 5);
    auto conv = Ref<IBlockReadStream>::adopt(
        new CConverterBlockReadStream(nullptr, source.get(), 16, 288, 2, nullptr, nullptr));
    EXPECT_EQ(readBlocks(conv.get(), 2).size(), 2u * 2352);
    EXPECT_EQ(conv->Read(Bytes(8 * 2352).data(), 8), 0u);
    EXPECT_TRUE(conv->HasFailed());
    EXPECT_EQ(conv->GetPosition(), 2u);
    EXPECT_TRUE(conv->Rewind());
    EXPECT_TRUE(conv->Skip(3));
    EXPECT_EQ(conv->GetPositionInBytes(), 3u * 2352);
    EXPECT_FALSE(conv->Skip(100));
    EXPECT_EQ(conv->GetPosition(), 3u);
}

// A chunk of source blocks that no 32-bit address range holds is refused when the stream is
// made, as memory that cannot be had: cut to 32 bits, it was a buffer far smaller than the
// reads made into it.
TEST(ConverterBlockReadStream, AChunkLargerThanMemoryCanHoldIsRefused)
{
    Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
    Ref<FakeBlockStream> source = fake(4 * 2048, 2048);
    ORBX_SetLastError(0, nullptr);
    auto conv = Ref<IBlockReadStream>::adopt(
        manager->CreateConverterBlockReadStream(source.get(), 16, 288, 1u << 21, nullptr, nullptr, nullptr));
    EXPECT_FALSE(conv);
    EXPECT_EQ(ORBX_GetLastError(), -120);
}

// A cut larger than the source block leaves nothing of its body, but the fill on the other
// side is still written: the block size says so, so that a reader's buffer of blocks x block
// size holds what a read writes.
TEST(ConverterBlockReadStream, ACutBeyondTheBlockStillCountsTheFillOnTheOtherSide)
{
    struct Case {
        int header, trailer;
        std::uint64_t blockSize;
    } cases[] = {{-3000, 16, 16}, {24, -2100, 24}, {-2000, -100, 0}};
    const Bytes fill = pattern(64, 77);
    for (const Case& c : cases) {
        Ref<FakeBlockStream> source = fake(2 * 2048, 2048);
        auto conv = Ref<IBlockReadStream>::adopt(
            new CConverterBlockReadStream(nullptr, source.get(), c.header, c.trailer, 26, fill.data(), fill.data()));
        EXPECT_EQ(conv->GetBlockSize(), c.blockSize) << c.header << " " << c.trailer;
        Bytes out(static_cast<std::size_t>(2 * c.blockSize) + 64, 0xEE);
        EXPECT_EQ(conv->Read(out.data(), 2), 2 * c.blockSize) << c.header << " " << c.trailer;
        EXPECT_EQ(Bytes(out.begin() + 2 * c.blockSize, out.end()), Bytes(64, 0xEE)) << c.header << " " << c.trailer;
    }
}

// A block stream that only reports a read granularity.
class GranularStream final : public CInterface_Impl<IBlockReadStream, 26> {
public:
    GranularStream(std::uint64_t blocks, std::uint64_t granularity) : blocks_(blocks), granularity_(granularity) {}
    void* QuerySource(std::int32_t) override { return nullptr; }
    std::uint64_t GetBlockSize() override { return 2048; }
    std::uint64_t GetBlockCount() override { return blocks_; }
    std::uint64_t GetSizeInBytes() override { return blocks_ * 2048; }
    bool Rewind() override { return true; }
    std::uint64_t Read(void*, std::uint64_t) override { return 0; }
    bool Skip(std::uint64_t) override { return true; }
    bool IsEOF() override { return true; }
    bool HasFailed() override { return false; }
    bool IsReadable() override { return true; }
    std::uint64_t GetPosition() override { return 0; }
    std::uint64_t GetPositionInBytes() override { return 0; }
    std::uint64_t GetReadGranularity() override { return granularity_; }

private:
    std::uint64_t blocks_, granularity_;
};

TEST(BlockingBlockStream, GroupsSourceBlocks)
{
    Ref<FakeBlockStream> source = fake(100 * 2048, 2048);
    auto s = Ref<IBlockReadStream>::adopt(new CBlockingBlockStream(source.get(), 16, nullptr));
    EXPECT_EQ(s->GetBlockCount(), 7u);
    EXPECT_EQ(s->GetBlockSize(), 16u * 2048);
    EXPECT_EQ(s->GetSizeInBytes(), 100u * 2048);
    EXPECT_EQ(readBlocks(s.get(), 7), pattern(100 * 2048));
    EXPECT_TRUE(s->IsEOF());
    EXPECT_EQ(s->GetPosition(), 7u);
    EXPECT_EQ(s->GetPositionInBytes(), 100u * 2048);
    EXPECT_TRUE(s->Rewind());
    EXPECT_TRUE(s->Skip(2));
    EXPECT_EQ(source->GetPosition(), 32u);

    struct Case {
        std::uint64_t factor, source, expected;
    } granularities[] = {{16, 24, 3}, {16, 16, 1}, {4, 6, 3}, {16, kNoReadGranularity, kNoReadGranularity}};
    for (const Case& c : granularities) {
        auto g = Ref<IBlockReadStream>::adopt(new GranularStream(100, c.source));
        auto b = Ref<IBlockReadStream>::adopt(new CBlockingBlockStream(g.get(), c.factor, nullptr));
        EXPECT_EQ(b->GetReadGranularity(), c.expected) << c.factor << " " << c.source;
    }
}

TEST(BlockingBlockStream, FailingSourceLeavesThePosition)
{
    Ref<FakeBlockStream> source = fake(64 * 2048, 2048, 20);
    auto s = Ref<IBlockReadStream>::adopt(new CBlockingBlockStream(source.get(), 16, nullptr));
    EXPECT_EQ(readBlocks(s.get(), 1).size(), 16u * 2048);
    EXPECT_EQ(readBlocks(s.get(), 1).size(), 4u * 2048);
    EXPECT_TRUE(s->HasFailed());
    EXPECT_EQ(s->GetPosition(), 1u);
}

TEST(ProjectedBlockStream, WindowFollowsTheSourceWhereverItWasMoved)
{
    Ref<FakeBlockStream> source = fake(1000 * 16, 16);
    auto w = Ref<IBlockReadStream>::adopt(new CProjectedBlockStream(
        source.get(), 100, CProjectedBlockStream::kToTheEnd, CProjectedBlockStream::kComputed, nullptr));
    EXPECT_EQ(w->GetBlockCount(), 900u);
    EXPECT_EQ(w->GetSizeInBytes(), 900u * 16);
    EXPECT_TRUE(w->Skip(10));
    EXPECT_EQ(readBlocks(w.get(), 5), pattern(5 * 16, 110 * 16));

    struct Case {
        const char* what;
        std::uint64_t sourceAt;
    } moved[] = {{"before the window position", 3}, {"past it", 500}, {"at it", 115}};
    for (const Case& c : moved) {
        source->Rewind();
        source->Skip(c.sourceAt);
        int rewinds = source->rewinds;
        EXPECT_EQ(readBlocks(w.get(), 1), pattern(16, 115 * 16)) << c.what;
        EXPECT_EQ(source->rewinds - rewinds, c.sourceAt > 115 ? 1 : 0) << c.what;
        w->Rewind();
        w->Skip(15);
    }
    EXPECT_FALSE(w->Skip(900));
    EXPECT_EQ(w->GetPosition(), 15u);
}

TEST(ProjectedBlockStream, ByteLimitInsideABlockCutsTheLastRead)
{
    Ref<FakeBlockStream> source = fake(100 * 2048, 2048);
    auto w = Ref<IBlockReadStream>::adopt(new CProjectedBlockStream(source.get(), 10, 3, 2 * 2048 + 100, nullptr));
    EXPECT_EQ(w->GetSizeInBytes(), 2u * 2048 + 100);
    Bytes got = readBlocks(w.get(), 3);
    EXPECT_EQ(got, pattern(2 * 2048 + 100, 10 * 2048));
    EXPECT_TRUE(w->IsEOF());
    EXPECT_EQ(w->GetPositionInBytes(), 2u * 2048 + 100);
}

// A window that runs past its source's end (a track longer than the session that holds it)
// ends where the source does, so that a reader that reads until the end stops.
TEST(ProjectedBlockStream, AWindowPastItsSourceEndsWhereTheSourceDoes)
{
    Ref<FakeBlockStream> source = fake(100 * 2048, 2048);
    auto w = Ref<IBlockReadStream>::adopt(new CProjectedBlockStream(source.get(), 95, 10, 10 * 2048, nullptr));
    Bytes all;
    for (int reads = 0; reads < 20 && !w->IsEOF(); ++reads)
        all = all + readBlocks(w.get(), 2);
    EXPECT_TRUE(w->IsEOF());
    EXPECT_EQ(all, pattern(5 * 2048, 95 * 2048));
    EXPECT_FALSE(w->HasFailed());

    auto beyond = Ref<IBlockReadStream>::adopt(new CProjectedBlockStream(source.get(), 120, 10, 10 * 2048, nullptr));
    EXPECT_TRUE(beyond->IsEOF());
}

TEST(NullBlockStream, ZerosUpToItsCount)
{
    auto s = Ref<IBlockReadStream>::adopt(new CNullBlockStream(2048, 10, nullptr));
    Bytes out(20 * 2048, 0xAA);
    EXPECT_EQ(s->Read(out.data(), 20), 20480u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 20480), Bytes(20480, 0));
    EXPECT_EQ(out[20480], 0xAA);
    EXPECT_TRUE(s->IsEOF());
    EXPECT_FALSE(s->Skip(1));
    EXPECT_TRUE(s->Rewind());
    EXPECT_TRUE(s->Skip(10));
    EXPECT_EQ(s->GetReadGranularity(), 1u);
}

TEST(BufferBlockReadStream, RepeatsItsMemory)
{
    const Bytes memory = pattern(4 * 512);
    auto block = [&](int k) { return Bytes(memory.begin() + k * 512, memory.begin() + (k + 1) * 512); };
    auto s = Ref<IBlockReadStream>::adopt(new CBufferBlockReadStream(nullptr, memory.data(), 4, 10, 512));
    Bytes all = readBlocks(s.get(), 12);
    ASSERT_EQ(all.size(), 10u * 512);
    const int expected[] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Bytes(all.begin() + i * 512, all.begin() + (i + 1) * 512), block(expected[i])) << i;
    EXPECT_TRUE(s->IsEOF());

    EXPECT_TRUE(s->Rewind());
    EXPECT_TRUE(s->Skip(3));
    EXPECT_EQ(readBlocks(s.get(), 3), block(3) + block(0) + block(1));
    EXPECT_FALSE(s->Skip(5));
}

} // namespace
