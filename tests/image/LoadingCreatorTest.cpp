// The loading image creator: which projects it takes, how it follows the project's
// disc-image component, what it makes of the images its serializer loads (the discs that
// fit, the disc type it judges them by, the description for the option filters, the sizes)
// and how it refuses a disc. A serializer of the test's own hands out images built from
// session descriptors; the library's own ISO reader loads a genisoimage image.
#include "ImageTestSupport.h"
#include "tests/support/DiscFakes.h"

#include "core/CInterface_Impl.h"
#include "orbx/IEnum.h"
#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "orbx/IAcceptableDiscTypes.h"
#include "orbx/IFileFormat.h"
#include "orbx/IURLSerializer.h"
#include "image/CLoadingDiscImageCreator.h"
#include "image/CSessionData_Impl.h"
#include "image/CSessionedDiscImage_Impl.h"
#include "orbx/IDiscImageCreatorFactory.h"
#include "orbx/ISessionDescriptor.h"
#include "orbx/IDiscImageComponent.h"
#include "orbx/IDiscImageProject.h"
#include "orbx/IFactory.h"
#include "orbx/IProject.h"
#include "orbx/ProjectExports.h"
#include "project/ProjectFactories.h"
#include "core/ProjectGlobals.h"
#include "core/ProjectManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace orbx;
using imagetest::Track;
using orbxtest::RecordingStatusDevice;
using orbxtest::typedDisc;

namespace {

constexpr std::int32_t kImageProgress = 8;
// TableSerializer::Load refuses this id whatever the URL, so a load can be made to fail for an
// image that is in the table.
constexpr const char* kUnloadable = "format.the.serializer.cannot.load";

// Works only while ProjectManager() is set. A string passed as str(x).get() is held by the
// temporary Ref until the end of that statement, so a callee that needs it longer has to take its
// own reference.
Ref<IString> str(const char* s) { return Ref<IString>::adopt(ProjectManager()->CreateString(s, -1)); }

class Format final : public CInterface_Impl<IFileFormat, iid::FileFormat> {
public:
    explicit Format(const char* id) : id_(id) {}
    IString* GetName() override { return str(id_.c_str()).detach(); }
    IString* GetId() override { return str(id_.c_str()).detach(); }
    IEnum* GetExtensions() override { return nullptr; }
    void DeletingDestructor(std::uint32_t flags) override
    {
        if (flags & 1)
            delete this;
    }

private:
    std::string id_;
};

// What an image of the test serializer holds: per session its tracks, and the recorded disc
// type and category names (empty: none).
struct ImageSpec {
    std::vector<std::vector<Track>> sessions;
    std::string typeName = {}, categoryName = {};
};

// Turns each track list into a descriptor with read mode 4 and 2048-byte blocks, wraps it in
// session data and adds it in the order of the spec. An empty track list still adds a session.
Ref<CSessionedDiscImage_Impl> build(const ImageSpec& spec)
{
    Ref<CSessionedDiscImage_Impl> image = Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl);
    for (const std::vector<Track>& tracks : spec.sessions) {
        Ref<CSessionDesc_Impl> desc = imagetest::descriptor(4, 2048, tracks);
        Ref<CSessionData_Impl> data = Ref<CSessionData_Impl>::adopt(new CSessionData_Impl(desc.get(), nullptr));
        image->AddSession(data.get(), nullptr);
    }
    // An empty name is not set at all, so the image stays untyped and the creator has to choose a
    // disc type itself.
    if (!spec.typeName.empty())
        image->SetDiscTypeName(str(spec.typeName.c_str()).get());
    if (!spec.categoryName.empty())
        image->SetDiscCategoryName(str(spec.categoryName.c_str()).get());
    return image;
}

// Loads the image of a URL from its table; refuses one format and the URLs it does not know.
// Every call goes to the shared log, which outlives the serializer.
struct LoadLog {
    std::vector<std::pair<std::string, std::string>> calls;  // URL, format id ("" none)
};

class TableSerializer final : public CInterface_Impl<IURLSerializer, iid::URLSerializer> {
public:
    TableSerializer(std::map<std::string, ImageSpec> images, std::shared_ptr<LoadLog> log)
        : images_(std::move(images)), log_(std::move(log))
    {
    }
    IEnum* GetSaveFormats(IInterface*) override { return nullptr; }
    IEnum* GetLoadFormats(std::int32_t) override { return nullptr; }
    IFileFormat* FindFormat(IString*) override { return nullptr; }
    // Claims every URL, so a refusal can come only from Load and shows up in the log.
    double CanLoad(IString*, IString*) override { return 1.0; }
    double CanSave(IInterface*, IString*, IString*) override { return 0.0; }
    IInterface* Load(IString* url, std::int32_t interfaceNumber, IString* formatId, IStatusDevice*) override
    {
        const std::string u = url ? url->GetA() : "";
        const std::string f = formatId ? formatId->GetA() : "";
        // Logged before the lookup, so refused loads count as well; tests rely on that when they
        // count calls. A null URL or format is recorded as an empty string.
        log_->calls.emplace_back(u, f);
        auto found = images_.find(u);
        if (f == kUnloadable || found == images_.end())
            return nullptr;
        Ref<CSessionedDiscImage_Impl> image = build(found->second);
        // QueryInterface leaves a reference of its own in out, which keeps the image alive when
        // the local Ref lets go on return. An interface the image does not offer yields null, like
        // an unknown URL.
        void* out = nullptr;
        image->QueryInterface(interfaceNumber, &out);
        return static_cast<IInterface*>(out);
    }
    bool Save(IInterface*, IString*, IString*, IStatusDevice*) override { return false; }

private:
    std::map<std::string, ImageSpec> images_;
    std::shared_ptr<LoadLog> log_;
};

// Track lists its fields as mode, pregap, start, length, so the arguments change places here:
// mode1(12400, 1000) is {1, 150, 12400, 1000} with the default sector format 8 and control 4.
Track mode1(std::int32_t start, std::int32_t length, std::int32_t pregap = 150) { return {1, pregap, start, length}; }
Track audio(std::int32_t start, std::int32_t length) { return {3, 150, start, length, -3, 0}; }

// Each LoadingCreator test gets a copy of this table in its serializer, and LoadedImages also
// reads its expected counts from it with at(), so a row's URL must have an entry here. The large
// images hold 1,000,000 blocks of 2048 bytes, about 2 GB: more than a CD takes, less than a
// single-layer DVD.
const std::map<std::string, ImageSpec> kImages{
    {"mode1.img", {{{mode1(0, 1000)}}}},
    {"audio.img", {{{audio(0, 1000), audio(1000, 1000)}}}},
    {"mixed.img", {{{mode1(0, 1000), audio(1000, 1000)}}}},
    {"notracks.img", {{{}}}},
    // The second session behind the first one's lead-out and its own lead-in.
    {"twosessions.img", {{{mode1(0, 1000)}, {mode1(12400, 1000)}}}},
    {"large.img", {{{mode1(0, 1'000'000)}}}},
    {"largeaudio.img", {{{audio(0, 1'000'000)}}}},
    {"typed.img", {{{mode1(0, 1000)}}, "DVD+R", "DVD"}},
};

class LoadingCreator : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come first: str() and the project factory below take their manager from
        // ProjectManager().
        ProjectManager() = imagetest::manager().get();
        creator = Ref<CLoadingDiscImageCreator>::adopt(CLoadingDiscImageCreator::create(recorded.get()));
        ASSERT_TRUE(creator);
        Ref<IURLSerializer> table = Ref<IURLSerializer>::adopt(new TableSerializer(kImages, log));
        // The local reference ends with SetUp; from there on the serializer lives by the creator's
        // own reference.
        creator->SetURLSerializer(table.get());
        Ref<IFactory> factory = Ref<IFactory>::adopt(CreateDiscImageProjectFactory(ProjectManager()));
        Ref<IInterface> made = Ref<IInterface>::adopt(factory->Create());
        Ref<IDiscImageProject> imageProject = queryAs<IDiscImageProject>(made.get(), iid::DiscImageProject);
        ASSERT_TRUE(imageProject);
        project = queryAs<IProject>(made.get(), iid::Project);
        component = Ref<IDiscImageComponent>::adopt(imageProject->GetDiscImageComponent());
        ASSERT_TRUE(project && component);
    }
    void TearDown() override
    {
        // Fixture members would otherwise be released by the destructor, which runs after
        // TearDown, when ProjectManager() is already null.
        creator.reset();
        component.reset();
        project.reset();
        ProjectManager() = nullptr;
    }

    // The project names the file; the creator follows it.
    void follow(const char* url, const char* format = nullptr)
    {
        // URL and format are in place before SetProject, so the first load sees both. On a
        // component the creator already follows, each setter causes a load of its own.
        component->SetImageURL(str(url).get());
        if (format)
            component->SetImageFormat(Ref<IFileFormat>::adopt(new Format(format)).get());
        creator->SetProject(project.get());
    }
    bool takes(const char* type, bool blank = true)
    {
        Ref<IAcceptableDiscTypes> list = Ref<IAcceptableDiscTypes>::adopt(creator->GetAcceptableDiscTypes());
        return list && list->AcceptsDiscType(str(type).get(), blank);
    }

    std::shared_ptr<LoadLog> log = std::make_shared<LoadLog>();
    Ref<RecordingStatusDevice> recorded = Ref<RecordingStatusDevice>::adopt(new RecordingStatusDevice);
    Ref<CLoadingDiscImageCreator> creator;
    Ref<IProject> project;
    Ref<IDiscImageComponent> component;
};

TEST_F(LoadingCreator, AProjectWithoutADiscImageComponentIsNotTaken)
{
    Ref<IFactory> factory = Ref<IFactory>::adopt(CreateCopyDiscProjectFactory(ProjectManager()));
    Ref<IInterface> made = Ref<IInterface>::adopt(factory->Create());
    Ref<IProject> copy = queryAs<IProject>(made.get(), iid::Project);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(creator->AcceptsProject(copy.get()));
    EXPECT_FALSE(creator->AcceptsProject(nullptr));
    EXPECT_TRUE(creator->AcceptsProject(project.get()));

    // Sets the project the creator has just refused. It must then act as if it had none: no image,
    // no filter provider and not a single call to the serializer.
    creator->SetProject(copy.get());
    EXPECT_EQ(creator->CreateDiscImage(), nullptr);
    EXPECT_FALSE(creator->IsEnabled());
    EXPECT_EQ(creator->GetOptionsFilterProvider(nullptr, 1), nullptr);
    EXPECT_TRUE(log->calls.empty()) << "nothing to load";
}

TEST_F(LoadingCreator, AFormatTheSerializerCannotLoadLeavesTheDefaultMasks)
{
    follow("mode1.img", kUnloadable);
    // follow() has already tried the load once and recorded its progress; clearing leaves the pair
    // from CreateDiscImage alone. That pair ends at 100 even though the load fails.
    recorded->progress.clear();
    EXPECT_EQ(creator->CreateDiscImage(), nullptr);
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected{{kImageProgress, 0}, {kImageProgress, 100}};
    EXPECT_EQ(recorded->progress, expected);
    EXPECT_EQ(log->calls.back(), (std::pair<std::string, std::string>{"mode1.img", kUnloadable}));
    EXPECT_FALSE(creator->IsEnabled());
    EXPECT_EQ(creator->GetImageSizeInBlocks(), 0);
    EXPECT_EQ(creator->GetImageSizeInBytes(), 0);
    // The default masks: any blank writable disc, and a DVD that can be erased.
    Ref<ICDR> blankCdR = typedDisc({1, true, true});
    Ref<ICDR> writtenDvdRw = typedDisc({7, false, false});
    // Same flags as the disc above with type 1 in place of 7, so the type alone decides between
    // the two results.
    Ref<ICDR> writtenCdR = typedDisc({1, false, false});
    EXPECT_TRUE(creator->CheckTarget(blankCdR.get()));
    EXPECT_TRUE(creator->CheckTarget(writtenDvdRw.get()));
    EXPECT_FALSE(creator->CheckTarget(writtenCdR.get()));
}

struct ImageRow {
    const char* name;
    const char* url;
    // 1 stands for Mode 1 tracks, 0 for audio, -1 for both kinds in one image and -2 for an image
    // without tracks.
    std::int32_t trackKind;
    std::int32_t discType;  // the type the image is judged by
    // Expected answers for blank discs of the types DVD-RW and DVD-RW (RO). They can differ: the
    // image without tracks fits the first and not the second.
    bool dvdRwTakesIt, dvdRwRoTakesIt;
    bool cdRTakesIt;
};

class LoadedImages : public LoadingCreator, public ::testing::WithParamInterface<ImageRow> {};

TEST_P(LoadedImages, AreDescribedAndFindTheirDiscs)
{
    const ImageRow& row = GetParam();
    follow(row.url);
    ASSERT_TRUE(creator->HoldsImage());
    EXPECT_TRUE(creator->IsEnabled());
    EXPECT_EQ(creator->GetImageDiscType(), row.discType);
    const BuildParameters* p = creator->GetBuildParameters();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(static_cast<std::int32_t>(p->trackKind), row.trackKind);
    const ImageSpec& spec = kImages.at(row.url);
    std::int32_t tracks = 0;
    // Counts come from the spec, not the row, so they follow changes to kImages. mixed.img gives 1
    // session and 2 tracks, twosessions.img 2 and 2, notracks.img 1 and 0.
    for (const auto& s : spec.sessions)
        tracks += std::int32_t(s.size());
    EXPECT_EQ(p->newSessions, std::int32_t(spec.sessions.size()));
    EXPECT_EQ(p->newTracks, tracks);
    EXPECT_TRUE(p->preferSessionAtOnce);
    EXPECT_FALSE(p->eraseJob);
    EXPECT_EQ(takes("DVD-RW"), row.dvdRwTakesIt);
    EXPECT_EQ(takes("DVD-RW (RO)"), row.dvdRwRoTakesIt);
    EXPECT_EQ(takes("CD-R"), row.cdRTakesIt);
    EXPECT_FALSE(takes("CD-R", false)) << "a write-once disc must be blank";
    EXPECT_FALSE(takes("DVD-ROM")) << "only writable types";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LoadedImages,
    ::testing::Values(ImageRow{"UntypedMode1Cd", "mode1.img", 1, 1, true, true, true},
                      ImageRow{"TwoSessions", "twosessions.img", 1, 1, false, false, true},
                      ImageRow{"Audio", "audio.img", 0, 1, false, false, true},
                      ImageRow{"Mixed", "mixed.img", -1, 1, false, false, true},
                      ImageRow{"NoTracks", "notracks.img", -2, 1, true, false, true},
                      // Too large for a CD: any category, the first writable type that holds it.
                      ImageRow{"LargeUntypedMode1", "large.img", 1, 4, true, true, false},
                      // Audio keeps to CD; none is large enough, so the first CD type.
                      ImageRow{"LargeAudio", "largeaudio.img", 0, 1, false, false, false},
                      ImageRow{"TypedDvdPlusR", "typed.img", 1, 6, true, true, true}),
    [](const auto& info) { return info.param.name; });

struct TargetRow {
    const char* name;
    orbxtest::DiscState disc;
    std::int32_t message;  // 0: accepted
};

class LoadingTargets : public LoadingCreator, public ::testing::WithParamInterface<TargetRow> {};

TEST_P(LoadingTargets, AreRefusedWithTheDiscType)
{
    const TargetRow& row = GetParam();
    follow("audio.img");
    Ref<ICDR> disc = typedDisc(row.disc);
    // Loading the image may have left an error or messages behind. Clearing both makes sure that
    // what is read below comes from CheckTarget.
    ORBX_SetLastError(0, nullptr);
    recorded->messages.clear();
    EXPECT_EQ(creator->CheckTarget(disc.get()), row.message == 0);
    if (row.message == 0) {
        EXPECT_TRUE(recorded->messages.empty());
        return;
    }
    // A refusal is reported once, and the same number arrives twice: as the message's id and as
    // the library's last error. Both DT fields name the type of the refused disc, not the one the
    // image wants.
    ASSERT_EQ(recorded->messages.size(), 1u);
    EXPECT_EQ(recorded->messages[0].context1, 31);
    EXPECT_EQ(recorded->messages[0].context2, 1);
    EXPECT_EQ(recorded->messages[0].id, row.message);
    EXPECT_EQ(recorded->messages[0].placeholderDT, row.disc.type);
    EXPECT_EQ(recorded->messages[0].bareDT, row.disc.type);
    EXPECT_EQ(ORBX_GetLastError(), row.message);
}

// audio.img keeps to CD, so the type is what refuses the DVD discs: both are blank and still get
// -82. Among the type 1 discs the flags decide: blank is accepted, {1, false, false} gives -77 and
// {1, false, true} gives -78.
INSTANTIATE_TEST_SUITE_P(Rows, LoadingTargets,
                         ::testing::Values(TargetRow{"BlankCdR", {1, true, true, 0, true}, 0},
                                           TargetRow{"BlankDvdPlusRw", {8, true, true, 0, true}, -82},
                                           TargetRow{"CompleteCdR", {1, false, false}, -77},
                                           TargetRow{"BlankDvdPlusR", {6, true, true, 0, true}, -82},
                                           TargetRow{"AppendableCdR", {1, false, true, 0, true}, -78}),
                         [](const auto& info) { return info.param.name; });

TEST_F(LoadingCreator, ChangingTheFormatReloadsBeforeTheChangeReturns)
{
    follow("mode1.img");
    ASSERT_TRUE(creator->HoldsImage());
    // Taken after follow(), which has already loaded the image, so that the differences below
    // count only the reloads.
    const std::size_t loads = log->calls.size();

    // The serializer logs the refused load too, which is why the count rises here. The old image
    // must be gone afterwards, not kept as a fallback.
    component->SetImageFormat(Ref<IFileFormat>::adopt(new Format(kUnloadable)).get());
    EXPECT_EQ(log->calls.size(), loads + 1);
    EXPECT_FALSE(creator->HoldsImage()) << "the new format cannot be loaded";
    EXPECT_FALSE(creator->IsEnabled());

    component->SetImageFormat(Ref<IFileFormat>::adopt(new Format("fileformat.table")).get());
    EXPECT_EQ(log->calls.size(), loads + 2);
    EXPECT_EQ(log->calls.back().second, "fileformat.table");
    EXPECT_TRUE(creator->HoldsImage());
    EXPECT_TRUE(creator->IsEnabled());

    component->SetImageURL(str("twosessions.img").get());
    EXPECT_EQ(log->calls.back().first, "twosessions.img");
    EXPECT_FALSE(takes("DVD-RW")) << "the masks follow the new image";

    // Once the creator follows another project, the old component's changes reach it no more.
    Ref<IFactory> factory = Ref<IFactory>::adopt(CreateDiscImageProjectFactory(ProjectManager()));
    Ref<IInterface> other = Ref<IInterface>::adopt(factory->Create());
    creator->SetProject(queryAs<IProject>(other.get(), iid::Project).get());
    // Counted after the switch, as taking the new project may itself load something.
    const std::size_t after = log->calls.size();
    component->SetImageURL(str("mode1.img").get());
    EXPECT_EQ(log->calls.size(), after);
}

TEST_F(LoadingCreator, SizesLoadTheImageAgainAndCountItsBlocks)
{
    follow("twosessions.img");
    const std::size_t loads = log->calls.size();
    // The last session's end; every track with its pregap in 2048-byte blocks.
    EXPECT_EQ(creator->GetImageSizeInBlocks(), 13400);
    // The block count above runs to the end of the last session, 12400 + 1000 = 13400, and so
    // includes the gap between the sessions. The bytes leave the gap out: 2 tracks of 1150 blocks
    // are 4710400 bytes. Each of the two queries costs a load.
    EXPECT_EQ(creator->GetImageSizeInBytes(), 2 * (1000 + 150) * 2048);
    EXPECT_EQ(log->calls.size(), loads + 2);
    EXPECT_EQ(creator->BlocksToBytes(100), 0);
    EXPECT_FALSE(creator->NeedsImageFile(nullptr));
}

TEST_F(LoadingCreator, KeepsItsOwnReferenceOnTheSerializerItIsGiven)
{
    auto other = std::make_shared<LoadLog>();
    Ref<IURLSerializer> mine = Ref<IURLSerializer>::adopt(new TableSerializer(kImages, other));
    creator->SetURLSerializer(mine.get());
    EXPECT_EQ(Ref<IURLSerializer>::adopt(creator->GetURLSerializer()).get(), mine.get());
    // The test gives up its reference here, so the load below would reach a destroyed object if
    // the creator had kept only the pointer.
    mine.reset();
    follow("mode1.img");
    Ref<IDiscImage> image = Ref<IDiscImage>::adopt(creator->CreateDiscImage());
    EXPECT_TRUE(image);
    EXPECT_FALSE(other->calls.empty()) << "loaded through the serializer it was given";
}

TEST_F(LoadingCreator, AnswersItsFacesAndOnlyImageKindOne)
{
    for (std::int32_t n : {0, 76, 81}) {
        void* face = nullptr;
        EXPECT_TRUE(creator->QueryInterface(n, &face)) << n;
        // A void pointer may be cast back only to the type it was made from. These three numbers
        // share one face, while the listener further down has to go through
        // IDiscImageComponentListener. A successful query also adds a reference, which the test
        // must give back.
        EXPECT_EQ(face, static_cast<ILoadingDiscImageCreator*>(creator.get())) << n;
        if (face)
            static_cast<ILoadingDiscImageCreator*>(face)->Release();
    }
    void* listener = nullptr;
    ASSERT_TRUE(creator->QueryInterface(iid::DiscImageComponentListener, &listener));
    EXPECT_EQ(listener, static_cast<IDiscImageComponentListener*>(creator.get()));
    static_cast<IDiscImageComponentListener*>(listener)->Release();
    // Starts out non-null, so the check after the failed query proves that the output is cleared
    // and not just left alone.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_FALSE(creator->QueryInterface(iid::SourceDiscImageCreator, &none));
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(creator->SetImageKind(1));
    EXPECT_FALSE(creator->SetImageKind(0));
    EXPECT_FALSE(creator->SetImageKind(2));
}

// The project family set up as a host does: the library's own serializers and the creator
// registry.
class LoadingCreatorWithTheLibrarysSerializers : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ORBX_Project_SetManager(imagetest::manager().get())); }
    // Runs after the test body, whose local references to projects and creators are gone by then.
    // gtest calls it even when SetUp fails.
    void TearDown() override { ReleaseProjectGlobals(); }

    // Takes one of the library's exported create functions and asks it for the IProject face, so
    // one helper serves the different project kinds. A failed call is recorded without ending the
    // test.
    Ref<IProject> created(bool (*make)(std::int32_t, void**))
    {
        void* out = nullptr;
        EXPECT_TRUE(make(iid::Project, &out));
        return Ref<IProject>::adopt(static_cast<IProject*>(out));
    }
};

TEST_F(LoadingCreatorWithTheLibrarysSerializers, AGenisoimageIsoIsOneSessionOfOneMode1Track)
{
    if (std::string(ORBX_MAINROAD_ISO).empty())
        GTEST_SKIP() << "no genisoimage";
    const std::filesystem::path iso = std::string("Z:") + ORBX_MAINROAD_ISO;
    const std::uintmax_t bytes = std::filesystem::file_size(iso);
    Ref<IProject> p = created(ORBX_Project_CreateDiscImageProject);
    Ref<IDiscImageProject> imageProject = queryAs<IDiscImageProject>(p.get(), iid::DiscImageProject);
    ASSERT_TRUE(imageProject);
    Ref<IDiscImageComponent> component = Ref<IDiscImageComponent>::adopt(imageProject->GetDiscImageComponent());
    Ref<IString> path = str(iso.string().c_str());
    component->SetImageURL(Ref<IString>::adopt(ProjectManager()->PathToFileUrl(path.get())).get());

    // No status device and no SetURLSerializer here: the creator has to work with the serializer
    // the library provides.
    Ref<CLoadingDiscImageCreator> creator = Ref<CLoadingDiscImageCreator>::adopt(CLoadingDiscImageCreator::create(nullptr));
    ASSERT_TRUE(creator);
    ASSERT_TRUE(creator->AcceptsProject(p.get()));
    creator->SetProject(p.get());
    Ref<IDiscImage> image = Ref<IDiscImage>::adopt(creator->CreateDiscImage());
    Ref<ISessionedDiscImage> sessioned = queryAs<ISessionedDiscImage>(image.get(), iid::SessionedDiscImage);
    ASSERT_TRUE(sessioned);
    ASSERT_EQ(sessioned->GetSessionCount(), 1);
    Ref<ISessionData> data = Ref<ISessionData>::adopt(sessioned->GetSessionData(0));
    Ref<ISessionDescriptor> desc = Ref<ISessionDescriptor>::adopt(data->GetDescriptor());
    ASSERT_EQ(desc->GetTrackCount(), 1);
    EXPECT_EQ(desc->GetTrackMode(0), 1);
    EXPECT_EQ(desc->GetPregap(0), 150);
    EXPECT_EQ(desc->GetTrackStart(0), 0);
    // The track covers the whole file in 2048-byte blocks: a file of 1,024,000 bytes has 500.
    EXPECT_EQ(std::uintmax_t(desc->GetTrackLength(0)), bytes / 2048);
    EXPECT_EQ(static_cast<std::int32_t>(creator->GetBuildParameters()->trackKind), 1);
    EXPECT_EQ(creator->GetImageDiscType(), 1) << "an untyped Mode 1 image that fits a CD";
}

TEST_F(LoadingCreatorWithTheLibrarysSerializers, TheRegistryHandsEachProjectKindItsCreator)
{
    void* out = nullptr;
    ASSERT_TRUE(ORBX_Project_GetGlobalDiscImageCreatorFactory(iid::MultiDiscImageCreatorFactory, &out));
    Ref<IDiscImageCreatorFactory> registry = Ref<IDiscImageCreatorFactory>::adopt(static_cast<IDiscImageCreatorFactory*>(out));
    struct Row {
        const char* kind;
        bool (*make)(std::int32_t, void**);
        // The interface the created object must answer to. Copy and dump projects share one, while
        // the erase project is asked just for the common IDiscImageCreator.
        std::int32_t face;
    } rows[] = {
        {"copy", ORBX_Project_CreateCopyProject, iid::CopyDiscImageCreator},
        {"disc image", ORBX_Project_CreateDiscImageProject, iid::LoadingDiscImageCreator},
        {"dump", ORBX_Project_CreateDumpDiscImageProject, iid::CopyDiscImageCreator},
        {"erase", ORBX_Project_CreateEraseProject, iid::DiscImageCreator},
    };
    for (const Row& r : rows) {
        Ref<IProject> p = created(r.make);
        // No SetProject follows: Create must return a creator that already holds the project, as
        // the GetProject check shows.
        Ref<IDiscImageCreator> creator = Ref<IDiscImageCreator>::adopt(registry->Create(p.get(), nullptr));
        ASSERT_TRUE(creator) << r.kind;
        EXPECT_TRUE(queryAs<IInterface>(creator.get(), r.face)) << r.kind;
        EXPECT_TRUE(creator->AcceptsProject(p.get())) << r.kind;
        EXPECT_EQ(Ref<IProject>::adopt(creator->GetProject()).get(), p.get()) << r.kind;
    }
    // The dump project's creator refuses every target; the copy project's does not.
    Ref<IDiscImageCreator> dump =
        Ref<IDiscImageCreator>::adopt(registry->Create(created(ORBX_Project_CreateDumpDiscImageProject).get(), nullptr));
    // Both answers are true without a disc, whereas the loading creator says false to
    // NeedsImageFile(nullptr).
    EXPECT_TRUE(dump->NeedsImageFile(nullptr));
    EXPECT_TRUE(dump->NeedsErase(nullptr));
}

} // namespace
