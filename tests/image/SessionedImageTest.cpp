// Session data and sessioned images: what they keep and hand out, the base disc, and the
// verifier of a session compared with what a drive would read back.
#include "ImageTestSupport.h"
#include "SlotCall.h"

#include "orbx/IString.h"
#include "image/CSessionData_Impl.h"
#include "image/CSessionedDiscImage_Impl.h"
#include "orbx/IVerifier.h"

#include <gtest/gtest.h>

using namespace orbx;
using namespace imagetest;

namespace {

// Adopt takes over the reference that a new object starts with, so the image goes when the
// returned Ref does.
Ref<CSessionedDiscImage_Impl> image() { return Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl()); }

Ref<ISessionData> session(ISessionDescriptor* d, IBlockReadStream* s)
{
    return Ref<ISessionData>::adopt(new CSessionData_Impl(d, s));
}

// Takes over the reference a getter handed out: the text is read through a reference of its own
// and the caller's is given back, so a getter's result can be passed in directly without a leak.
std::string narrowOf(IInterface* object)
{
    // The query comes before the Release, which could otherwise end the object while its text is
    // still needed.
    Ref<IString> s = queryAs<IString>(object, iid::String);
    if (object)
        object->Release();
    // The text is copied into the returned string before s lets the object go. An object that does
    // not answer as a string gives "<null>", which no expected text here equals.
    return s ? s->GetA() : "<null>";
}

TEST(SessionedImage, EmptyImage)
{
    auto img = image();
    EXPECT_EQ(img->GetSessionCount(), 0);
    // The flag of a new image is true; the other answers are zero, false or null.
    EXPECT_TRUE(img->GetImageFlag());
    EXPECT_FALSE(img->HasBaseDiscChanged());
    EXPECT_EQ(img->GetBaseDiscId(), nullptr);
    EXPECT_EQ(img->GetDiscTypeName(), nullptr);
    EXPECT_EQ(img->GetDiscCategoryName(), nullptr);
}

TEST(SessionedImage, SessionDataHandsOutItsPairWithReferences)
{
    auto d = descriptor(4, 2048, {{1, 150, 0, 4}});
    // 150 pregap blocks and 4 track blocks make the 154 blocks of the session stream.
    Blocks bytes(pattern(154 * 2048), 2048);
    auto stream = bytes.stream();
    auto data = session(d.get(), stream.get());
    // The getter hands out a counted reference, so it is adopted; wrapping it with a further
    // AddRef would leave the descriptor alive for good and spoil the count below.
    Ref<ISessionDescriptor> got = Ref<ISessionDescriptor>::adopt(data->GetDescriptor());
    EXPECT_EQ(got.get(), d.get());
    Ref<IBlockReadStream> gotStream = Ref<IBlockReadStream>::adopt(data->GetStream());
    EXPECT_EQ(gotStream.get(), stream.get());
    // Ours, the session's and the one just handed out.
    EXPECT_EQ(d->AddRef(), 4);
    // Gives back the reference that the count check itself took.
    d->Release();
    auto empty = Ref<ISessionData>::adopt(new CSessionData_Impl());
    EXPECT_EQ(empty->GetDescriptor(), nullptr);
    EXPECT_EQ(empty->GetStream(), nullptr);
    void* same = nullptr;
    EXPECT_TRUE(data->QueryInterface(iid::SessionData, &same));
    EXPECT_EQ(same, data.get());
    // The successful query added a reference that the bare pointer in same does not release. Both
    // pointers are the same object, so it is given back through data.
    data->Release();
}

TEST(SessionedImage, SessionsAndVerifiersInParallelAndRemovedTogether)
{
    auto img = image();
    auto audio = descriptor(0, 2352, {{3, 150, 0, 10, -3, 0}});
    Blocks raw(pattern(160 * 2352), 2352);
    auto s0 = session(audio.get(), raw.stream().get());
    img->AddSession(s0.get(), nullptr);
    EXPECT_EQ(img->GetSessionCount(), 1);
    // A session without a verifier still has its place in the verifier list: index 0 answers null
    // instead of failing.
    EXPECT_EQ(img->GetVerifier(0), nullptr);
    Ref<ISessionData> back = Ref<ISessionData>::adopt(img->GetSessionData(0));
    EXPECT_EQ(back.get(), s0.get());
    // The flag was true until here, so the false returned is not the earlier value.
    EXPECT_EQ(img->SetImageFlag(false), false);
    EXPECT_FALSE(img->GetImageFlag());
    img->RemoveAllSessions();
    EXPECT_EQ(img->GetSessionCount(), 0);
    // Removing the sessions also puts the flag back to the true of a new image.
    EXPECT_TRUE(img->GetImageFlag());
}

TEST(SessionedImage, ObjectFieldsAndTheBaseDisc)
{
    auto img = image();
    Ref<IString> type = Ref<IString>::adopt(manager()->CreateString("CD-R", -1));
    // One string serves both fields, so the image needs a reference for each; narrowOf gives back
    // only those the getters hand out.
    img->SetDiscTypeName(type.get());
    img->SetDiscCategoryName(type.get());
    EXPECT_EQ(narrowOf(img->GetDiscTypeName()), "CD-R");
    EXPECT_EQ(narrowOf(img->GetDiscCategoryName()), "CD-R");

    int calls = 0;
    auto disc = fakeDisc(true, "disc-7", &calls);
    img->SetBaseDisc(disc.get());
    EXPECT_EQ(narrowOf(img->GetBaseDiscId()), "disc-7");
    EXPECT_TRUE(img->HasBaseDiscChanged());
    // Setting the disc, reading its id and asking for a change have together made the fake count
    // exactly one call.
    EXPECT_EQ(calls, 1);
    // Taking the disc away keeps its identity: the image still continues that disc.
    img->SetBaseDisc(nullptr);
    // The fake answers true, but without a disc there is nothing to ask and the image answers
    // false.
    EXPECT_FALSE(img->HasBaseDiscChanged());
    EXPECT_EQ(narrowOf(img->GetBaseDiscId()), "disc-7");
    // The kept id goes only when it is cleared by itself.
    img->SetBaseDiscId(nullptr);
    EXPECT_EQ(img->GetBaseDiscId(), nullptr);
    // Only ours is left: the image let its reference go.
    EXPECT_EQ(disc->AddRef(), 2);
    disc->Release();
}

TEST(SessionedImage, AnAllAudioSessionHasNoVerifier)
{
    auto img = image();
    // The second track has no pregap and starts at block 10, where the first ends: 150 + 10 + 10
    // gives the 170 raw blocks below.
    auto audio = descriptor(0, 2352, {{3, 150, 0, 10, -3, 0}, {3, 0, 10, 10, -3, 0}});
    Blocks raw(pattern(170 * 2352), 2352);
    auto s = session(audio.get(), raw.stream().get());
    EXPECT_EQ(img->CreateVerifier(s.get(), 1.0, nullptr), nullptr);
}

// A user-data session of one mode-1 track: the verifier starts at the first user block,
// skips the lead-in and pregap blocks of the session stream, and compares every user block.
TEST(SessionedImage, VerifierComparesTheUserBlocksFromTheFirstTrackOn)
{
    const std::int32_t leadIn = 2, pregap = 150, length = 40;
    auto d = descriptor(4, 2048, {{1, pregap, 0, length}}, leadIn);
    // The stream holds 2 + 150 + 40 = 192 blocks, and its first user block is number 152.
    Blocks session_(pattern(std::size_t(leadIn + pregap + length) * 2048), 2048);
    auto img = image();
    auto s = session(d.get(), session_.stream().get());
    Ref<IDiscImageVerifier> v = Ref<IDiscImageVerifier>::adopt(img->CreateVerifier(s.get(), 0.25, nullptr));
    ASSERT_TRUE(v);
    // The start is the track's address on the disc, not block 152 of the session stream.
    EXPECT_EQ(v->GetStart(), 0);
    EXPECT_EQ(v->GetReadMode(), 4);
    EXPECT_EQ(v->GetWeight(), 0.25);
    Ref<IVerifier> compare = Ref<IVerifier>::adopt(v->GetVerifier());
    ASSERT_TRUE(compare);
    // Only the 40 user blocks count, 81920 bytes; the 152 blocks before them are left out of the
    // size.
    EXPECT_EQ(compare->GetSize(), std::uint64_t(length) * 2048);
    const auto& all = session_.bytes();
    std::vector<unsigned char> user(all.begin() + (leadIn + pregap) * 2048, all.end());
    EXPECT_TRUE(compare->Verify(user.data(), user.size()));
    // The first comparison used up the expected data, so the verifier must go back to the first
    // user block before the same buffer is compared again.
    ASSERT_TRUE(compare->Restart());
    // A single flipped bit at user offset 5 * 2048 + 17 = 10257, well inside the data, must be
    // enough to fail the comparison.
    user[5 * 2048 + 17] ^= 1;
    EXPECT_FALSE(compare->Verify(user.data(), user.size()));
}

TEST(SessionedImage, SlotsInTheirOrder)
{
    auto img = image();
    auto d = descriptor(4, 2048, {{1, 150, 0, 4}});
    Blocks bytes(pattern(154 * 2048), 2048);
    auto s = session(d.get(), bytes.stream().get());
    img->AddSession(s.get(), nullptr);
    img->SetImageFlag(false);
    // The slots belong to the table of this interface, so the calls go through a pointer of
    // exactly this type.
    ISessionedDiscImage* face = img.get();
    void* asImage = nullptr;
    ASSERT_TRUE(callSlot<bool>(face, 2, std::int32_t(84), &asImage));
    EXPECT_EQ(asImage, face);
    // Slot 1 is Release and gives back the reference that the query in slot 2 added.
    callSlot<std::int32_t>(face, 1);
    EXPECT_EQ(callSlot<void*>(face, 3), nullptr);                      // GetBaseDiscId
    EXPECT_FALSE(callSlot<bool>(face, 6));                             // HasBaseDiscChanged
    EXPECT_EQ(callSlot<std::int32_t>(face, 7), 1);                     // GetSessionCount
    void* data = callSlot<void*>(face, 8, std::int32_t(0));            // GetSessionData
    EXPECT_EQ(data, static_cast<ISessionData*>(s.get()));
    void* gotDescriptor = callSlot<void*>(data, 3);                    // ISessionData::GetDescriptor
    EXPECT_EQ(gotDescriptor, static_cast<ISessionDescriptor*>(d.get()));
    // Raw slot calls have no Ref to clean up: the descriptor and then the session data are each
    // given back through their own slot 1.
    callSlot<std::int32_t>(gotDescriptor, 1);
    callSlot<std::int32_t>(data, 1);
    EXPECT_EQ(callSlot<void*>(face, 9, std::int32_t(0)), nullptr);     // GetVerifier
    EXPECT_FALSE(callSlot<bool>(face, 10));                            // GetImageFlag
    void* other = nullptr;
    // A number the image does not answer gives false, and the out pointer stays null.
    EXPECT_FALSE(callSlot<bool>(face, 2, std::int32_t(158), &other));
    EXPECT_EQ(other, nullptr);
}

} // namespace
