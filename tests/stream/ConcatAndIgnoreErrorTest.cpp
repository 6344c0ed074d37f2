// Block streams combined: parts one after the other, and a primary that a replacement
// stands in for once it fails.
#include "FakeBlockStream.h"
#include "StreamTestSupport.h"

#include "stream/CConcatBlockReadStream_Impl.h"
#include "stream/CIgnoreErrorBlockStream.h"
#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"

#include <gtest/gtest.h>

using namespace orbx;
using namespace streamtest;

namespace {

using Bytes = std::vector<unsigned char>;
constexpr std::uint64_t kBlock = 2048;

Ref<FakeBlockStream> fakeOf(Bytes bytes, std::uint64_t failAt = FakeBlockStream::kNever)
{
    return Ref<FakeBlockStream>::adopt(new FakeBlockStream(std::move(bytes), kBlock, failAt));
}

Bytes readBlocks(IBlockReadStream* s, std::uint64_t blocks)
{
    Bytes out(static_cast<std::size_t>(blocks * s->GetBlockSize()));
    out.resize(static_cast<std::size_t>(s->Read(out.data(), blocks)));
    return out;
}

Bytes inverted(Bytes b)
{
    for (unsigned char& c : b)
        c = static_cast<unsigned char>(~c);
    return b;
}

Bytes slice(const Bytes& b, std::uint64_t fromBlock, std::uint64_t blocks)
{
    return Bytes(b.begin() + fromBlock * kBlock, b.begin() + (fromBlock + blocks) * kBlock);
}

Ref<IBlockReadStream> concat(std::vector<Ref<FakeBlockStream>>& parts)
{
    std::vector<IBlockReadStream*> raw;
    for (auto& p : parts)
        raw.push_back(p.get());
    return Ref<IBlockReadStream>::adopt(
        new CConcatBlockReadStream_Impl(nullptr, raw.data(), static_cast<std::uint32_t>(raw.size())));
}

TEST(ConcatBlockReadStream, PartsOneAfterTheOther)
{
    const Bytes all = pattern(15 * kBlock);
    std::vector<Ref<FakeBlockStream>> parts = {fakeOf(slice(all, 0, 10)), fakeOf({}), fakeOf(slice(all, 10, 5))};
    Ref<IBlockReadStream> s = concat(parts);
    EXPECT_EQ(s->GetBlockCount(), 15u);
    EXPECT_EQ(s->GetSizeInBytes(), 15u * kBlock);
    EXPECT_EQ(readBlocks(s.get(), 15), all);
    EXPECT_TRUE(s->IsEOF());
    EXPECT_FALSE(s->HasFailed());
    EXPECT_GE(parts[0]->rewinds, 1);

    EXPECT_TRUE(s->Rewind());
    EXPECT_EQ(readBlocks(s.get(), 4), slice(all, 0, 4));
    EXPECT_EQ(readBlocks(s.get(), 100), slice(all, 4, 11));
}

// Parts left inside by a stream that read them before, as a disc's track stream is when
// a second stream of the disc is made.
TEST(ConcatBlockReadStream, EachPartIsReadFromItsStartWhereverItStood)
{
    const Bytes all = pattern(15 * kBlock);
    std::vector<Ref<FakeBlockStream>> parts = {fakeOf(slice(all, 0, 10)), fakeOf(slice(all, 10, 5))};
    ASSERT_TRUE(parts[0]->Skip(3));
    ASSERT_TRUE(parts[1]->Skip(2));
    Ref<IBlockReadStream> s = concat(parts);
    EXPECT_EQ(readBlocks(s.get(), 15), all);
}

TEST(ConcatBlockReadStream, ShortBlockOfAPartIsFilledWithZeros)
{
    Bytes first = pattern(kBlock + kBlock / 2);
    Bytes second = pattern(kBlock, 77);
    std::vector<Ref<FakeBlockStream>> parts = {fakeOf(first), fakeOf(second)};
    Ref<IBlockReadStream> s = concat(parts);
    Bytes expected = first;
    expected.resize(2 * kBlock, 0);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(readBlocks(s.get(), 3), expected);
    EXPECT_EQ(s->GetPosition(), 3u);
}

// A last part that ends before the blocks it announced must not be read again from its
// start by the reads that go on towards the announced end, and ends the stream there.
TEST(ConcatBlockReadStream, AfterTheLastPartEndedShortNothingIsReadAgain)
{
    const Bytes all = pattern(5 * kBlock);
    std::vector<Ref<FakeBlockStream>> parts = {fakeOf(slice(all, 0, 3)), fakeOf(slice(all, 3, 2))};
    parts[1]->unreadableTail = 4;
    Ref<IBlockReadStream> s = concat(parts);
    ASSERT_EQ(s->GetBlockCount(), 9u);
    Bytes got;
    for (int call = 0; call < 20; ++call) {
        Bytes one = readBlocks(s.get(), 1);
        if (one.empty())
            break;
        got.insert(got.end(), one.begin(), one.end());
    }
    EXPECT_EQ(got, all);
    // Nothing more comes: the stream is at its end, so a loop that reads until the end stops.
    EXPECT_TRUE(s->IsEOF());
    EXPECT_FALSE(s->HasFailed());
}

TEST(ConcatBlockReadStream, SkipsAcrossPartsAndPastTheEnd)
{
    const Bytes all = pattern(30 * kBlock);
    std::vector<Ref<FakeBlockStream>> parts = {fakeOf(slice(all, 0, 10)), fakeOf(slice(all, 10, 10)),
                                               fakeOf(slice(all, 20, 10))};
    Ref<IBlockReadStream> s = concat(parts);
    EXPECT_TRUE(s->Skip(23));
    EXPECT_EQ(parts[2]->GetPosition(), 3u);
    EXPECT_EQ(parts[0]->GetPosition(), 0u);
    EXPECT_EQ(parts[1]->GetPosition(), 0u);
    EXPECT_GE(parts[0]->rewinds, 1);
    EXPECT_GE(parts[1]->rewinds, 1);
    EXPECT_EQ(readBlocks(s.get(), 2), slice(all, 23, 2));

    EXPECT_TRUE(s->Skip(5));
    EXPECT_TRUE(s->IsEOF());
    EXPECT_FALSE(s->HasFailed());
    EXPECT_FALSE(s->Skip(1));
    EXPECT_TRUE(s->HasFailed());
    EXPECT_EQ(s->Read(Bytes(kBlock).data(), 1), 0u);
    EXPECT_TRUE(s->Rewind());
    EXPECT_FALSE(s->HasFailed());
    EXPECT_EQ(readBlocks(s.get(), 1), slice(all, 0, 1));
}

TEST(ConcatBlockReadStream, FailingPartEndsTheReadWithTheEarlierBytes)
{
    const Bytes all = pattern(20 * kBlock);
    std::vector<Ref<FakeBlockStream>> parts = {fakeOf(slice(all, 0, 10)), fakeOf(slice(all, 10, 10), 4)};
    Ref<IBlockReadStream> s = concat(parts);
    EXPECT_EQ(readBlocks(s.get(), 20), slice(all, 0, 10));
    EXPECT_TRUE(s->HasFailed());
}

// The stream counts every block at the first part's size: a part of larger blocks would
// write past a buffer of blocks x that size, one of smaller blocks shift all that follow.
TEST(ConcatBlockReadStream, APartOfAnotherBlockSizeIsRefusedByTheFactory)
{
    struct Case {
        std::vector<std::uint64_t> blockSizes;
        bool made;
    } cases[] = {
        {{2048, 2048, 2048}, true},
        {{2048, 2352}, false},
        {{2352, 2048}, false},
        {{2048, 2048, 512}, false},
    };
    Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::vector<Ref<FakeBlockStream>> held;
        std::vector<IBlockReadStream*> raw;
        for (std::uint64_t size : c.blockSizes) {
            held.push_back(Ref<FakeBlockStream>::adopt(new FakeBlockStream(pattern(4 * size), size)));
            raw.push_back(held.back().get());
        }
        ORBX_SetLastError(0, nullptr);
        auto s = Ref<IBlockReadStream>::adopt(
            manager->CreateConcatBlockReadStream(raw.data(), static_cast<std::uint32_t>(raw.size()), nullptr));
        EXPECT_EQ(bool(s), c.made) << "case " << i;
        EXPECT_EQ(ORBX_GetLastError(), c.made ? 0 : -112) << "case " << i;
    }
}

// A block stream that only reports a read granularity.
class GranularStream final : public CInterface_Impl<IBlockReadStream, 26> {
public:
    explicit GranularStream(std::uint64_t granularity) : granularity_(granularity) {}
    void* QuerySource(std::int32_t) override { return nullptr; }
    std::uint64_t GetBlockSize() override { return kBlock; }
    std::uint64_t GetBlockCount() override { return 4; }
    std::uint64_t GetSizeInBytes() override { return 4 * kBlock; }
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
    std::uint64_t granularity_;
};

TEST(ConcatBlockReadStream, GranularityIsTheLeastCommonMultiple)
{
    struct Case {
        std::vector<std::uint64_t> parts;
        std::uint64_t expected;
    } cases[] = {
        {{16, kNoReadGranularity, 24}, 48},
        {{kNoReadGranularity, kNoReadGranularity}, kNoReadGranularity},
        {{kNoReadGranularity, 10}, 10},
    };
    for (const Case& c : cases) {
        std::vector<Ref<IBlockReadStream>> held;
        std::vector<IBlockReadStream*> raw;
        for (std::uint64_t g : c.parts) {
            held.push_back(Ref<IBlockReadStream>::adopt(new GranularStream(g)));
            raw.push_back(held.back().get());
        }
        auto s = Ref<IBlockReadStream>::adopt(
            new CConcatBlockReadStream_Impl(nullptr, raw.data(), static_cast<std::uint32_t>(raw.size())));
        EXPECT_EQ(s->GetReadGranularity(), c.expected);
        EXPECT_EQ(s->GetBlockCount(), 4u * c.parts.size());
    }
}

struct Pair {
    Bytes primaryBytes, replacementBytes;
    Ref<FakeBlockStream> primary, replacement;
    Ref<IBlockReadStream> stream;
};

Pair pair(std::uint64_t blocks, std::uint64_t failAt, std::uint64_t replacementBlocks)
{
    Pair p;
    p.primaryBytes = pattern(blocks * kBlock);
    p.replacementBytes = inverted(pattern(replacementBlocks * kBlock));
    p.primary = fakeOf(p.primaryBytes, failAt);
    p.replacement = fakeOf(p.replacementBytes);
    p.stream = Ref<IBlockReadStream>::adopt(new CIgnoreErrorBlockStream(nullptr, p.primary.get(), p.replacement.get()));
    return p;
}

TEST(IgnoreErrorBlockStream, ReplacementTakesOverFromTheBadBlock)
{
    Pair p = pair(20, 7, 20);
    Bytes expected = slice(p.primaryBytes, 0, 7);
    Bytes rest = slice(p.replacementBytes, 7, 3);
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(readBlocks(p.stream.get(), 10), expected);
    EXPECT_FALSE(p.stream->HasFailed());
    EXPECT_EQ(p.stream->GetPosition(), 10u);
    EXPECT_EQ(readBlocks(p.stream.get(), 10), slice(p.replacementBytes, 10, 10));
    EXPECT_TRUE(p.stream->IsEOF());

    EXPECT_TRUE(p.stream->Rewind());
    EXPECT_EQ(readBlocks(p.stream.get(), 5), slice(p.primaryBytes, 0, 5));
}

TEST(IgnoreErrorBlockStream, FailureTheReplacementCannotCoverGivesNothing)
{
    Pair p = pair(10, 7, 9);
    EXPECT_EQ(p.stream->Read(Bytes(10 * kBlock).data(), 10), 0u);
    EXPECT_TRUE(p.stream->HasFailed());
    EXPECT_EQ(p.stream->GetPosition(), 0u);
}

TEST(IgnoreErrorBlockStream, OtherStreamFollowsSkips)
{
    Pair p = pair(20, FakeBlockStream::kNever, 20);
    EXPECT_TRUE(p.stream->Skip(4));
    EXPECT_EQ(p.replacement->GetPosition(), 4u);
    EXPECT_EQ(readBlocks(p.stream.get(), 2), slice(p.primaryBytes, 4, 2));
    EXPECT_EQ(p.replacement->GetPosition(), 6u);
    EXPECT_FALSE(p.stream->Skip(100));
}

} // namespace
