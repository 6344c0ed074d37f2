// A sessioned image as the writer consumes it: one fragment per track, windows of the
// session stream from the first user block on, weights as shares of all tracks, the
// sessions' verifiers, and both queues ended at once.
#include "ImageTestSupport.h"

#include "image/CDiscImageVerifier_Impl.h"
#include "image/CSessionData_Impl.h"
#include "image/CSessioned2FragmentedDiscImage.h"
#include "image/CSessionedDiscImage_Impl.h"

#include <gtest/gtest.h>

using namespace orbx;
using namespace imagetest;

namespace {

// What one fragment reported, copied out so that it can be checked after the fragment and its
// stream have been released.
struct Taken {
    std::int64_t start;
    std::uint64_t blocks;
    double weight;
    std::int32_t kind;
    std::vector<unsigned char> bytes;
};

// Empties queue 0 and reads each fragment's stream to its end before advancing. Any answer other
// than kNextAdvanced stops the loop, so a failure looks like a short list; callers therefore check
// the size before they index into it.
std::vector<Taken> takeAll(IFragmentedDiscImage* img)
{
    std::vector<Taken> out;
    img->SelectQueue(0);
    while (img->Next(0) == kNextAdvanced) {
        Ref<IDiscImageFragment> f = Ref<IDiscImageFragment>::adopt(img->GetCurrentFragment());
        Ref<IBlockReadStream> s = Ref<IBlockReadStream>::adopt(f->GetStream());
        // Braced initialisers are evaluated from left to right, so the block count is taken before
        // drain reads the stream.
        out.push_back({f->GetStart(), s->GetBlockCount(), f->GetWeight(), f->GetKind(), drain(s.get())});
    }
    return out;
}

Ref<CSessionedDiscImage_Impl> sessioned() { return Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl()); }

Ref<IFragmentedDiscImage> asFragments(ISessionedDiscImage* img)
{
    return Ref<IFragmentedDiscImage>::adopt(new CSessioned2FragmentedDiscImage(img, nullptr));
}

TEST(SessionedAsFragments, TwoTracksOverAFile)
{
    TempDir dir;
    auto file = dir.write("session.bin", pattern(1650 * 2048));
    auto stream = fileBlocks(file, 2048);
    ASSERT_TRUE(stream);
    ASSERT_EQ(stream->GetBlockCount(), 1650u);
    // The pregap of 150 and the tracks of 1000 and 500 blocks fill the stream's 1650 blocks
    // exactly. The second track has no pregap, so its blocks follow the first track's directly.
    auto d = descriptor(4, 2048, {{1, 150, 0, 1000}, {1, 0, 1000, 500}});
    auto img = sessioned();
    img->AddSession(Ref<ISessionData>::adopt(new CSessionData_Impl(d.get(), stream.get())).get(), nullptr);
    auto fragments = asFragments(img.get());
    img.reset();  // the fragmented form stands on its own

    EXPECT_EQ(fragments->GetSessionCount(), 1);
    std::vector<Taken> got = takeAll(fragments.get());
    ASSERT_EQ(got.size(), 2u);
    const std::vector<unsigned char> all = pattern(1650 * 2048);
    // The start is the track's address from the descriptor, not its place in the stream: this
    // window begins at stream block 150, behind the pregap.
    EXPECT_EQ(got[0].start, 0);
    EXPECT_EQ(got[0].blocks, 1000u);
    // The weight is the track's length over the length of all tracks, 1000 / 1500; the pregap is
    // left out of the sum.
    EXPECT_DOUBLE_EQ(got[0].weight, 2.0 / 3.0);
    EXPECT_EQ(got[0].kind, 0);
    EXPECT_TRUE(got[0].bytes == std::vector<unsigned char>(all.begin() + 150 * 2048, all.begin() + 1150 * 2048));
    EXPECT_EQ(got[1].start, 1000);
    EXPECT_EQ(got[1].blocks, 500u);
    EXPECT_DOUBLE_EQ(got[1].weight, 1.0 / 3.0);
    EXPECT_TRUE(got[1].bytes == std::vector<unsigned char>(all.begin() + 1150 * 2048, all.end()));
    // A drained queue keeps answering that it has ended. Queue 1 ends at its first call because
    // the session was added without a verifier.
    EXPECT_EQ(fragments->Next(-1), kNextEnded);
    fragments->SelectQueue(1);
    EXPECT_EQ(fragments->Next(-1), kNextEnded);
}

// Two sessions, the second with a lead-in and a gap between its tracks: every window starts
// where its track's user blocks lie in its own session stream, and the weights share all
// tracks of both sessions.
TEST(SessionedAsFragments, WindowsFollowEachSessionsLeadInAndGaps)
{
    Blocks first(pattern(160 * 2048), 2048);
    // The stream holds, in order, 5 lead-in blocks, a pregap of 2, 20 user blocks, a gap of 3 and
    // 10 user blocks, 40 in all.
    Blocks second(pattern((5 + 2 + 20 + 3 + 10) * 2048, 1u << 24), 2048);
    auto d0 = descriptor(4, 2048, {{1, 150, 0, 10}});
    // The second track starts at 5000 + 20 + 3 = 5023, so the gap shows in the addresses as well
    // as in the stream.
    auto d1 = descriptor(4, 2048, {{1, 2, 5000, 20}, {1, 3, 5023, 10}}, 5);
    auto img = sessioned();
    img->AddSession(Ref<ISessionData>::adopt(new CSessionData_Impl(d0.get(), first.stream().get())).get(), nullptr);
    img->AddSession(Ref<ISessionData>::adopt(new CSessionData_Impl(d1.get(), second.stream().get())).get(), nullptr);
    std::vector<Taken> got = takeAll(asFragments(img.get()).get());
    ASSERT_EQ(got.size(), 3u);
    const auto& b = second.bytes();
    EXPECT_EQ(got[1].start, 5000);
    // The first window skips 5 + 2 = 7 blocks and covers 7 to 27; the next skips the gap of 3 and
    // covers 30 to 40. Neither offset includes the 160 blocks of the first session, since each
    // session has a stream of its own.
    EXPECT_TRUE(got[1].bytes == std::vector<unsigned char>(b.begin() + 7 * 2048, b.begin() + 27 * 2048));
    EXPECT_EQ(got[2].start, 5023);
    EXPECT_TRUE(got[2].bytes == std::vector<unsigned char>(b.begin() + 30 * 2048, b.end()));
    // All tracks together have 10 + 20 + 10 = 40 blocks, so the shares are 10/40, 20/40 and 10/40.
    // Shares taken per session would give the first track 1.0.
    EXPECT_DOUBLE_EQ(got[0].weight, 0.25);
    EXPECT_DOUBLE_EQ(got[1].weight, 0.5);
    EXPECT_DOUBLE_EQ(got[2].weight, 0.25);
}

TEST(SessionedAsFragments, TracksOfNoLengthWeighNothing)
{
    // The stream holds the pregap of 150 blocks and nothing else. Both tracks must still come out
    // as fragments, though empty.
    Blocks none(std::vector<unsigned char>(150 * 2048), 2048);
    auto d = descriptor(4, 2048, {{1, 150, 0, 0}, {1, 0, 0, 0}});
    auto img = sessioned();
    img->AddSession(Ref<ISessionData>::adopt(new CSessionData_Impl(d.get(), none.stream().get())).get(), nullptr);
    std::vector<Taken> got = takeAll(asFragments(img.get()).get());
    ASSERT_EQ(got.size(), 2u);
    for (const Taken& t : got) {
        // The lengths sum to zero, so a plain division would be 0/0. The comparison with 0.0 also
        // fails for NaN and so catches a missing guard.
        EXPECT_EQ(t.weight, 0.0);
        EXPECT_EQ(t.blocks, 0u);
    }
}

TEST(SessionedAsFragments, OnlyTheSessionsVerifiersAreQueued)
{
    Blocks user(pattern(152 * 2048), 2048);
    Blocks audio(pattern(152 * 2352), 2352);
    auto data = descriptor(4, 2048, {{1, 150, 0, 2}});
    auto sound = descriptor(0, 2352, {{3, 150, 0, 2, -3, 0}});
    auto img = sessioned();
    auto s0 = Ref<ISessionData>::adopt(new CSessionData_Impl(data.get(), user.stream().get()));
    auto s1 = Ref<ISessionData>::adopt(new CSessionData_Impl(sound.get(), audio.stream().get()));
    Ref<IDiscImageVerifier> v0 = Ref<IDiscImageVerifier>::adopt(img->CreateVerifier(s0.get(), 1.0, nullptr));
    ASSERT_TRUE(v0);
    // The audio session gets no verifier, and null is the expected answer here rather than an
    // error.
    EXPECT_EQ(img->CreateVerifier(s1.get(), 1.0, nullptr), nullptr);
    img->AddSession(s0.get(), v0.get());
    img->AddSession(s1.get(), nullptr);
    auto fragments = asFragments(img.get());
    EXPECT_EQ(fragments->GetSessionCount(), 2);
    fragments->SelectQueue(1);
    ASSERT_EQ(fragments->Next(0), kNextAdvanced);
    Ref<IDiscImageVerifier> only = Ref<IDiscImageVerifier>::adopt(fragments->GetCurrentVerifier());
    EXPECT_EQ(only.get(), v0.get());
    // The session added with a null verifier leaves no entry in the queue, so a consumer gets the
    // end after v0 and not a null verifier.
    EXPECT_EQ(fragments->Next(0), kNextEnded);
}

TEST(SessionedAsFragments, AnEmptyImageEndsAtOnce)
{
    // The test clock records pauses and is set up before the image. An image without sessions has
    // nothing to wait for, so Next(-1) must report the end without a single pause.
    TestTime time;
    auto img = sessioned();
    auto fragments = asFragments(img.get());
    EXPECT_EQ(fragments->GetSessionCount(), 0);
    EXPECT_EQ(fragments->Next(-1), kNextEnded);
    EXPECT_TRUE(time.pauses.empty());
}

} // namespace
