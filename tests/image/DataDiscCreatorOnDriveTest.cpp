// The data-disc creator's checks on discs in virtual drives of vor_spti.dll: which targets
// take the image and what a refusal says, a second drive's disc while a source is set, a
// DVD+RW holding a UDF volume that the creator made itself as the disc to continue, and a
// written CD-RW that must be erased first.
#include "ImageTestSupport.h"
#include "tests/support/DiscFakes.h"

#include "core/CInterface_Impl.h"
#include "orbx/IEnum.h"
#include "orbx/IReadStreamCreator.h"
#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "orbx/ICDR.h"
#include "orbx/ICDWriter.h"
#include "orbx/IFilesystemDiscInfo.h"
#include "image/CISOMSImageCreator.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionedDiscImage.h"
#include "project/CDataDiscProject.h"
#include "orbx/IDataComponentFile.h"
#include "orbx/IDataComponentFolder.h"
#include "core/ProjectManager.h"
#include "tests/device/MmcDriveFixture.h"
#include "tests/disc/DriveObjectSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace orbx;
using orbxtest::RecordingStatusDevice;

namespace {

// Checks CISOMSImageCreator against discs that real drive objects read from virtual media. attach
// loads the scenario and opens one drive and one disc per section; bind builds a data project and
// a creator that reports to the shared recording device. The two are independent: a test may bind
// before it attaches, and may bind again to face the same disc with another project. Refusals are
// read both from the recorded messages and from the library's last error, so tests clear the
// messages before the call they examine.
Ref<IString> str(IManager* m, const char* s) { return Ref<IString>::adopt(m->CreateString(s, -1)); }

// The data of a file: that many zero bytes, attached to the file as its stream creator.
class ZeroBytes final : public CInterface_Impl<IReadStreamCreator, iid::ReadStreamCreator> {
public:
    ZeroBytes(IManager* manager, std::uint64_t size) : manager_(manager), size_(size) {}
    // Only the size is kept, so even a file declared with 2 GiB takes no memory for its data.
    IReadStream* CreateReadStream(IString*, IStatusDevice*) override { return manager_->CreateNullStream(size_, nullptr); }
    IReadStream* CreateReadStreamFromLocator(IReadStreamLocator*, IStatusDevice*) override { return nullptr; }

private:
    // Not counted: the manager has to outlive every file that holds this object.
    IManager* manager_;
    std::uint64_t size_;
};

// Must come last in a medium's text: Tracks=1 still belongs to the drive's section, and the header
// after it opens a new one.
constexpr char kTrack[] = "Tracks=1\n[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=300\n";

class DataDiscCreatorOnDrive : public devtest::MmcDriveTest {
protected:
    void SetUp() override
    {
        devtest::MmcDriveTest::SetUp();
        // Publishes the fixture's manager globally, which can only happen after the base class has
        // set it up.
        ProjectManager() = manager;
    }
    void TearDown() override
    {
        // Goes from the users to the used: creator, project, discs, then the drives the discs came
        // from, and the manager last.
        creator.reset();
        project.reset();
        discs.clear();
        // These are plain pointers, so the reference that came with each opened drive is given
        // back by hand.
        for (ICDWriter* d : drivesOpen)
            d->Release();
        ProjectManager() = nullptr;
        devtest::MmcDriveTest::TearDown();
    }

    // The drives of one adapter, one per section; their discs in order.
    void attach(const std::vector<std::string>& sections)
    {
        ASSERT_TRUE(bus.load(disctest::oneAdapterScenario(sections)));
        for (std::size_t t = 0; t < sections.size(); ++t) {
            // The index of the section is also the drive's target number, so discs[t] is the disc
            // of sections[t].
            ICDWriter* drive = disctest::openWriterDrive(manager, kMmcWriterDriver, nullptr, std::uint16_t(t));
            ASSERT_NE(drive, nullptr);
            drivesOpen.push_back(drive);
            std::int32_t error = -1;
            discs.push_back(Ref<ICDR>::adopt(drive->CreateDisc(0, &error)));
            ASSERT_TRUE(discs.back()) << t;
        }
    }
    // A data project of one folder and, when size is above 0, one file of that declared size.
    void bind(std::initializer_list<const char*> filesystems, std::int64_t size = 0)
    {
        // A repeated bind replaces the project and, further down, the creator; source, target
        // rules and overwrite setting of the earlier creator do not carry over.
        project = Ref<CDataDiscProject>::adopt(new CDataDiscProject(manager, nullptr, str(manager, "data").get()));
        Ref<IDataComponent> component = Ref<IDataComponent>::adopt(project->GetDataComponent());
        for (const char* n : filesystems)
            component->AddFilesystem(str(manager, n).get());
        Ref<IDataComponentFolder> root = Ref<IDataComponentFolder>::adopt(component->GetRootFolder());
        // Made in every project, so the image has content even when no file is asked for.
        Ref<IDataComponentFolder> docs = Ref<IDataComponentFolder>::adopt(
            root->CreateFolder(str(manager, "docs").get(), str(manager, "docs").get(), str(manager, "null:").get()));
        if (size > 0) {
            Ref<IReadStreamCreator> zeros = Ref<IReadStreamCreator>::adopt(new ZeroBytes(manager, std::uint64_t(size)));
            // The file object is not needed here, so the temporary Ref gives the returned
            // reference back at once.
            Ref<IDataComponentFile>::adopt(root->CreateFile(str(manager, "data.bin").get(), str(manager, "data.bin").get(),
                                                            str(manager, "null:").get(), size, zeros.get()));
        }
        creator = Ref<CISOMSImageCreator>::adopt(CISOMSImageCreator::create(manager, project.get(), recorded.get()));
        ASSERT_TRUE(creator);
    }
    // The bytes of the one-session image of the bound project, from its first block.
    std::vector<unsigned char> imageBytes()
    {
        Ref<IDiscImage> image = Ref<IDiscImage>::adopt(creator->CreateDiscImage());
        Ref<ISessionedDiscImage> sessioned = queryAs<ISessionedDiscImage>(image.get(), iid::SessionedDiscImage);
        // An empty result makes the caller's size check fail instead of crashing here.
        if (!sessioned)
            return {};
        Ref<ISessionData> data = Ref<ISessionData>::adopt(sessioned->GetSessionData(0));
        Ref<IBlockReadStream> stream = Ref<IBlockReadStream>::adopt(data->GetStream());
        return imagetest::drain(stream.get(), 256);
    }

    // Outlives the creators of repeated binds, so messages pile up until a test clears them.
    Ref<RecordingStatusDevice> recorded = Ref<RecordingStatusDevice>::adopt(new RecordingStatusDevice);
    Ref<CDataDiscProject> project;
    Ref<CISOMSImageCreator> creator;
    std::vector<ICDWriter*> drivesOpen;
    std::vector<Ref<ICDR>> discs;
};

// One medium, the project's file size and the expected verdict. For an accepted disc the type is
// not checked.
struct TargetRow {
    const char* name;
    std::string medium;
    std::int64_t fileSize;
    bool onlyDvdRules;     // the host's target rules admit only DVD+R
    std::int32_t message;  // 0: accepted
    std::int32_t discType;
};

class DataDiscTargetsOnDrive : public DataDiscCreatorOnDrive, public ::testing::WithParamInterface<TargetRow> {};

TEST_P(DataDiscTargetsOnDrive, AreAcceptedOrRefusedWithTheDiscType)
{
    const TargetRow& row = GetParam();
    attach({row.medium});
    bind({"ISO9660", "Joliet"}, row.fileSize);
    if (row.onlyDvdRules) {
        // The list is emptied first, so that DVD+R is the only type admitted and a blank CD-R is
        // refused for its type alone.
        creator->ClearAcceptableDiscTypes(false);
        creator->AddAcceptableDiscType(false, "DVD+R", nullptr, -1, -1, -1, -1);
    }
    // Reset so that an error left by opening the drive or building the project cannot pass for a
    // result of the check.
    ORBX_SetLastError(0, nullptr);
    recorded->messages.clear();
    EXPECT_EQ(creator->CheckTarget(discs[0].get()), row.message == 0);
    if (row.message == 0) {
        EXPECT_TRUE(recorded->messages.empty());
        EXPECT_EQ(ORBX_GetLastError(), 0);
        return;
    }
    ASSERT_EQ(recorded->messages.size(), 1u);
    const orbxtest::ReceivedMessage& m = recorded->messages[0];
    EXPECT_EQ(m.context1, 31);
    EXPECT_EQ(m.context2, 1);
    EXPECT_EQ(m.id, row.message);
    // The type is expected in two forms, in the placeholder and bare, and both must name the disc
    // that was refused.
    EXPECT_EQ(m.placeholderDT, row.discType);
    EXPECT_EQ(m.bareDT, row.discType);
    EXPECT_EQ(ORBX_GetLastError(), row.message);
}

// The oversized file has 2 << 30 = 2,147,483,648 bytes, or 1,048,576 blocks of 2048, far more than
// a CD-R holds. The written CD-RW is accepted although it is as complete as the refused CD-R,
// since it can be erased first.
INSTANTIATE_TEST_SUITE_P(
    Rows, DataDiscTargetsOnDrive,
    ::testing::Values(TargetRow{"BlankCdR", "Medium=CD-R\nStatus=blank\n", 0, false, 0, 1},
                      TargetRow{"FinalisedCdR", std::string("Medium=CD-R\nStatus=complete\n") + kTrack, 0, false, -77, 1},
                      TargetRow{"AppendableCdR", std::string("Medium=CD-R\nStatus=appendable\n") + kTrack, 0, false, -78, 1},
                      TargetRow{"BlankCdRTooSmall", "Medium=CD-R\nStatus=blank\n", std::int64_t(2) << 30, false, -79, 1},
                      TargetRow{"BlankCdRTheHostExcludes", "Medium=CD-R\nStatus=blank\n", 0, true, -82, 1},
                      TargetRow{"WrittenCdRw", std::string("Medium=CD-RW\nStatus=complete\n") + kTrack, 0, false, 0, 2}),
    [](const auto& info) { return info.param.name; });

TEST_F(DataDiscCreatorOnDrive, WithASourceOnlyThatDiscIsATarget)
{
    const std::string appendable = std::string("Medium=CD-R\nStatus=appendable\n") + kTrack;
    // Both drives hold the same kind of disc, so the refusal of the second cannot come from its
    // state.
    attach({appendable, appendable});
    bind({"ISO9660", "Joliet"});
    ASSERT_TRUE(creator->SetSource(discs[0].get()));
    // The new session starts behind the one already on the disc, not at its beginning.
    EXPECT_GT(creator->GetSessionStartInBytes(), 0);
    EXPECT_EQ(creator->GetBuildParameters()->existingSessions, 1);

    recorded->messages.clear();
    EXPECT_FALSE(creator->CheckTarget(discs[1].get()));
    ASSERT_EQ(recorded->messages.size(), 1u);
    EXPECT_EQ(recorded->messages[0].context1, 29);
    EXPECT_EQ(recorded->messages[0].id, -84);
    EXPECT_EQ(recorded->messages[0].placeholderDT, -99) << "no properties";
    EXPECT_EQ(ORBX_GetLastError(), -84);
    // Without a source such an appendable disc is refused with -78, as the table above shows;
    // being the source makes it a target.
    EXPECT_TRUE(creator->CheckTarget(discs[0].get()));
}

// The blank CD-RW is the counterpart: being rewritable is not enough, the disc must also be
// written.
TEST_F(DataDiscCreatorOnDrive, AWrittenCdRwMustBeErased)
{
    attach({std::string("Medium=CD-RW\nStatus=complete\n") + kTrack, "Medium=CD-RW\nStatus=blank\n"});
    bind({"ISO9660"});
    EXPECT_TRUE(creator->NeedsErase(discs[0].get()));
    EXPECT_FALSE(creator->NeedsErase(discs[1].get()));
}

TEST_F(DataDiscCreatorOnDrive, ADvdPlusRwHoldingUdfContinuesOnlyWithWhatItHolds)
{
    // The creator's own UDF 1.02 volume becomes the disc's content.
    bind({"UDF"});
    const std::vector<unsigned char> udf = imageBytes();
    // 300 blocks are 614,400 bytes, which reaches past block 256, where UDF keeps an anchor that
    // readers look for.
    ASSERT_GT(udf.size(), 300u * 2048);
    // Has to be in place before attach, since the disc is analysed from this file.
    bus.folder.write("t0.img", std::string(udf.begin(), udf.end()));
    attach({"Medium=DVD+RW\nFormatted=1\nStatus=complete\n"});
    Ref<IInterface> found = Ref<IInterface>::adopt(discs[0]->GetDiscInfo(8, iid::FilesystemDiscInfo));
    Ref<IFilesystemDiscInfo> info = queryAs<IFilesystemDiscInfo>(found.get(), iid::FilesystemDiscInfo);
    ASSERT_TRUE(info) << "the analysis found the volume";
    std::vector<std::string> names;
    Ref<IEnum> listed = Ref<IEnum>::adopt(info->GetFilesystemNames());
    // Without an enumerator the loop is skipped and the check for an empty list below reports it.
    while (listed && listed->HasMore())
        names.push_back(Ref<IString>::adopt(static_cast<IString*>(listed->Next(iid::String)))->GetA());
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "UDF 1.02");
    EXPECT_EQ(std::count(names.begin(), names.end(), "ISO9660-Level 1"), 0) << "UDF alone";

    // A project with ISO9660 alone shares no file system with the disc, which is why the source is
    // refused.
    bind({"ISO9660"});
    recorded->messages.clear();
    EXPECT_FALSE(creator->CheckSource(discs[0].get()));
    ASSERT_EQ(recorded->messages.size(), 1u);
    EXPECT_EQ(recorded->messages[0].context1, 30);
    EXPECT_EQ(recorded->messages[0].id, -76);
    EXPECT_EQ(recorded->messages[0].bareDT, 8);

    // Names no fixed file system, so the creator can settle on the one the disc already holds.
    bind({"DiscTypeAppropriate.Primary"});
    ASSERT_TRUE(creator->CheckSource(discs[0].get()));
    ASSERT_TRUE(creator->SetSource(discs[0].get()));
    EXPECT_EQ(creator->ComputeFilesystemFlags(), 0x80u) << "the UDF revision already there";
    EXPECT_GT(creator->GetSessionStartInBytes(), 0) << "behind the areas the old volume keeps";
    EXPECT_TRUE(creator->GetBuildParameters()->formattingRequired);
    // The source stays set, but overwriting gives up the old content, so the start falls back from
    // behind the volume to 0.
    creator->SetOverwrite(true);
    EXPECT_EQ(creator->GetSessionStartInBytes(), 0);
    Ref<IDiscImage> image = Ref<IDiscImage>::adopt(creator->CreateDiscImage());
    ASSERT_TRUE(image);
    EXPECT_TRUE(queryAs<ISessionedDiscImage>(image.get(), iid::SessionedDiscImage)) << "a fresh disc";
}

} // namespace
