// The copy and dump creators over discs in virtual drives of vor_spti.dll: which discs may
// be the source, how the source is described to the option filters, which recordable types
// take its copy, how its sessions become the image, and what the dump creator refuses.
#include "ImageTestSupport.h"
#include "tests/support/DiscFakes.h"
#include "tests/support/SessionStubs.h"

#include "orbx/IEnum.h"
#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "orbx/IAcceptableDiscTypes.h"
#include "orbx/ICDR.h"
#include "orbx/ICDWriter.h"
#include "image/CCopyDiscImageCreator.h"
#include "image/CDumpDiscImageCreator.h"
#include "orbx/IDiscImageVerifier.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionDescriptor.h"
#include "orbx/ISessionedDiscImage.h"
#include "orbx/IFactory.h"
#include "orbx/IOptionsFilterProviderAndListener.h"
#include "orbx/IProject.h"
#include "project/ProjectFactories.h"
#include "core/ProjectManager.h"
#include "tests/device/MmcDriveFixture.h"
#include "tests/disc/DriveObjectSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace orbx;
using orbxtest::RecordingStatusDevice;
using orbxtest::typedDisc;

namespace {

// The recorded progress entries are pairs, and this is the first member of those reported while an
// image is created; the three-session test compares whole pairs, so a report under another code
// fails it too.
constexpr std::int32_t kImageProgress = 8;

// Track sections of one target; Target0 is renamed to the target they are given to.
std::string tracks(const std::vector<std::string>& each)
{
    // The Tracks line comes before the first section header, so it belongs to the target section
    // that is open where this text is appended. Sections count from 1 while the index counts from
    // 0: two entries give Tracks=2, then Track1 and Track2.
    std::string s = "Tracks=" + std::to_string(each.size()) + "\n";
    // An entry has to end in a newline, because the next section header is appended directly
    // behind it.
    for (std::size_t i = 0; i < each.size(); ++i)
        s += "[Adapter0.Target0.Track" + std::to_string(i + 1) + "]\n" + each[i];
    return s;
}

// Defined ahead of the strings below because they are built from it at start-up, and objects of
// one source file are initialised in the order they are written.
const std::string kMode1 = "Session=1\nStart=0\nSize=300\nType=data\n";
const std::string kOneTrackCdRom = "Medium=CD-ROM\nStatus=complete\n" + tracks({kMode1});
// The audio track starts at 300, just where the 300 blocks of the data track end. The mix in one
// session is the point: neither the data answers nor the audio answers fit it.
const std::string kDataThenAudio = "Medium=CD-ROM\nStatus=complete\n" +
                                   tracks({kMode1, "Session=1\nStart=300\nSize=300\nType=audio\nBlockSize=2352\n"});
const std::string kAudioCd = "Medium=CD-ROM\nStatus=complete\n" +
                             tracks({"Session=1\nStart=0\nSize=300\nType=audio\nBlockSize=2352\n",
                                     "Session=1\nStart=300\nSize=300\nType=audio\nBlockSize=2352\n"});
// Three sessions of one Mode 1 track; each later session starts behind the lead-out and
// lead-in of the one before.
const std::string kThreeSessions = "Medium=CD-R\nStatus=complete\n" +
                                   tracks({kMode1, "Session=2\nStart=11700\nSize=300\nType=data\n",
                                           "Session=3\nStart=18900\nSize=300\nType=data\n"});
// Has no track sections at all. It serves as the source that is refused and as the target that is
// accepted.
const std::string kBlankCdR = "Medium=CD-R\nStatus=blank\n";

// Takes one of the project factory functions, lets the factory make an object and asks that object
// for its project interface. The factory and the first reference are let go on return, and the
// caller holds just the project.
Ref<IProject> makeProject(IFactory* (*factory)(IManager*))
{
    // The factory is handed whatever ProjectManager() holds at this moment, so the fixture must
    // have set it before a test calls this.
    Ref<IFactory> f = Ref<IFactory>::adopt(factory(ProjectManager()));
    Ref<IInterface> made = Ref<IInterface>::adopt(f ? f->Create() : nullptr);
    return queryAs<IProject>(made.get(), iid::Project);
}

// Fixture with a copy creator, the writer drives it may meet and one disc object per drive. The
// same index names a drive in drivesOpen and its disc in discs, and the tests rely on that
// pairing: discs[0] is the source and discs[1] the possible target.
class CopyCreatorOnDrive : public devtest::MmcDriveTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the manager stored in the next step is inherited
        // from it.
        devtest::MmcDriveTest::SetUp();
        ProjectManager() = manager;
        // The creator reports to the recording device, which lets the tests read back its messages
        // and progress.
        creator = Ref<CCopyDiscImageCreator>::adopt(CCopyDiscImageCreator::create(recorded.get()));
        ASSERT_TRUE(creator);
    }
    void TearDown() override
    {
        // Released from the user down to the used: the creator keeps its source disc, the discs
        // were made by the drives, and the drives were opened through the manager.
        creator.reset();
        discs.clear();
        // The drives are raw pointers that carry a reference from opening, so they are released by
        // hand.
        for (ICDWriter* d : drivesOpen)
            d->Release();
        // ProjectManager() is shared beyond this fixture; clearing it keeps the next test from
        // starting with the manager of this one.
        ProjectManager() = nullptr;
        devtest::MmcDriveTest::TearDown();
    }

    // The drives of one adapter, one per section; their discs in order.
    void attach(const std::vector<std::string>& sections)
    {
        ASSERT_TRUE(bus.load(disctest::oneAdapterScenario(sections)));
        // The position of a section is also its target number, so the second section becomes
        // target 1 and lands in drivesOpen[1] and discs[1].
        for (std::size_t t = 0; t < sections.size(); ++t) {
            ICDWriter* drive = disctest::openWriterDrive(manager, kMmcWriterDriver, nullptr, std::uint16_t(t));
            ASSERT_NE(drive, nullptr);
            // Stored before its disc is made, so that TearDown releases the drive even if
            // CreateDisc yields nothing.
            drivesOpen.push_back(drive);
            discs.push_back(newDisc(t));
            ASSERT_TRUE(discs.back()) << t;
        }
    }
    // Makes a further disc object on an open drive. Calling it again for the same drive gives a
    // test two objects that share a drive. The error value is not passed on; callers check the
    // result for null.
    Ref<ICDR> newDisc(std::size_t drive)
    {
        std::int32_t error = -1;
        return Ref<ICDR>::adopt(drivesOpen[drive]->CreateDisc(0, &error));
    }
    // Fetches the list anew on each call, so the answer follows the present source. A missing list
    // counts as not holding the type, which is why the null-source test also fetches the list and
    // asks it directly.
    bool targetsHold(const char* type)
    {
        Ref<IAcceptableDiscTypes> list = Ref<IAcceptableDiscTypes>::adopt(creator->GetAcceptableDiscTypes());
        Ref<IString> name = Ref<IString>::adopt(manager->CreateString(type, -1));
        return list && list->AcceptsDiscType(name.get(), true);
    }
    // Creates an image and returns its sessioned interface. The first reference is dropped on
    // return and the queried one keeps the image alive. Needs both a project and a source to have
    // been set.
    Ref<ISessionedDiscImage> image()
    {
        Ref<IDiscImage> made = Ref<IDiscImage>::adopt(creator->CreateDiscImage());
        return queryAs<ISessionedDiscImage>(made.get(), iid::SessionedDiscImage);
    }

    // Made with the fixture object, since SetUp already passes it to the creator.
    Ref<RecordingStatusDevice> recorded = Ref<RecordingStatusDevice>::adopt(new RecordingStatusDevice);
    Ref<CCopyDiscImageCreator> creator;
    // Holds one reference per entry, given back in TearDown after the discs are gone.
    std::vector<ICDWriter*> drivesOpen;
    std::vector<Ref<ICDR>> discs;
};

// A usable source is set first, so that the later checks can tell a refusal that leaves it alone
// from one that clears it.
TEST_F(CopyCreatorOnDrive, ABlankSourceIsRefusedAndTheCreatorKeepsItsSource)
{
    attach({kOneTrackCdRom, kBlankCdR});
    ASSERT_TRUE(creator->SetSource(discs[0].get()));
    // Setting the source may have left traces; with both records emptied, what follows is the work
    // of CheckSource alone.
    ORBX_SetLastError(0, nullptr);
    recorded->messages.clear();

    EXPECT_FALSE(creator->CheckSource(discs[1].get()));
    ASSERT_EQ(recorded->messages.size(), 1u);
    EXPECT_EQ(recorded->messages[0].context1, 30);
    EXPECT_EQ(recorded->messages[0].context2, 1);
    // The message and the last error carry the same number, so a caller without a status device
    // can still learn the reason.
    EXPECT_EQ(recorded->messages[0].id, -80);
    // Type 1 is CD-R, the type of the refused disc and not that of the CD-ROM set as source.
    EXPECT_EQ(recorded->messages[0].placeholderDT, 1);
    EXPECT_EQ(recorded->messages[0].bareDT, 1);
    EXPECT_EQ(ORBX_GetLastError(), -80);

    // SetSource refuses the same disc, and the old source, its size and the enabled state must all
    // survive that.
    EXPECT_FALSE(creator->SetSource(discs[1].get()));
    EXPECT_TRUE(creator->IsSourceDisc(discs[0].get()));
    EXPECT_EQ(Ref<ICDR>::adopt(creator->GetSource()).get(), discs[0].get());
    EXPECT_GT(creator->GetImageSizeInBlocks(), 0);
    EXPECT_TRUE(creator->IsEnabled());
}

// Null is a valid argument that takes the source away, in contrast to a blank disc, which is
// refused and changes nothing.
TEST_F(CopyCreatorOnDrive, ANullSourceDisablesTheCreator)
{
    attach({kOneTrackCdRom, kBlankCdR});
    ASSERT_TRUE(creator->SetSource(discs[0].get()));
    // The provider and the CD-R entry are seen to exist first; without that, their absence further
    // down would prove nothing.
    Ref<IOptionsFilterProviderAndListener> provider =
        Ref<IOptionsFilterProviderAndListener>::adopt(creator->GetOptionsFilterProvider(drivesOpen[1], 1));
    EXPECT_TRUE(provider);
    EXPECT_TRUE(targetsHold("CD-R"));

    EXPECT_TRUE(creator->SetSource(nullptr));
    EXPECT_EQ(creator->GetImageSizeInBlocks(), 0);
    EXPECT_EQ(creator->GetImageSizeInBytes(), 0);
    EXPECT_FALSE(targetsHold("CD-R"));
    // The list object itself still exists without a source; it just accepts nothing, not even the
    // blank CD-R in the other drive.
    Ref<IAcceptableDiscTypes> list = Ref<IAcceptableDiscTypes>::adopt(creator->GetAcceptableDiscTypes());
    EXPECT_FALSE(list->AcceptsDisc(discs[1].get(), nullptr)) << "an empty list";
    EXPECT_EQ(creator->GetOptionsFilterProvider(drivesOpen[1], 1), nullptr);
    EXPECT_EQ(creator->GetSource(), nullptr);
    EXPECT_FALSE(creator->NeedsImageFile(nullptr)) << "no source, no image file";
}

// One source medium and what the creator must make of it. In the rows, trackKind is 1 for Mode 1
// data, 0 for audio and -1 for a session that holds both.
struct SourceRow {
    const char* name;
    std::string medium;
    std::int32_t trackKind;
    bool dvdRwTakesIt;
    std::int32_t readMode, blockSize;
};

class CopySources : public CopyCreatorOnDrive, public ::testing::WithParamInterface<SourceRow> {};

// Follows one source through the whole path: build parameters, list of target types, then the
// image with its session, stream and verifier.
TEST_P(CopySources, AreDescribedAndReadSessionBySession)
{
    const SourceRow& row = GetParam();
    attach({row.medium});
    // The project is set because CreateDiscImage gives nothing without one; the parameters and the
    // list depend on the source.
    Ref<IProject> copy = makeProject(CreateCopyDiscProjectFactory);
    ASSERT_TRUE(creator->SetProject(copy.get()));
    ASSERT_TRUE(creator->SetSource(discs[0].get()));

    // The pointer is used without being adopted, unlike the objects the other getters return, so
    // there is no reference to give back.
    const BuildParameters* p = creator->GetBuildParameters();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(static_cast<std::int32_t>(p->trackKind), row.trackKind);
    EXPECT_EQ(p->newSessions, 1);
    // Compared with the disc's own count, because the rows differ: one track in the first, two in
    // the others.
    EXPECT_EQ(p->newTracks, discs[0]->GetTrackCount());
    EXPECT_EQ(p->existingSessions, 0);
    EXPECT_TRUE(p->preferSessionAtOnce);
    EXPECT_FALSE(p->eraseJob);
    EXPECT_TRUE(p->formattingAllowed);

    // A single session of Mode 1 data is accepted for DVD-RW. A session with audio is not, even
    // when a data track comes first.
    EXPECT_EQ(targetsHold("DVD-RW"), row.dvdRwTakesIt);
    EXPECT_EQ(targetsHold("DVD-RW (RO)"), row.dvdRwTakesIt);
    EXPECT_TRUE(targetsHold("CD-R"));
    EXPECT_FALSE(targetsHold("CD-ROM")) << "only writable types";

    Ref<ISessionedDiscImage> sessioned = image();
    ASSERT_TRUE(sessioned);
    ASSERT_EQ(sessioned->GetSessionCount(), 1);
    Ref<ISessionData> data = Ref<ISessionData>::adopt(sessioned->GetSessionData(0));
    Ref<ISessionDescriptor> desc = Ref<ISessionDescriptor>::adopt(data->GetDescriptor());
    Ref<IBlockReadStream> stream = Ref<IBlockReadStream>::adopt(data->GetStream());
    // One mode and one block size hold for the whole session. In the mixed row the data track is
    // therefore read with 2352-byte blocks like the audio track behind it, in mode 0, and not with
    // 2048 in mode 4.
    EXPECT_EQ(desc->GetReadMode(), row.readMode);
    EXPECT_EQ(desc->GetBlockSize(), row.blockSize);
    EXPECT_EQ(desc->GetTrackCount(), discs[0]->GetTrackCount());
    EXPECT_EQ(stream->GetBlockSize(), std::uint64_t(row.blockSize)) << "the stream is read in that mode";
    Ref<IDiscImageVerifier> verifier = Ref<IDiscImageVerifier>::adopt(sessioned->GetVerifier(0));
    // Kinds 1 and -1 both include a Mode 1 track and get a verifier; kind 0 is audio alone and
    // gets none.
    EXPECT_EQ(bool(verifier), row.trackKind != 0) << "a verifier exactly for a session with a Mode 1 track";
}

// The name of a row becomes part of the test's name, so it must be unique here and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Rows, CopySources,
    ::testing::Values(SourceRow{"OneMode1Track", kOneTrackCdRom, 1, true, 4, 2048},
                      SourceRow{"DataThenAudio", kDataThenAudio, -1, false, 0, 2352},
                      SourceRow{"AudioOnly", kAudioCd, 0, false, 0, 2352}),
    [](const auto& info) { return info.param.name; });

// All three tracks are Mode 1, which would do for DVD-RW in a single session, so it is the number
// of sessions that rules the type out here.
TEST_F(CopyCreatorOnDrive, ThreeSessionsReportProgressAfterEachAndLeaveDvdRwOut)
{
    attach({kThreeSessions});
    Ref<IProject> copy = makeProject(CreateCopyDiscProjectFactory);
    ASSERT_TRUE(creator->SetProject(copy.get()));
    ASSERT_TRUE(creator->SetSource(discs[0].get()));
    EXPECT_EQ(creator->GetBuildParameters()->newSessions, 3);
    EXPECT_EQ(creator->GetBuildParameters()->newTracks, 3);
    EXPECT_FALSE(targetsHold("DVD-RW"));

    // Emptied after the setters have run, so that the comparison covers image creation alone.
    recorded->progress.clear();
    Ref<ISessionedDiscImage> sessioned = image();
    ASSERT_TRUE(sessioned);
    EXPECT_EQ(sessioned->GetSessionCount(), 3);
    // Two reports of 0 come before a session is finished. Then the share done is cut to a whole
    // number: 1 of 3 gives 33, 2 of 3 gives 66 and 3 of 3 gives 100.
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected{
        {kImageProgress, 0}, {kImageProgress, 0}, {kImageProgress, 33}, {kImageProgress, 66}, {kImageProgress, 100}};
    EXPECT_EQ(recorded->progress, expected);
    // The first image is still held here, so a new object cannot reuse its address and different
    // pointers do mean different images.
    Ref<ISessionedDiscImage> again = image();
    ASSERT_TRUE(again);
    EXPECT_NE(again.get(), sessioned.get()) << "each call reads the source anew";
}

// A source alone is not enough. The refusal comes before the first progress report, whereas a
// successful run opens with 0.
TEST_F(CopyCreatorOnDrive, WithoutAProjectThereIsNoImage)
{
    attach({kOneTrackCdRom});
    ASSERT_TRUE(creator->SetSource(discs[0].get()));
    recorded->progress.clear();
    EXPECT_EQ(creator->CreateDiscImage(), nullptr);
    EXPECT_TRUE(recorded->progress.empty());
}

// One medium in the second drive and the message its refusal must give; the source is the
// one-track CD-ROM in all rows.
struct TargetRow {
    const char* name;
    std::string medium;
    std::int32_t message;  // 0: accepted
};

class CopyTargets : public CopyCreatorOnDrive, public ::testing::WithParamInterface<TargetRow> {};

// A refused target must give one message, with its number repeated as the last error, while an
// accepted one must leave no message at all.
TEST_P(CopyTargets, AreAcceptedOrRefusedWithTheDiscType)
{
    const TargetRow& row = GetParam();
    attach({kOneTrackCdRom, row.medium});
    ASSERT_TRUE(creator->SetSource(discs[0].get()));
    ORBX_SetLastError(0, nullptr);
    recorded->messages.clear();
    EXPECT_EQ(creator->CheckTarget(discs[1].get()), row.message == 0);
    if (row.message == 0) {
        EXPECT_TRUE(recorded->messages.empty());
        return;
    }
    ASSERT_EQ(recorded->messages.size(), 1u);
    // Targets report under context 31 and sources under 30, which keeps the two kinds of refusal
    // apart.
    EXPECT_EQ(recorded->messages[0].context1, 31);
    EXPECT_EQ(recorded->messages[0].context2, 1);
    EXPECT_EQ(recorded->messages[0].id, row.message);
    // The CD-R and CD-ROM rows share message -77, so the disc type has to travel with it; it is
    // compared with what the target itself tells.
    EXPECT_EQ(recorded->messages[0].bareDT, discs[1]->GetDiscType());
    EXPECT_EQ(recorded->messages[0].placeholderDT, discs[1]->GetDiscType());
    EXPECT_EQ(ORBX_GetLastError(), row.message);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CopyTargets,
    ::testing::Values(TargetRow{"BlankCdR", kBlankCdR, 0},
                      TargetRow{"CompleteCdR", "Medium=CD-R\nStatus=complete\n" + tracks({kMode1}), -77},
                      TargetRow{"AppendableCdR", "Medium=CD-R\nStatus=appendable\n" + tracks({kMode1}), -78},
                      TargetRow{"CdRom", kOneTrackCdRom, -77}),
    [](const auto& info) { return info.param.name; });

// With one drive for source and target, the copy has to be stored in between; with two, it can go
// straight across.
TEST_F(CopyCreatorOnDrive, OnlyADiscInTheSourcesDriveNeedsAnImageFile)
{
    attach({kOneTrackCdRom, kBlankCdR});
    ASSERT_TRUE(creator->SetSource(discs[0].get()));
    // A second disc object on the source's drive. It is not the object set as source, so the
    // answer must come from comparing drives and not disc pointers.
    Ref<ICDR> sameDrive = newDisc(0);
    ASSERT_TRUE(sameDrive);
    EXPECT_TRUE(creator->NeedsImageFile(sameDrive.get()));
    EXPECT_FALSE(creator->NeedsImageFile(discs[1].get()));
    // An unknown target counts as needing the file as long as a source is set; without a source
    // the same call gives false.
    EXPECT_TRUE(creator->NeedsImageFile(nullptr));

    Ref<CDumpDiscImageCreator> dump = Ref<CDumpDiscImageCreator>::adopt(CDumpDiscImageCreator::create(recorded.get()));
    ASSERT_TRUE(dump && dump->SetSource(discs[0].get()));
    EXPECT_TRUE(dump->NeedsImageFile(sameDrive.get()));
    // The dump creator wants an image file even where the target sits in another drive.
    EXPECT_TRUE(dump->NeedsImageFile(discs[1].get()));
}

// Sets the dump creator beside the copy creator on the same two discs, so that the refusals are
// seen to come from the creator and not from the disc.
TEST_F(CopyCreatorOnDrive, TheDumpCreatorRefusesEveryTargetSilently)
{
    attach({kOneTrackCdRom, kBlankCdR});
    Ref<CDumpDiscImageCreator> dump = Ref<CDumpDiscImageCreator>::adopt(CDumpDiscImageCreator::create(recorded.get()));
    ASSERT_TRUE(dump);
    Ref<IAcceptableDiscTypes> before = Ref<IAcceptableDiscTypes>::adopt(dump->GetAcceptableDiscTypes());
    EXPECT_FALSE(before->AcceptsDisc(discs[1].get(), nullptr)) << "empty until a source is set";

    ASSERT_TRUE(dump->SetSource(discs[0].get()));
    ASSERT_TRUE(creator->SetSource(discs[0].get()));
    // Shows that the blank CD-R is a fitting target for this source. It runs before the records
    // are emptied, so it leaves nothing in them.
    ASSERT_TRUE(creator->CheckTarget(discs[1].get())) << "the copy creator takes the blank CD-R";
    ORBX_SetLastError(0, nullptr);
    recorded->messages.clear();
    EXPECT_FALSE(dump->CheckTarget(discs[1].get()));
    EXPECT_FALSE(dump->CheckTarget(discs[0].get()));
    EXPECT_TRUE(recorded->messages.empty());
    EXPECT_EQ(ORBX_GetLastError(), 0);
    // True even for a blank CD-R, which holds nothing to erase: the answer does not depend on the
    // disc.
    EXPECT_TRUE(dump->NeedsErase(discs[1].get()));

    Ref<IAcceptableDiscTypes> a = Ref<IAcceptableDiscTypes>::adopt(dump->GetAcceptableDiscTypes());
    Ref<IAcceptableDiscTypes> b = Ref<IAcceptableDiscTypes>::adopt(dump->GetAcceptableDiscTypes());
    EXPECT_EQ(a.get(), b.get()) << "its own list, not a copy";
    // The list and CheckTarget disagree on purpose here: the type is listed, yet the same disc was
    // refused as a target above.
    EXPECT_TRUE(a->AcceptsDisc(discs[1].get(), nullptr)) << "rebuilt for the source as the copy creator's";
}

// The two creators accept each other's project in neither direction. The test needs no drive and
// therefore never calls attach.
TEST_F(CopyCreatorOnDrive, EachCreatorTakesItsOwnProjectType)
{
    Ref<CDumpDiscImageCreator> dump = Ref<CDumpDiscImageCreator>::adopt(CDumpDiscImageCreator::create(nullptr));
    ASSERT_TRUE(dump);
    Ref<IProject> copy = makeProject(CreateCopyDiscProjectFactory);
    Ref<IProject> dumping = makeProject(CreateDumpDiscImageProjectFactory);
    ASSERT_TRUE(copy && dumping);
    EXPECT_TRUE(creator->AcceptsProject(copy.get()));
    EXPECT_FALSE(creator->AcceptsProject(dumping.get()));
    EXPECT_FALSE(creator->AcceptsProject(nullptr));
    EXPECT_TRUE(dump->AcceptsProject(dumping.get()));
    EXPECT_FALSE(dump->AcceptsProject(copy.get()));

    EXPECT_FALSE(creator->SetProject(dumping.get()));
    EXPECT_EQ(creator->GetProject(), nullptr) << "a refused project is not kept";
    EXPECT_TRUE(creator->SetProject(copy.get()));
    EXPECT_EQ(Ref<IProject>::adopt(creator->GetProject()).get(), copy.get());

    EXPECT_TRUE(creator->SetImageKind(1));
    // Kind 1 is the one accepted here; the refused 0 and 2 come after it, so the getter below
    // shows that they left it in place.
    EXPECT_FALSE(creator->SetImageKind(0));
    EXPECT_FALSE(creator->SetImageKind(2));
    EXPECT_EQ(creator->GetImageKind(), 1);
    // All four interface numbers must lead to the same pointer, that of the copy creator
    // interface.
    for (std::int32_t n : {0, 76, 77, 79}) {
        void* face = nullptr;
        EXPECT_TRUE(creator->QueryInterface(n, &face)) << n;
        EXPECT_EQ(face, static_cast<ICopyDiscImageCreator*>(creator.get())) << n;
        // A successful query adds a reference, which is given back here so that the creator can
        // still be destroyed in TearDown.
        if (face)
            static_cast<IInterface*>(face)->Release();
    }
    // Starts as a non-null value, so that finding null afterwards proves that the failed query
    // wrote to it.
    void* face = reinterpret_cast<void*>(1);
    EXPECT_FALSE(creator->QueryInterface(iid::LoadingDiscImageCreator, &face));
    EXPECT_EQ(face, nullptr);
}

// Discs that tell their type, state and recorded end, but hold no tracks.
class CopyCreatorOnFakes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These tests need no virtual drive, so the manager comes from the shared image test
        // support.
        ProjectManager() = imagetest::manager().get();
        creator = Ref<CCopyDiscImageCreator>::adopt(CCopyDiscImageCreator::create(nullptr));
        ASSERT_TRUE(creator);
    }
    void TearDown() override
    {
        creator.reset();
        ProjectManager() = nullptr;
    }
    Ref<CCopyDiscImageCreator> creator;
};

TEST_F(CopyCreatorOnFakes, SizesCountTheSourcesBlocksInItsCategorysSize)
{
    // The columns for BlocksToBytes are the results for 400, 1000 and 5000 blocks against a source
    // of 1000.
    struct Row {
        std::int32_t type;
        // With 1000 blocks, a CD counts 1000 * 2352 = 2352000 bytes and a DVD 1000 * 2048 =
        // 2048000. A target of 400 blocks is 600 short, so the result is negative: -1411200 or
        // -1228800. From 1000 blocks on it stays 0 and never turns positive.
        std::int64_t bytes, below, at, above;
    } rows[] = {
        {1, 2'352'000, -600 * 2352, 0, 0},  // CD-R
        {6, 2'048'000, -600 * 2048, 0, 0},  // DVD+R
    };
    for (const Row& r : rows) {
        Ref<ICDR> disc = typedDisc({r.type, false, false, 1000});
        ASSERT_TRUE(creator->SetSource(disc.get())) << r.type;
        EXPECT_EQ(creator->GetImageSizeInBlocks(), 1000);
        EXPECT_EQ(creator->GetImageSizeInBytes(), r.bytes) << r.type;
        EXPECT_EQ(creator->BlocksToBytes(400), r.below) << r.type;
        EXPECT_EQ(creator->BlocksToBytes(1000), r.at) << r.type;
        EXPECT_EQ(creator->BlocksToBytes(5000), r.above) << r.type;
    }
}

// A disc that is not blank but has no tracks is still taken as a source. Its kind is -2, distinct
// from the -1 of a mixed session and the 0 of pure audio.
TEST_F(CopyCreatorOnFakes, ADiscWithoutTracksKeepsTheNoTrackKind)
{
    Ref<ICDR> disc = typedDisc({1, false, false, 10});
    ASSERT_TRUE(creator->SetSource(disc.get()));
    ASSERT_NE(creator->GetBuildParameters(), nullptr);
    EXPECT_EQ(static_cast<std::int32_t>(creator->GetBuildParameters()->trackKind), -2);
    EXPECT_EQ(creator->GetBuildParameters()->newTracks, 0);
}

// Two things must come together: a type that has to be erased before rewriting, and a disc that is
// not blank.
TEST_F(CopyCreatorOnFakes, OnlyAWrittenRewritableDiscMustBeErased)
{
    struct Row {
        orbxtest::DiscState disc;
        bool erase;
    } rows[] = {
        {{2, false, true}, true},   // written CD-RW
        {{7, false, true}, true},   // written DVD-RW
        {{2, true, true}, false},   // blank CD-RW
        {{1, false, true}, false},  // appendable CD-R
        {{8, false, true}, false},  // written DVD+RW: overwritten in place
    };
    for (const Row& r : rows) {
        Ref<ICDR> disc = typedDisc(r.disc);
        EXPECT_EQ(creator->NeedsErase(disc.get()), r.erase) << r.disc.type << " blank " << r.disc.blank;
    }
    Ref<CDumpDiscImageCreator> dump = Ref<CDumpDiscImageCreator>::adopt(CDumpDiscImageCreator::create(nullptr));
    // The same blank CD-RW state for which the copy creator answers false in the rows above.
    Ref<ICDR> blank = typedDisc({2, true, true});
    EXPECT_TRUE(dump->NeedsErase(blank.get()));
}

// A disc of sessions that tell their length as given, each over one Mode 1 track of ten
// blocks: the verifiers' weights are the sessions' shares of the whole.
class SessionOfLength final : public orbxtest::SessionStub {
public:
    // The length told is independent of the ten blocks behind the stream, so a test can pick any
    // ratio, or zero, without building data of that size.
    explicit SessionOfLength(std::int64_t length) : length_(length), blocks_(imagetest::pattern(10 * 2048), 2048)
    {
        // Mode 4 with 2048-byte blocks is what the one-track data source yields too, and it makes
        // the creator attach a verifier to the session.
        layout_ = imagetest::descriptor(4, 2048, {{1, 0, 0, 10}});
    }
    const SessionLayout* GetLayout() override { return layout_->GetLayout(); }
    std::int64_t GetLength() override { return length_; }
    // The requested value is ignored, as there is one form of the data; detach hands the stream's
    // reference to the caller.
    IBlockReadStream* CreateBlockReadStream(std::int32_t) override { return blocks_.stream().detach(); }

private:
    std::int64_t length_;
    imagetest::Blocks blocks_;
    Ref<CSessionDesc_Impl> layout_;
};

class DiscOfSessions final : public orbxtest::CDRStub {
public:
    explicit DiscOfSessions(const std::vector<std::int64_t>& lengths)
    {
        for (std::int64_t l : lengths)
            sessions_.push_back(std::make_unique<SessionOfLength>(l));
    }
    // Answers kind 2 with a fresh object that the caller must release, and any other kind with
    // null. The state given is that of a written DVD+RW, so the disc is not blank and passes as a
    // source.
    IInterface* GetDiscInfo(std::int32_t kind, std::int32_t) override
    {
        return kind == 2 ? new orbxtest::DiscTypeFake({8, false, true}) : nullptr;
    }
    std::int32_t GetSessionCount() override { return std::int32_t(sessions_.size()); }
    // The caller releases what it gets, hence the added reference, although the session itself
    // belongs to this disc. The index must lie below GetSessionCount, as it is not checked.
    ISession* GetSession(std::int32_t i) override
    {
        sessions_[std::size_t(i)]->AddRef();
        return sessions_[std::size_t(i)].get();
    }
private:
    // Sessions die with the disc, so the disc has to outlive the images that read from them.
    std::vector<std::unique_ptr<SessionOfLength>> sessions_;
};

TEST_F(CopyCreatorOnFakes, EachSessionWeighsItsShareAndSessionsOfNoLengthWeighNothing)
{
    struct Row {
        std::vector<std::int64_t> lengths;
        std::vector<double> weights;
    } rows[] = {
        {{300, 100}, {0.75, 0.25}},
        {{0, 0}, {0.0, 0.0}},  // no division by a total of zero
    };
    Ref<IFactory> factory = Ref<IFactory>::adopt(CreateCopyDiscProjectFactory(ProjectManager()));
    Ref<IInterface> made = Ref<IInterface>::adopt(factory->Create());
    ASSERT_TRUE(creator->SetProject(queryAs<IProject>(made.get(), iid::Project).get()));
    for (const Row& r : rows) {
        // Declared before the image, and so destroyed after it, which keeps the sessions alive as
        // long as the image may use them.
        Ref<ICDR> disc = Ref<ICDR>::adopt(new DiscOfSessions(r.lengths));
        ASSERT_TRUE(creator->SetSource(disc.get()));
        Ref<IDiscImage> image = Ref<IDiscImage>::adopt(creator->CreateDiscImage());
        Ref<ISessionedDiscImage> sessioned = queryAs<ISessionedDiscImage>(image.get(), iid::SessionedDiscImage);
        ASSERT_TRUE(sessioned);
        ASSERT_EQ(sessioned->GetSessionCount(), std::int32_t(r.weights.size()));
        for (std::size_t i = 0; i < r.weights.size(); ++i) {
            Ref<IDiscImageVerifier> verifier = Ref<IDiscImageVerifier>::adopt(sessioned->GetVerifier(std::int32_t(i)));
            ASSERT_TRUE(verifier) << i;
            EXPECT_DOUBLE_EQ(verifier->GetWeight(), r.weights[i]) << i;
        }
        // The creator lives on past this round of the loop, so the source is taken away here and
        // not held until the next row replaces it.
        creator->SetSource(nullptr);
    }
}

} // namespace
