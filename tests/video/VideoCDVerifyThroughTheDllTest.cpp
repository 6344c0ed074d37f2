// A video CD as a host writes it: orbx.dll loaded, its drives enumerated over vor_spti.dll's
// virtual drives, a video project of one MPEG track made into a video CD 2.0 by the library's
// video creator and written onto a blank CD-R. Its session is all mode-2 sectors, which hold
// nothing the verification compares: the writer does not ask for a verification, and one
// asked for all the same fails with a message of its own rather than passing unread.
#include "svcdmpeg/MpegStreamWriter.h"
#include "tests/support/HostOnVirtualDrives.h"
#include "tests/support/UncountedFeedback.h"

#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/IDiscImageCreator.h"
#include "orbx/IDiscImageCreatorFactory.h"
#include "orbx/IProject.h"
#include "orbx/ISimpleVideoComponent.h"
#include "orbx/ISimpleVideoProject.h"
#include "orbx/ISimpleVideoSegment.h"
#include "orbx/OptionKey.h"
#include "orbx/IDiscImageWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orbx::Ref;

constexpr std::int32_t kNothingToCompare = -121;

class VideoCDVerifyThroughTheDllPair : public orbxtest::HostOnVirtualDrives {
protected:
    void SetUp() override
    {
        useTargets({orbxtest::kVirtualWriter + "ImmediatePolls=2\nMedium=CD-R\nStatus=blank\nImage=" +
                    scenario.file("vcd-cdr.img") + "\n"});
        const mpegtest::Bytes track = mpegtest::VcdTrack{}.Build();
        scenario.write("track.mpg", std::string(track.begin(), track.end()));
        ASSERT_NO_FATAL_FAILURE(createManager(&messages));
        ASSERT_NO_FATAL_FAILURE(enumerate(1));
        dll.call<void>("ORBX_Video_SetManager", manager);
    }
    void TearDown() override
    {
        creator.reset();
        if (dll.loaded())
            dll.call<void>("ORBX_Video_SetManager", static_cast<orbx::IManager*>(nullptr));
        HostOnVirtualDrives::TearDown();
    }

    // The video creator's creator of a video CD 2.0 of the track, as orbx-host makes it.
    void makeCreator()
    {
        void* made = nullptr;
        ASSERT_TRUE(dll.call<bool>("ORBX_Project_CreateSimpleVideoProject", orbx::iid::SimpleVideoProject, &made));
        auto project = Ref<orbx::ISimpleVideoProject>::adopt(static_cast<orbx::ISimpleVideoProject*>(made));
        ASSERT_TRUE(project);
        auto component = Ref<orbx::ISimpleVideoComponent>::adopt(project->GetSimpleVideoComponent());
        ASSERT_TRUE(component);
        component->SetTargetType(text("video.videocd20").get());
        auto segment = Ref<orbx::ISimpleVideoSegment>::adopt(
            component->InsertSegment(-1, url(scenario.file("track.mpg")).get(), true));
        ASSERT_TRUE(segment);
        auto factory = Ref<orbx::IDiscImageCreatorFactory>::adopt(
            dll.call<orbx::IDiscImageCreatorFactory*>("ORBX_Video_CreateVideoCDDiscImageCreatorFactory"));
        ASSERT_TRUE(factory);
        auto asProject = orbx::queryAs<orbx::IProject>(project.get(), orbx::iid::Project);
        ASSERT_TRUE(asProject);
        creator = Ref<orbx::IDiscImageCreator>::adopt(factory->Create(asProject.get(), nullptr));
        ASSERT_TRUE(creator);
    }
    std::int32_t lastError() const { return dll.call<std::int32_t>("ORBX_GetLastError"); }

    orbxtest::ErrorIds messages;
    Ref<orbx::IDiscImageCreator> creator;
};

TEST_F(VideoCDVerifyThroughTheDllPair, AVideoCdIsWrittenButHasNothingToVerify)
{
    ASSERT_NO_FATAL_FAILURE(makeCreator());
    auto target = disc(0);
    ASSERT_TRUE(target);
    auto o = options({{orbx::OptionKey::WriteDisc, 1}, {orbx::OptionKey::Verify, 1},
                      {orbx::OptionKey::EjectAfterWrite, 0}});
    auto w = writer(creator.get(), o.get(), target.get());
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->WriteDisc());
    EXPECT_TRUE(messages.ids.empty()) << "first error " << messages.ids.front();
    EXPECT_FALSE(w->ShouldVerify()) << "the video CD's session has no verifier";
    auto written = disc(0);
    ASSERT_TRUE(written);
    ASSERT_GE(written->GetTrackCount(), 2) << "the volume's track and the MPEG track";
    // The disc object's own reads of the new disc report for themselves; only what the
    // verification says counts here.
    messages.ids.clear();
    EXPECT_FALSE(w->Verify(written.get())) << "a verification that compares nothing is no pass";
    EXPECT_EQ(messages.ids, std::vector<std::int32_t>{kNothingToCompare});
    EXPECT_EQ(lastError(), kNothingToCompare);
}

} // namespace
