// The weak stream over all fragments of an image: bytes in queue order, the callback before
// each fragment's first byte, failures of the producer and of the fragments, and what it
// cannot do.
#include "ImageTestSupport.h"
#include "SlotCall.h"

#include "image/CDiscImageFragment_Impl.h"
#include "image/CFragmentedDiscImageStream.h"
#include "image/CFragmentedDiscImage_Impl.h"
#include "orbx/IVerifier.h"

#include <gtest/gtest.h>

#include <list>

using namespace orbx;
using namespace imagetest;

namespace {

class Refusing : public CFragmentedDiscImage_Impl {
public:
    int allowed = 1 << 30;

protected:
    // The count is tested before it is lowered: with allowed at 1 the first question gets true and
    // the second false.
    bool BeforeNextFragment() override { return allowed-- > 0; }
};

// What the callback saw, one entry in each vector per call. stream is not owned and must be set
// before the first read, as remember asks it for its position.
struct Seen {
    std::vector<std::int64_t> starts;
    std::vector<std::uint64_t> positionAtCall;
    IWeakReadStream* stream = nullptr;
};

void remember(void* context, IDiscImageFragment* fragment)
{
    auto* seen = static_cast<Seen*>(context);
    seen->starts.push_back(fragment->GetStart());
    // Asked inside the call, so it shows how many bytes had gone out before this fragment's first
    // one.
    seen->positionAtCall.push_back(seen->stream->GetPosition());
}

class FragmentStream : public ::testing::Test {
protected:
    void add(CFragmentedDiscImage_Impl* img, std::int64_t start, std::size_t blocks)
    {
        // The fragment's byte position goes into its pattern, so fragments delivered in the wrong
        // order would not match expected, which simply joins the bytes in the order of add.
        Blocks& b = data.emplace_back(pattern(blocks * 2048, std::uint64_t(start) * 2048), 2048);
        expected.insert(expected.end(), b.bytes().begin(), b.bytes().end());
        auto f = Ref<IDiscImageFragment>::adopt(new CDiscImageFragment_Impl(start, b.stream().get(), 0, 1.0));
        img->AddFragment(f.get());
    }
    Ref<CFragmentedDiscImageStream> over(IFragmentedDiscImage* img, Seen* seen = nullptr)
    {
        auto s = Ref<CFragmentedDiscImageStream>::adopt(
            new CFragmentedDiscImageStream(img, nullptr, seen ? remember : nullptr, seen));
        if (seen)
            seen->stream = s.get();
        return s;
    }

    // A list, because growing it leaves the earlier elements where they are; add holds a reference
    // into it and fragments were made over their streams.
    std::list<Blocks> data;
    std::vector<unsigned char> expected;
    TestTime time;
};

TEST_F(FragmentStream, BytesOfAllFragmentsInOrderWithTheCallbackBeforeEach)
{
    auto img = Ref<CFragmentedDiscImage_Impl>::adopt(new CFragmentedDiscImage_Impl());
    add(img.get(), 0, 3);
    add(img.get(), 3, 300);  // more than one buffer of 256 blocks
    // The jump from block 303 to 500 is not filled: the stream delivers 304 blocks, 622592 bytes.
    add(img.get(), 500, 1);
    img->EndFragments();
    Seen seen;
    auto s = over(img.get(), &seen);
    std::vector<unsigned char> got(expected.size() + 4096);
    // Reads that cross fragment ends and a short final one.
    std::size_t done = 0;
    // The buffer has 4096 bytes to spare. Reads of 1000 and 5000 bytes end 144 short of the first
    // fragment's end; the third asks for the 620688 left in the buffer and gets 616592, and the
    // last gets 0.
    for (std::uint32_t ask : {1000u, 5000u, 700000u, 1000000u}) {
        std::uint32_t n = s->Read(got.data() + done, std::min<std::uint32_t>(ask, std::uint32_t(got.size() - done)));
        done += n;
    }
    got.resize(done);
    EXPECT_TRUE(got == expected);
    EXPECT_EQ(seen.starts, (std::vector<std::int64_t>{0, 3, 500}));
    // The third call comes at 303 * 2048, the count of bytes delivered, not at the fragment's
    // start of 500.
    EXPECT_EQ(seen.positionAtCall, (std::vector<std::uint64_t>{0, 3 * 2048, 303 * 2048}));
    EXPECT_TRUE(s->IsEOF());
    EXPECT_FALSE(s->HasFailed());
    EXPECT_EQ(s->GetPosition(), expected.size());
    EXPECT_EQ(seen.starts.size(), 3u);
}

TEST_F(FragmentStream, ReadSomeStopsAtTheFragmentsEnd)
{
    auto img = Ref<CFragmentedDiscImage_Impl>::adopt(new CFragmentedDiscImage_Impl());
    add(img.get(), 0, 2);
    add(img.get(), 2, 2);
    img->EndFragments();
    auto s = over(img.get());
    std::vector<unsigned char> buffer(10 * 2048);
    EXPECT_EQ(s->ReadSome(buffer.data(), std::uint32_t(buffer.size())), 2u * 2048);
    EXPECT_EQ(s->ReadSome(buffer.data(), std::uint32_t(buffer.size())), 2u * 2048);
    // Zero bytes without a failure is the normal end.
    EXPECT_EQ(s->ReadSome(buffer.data(), std::uint32_t(buffer.size())), 0u);
    EXPECT_FALSE(s->HasFailed());
}

TEST_F(FragmentStream, ARefusingProducerFailsTheStream)
{
    auto img = Ref<Refusing>::adopt(new Refusing());
    add(img.get(), 0, 2);
    // EndFragments is not called, since an ended queue no longer asks the producer. One fragment
    // is granted and the next refused.
    img->allowed = 1;
    auto s = over(img.get());
    std::vector<unsigned char> buffer(8 * 2048);
    // The bytes read before the refusal are still handed over; the failure shows in HasFailed, and
    // a later read gives nothing.
    EXPECT_EQ(s->Read(buffer.data(), std::uint32_t(buffer.size())), 2u * 2048);
    EXPECT_TRUE(s->HasFailed());
    EXPECT_TRUE(s->IsEOF());
    EXPECT_EQ(s->Read(buffer.data(), 10), 0u);
}

TEST_F(FragmentStream, AFragmentThatIsNotThereFailsTheStream)
{
    auto img = Ref<CFragmentedDiscImage_Impl>::adopt(new CFragmentedDiscImage_Impl());
    add(img.get(), 0, 1);
    add(img.get(), 1, 1);
    img->EndFragments();
    // The entry dropped before the stream reaches it.
    img->SetReleaseConsumedFragments(true);
    // Two steps pass the first entry and drop it; selecting the queue again goes back to the
    // start, where the stream then meets an entry without a fragment.
    img->SelectQueue(0);
    ASSERT_EQ(img->Next(0), kNextAdvanced);
    ASSERT_EQ(img->Next(0), kNextAdvanced);
    img->SelectQueue(0);
    auto s = over(img.get());
    std::vector<unsigned char> buffer(2048);
    EXPECT_EQ(s->Read(buffer.data(), 2048), 0u);
    EXPECT_TRUE(s->HasFailed());
}

TEST_F(FragmentStream, AFailingFragmentFailsTheStream)
{
    auto img = Ref<CFragmentedDiscImage_Impl>::adopt(new CFragmentedDiscImage_Impl());
    add(img.get(), 0, 2);
    // A window that claims more blocks than its source holds fails on the missing ones.
    Blocks& small = data.emplace_back(pattern(2048), 2048);
    Ref<IBlockReadStream> window = Ref<IBlockReadStream>::adopt(
        manager()->CreateProjectedBlockStream(small.stream().get(), 5, 10, 10 * 2048, nullptr));
    img->AddFragment(Ref<IDiscImageFragment>::adopt(new CDiscImageFragment_Impl(2, window.get(), 0, 1.0)).get());
    add(img.get(), 12, 1);
    img->EndFragments();
    auto s = over(img.get());
    std::vector<unsigned char> buffer(20 * 2048);
    // The fragments claim 2 + 10 + 1 = 13 blocks and the buffer has room for 20, so a short count
    // comes from the failing window and not from the buffer.
    EXPECT_LT(s->Read(buffer.data(), std::uint32_t(buffer.size())), 13u * 2048);
    EXPECT_TRUE(s->HasFailed());
}

TEST_F(FragmentStream, OneWayWithoutSizeAndThroughItsSlots)
{
    auto img = Ref<CFragmentedDiscImage_Impl>::adopt(new CFragmentedDiscImage_Impl());
    add(img.get(), 0, 1);
    img->EndFragments();
    auto s = over(img.get());
    IWeakReadStream* face = s.get();
    std::vector<unsigned char> buffer(4096);
    EXPECT_EQ(callSlot<std::uint32_t>(face, 3, buffer.data(), std::uint32_t(100)), 100u);  // Read
    // ReadSome returns what is left of the single block: 2048 - 100 = 1948.
    EXPECT_EQ(callSlot<std::uint32_t>(face, 4, buffer.data(), std::uint32_t(4096)), 1948u);  // ReadSome
    EXPECT_TRUE(callSlot<bool>(face, 5));                                                 // IsEOF
    EXPECT_FALSE(callSlot<bool>(face, 6));                                                // HasFailed
    EXPECT_EQ(callSlot<std::uint64_t>(face, 7), 2048u);                                   // GetPosition
    EXPECT_FALSE(callSlot<bool>(face, 8));                                                // CanRewind
    EXPECT_FALSE(callSlot<bool>(face, 9));                                                // Rewind
    EXPECT_EQ(callSlot<std::uint64_t>(face, 10), kUnknownSize);                           // GetSize
    EXPECT_FALSE(callSlot<bool>(face, 11));                                               // CanVerify
    // Set to a non-null value so that the refusal has to write null.
    IVerifier* v = reinterpret_cast<IVerifier*>(1);
    EXPECT_FALSE(callSlot<bool>(face, 12, &v));                                           // CreateVerifier
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(callSlot<double>(face, 13), -1.0);                                          // GetProgress
    void* same = nullptr;
    EXPECT_TRUE(callSlot<bool>(face, 2, std::int32_t(161), &same));
    EXPECT_EQ(same, face);
    callSlot<std::int32_t>(face, 1);
}

} // namespace
