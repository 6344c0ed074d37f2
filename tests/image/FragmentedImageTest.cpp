// Fragmented images: the queue protocol of Next with its hooks, releases and waits (on the
// test clock), verifiers of single fragments, and the three interfaces through raw slots.
#include "ImageTestSupport.h"
#include "SlotCall.h"

#include "image/CDiscImageFragment_Impl.h"
#include "image/CDiscImageVerifier_Impl.h"
#include "image/CFragmentedDiscImage_Impl.h"
#include "orbx/IVerifier.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <list>
#include <thread>

using namespace orbx;
using namespace imagetest;

namespace {

// A producer with the hooks counted and the fragment hook's answer chosen.
class Producer : public CFragmentedDiscImage_Impl {
public:
    // Counters for checking how often Next turns to the producer; answer is what the fragment hook
    // returns and may be changed during a test.
    int exhausted = 0;
    int beforeFragment = 0;
    int beforeVerifier = 0;
    bool answer = true;

protected:
    void OnFragmentsExhausted() override { ++exhausted; }
    bool BeforeNextFragment() override
    {
        // Counted before answering, so refused calls are in the count as well.
        ++beforeFragment;
        return answer;
    }
    bool BeforeNextVerifier() override
    {
        ++beforeVerifier;
        return true;
    }
};

Ref<Producer> producer() { return Ref<Producer>::adopt(new Producer()); }

// Fragments of `blocks` user blocks each over memory that lives as long as the fixture.
class Fragments : public ::testing::Test {
protected:
    Ref<IDiscImageFragment> fragment(std::int64_t start, std::uint64_t blocks, std::int32_t kind = 0, double weight = 1.0)
    {
        // The fragment reads from the Blocks kept in data, so the list must outlive its use; a
        // list also keeps earlier elements in place as it grows. Tests reach the newest bytes
        // through data.back().
        data.emplace_back(pattern(std::size_t(blocks) * 2048, std::uint64_t(start) * 2048), 2048);
        return Ref<IDiscImageFragment>::adopt(new CDiscImageFragment_Impl(start, data.back().stream().get(), kind, weight));
    }
    Ref<IDiscImageVerifier> verifierEntry(std::int64_t start)
    {
        Blocks& b = data.emplace_back(pattern(2048), 2048);
        return Ref<IDiscImageVerifier>::adopt(new CDiscImageVerifier_Impl(start, b.stream().get(), 4, 1.0, nullptr));
    }

    std::list<Blocks> data;
    // Takes the place of the clock: pauses are recorded with their length in milliseconds, and
    // onPause can act while Next waits.
    TestTime time;
};

TEST_F(Fragments, EndedQueueOfThreeAdvancesThreeTimesThenEnds)
{
    auto img = producer();
    Ref<IDiscImageFragment> f[3] = {fragment(0, 1), fragment(1, 1), fragment(2, 1)};
    for (auto& x : f)
        img->AddFragment(x.get());
    // Both queues end before the first step, so there is nothing to wait for and a time-out of -1,
    // which waits for ever, still returns.
    img->EndFragments();
    img->EndVerifiers();
    ASSERT_TRUE(img->SelectQueue(0));
    // Selecting a queue puts the position before its first entry, so there is no current fragment
    // until Next has advanced.
    EXPECT_EQ(img->GetCurrentFragment(), nullptr);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(img->Next(-1), kNextAdvanced) << i;
        Ref<IDiscImageFragment> current = Ref<IDiscImageFragment>::adopt(img->GetCurrentFragment());
        EXPECT_EQ(current.get(), f[i].get());
    }
    EXPECT_EQ(img->exhausted, 0);
    EXPECT_EQ(img->Next(-1), kNextEnded);
    EXPECT_EQ(img->exhausted, 1);
    EXPECT_EQ(img->beforeFragment, 0);  // the queue had ended before the first call
    Ref<IDiscImageFragment> last = Ref<IDiscImageFragment>::adopt(img->GetCurrentFragment());
    // Reaching the end does not move the position: the last fragment stays current.
    EXPECT_EQ(last.get(), f[2].get());
    EXPECT_EQ(img->GetCurrentVerifier(), nullptr);
    EXPECT_TRUE(time.pauses.empty());
}

TEST_F(Fragments, WithoutASelectedQueueTheFragmentQueueIsRead)
{
    auto img = producer();
    auto f = fragment(0, 1);
    img->AddFragment(f.get());
    img->EndFragments();
    // No SelectQueue here: a fresh image steps through its fragments.
    EXPECT_EQ(img->Next(0), kNextAdvanced);
    Ref<IDiscImageFragment> current = Ref<IDiscImageFragment>::adopt(img->GetCurrentFragment());
    EXPECT_EQ(current.get(), f.get());
    EXPECT_EQ(img->Next(0), kNextEnded);
    EXPECT_EQ(img->exhausted, 1);

    auto empty = producer();
    empty->EndFragments();
    // With no entries the very first step ends the queue, and the exhausted hook is called for
    // that too.
    EXPECT_EQ(empty->Next(-1), kNextEnded);
    EXPECT_EQ(empty->exhausted, 1);
}

TEST_F(Fragments, VerifierQueueIsSteppedTheSameWay)
{
    auto img = producer();
    auto v0 = verifierEntry(0), v1 = verifierEntry(10);
    img->AddVerifier(v0.get());
    img->AddVerifier(v1.get());
    img->SelectQueue(1);
    EXPECT_EQ(img->Next(0), kNextAdvanced);
    EXPECT_EQ(img->Next(0), kNextAdvanced);
    Ref<IDiscImageVerifier> current = Ref<IDiscImageVerifier>::adopt(img->GetCurrentVerifier());
    EXPECT_EQ(current.get(), v1.get());
    EXPECT_EQ(img->GetCurrentFragment(), nullptr);
    EXPECT_EQ(img->Next(0), kNextTimedOut);  // the producer may still add one
    // While the queue is open, each of the three steps asked the producer once, the two that
    // advanced and the one that timed out.
    EXPECT_EQ(img->beforeVerifier, 3);
    img->EndVerifiers();
    EXPECT_EQ(img->Next(0), kNextEnded);
    // The exhausted hook belongs to the fragment queue; the end of the verifiers does not call it.
    EXPECT_EQ(img->exhausted, 0);
    EXPECT_EQ(img->beforeFragment, 0);
}

TEST_F(Fragments, TimeOutsOnAnOpenEmptyQueue)
{
    struct Case { std::int32_t timeout; std::size_t pauses; };
    // Each pause lasts 1 ms, and the producer is asked once for each. At least one pause is made,
    // so 0 and 1 both give 1, and 25 gives 25. -5 behaves like 0, unlike the -1 that waits for
    // ever.
    for (Case c : {Case{0, 1}, Case{-5, 1}, Case{1, 1}, Case{25, 25}}) {
        auto img = producer();
        img->SelectQueue(0);
        time.pauses.clear();
        EXPECT_EQ(img->Next(c.timeout), kNextTimedOut) << c.timeout;
        EXPECT_EQ(time.pauses.size(), c.pauses) << c.timeout;
        for (std::uint32_t ms : time.pauses)
            EXPECT_EQ(ms, 1u);
        EXPECT_EQ(img->beforeFragment, int(c.pauses)) << c.timeout;
    }
}

// The consumer waits without a time-out while another thread adds the fragment; the add can
// only get through when Next pauses outside the image's lock.
TEST_F(Fragments, WaitingForEverEndsWhenAnotherThreadAddsAFragment)
{
    auto img = producer();
    auto f = fragment(0, 1);
    img->SelectQueue(0);
    int pausesBeforeAdd = 3;
    time.onPause = [&] {
        // Runs inside Next's pause. Starting from 3, the first two pauses return here and the
        // third adds the fragment; a later pause would count below zero and add nothing.
        if (--pausesBeforeAdd != 0)
            return;
        // From this same thread a recursive lock would let the add through even while held, so a
        // second thread makes it.
        auto added = std::async(std::launch::async, [&] { img->AddFragment(f.get()); });
        ASSERT_EQ(added.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the lock was held";
    };
    EXPECT_EQ(img->Next(-1), kNextAdvanced);
    // The pass after the third pause finds the fragment, so there is no fourth.
    EXPECT_EQ(time.pauses.size(), 3u);
    Ref<IDiscImageFragment> current = Ref<IDiscImageFragment>::adopt(img->GetCurrentFragment());
    EXPECT_EQ(current.get(), f.get());
}

TEST_F(Fragments, ReleasingConsumedFragmentsDropsThePreviousOne)
{
    auto img = producer();
    img->SetReleaseConsumedFragments(true);
    auto f0 = fragment(0, 1), f1 = fragment(1, 1);
    img->AddFragment(f0.get());
    img->AddFragment(f1.get());
    img->SelectQueue(0);
    ASSERT_EQ(img->Next(0), kNextAdvanced);
    EXPECT_EQ(f0->AddRef(), 3);  // ours, the queue's, and this one
    f0->Release();
    // An entry is let go only when the queue moves on from it, so the queue's reference is in
    // place while a fragment is current.
    ASSERT_EQ(img->Next(0), kNextAdvanced);
    EXPECT_EQ(f0->AddRef(), 2);  // the queue let go of it
    f0->Release();
    // The last one is dropped by the pass that finds nothing more; passes after it find the
    // entry already gone.
    EXPECT_EQ(img->Next(0), kNextTimedOut);
    EXPECT_EQ(img->GetCurrentFragment(), nullptr);
    EXPECT_EQ(img->Next(3), kNextTimedOut);
    EXPECT_EQ(f1->AddRef(), 2);
    f1->Release();
    img->EndFragments();
    EXPECT_EQ(img->Next(0), kNextEnded);
}

TEST_F(Fragments, AHookThatRefusesStopsTheQueue)
{
    auto img = producer();
    auto f = fragment(0, 1);
    img->AddFragment(f.get());
    img->answer = false;
    img->SelectQueue(0);
    // A refusal ends even a wait without limit at once and leaves the entry in the queue, so the
    // fragment is reached when the producer agrees again.
    EXPECT_EQ(img->Next(-1), kNextRefused);
    EXPECT_EQ(img->GetCurrentFragment(), nullptr);
    img->answer = true;
    EXPECT_EQ(img->Next(-1), kNextAdvanced);
}

TEST_F(Fragments, ClearEmptiesTheQueuesAndOpensThemAgain)
{
    auto img = producer();
    auto f = fragment(0, 1);
    img->AddFragment(f.get());
    img->AddSessionDescriptor(descriptor(4, 2048, {{1, 150, 0, 1}}).get());
    // Set to false so that Clear has something to put back: it restores the flag to true.
    img->SetImageFlag(false);
    img->EndFragments();
    img->Clear();
    EXPECT_EQ(img->GetSessionCount(), 0);
    EXPECT_TRUE(img->GetImageFlag());
    img->SelectQueue(0);
    // Timed out instead of ended shows that the queue is open again; the count of 2 below shows
    // that it gave up its reference.
    EXPECT_EQ(img->Next(0), kNextTimedOut);
    EXPECT_EQ(f->AddRef(), 2);
    f->Release();
}

TEST_F(Fragments, DescriptorsAndFlags)
{
    auto img = producer();
    auto a = descriptor(4, 2048, {{1, 150, 0, 1}});
    auto b = descriptor(0, 2352, {{3, 150, 0, 1, -3, 0}});
    img->AddSessionDescriptor(a.get());
    // The same descriptor twice makes two entries, each with a reference. Replacing index 1 must
    // release just that entry's.
    img->AddSessionDescriptor(a.get());
    img->SetSessionDescriptor(1, b.get());
    EXPECT_EQ(img->GetSessionCount(), 2);
    Ref<ISessionDescriptor> second = Ref<ISessionDescriptor>::adopt(img->GetSessionDescriptor(1));
    EXPECT_EQ(second.get(), b.get());
    EXPECT_EQ(a->AddRef(), 3);  // ours and the first entry's, the replaced one released
    a->Release();
    EXPECT_TRUE(img->IsRereadable());
    EXPECT_FALSE(img->GetSecondImageFlag());
    img->SetRereadable(false);
    img->SetSecondImageFlag(true);
    EXPECT_FALSE(img->IsRereadable());
    EXPECT_TRUE(img->GetSecondImageFlag());
    int calls = 0;
    auto disc = fakeDisc(false, "base", &calls);
    img->SetBaseDisc(disc.get());
    EXPECT_FALSE(img->HasBaseDiscChanged());
    EXPECT_EQ(calls, 1);
    Ref<IInterface> id = Ref<IInterface>::adopt(img->GetBaseDiscId());
    EXPECT_TRUE(id);
}

TEST_F(Fragments, VerifierOfAFragmentInsideOneMode1Track)
{
    auto img = producer();
    // Mode-1 user data at 0..99, audio at 100..149.
    auto d = descriptor(4, 2048, {{1, 150, 0, 100}, {3, 0, 100, 50, -3, 0}});
    // In these cases a verifier is made only for a fragment that lies wholly in the Mode 1 track.
    // Blocks 90 to 109 cross its end at 99, and -5 to 4 begins before it; kFragmentReadOnce rules
    // a verifier out even at blocks 10 to 29, which pass without that flag.
    struct Case { const char* what; std::int64_t start; std::uint64_t blocks; std::int32_t kind; bool made; };
    const Case cases[] = {
        {"inside the data track", 10, 20, 0, true},
        {"the whole data track", 0, 100, 0, true},
        {"straddling both tracks", 90, 20, 0, false},
        {"in the audio track", 110, 10, 0, false},
        {"read once", 10, 20, kFragmentReadOnce, false},
        {"before the first track", -5, 10, 0, false},
    };
    for (const Case& c : cases) {
        auto f = fragment(c.start, c.blocks, c.kind, 0.5);
        Ref<IDiscImageVerifier> v = Ref<IDiscImageVerifier>::adopt(img->CreateVerifier(d.get(), f.get(), nullptr));
        ASSERT_EQ(bool(v), c.made) << c.what;
        if (!v)
            continue;
        EXPECT_EQ(v->GetStart(), c.start) << c.what;
        EXPECT_EQ(v->GetReadMode(), 4);
        // The weight is the fragment's 0.5, handed on to the verifier.
        EXPECT_EQ(v->GetWeight(), 0.5);
        Ref<IVerifier> compare = Ref<IVerifier>::adopt(v->GetVerifier());
        std::vector<unsigned char> expected = data.back().bytes();
        EXPECT_TRUE(compare->Verify(expected.data(), expected.size())) << c.what;
    }
}

// A raw session: the fragment's 2352-byte blocks are compared as their 2048 user bytes.
TEST_F(Fragments, VerifierOfARawFragmentComparesUserData)
{
    auto img = producer();
    auto d = descriptor(0, 2352, {{1, 150, 0, 8}});
    std::vector<unsigned char> raw(8 * 2352, 0), user = pattern(8 * 2048);
    // In a raw Mode 1 block, 12 sync and 4 header bytes come before the user data, hence the + 16.
    // Block 1 takes user bytes 2048 to 4095 to raw offset 2368; the remaining bytes stay zero.
    for (int b = 0; b < 8; ++b)
        std::copy_n(user.begin() + b * 2048, 2048, raw.begin() + b * 2352 + 16);
    Blocks& blocks = data.emplace_back(raw, 2352);
    auto f = Ref<IDiscImageFragment>::adopt(new CDiscImageFragment_Impl(0, blocks.stream().get(), 0, 1.0));
    Ref<IDiscImageVerifier> v = Ref<IDiscImageVerifier>::adopt(img->CreateVerifier(d.get(), f.get(), nullptr));
    ASSERT_TRUE(v);
    Ref<IVerifier> compare = Ref<IVerifier>::adopt(v->GetVerifier());
    // 8 * 2048 = 16384 bytes, not the 18816 of the raw blocks.
    EXPECT_EQ(compare->GetSize(), user.size());
    EXPECT_TRUE(compare->Verify(user.data(), user.size()));
}

TEST_F(Fragments, SlotsOfTheImageFragmentAndVerifier)
{
    auto img = producer();
    auto f = fragment(1234, 3, 0, 0.75);
    auto v = verifierEntry(77);
    img->AddSessionDescriptor(descriptor(4, 2048, {{1, 150, 0, 1}}).get());
    img->AddFragment(f.get());
    img->AddVerifier(v.get());
    img->EndFragments();
    img->SetSecondImageFlag(true);
    // Raw slots need the pointer of the interface whose table is called, so the class pointer is
    // converted first; the casts in the comparisons below do the same for fragment and verifier.
    IFragmentedDiscImage* face = img.get();

    void* asBase = nullptr;
    ASSERT_TRUE(callSlot<bool>(face, 2, std::int32_t(84), &asBase));
    EXPECT_EQ(asBase, face);
    // Slot 1 releases. The raw pointers here sit in no Ref, so each object that a slot returns is
    // given back by hand.
    callSlot<std::int32_t>(face, 1);
    EXPECT_FALSE(callSlot<bool>(face, 6));                              // HasBaseDiscChanged
    EXPECT_EQ(callSlot<std::int32_t>(face, 7), 1);                      // GetSessionCount
    void* d = callSlot<void*>(face, 8, std::int32_t(0));                // GetSessionDescriptor
    EXPECT_EQ(callSlot<std::int32_t>(d, 5), 2048);
    callSlot<std::int32_t>(d, 1);
    EXPECT_TRUE(callSlot<bool>(face, 9));                               // GetImageFlag
    EXPECT_TRUE(callSlot<bool>(face, 10));                              // IsRereadable
    EXPECT_TRUE(callSlot<bool>(face, 11));                              // GetSecondImageFlag
    EXPECT_TRUE(callSlot<bool>(face, 12, std::int32_t(0)));             // SelectQueue
    // Hosts see the plain number: 2 means that the queue advanced.
    EXPECT_EQ(callSlot<std::int32_t>(face, 13, std::int32_t(-1)), 2);   // Next
    void* frag = callSlot<void*>(face, 14);                             // GetCurrentFragment
    ASSERT_EQ(frag, static_cast<IDiscImageFragment*>(f.get()));
    EXPECT_EQ(callSlot<std::int64_t>(frag, 3), 1234);                   // IDiscImageFragment::GetStart
    void* stream = callSlot<void*>(frag, 4);                            // GetStream
    EXPECT_EQ(callSlot<std::uint64_t>(stream, 5), 3u);                  // IBlockReadStream::GetBlockCount
    callSlot<std::int32_t>(stream, 1);
    EXPECT_EQ(callSlot<std::int32_t>(frag, 5), 0);                      // GetKind
    EXPECT_EQ(callSlot<double>(frag, 6), 0.75);                         // GetWeight
    callSlot<std::int32_t>(frag, 1);
    EXPECT_EQ(callSlot<void*>(face, 15), nullptr);                      // GetCurrentVerifier, queue 0
    // The fragments have been stepped already, yet the verifier queue starts at its own first
    // entry once it is selected.
    EXPECT_TRUE(callSlot<bool>(face, 12, std::int32_t(1)));
    EXPECT_EQ(callSlot<std::int32_t>(face, 13, std::int32_t(0)), 2);
    void* ver = callSlot<void*>(face, 15);
    ASSERT_EQ(ver, static_cast<IDiscImageVerifier*>(v.get()));
    EXPECT_EQ(callSlot<std::int64_t>(ver, 3), 77);                      // IDiscImageVerifier::GetStart
    EXPECT_EQ(callSlot<std::int32_t>(ver, 4), 4);                       // GetReadMode
    void* compare = callSlot<void*>(ver, 5);                            // GetVerifier
    EXPECT_EQ(callSlot<std::uint64_t>(compare, 5), 2048u);              // IVerifier::GetSize
    callSlot<std::int32_t>(compare, 1);
    EXPECT_EQ(callSlot<double>(ver, 6), 1.0);                           // GetWeight
    callSlot<std::int32_t>(ver, 1);

    // Slot 7 of a fragment destroys it: one made for that alone.
    auto* lone = new CDiscImageFragment_Impl(0, nullptr, 0, 0.0);
    // lone is held by no Ref, so nothing else releases it after this slot has freed it. It gets no
    // stream, as none is read.
    callSlot<void>(static_cast<IDiscImageFragment*>(lone), 7, std::uint32_t(1));
}

} // namespace
