// The video-disc creator's target check on discs in virtual drives of vor_spti.dll: which
// discs take a video CD or a DVD-video image, what a refusal says, and which disc must be
// erased first.
#include "tests/device/MmcDriveFixture.h"
#include "tests/disc/DriveObjectSupport.h"
#include "tests/support/DiscFakes.h"

#include "orbx/IEnum.h"
#include "orbx/ICDR.h"
#include "orbx/ICDWriter.h"
#include "orbx/IDiscImageCreatorFactory.h"
#include "orbx/IMediaDiscImageCreator.h"
#include "orbx/IFactory.h"
#include "orbx/IProject.h"
#include "orbx/ISimpleVideoComponent.h"
#include "orbx/ISimpleVideoSegment.h"
#include "project/ProjectFactories.h"
#include "orbx/VideoExports.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace orbx;

namespace {

constexpr char kTrack[] = "Tracks=1\n[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=300\n";

struct TargetRow {
    const char* name;
    std::string medium;
    const char* target;
    std::int32_t message; // 0: accepted
    std::int32_t discType;
    bool needsErase;
};

void PrintTo(const TargetRow& row, std::ostream* os)
{
    *os << row.name;
}

class VideoCDCreatorOnDrive : public devtest::MmcDriveTest, public ::testing::WithParamInterface<TargetRow> {
protected:
    void TearDown() override
    {
        creator.reset();
        disc.reset();
        if (drive)
            drive->Release();
        ORBX_Video_SetManager(nullptr);
        devtest::MmcDriveTest::TearDown();
    }

    Ref<orbxtest::RecordingStatusDevice> recorded = Ref<orbxtest::RecordingStatusDevice>::adopt(new orbxtest::RecordingStatusDevice);
    ICDWriter* drive = nullptr;
    Ref<ICDR> disc;
    Ref<IMediaDiscImageCreator> creator;
};

TEST_P(VideoCDCreatorOnDrive, TargetsAreAcceptedOrRefusedWithTheDiscType)
{
    const TargetRow& row = GetParam();
    ASSERT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nVendor=EMUDRV\n"
                         "Product=VIRTUAL RW\nImage=t0.img\n" + row.medium));
    drive = disctest::openWriterDrive(manager);
    ASSERT_NE(drive, nullptr);
    std::int32_t error = -1;
    disc = Ref<ICDR>::adopt(drive->CreateDisc(0, &error));
    ASSERT_TRUE(disc);

    ORBX_Video_SetManager(manager);
    auto projects = Ref<IFactory>::adopt(CreateSimpleVideoDiscProjectFactory(manager));
    auto project = Ref<IProject>::adopt(static_cast<IProject*>(projects->Create()));
    ASSERT_TRUE(project);
    auto components = Ref<IEnum>::adopt(project->EnumComponents(Ref<IString>::adopt(manager->CreateString("SimpleVideo", -1)).get()));
    ASSERT_TRUE(components && components->HasMore());
    auto video = Ref<ISimpleVideoComponent>::adopt(static_cast<ISimpleVideoComponent*>(components->Next(iid::SimpleVideoComponent)));
    video->SetTargetType(Ref<IString>::adopt(manager->CreateString(row.target, -1)).get());
    auto segment = Ref<ISimpleVideoSegment>::adopt(
        video->InsertSegment(-1, Ref<IString>::adopt(manager->CreateString("null:", -1)).get(), false));
    segment->SetLength(5'000'000);
    auto factory = Ref<IDiscImageCreatorFactoryObject>::adopt(
        static_cast<IDiscImageCreatorFactoryObject*>(ORBX_Video_CreateVideoCDDiscImageCreatorFactory()));
    creator = Ref<IMediaDiscImageCreator>::adopt(
        static_cast<IMediaDiscImageCreator*>(factory->Create(project.get(), recorded.get())));
    ASSERT_TRUE(creator);

    ORBX_SetLastError(0, nullptr);
    recorded->messages.clear();
    EXPECT_EQ(creator->CheckTarget(disc.get()), row.message == 0);
    EXPECT_EQ(creator->NeedsErase(disc.get()), row.needsErase);
    if (row.message == 0) {
        EXPECT_TRUE(recorded->messages.empty());
        return;
    }
    ASSERT_EQ(recorded->messages.size(), 1u);
    const orbxtest::ReceivedMessage& m = recorded->messages[0];
    EXPECT_EQ(m.context1, 0x1F);
    EXPECT_EQ(m.context2, 1);
    EXPECT_EQ(m.id, row.message);
    EXPECT_EQ(m.placeholderDT, row.discType);
    EXPECT_EQ(m.bareDT, row.discType);
    EXPECT_EQ(ORBX_GetLastError(), row.message);
}

const std::string kFinalisedCdR = std::string("Medium=CD-R\nStatus=complete\n") + kTrack;
const std::string kAppendableCdR = std::string("Medium=CD-R\nStatus=appendable\n") + kTrack;

INSTANTIATE_TEST_SUITE_P(
    Rows, VideoCDCreatorOnDrive,
    ::testing::Values(TargetRow{"BlankCdR", "Medium=CD-R\nStatus=blank\n", "video.supervcd", 0, 1, false},
                      TargetRow{"FinalisedCdRHoldingASession", kFinalisedCdR, "video.supervcd", -77, 1, false},
                      TargetRow{"AppendableCdR", kAppendableCdR, "video.videocd11", -78, 1, false},
                      TargetRow{"WrittenCdRwIsErasedFirst", std::string("Medium=CD-RW\nStatus=complete\n") + kTrack,
                                "video.videocd20", 0, 2, true},
                      TargetRow{"BlankDvdRForAVideoCD", "Medium=DVD-R\nStatus=blank\n", "video.supervcd", -82, 5, false},
                      TargetRow{"BlankDvdRForADvd", "Medium=DVD-R\nStatus=blank\n", "video.dvd-video", 0, 5, false},
                      TargetRow{"DvdPlusRw", "Medium=DVD+RW\nFormatted=1\nStatus=complete\n", "video.dvd-video", -82, 8, false},
                      TargetRow{"FinalisedCdRForADvd", kFinalisedCdR, "video.dvd-video", -77, 1, false}),
    [](const auto& info) { return info.param.name; });

} // namespace
