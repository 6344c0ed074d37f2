// The fragments and verifiers that a random-access write takes from a sessioned image: every
// session as 2048-byte user data, a raw session converted with a verifier of its own.
#include "ImageTestSupport.h"

#include "orbx/IManager.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "disc/SectorConversion.h"
#include "image/CDiscImageVerifier_Impl.h"
#include "image/CSessionData_Impl.h"
#include "image/CSessionedDiscImage_Impl.h"
#include "orbx/IDiscImageFragment.h"
#include "orbx/IDiscImageVerifier.h"
#include "orbx/IFragmentedDiscImage.h"
#include "image/SessionImages.h"
#include "tests/support/LibraryEnvironment.h"
#include "orbx/IVerifier.h"

#include <gtest/gtest.h>

using namespace orbx;
using namespace imagetest;

namespace {

// Fixture that fetches the library's manager before each test and makes block streams from plain
// bytes through it.
class UserDataSource : public ::testing::Test {
protected:
    void SetUp() override { manager = orbxtest::libraryManager(); }
    Ref<IBlockReadStream> blocks(const std::vector<unsigned char>& bytes, std::uint64_t blockSize)
    {
        // The same block count goes in twice. It is a whole-number division, so the bytes must be
        // a multiple of the block size or the rest is left out: 117600 / 2352 gives 50.
        return Ref<IBlockReadStream>::adopt(manager->CreateBufferBlockReadStream(
            bytes.data(), bytes.size() / blockSize, bytes.size() / blockSize, blockSize, nullptr));
    }
    // Borrowed from the library support; the fixture never releases it.
    IManager* manager = nullptr;
};

TEST_F(UserDataSource, RawSessionsBecomeUserDataAndUserDataSessionsStayAsTheyAre)
{
    const std::vector<unsigned char> first = pattern(100 * 2048);
    const std::vector<unsigned char> second = pattern(50 * 2048, 7);
    // The second session as raw Mode 1 sectors made from its user data.
    Ref<IBlockReadStream> user = blocks(second, 2048);
    // From read mode 4, user data, to read mode 0, raw sectors. The expected user data is thus
    // known beforehand, and the source has to undo this conversion.
    Ref<IBlockReadStream> raw = Ref<IBlockReadStream>::adopt(ConvertTrackStreamReadMode(user.get(), 4, 0, nullptr));
    ASSERT_TRUE(raw);
    const std::vector<unsigned char> rawBytes = drain(raw.get());
    // Each 2048-byte block has grown to a 2352-byte sector, 117600 bytes in all.
    ASSERT_EQ(rawBytes.size(), 50u * 2352);

    auto image = Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl);
    auto firstStream = blocks(first, 2048);
    // Kept in a variable so that the test can later tell whether the source hands out this very
    // object or one of its own.
    auto firstVerifier = Ref<IDiscImageVerifier>::adopt(new CDiscImageVerifier_Impl(0, firstStream.get(), 4, 0.5, nullptr));
    image->AddSession(Ref<ISessionData>::adopt(new CSessionData_Impl(descriptor(4, 2048, {{1, 0, 0, 100}}).get(),
                                                                     firstStream.get())).get(),
                      firstVerifier.get());
    // This session starts at 200 although the first ends at 100, so a start merely added up from
    // the lengths would show. It has no verifier, which leaves the source to make one.
    image->AddSession(Ref<ISessionData>::adopt(new CSessionData_Impl(descriptor(0, 2352, {{1, 0, 200, 50}}).get(),
                                                                     blocks(rawBytes, 2352).get())).get(),
                      nullptr);

    Ref<IFragmentedDiscImage> source = Ref<IFragmentedDiscImage>::adopt(CreateUserDataFragmentSource(image.get(), nullptr));
    ASSERT_TRUE(source);
    ASSERT_EQ(source->GetSessionCount(), 2);
    // Both sessions must describe themselves as user data, although the image holds the second one
    // as mode 0 with 2352-byte blocks.
    for (std::int32_t i = 0; i < 2; ++i) {
        Ref<ISessionDescriptor> d = Ref<ISessionDescriptor>::adopt(source->GetSessionDescriptor(i));
        EXPECT_EQ(d->GetReadMode(), 4) << i;
        EXPECT_EQ(d->GetBlockSize(), 2048) << i;
    }

    // Queue 0 gives the fragments. Next has to come before the first GetCurrentFragment, since it
    // is what moves onto an item, and the loop ends at the first answer other than kNextAdvanced.
    source->SelectQueue(0);
    std::vector<std::pair<std::int64_t, std::vector<unsigned char>>> fragments;
    while (source->Next(0) == kNextAdvanced) {
        Ref<IDiscImageFragment> f = Ref<IDiscImageFragment>::adopt(source->GetCurrentFragment());
        Ref<IBlockReadStream> s = Ref<IBlockReadStream>::adopt(f->GetStream());
        fragments.push_back({f->GetStart(), drain(s.get())});
    }
    // An assertion that stops the test, because the lines below index both entries.
    ASSERT_EQ(fragments.size(), 2u);
    EXPECT_EQ(fragments[0].first, 0);
    EXPECT_TRUE(fragments[0].second == first);
    EXPECT_EQ(fragments[1].first, 200);
    EXPECT_TRUE(fragments[1].second == second) << "the raw session's user data";

    // Queue 1 gives the verifiers, in the same order as the sessions.
    source->SelectQueue(1);
    std::vector<Ref<IDiscImageVerifier>> verifiers;
    while (source->Next(0) == kNextAdvanced)
        verifiers.push_back(Ref<IDiscImageVerifier>::adopt(source->GetCurrentVerifier()));
    ASSERT_EQ(verifiers.size(), 2u);
    // A session that is already user data keeps its verifier: the same object comes through, not a
    // copy.
    EXPECT_EQ(verifiers[0].get(), firstVerifier.get()) << "the image's own verifier";
    EXPECT_EQ(verifiers[1]->GetStart(), 200);
    EXPECT_EQ(verifiers[1]->GetReadMode(), 4);
    Ref<IVerifier> check = Ref<IVerifier>::adopt(verifiers[1]->GetVerifier());
    ASSERT_TRUE(check);
    // 50 * 2048 = 102400 bytes, the size of the user data and not the 117600 bytes of the raw
    // session.
    EXPECT_EQ(check->GetSize(), second.size());
    EXPECT_TRUE(check->Verify(second.data(), second.size())) << "it compares with the user data";
}

} // namespace
