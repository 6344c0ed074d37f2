// The read-ahead image: buffered fragments handed out one after the other only once the
// previous one has been read to its end, their blocks out of the transfer buffer, a filler on
// another thread through a ring smaller than the data, fragments of no blocks, the verifier
// queue forwarded, and a failing source that ends the consumer instead of leaving it waiting.
#include "ImageTestSupport.h"
#include "SlotCall.h"

#include "core/CBuffer.h"
#include "core/CInterface_Impl.h"
#include "orbx/OrbxExports.h"
#include "image/CBufferingFragmentedDiscImage.h"
#include "image/CDiscImageFragment_Impl.h"
#include "image/CDiscImageVerifier_Impl.h"
#include "image/CFragmentedDiscImage_Impl.h"

#include <gtest/gtest.h>

#include <list>
#include <mutex>
#include <thread>

using namespace orbx;
using namespace imagetest;

namespace {

constexpr std::uint64_t kBlock = 2048;

class ProgressLog final : public CInterface_Impl<IStatusDevice, iid::StatusDevice> {
public:
    void SetClassFilter(std::int32_t, std::uint8_t) override {}
    std::uint8_t GetClassFilter(std::int32_t) override { return 0; }
    bool IsFiltered(std::int32_t) override { return true; }
    void Message(std::int32_t, std::int32_t, std::int32_t, IProperties*) override {}
    // Also called from the image's filler thread.
    void SetProgress(std::int32_t kind, std::int32_t percent) override
    {
        const std::lock_guard<std::mutex> hold(lock_);
        if (kind == 9)
            channel9.push_back(percent);
    }
    void SetProgress2(std::int32_t, std::int32_t) override {}
    bool IsAborted(std::int32_t) override { return false; }
    IProperties* CreateProperties() override { return ORBX_CreateProperties(); }
    void SetSpeed(std::int32_t, std::uint64_t) override {}

    std::vector<std::int32_t> channel9;

private:
    std::mutex lock_;
};

// A producer that refuses to go on after `allowed` fragments.
class Refusing : public CFragmentedDiscImage_Impl {
public:
    int allowed = 1 << 30;

protected:
    bool BeforeNextFragment() override { return allowed-- > 0; }
};

class BufferingImage : public ::testing::Test {
protected:
    // Source fragments of the given lengths, laid one after the other from block 0.
    void addFragments(CFragmentedDiscImage_Impl* img, const std::vector<std::uint64_t>& lengths)
    {
        std::int64_t start = 0;
        for (std::uint64_t blocks : lengths) {
            Blocks& b = data.emplace_back(pattern(blocks * kBlock, std::uint64_t(start) * kBlock), kBlock);
            expected.insert(expected.end(), b.bytes().begin(), b.bytes().end());
            img->AddFragment(
                Ref<IDiscImageFragment>::adopt(new CDiscImageFragment_Impl(start, b.stream().get(), 1, 0.25)).get());
            start += std::int64_t(blocks);
        }
    }
    Ref<CFragmentedDiscImage_Impl> source(const std::vector<std::uint64_t>& lengths)
    {
        auto img = Ref<CFragmentedDiscImage_Impl>::adopt(new CFragmentedDiscImage_Impl());
        addFragments(img.get(), lengths);
        img->EndFragments();
        img->EndVerifiers();
        return img;
    }
    Ref<CBufferingFragmentedDiscImage> readAhead(IFragmentedDiscImage* src, std::int32_t ringBlocks)
    {
        buffer = Ref<CBuffer>::adopt(new CBuffer(log.get(), ringBlocks, std::int32_t(kBlock), 16, 16, -1));
        return Ref<CBufferingFragmentedDiscImage>::adopt(new CBufferingFragmentedDiscImage(src, buffer.get(), log.get()));
    }
    static Ref<IBlockReadStream> streamOf(IFragmentedDiscImage* img)
    {
        auto f = Ref<IDiscImageFragment>::adopt(img->GetCurrentFragment());
        return f ? Ref<IBlockReadStream>::adopt(f->GetStream()) : Ref<IBlockReadStream>();
    }
    std::vector<unsigned char> read(IBlockReadStream* s, std::uint64_t blocks, std::uint64_t* bytes = nullptr)
    {
        std::vector<unsigned char> out(std::size_t(blocks * kBlock));
        std::uint64_t n = s->Read(out.data(), blocks);
        if (bytes)
            *bytes = n;
        out.resize(std::size_t(n));
        return out;
    }

    TestTime time;
    Ref<ProgressLog> log = Ref<ProgressLog>::adopt(new ProgressLog());
    Ref<CBuffer> buffer;
    std::list<Blocks> data;
    std::vector<unsigned char> expected;
};

TEST_F(BufferingImage, NextWaitsForTheEndOfTheFragmentHandedOutLast)
{
    auto src = source({10, 5});
    auto img = readAhead(src.get(), 64);
    ASSERT_TRUE(img->SelectQueue(0));
    EXPECT_FALSE(log->channel9.empty()) << "the first fill reports its level on channel 9";

    ASSERT_EQ(img->Next(-1), kNextAdvanced);
    auto f1 = Ref<IDiscImageFragment>::adopt(img->GetCurrentFragment());
    EXPECT_EQ(f1->GetStart(), 0);
    EXPECT_EQ(f1->GetKind(), 1 | kFragmentReadOnce);
    EXPECT_DOUBLE_EQ(f1->GetWeight(), 0.25);
    auto s1 = Ref<IBlockReadStream>::adopt(f1->GetStream());
    EXPECT_EQ(s1->GetBlockCount(), 10u);
    EXPECT_FALSE(s1->Rewind());
    EXPECT_EQ(s1->GetReadGranularity(), kNoReadGranularity);

    // Fragment 2's blocks follow fragment 1's in the ring: not before the 10th block is out.
    TestTime::pauses.clear();
    EXPECT_EQ(img->Next(0), kNextTimedOut);
    EXPECT_EQ(TestTime::pauses, std::vector<std::uint32_t>{CBufferingFragmentedDiscImage::kPollMs});
    std::vector<unsigned char> got = read(s1.get(), 4);
    EXPECT_EQ(img->Next(20), kNextTimedOut);
    std::uint64_t bytes = 0;
    std::vector<unsigned char> rest = read(s1.get(), 32, &bytes);
    EXPECT_EQ(bytes, 6 * kBlock) << "a read past the end delivers what remains";
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_TRUE(s1->IsEOF());

    ASSERT_EQ(img->Next(0), kNextAdvanced);
    auto s2 = streamOf(img.get());
    EXPECT_EQ(s2->GetBlockCount(), 5u);
    rest = read(s2.get(), 5);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(img->Next(0), kNextEnded) << "after the last block the drained buffer ends the queue";
    EXPECT_TRUE(got == expected);
}

TEST_F(BufferingImage, AFillerOnAnotherThreadFeedsARingSmallerThanTheData)
{
    auto src = source({5, 95, 37});
    auto img = readAhead(src.get(), 8);
    ASSERT_TRUE(img->SelectQueue(0));
    std::thread filler([&] { EXPECT_TRUE(img->RunFillLoop()); });

    std::vector<unsigned char> got;
    std::vector<std::uint64_t> lengths;
    while (img->Next(-1) == kNextAdvanced) {
        auto s = streamOf(img.get());
        lengths.push_back(s->GetBlockCount());
        while (!s->IsEOF()) {
            std::vector<unsigned char> part = read(s.get(), 32);
            ASSERT_FALSE(part.empty());
            got.insert(got.end(), part.begin(), part.end());
        }
        EXPECT_FALSE(s->HasFailed());
    }
    filler.join();
    EXPECT_EQ(lengths, (std::vector<std::uint64_t>{5, 95, 37}));
    EXPECT_TRUE(got == expected);
}

TEST_F(BufferingImage, SkipReadsPastBlocksAndRefusesToPassTheEnd)
{
    auto src = source({300});
    auto img = readAhead(src.get(), 512);
    ASSERT_TRUE(img->SelectQueue(0));
    ASSERT_EQ(img->Next(-1), kNextAdvanced);
    auto s = streamOf(img.get());
    EXPECT_FALSE(s->Skip(301));
    EXPECT_EQ(s->GetPosition(), 0u);
    ASSERT_TRUE(s->Skip(290)) << "more than one chunk of 256 blocks";
    EXPECT_EQ(s->GetPosition(), 290u);
    std::vector<unsigned char> tail = read(s.get(), 10);
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), expected.begin() + 290 * kBlock));
    EXPECT_EQ(img->Next(0), kNextEnded);
}

TEST_F(BufferingImage, AFragmentOfNoBlocksCountsAsDeliveredAtOnce)
{
    auto src = source({3, 0, 2});
    auto img = readAhead(src.get(), 64);
    ASSERT_TRUE(img->SelectQueue(0));
    ASSERT_EQ(img->Next(-1), kNextAdvanced);
    read(streamOf(img.get()).get(), 3);
    ASSERT_EQ(img->Next(0), kNextAdvanced);
    EXPECT_EQ(streamOf(img.get())->GetBlockCount(), 0u);
    // Nothing is read from it, and the next fragment still follows.
    ASSERT_EQ(img->Next(0), kNextAdvanced);
    auto last = Ref<IDiscImageFragment>::adopt(img->GetCurrentFragment());
    EXPECT_EQ(last->GetStart(), 3);
    read(Ref<IBlockReadStream>::adopt(last->GetStream()).get(), 2);
    EXPECT_EQ(img->Next(0), kNextEnded);
}

TEST_F(BufferingImage, TheVerifierQueueIsTheSourcesOwn)
{
    auto src = Ref<CFragmentedDiscImage_Impl>::adopt(new CFragmentedDiscImage_Impl());
    addFragments(src.get(), {4});
    src->EndFragments();
    auto verifier = Ref<IDiscImageVerifier>::adopt(
        new CDiscImageVerifier_Impl(0, data.front().stream().get(), 4, 1.0, nullptr));
    src->AddVerifier(verifier.get());
    src->EndVerifiers();

    auto img = readAhead(src.get(), 64);
    ASSERT_TRUE(img->SelectQueue(0));
    ASSERT_EQ(img->Next(-1), kNextAdvanced);
    ASSERT_TRUE(img->SelectQueue(1));
    EXPECT_EQ(buffer->GetTotalBlocks(), 0) << "the buffer was reset and given no new source";
    EXPECT_FALSE(img->GetCurrentFragment());
    ASSERT_EQ(img->Next(0), kNextAdvanced);
    auto got = Ref<IDiscImageVerifier>::adopt(img->GetCurrentVerifier());
    EXPECT_EQ(got.get(), verifier.get());
    EXPECT_EQ(img->Next(0), kNextEnded);
}

TEST_F(BufferingImage, AFailingSourceFailsTheStreamsAndRefusesTheNextFragment)
{
    auto src = Ref<Refusing>::adopt(new Refusing());
    addFragments(src.get(), {6});
    src->allowed = 1;  // the second fragment is refused; the queue never ends
    auto img = readAhead(src.get(), 64);
    EXPECT_FALSE(img->SelectQueue(0)) << "the first fill failed";
    ASSERT_EQ(img->Next(-1), kNextAdvanced);
    auto s = streamOf(img.get());
    std::vector<unsigned char> got = read(s.get(), 6);
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(s->HasFailed());
    // Waiting for another fragment would last for ever.
    EXPECT_EQ(img->Next(-1), kNextRefused);
}

} // namespace

namespace {

TEST_F(BufferingImage, SlotsThroughTheRawTable)
{
    auto src = source({2});
    auto img = readAhead(src.get(), 8);
    const void* table = static_cast<IBufferingFragmentedDiscImage*>(img.get());
    ASSERT_TRUE(callSlot<bool>(table, 12, std::int32_t(0)));                 // SelectQueue
    ASSERT_EQ(callSlot<std::int32_t>(table, 13, std::int32_t(-1)), kNextAdvanced);  // Next
    auto f = Ref<IDiscImageFragment>::adopt(callSlot<IDiscImageFragment*>(table, 14));  // GetCurrentFragment
    ASSERT_TRUE(f);
    read(Ref<IBlockReadStream>::adopt(f->GetStream()).get(), 2);
    EXPECT_EQ(callSlot<std::int32_t>(table, 13, std::int32_t(0)), kNextEnded);
    EXPECT_TRUE(callSlot<bool>(table, 16));  // RunFillLoop: nothing left to fill
    callSlot<void>(table, 17);               // Stop
}

} // namespace
