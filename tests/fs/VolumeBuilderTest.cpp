// The volume builder over a data project's tree: what reaches the volume, a new volume's
// re-entry, the large-file count and the flags it asks for, folder removal, links made
// again against a new base disc, and the flags provider's refusal.
#include "VolumeBuilderSupport.h"

#include "core/ErrorBoundary.h"
#include "orbx/MessageId.h"
#include "project/CDataComponent_Impl.h"

#include <gtest/gtest.h>

using namespace orbx;
using namespace fstest;

namespace {

constexpr std::uint64_t kFourGiB = 0x100000000ull;

Ref<StreamCreator> bytes(const char* text) { return Ref<StreamCreator>::adopt(new StreamCreator(std::string(text))); }
Ref<StreamCreator> zeros(std::uint64_t n) { return Ref<StreamCreator>::adopt(new StreamCreator(n)); }

ZonedTime timeOf(INode* node, std::int32_t index)
{
    ZonedTime t;
    node->GetTime(&t, index);
    return t;
}

TEST(VolumeBuilder, MirrorsFoldersFilesAndLinksWithDiscNamesAndTimes)
{
    BuilderWorld w;
    Ref<IDataComponentFolder> docs = w.folder(w.root.get(), "Docs", "DOCS");
    Ref<IDataComponentFile> a = w.file(docs.get(), "a.txt", "A.TXT", bytes("hello").get());
    Ref<IDataComponentFolder> deep = w.folder(docs.get(), "deep", "DEEP");
    w.link(deep.get(), "old", "OLD.BIN", "/Docs/a.txt");
    for (std::int32_t i = 0; i < 3; ++i)
        a->SetTime(FileTimeValue{3600'000'000'000ll * (i + 1), 130'000'000'000'000'000ull + std::uint64_t(i)}, i);
    w.attach();

    EXPECT_EQ(w.childNames(Ref<IDirectory>::adopt(w.volume->GetRootDirectory()).get()),
              (std::vector<std::string>{"DOCS"}));
    Ref<INode> file = w.at("DOCS/A.TXT");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetSize(), 5u);
    for (std::int32_t i = 0; i < 3; ++i) {
        const ZonedTime t = timeOf(file.get(), i);
        EXPECT_EQ(t.offset, 3600'000'000'000ll * (i + 1)) << i;
        EXPECT_EQ(t.utc, 130'000'000'000'000'000ull + std::uint64_t(i)) << i;
    }
    // A link named by a project path shares the file's data.
    Ref<INode> link = w.at("DOCS/DEEP/OLD.BIN");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->GetSize(), 5u);
    EXPECT_TRUE(queryAs<IFile>(link.get(), iid::File)->IsUncounted());
    EXPECT_EQ(take(w.volume->GetLabel()), "Disc Label");

    // Later changes reach the volume through the events.
    w.folder(w.root.get(), "more", "MORE");
    Ref<IDataComponentNode> node = Ref<IDataComponentNode>::adopt(w.component->FindNode(str("/Docs/a.txt").get()));
    ASSERT_TRUE(node);
    node->SetNames(str("b.txt").get(), str("B.TXT").get());
    w.component->SetLabel(str("NEWLABEL").get());
    EXPECT_TRUE(w.at("MORE"));
    EXPECT_TRUE(w.at("DOCS/B.TXT"));
    EXPECT_FALSE(w.at("DOCS/A.TXT"));
    EXPECT_EQ(take(w.volume->GetLabel()), "NEWLABEL");
}

// A link named by a project path shares the file's data wherever the file lies, also when
// the walk meets the link first.
TEST(VolumeBuilder, LinksToProjectPathsShareTheDataWhereverTheFileLies)
{
    BuilderWorld w;
    w.link(w.root.get(), "A-COPY", "A-COPY", "/Z/a.txt");
    Ref<IDataComponentFolder> z = w.folder(w.root.get(), "Z", "Z");
    w.file(z.get(), "a.txt", "A.TXT", bytes("shared").get());
    w.attach();
    Ref<INode> copy = w.at("A-COPY");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetSize(), 6u);
    EXPECT_TRUE(queryAs<IFile>(copy.get(), iid::File)->IsUncounted());
    EXPECT_EQ(w.status->count(MessageId::FileIoError), 0);
}

TEST(VolumeBuilder, ANewVolumeFromTheProviderGetsTheWholeTreeOnce)
{
    BuilderWorld w;
    Ref<IDataComponentFolder> docs = w.folder(w.root.get(), "Docs", "DOCS");
    Ref<IDataComponentFile> a = w.file(docs.get(), "a.txt", "A.TXT", bytes("abc").get());
    w.attach();
    a->SetTime(FileTimeValue{0, 5}, 0);
    Ref<CISOVolume> first = w.volume;
    CISOVolume* second = w.newVolume();

    // The next event finds another volume: the tree goes in whole, and the event itself
    // (a folder added) is entered by the walk, not twice.
    w.folder(w.root.get(), "later", "LATER");
    EXPECT_EQ(w.childNames(Ref<IDirectory>::adopt(second->GetRootDirectory()).get()),
              (std::vector<std::string>{"DOCS", "LATER"}));
    EXPECT_EQ(w.childNames(queryAs<IDirectory>(w.at("DOCS").get(), iid::Directory).get()),
              (std::vector<std::string>{"A.TXT"}));
    EXPECT_EQ(timeOf(w.at("DOCS/A.TXT").get(), 0).utc, 5u);
    // The old volume keeps what it had and hears nothing more.
    Ref<IDirectory> oldRoot = Ref<IDirectory>::adopt(first->GetRootDirectory());
    EXPECT_EQ(w.childNames(oldRoot.get()), (std::vector<std::string>{"DOCS"}));
}

// Events that the component sends while the old value is still in place go on with a new
// volume after its re-entry; the others stop there, the walk having entered them.
TEST(VolumeBuilder, AfterARebuildTheChangingEventsGoOnWithTheNewVolume)
{
    BuilderWorld w;
    Ref<IDataComponentFile> a = w.file(w.root.get(), "a", "A", bytes("a").get());
    Ref<IDataComponentFile> b = w.file(w.root.get(), "b", "B", bytes("b").get());
    w.attach();

    w.newVolume();
    a->SetTime(FileTimeValue{0, 77}, 1);
    EXPECT_EQ(timeOf(w.at("A").get(), 1).utc, 77u);

    w.newVolume();
    w.component->SetLabel(str("AFTER").get());
    EXPECT_EQ(take(w.volume->GetLabel()), "AFTER");

    w.newVolume();
    w.root->RemoveChild(b.get());
    EXPECT_EQ(w.childNames(Ref<IDirectory>::adopt(w.volume->GetRootDirectory()).get()),
              (std::vector<std::string>{"A"}));

    w.newVolume();
    a->SetNames(str("a2").get(), str("A2").get());
    EXPECT_EQ(w.childNames(Ref<IDirectory>::adopt(w.volume->GetRootDirectory()).get()),
              (std::vector<std::string>{"A2"}));
}

// A node without a disc name is named on the disc by its project name.
TEST(VolumeBuilder, ANodeWithoutADiscNameKeepsItsProjectName)
{
    BuilderWorld w;
    w.component = Ref<IDataComponent>::adopt(CDataComponent_Impl::create(manager(), nullptr, false));
    w.root = Ref<IDataComponentFolder>::adopt(w.component->GetRootFolder());
    Ref<IDataComponentFolder> folder = Ref<IDataComponentFolder>::adopt(
        w.root->CreateFolder(str("Plain Folder").get(), nullptr, str("null:").get()));
    ASSERT_TRUE(folder);
    w.attach();
    EXPECT_TRUE(w.at("Plain Folder"));
}

// A file counts as large from the threshold on. The component asks each new file of the
// flags provider (CanAddFile); beyond that the flags are applied only when the count leaves
// or returns to 0.
TEST(VolumeBuilder, TheFirstAndLastLargeFileApplyTheFlags)
{
    using Asked = std::vector<bool>;
    struct Case {
        std::uint64_t size;
        bool large;
        Asked afterFirst, afterSecond, afterRemovals;
    };
    const Case cases[] = {
        {kFourGiB, true, {true, true}, {true, true, true}, {true, true, true, false}},
        {kFourGiB - 1, false, {false}, {false, false}, {false, false}},
    };
    for (const Case& c : cases) {
        BuilderWorld w;
        w.attach();
        w.flagsAsked.clear();
        Ref<IDataComponentFile> big = w.file(w.root.get(), "big", "BIG.BIN", zeros(c.size).get(), std::int64_t(c.size));
        ASSERT_TRUE(w.at("BIG.BIN")) << c.size;
        EXPECT_EQ(w.at("BIG.BIN")->GetSize(), c.size);
        EXPECT_EQ(w.builder->HasLargeFiles(), c.large);
        EXPECT_EQ(w.flagsAsked, c.afterFirst) << c.size;
        Ref<IDataComponentFile> other =
            w.file(w.root.get(), "big2", "BIG2.BIN", zeros(c.size).get(), std::int64_t(c.size));
        EXPECT_EQ(w.flagsAsked, c.afterSecond) << c.size;
        w.root->RemoveChild(other.get());
        EXPECT_EQ(w.builder->HasLargeFiles(), c.large);
        w.root->RemoveChild(big.get());
        EXPECT_FALSE(w.builder->HasLargeFiles());
        EXPECT_EQ(w.flagsAsked, c.afterRemovals) << c.size;
    }
}

// The count is kept per node: a node whose reported size differs from its volume file's
// neither counts nor uncounts.
TEST(VolumeBuilder, TheLargeFileCountFollowsTheVolumeFilesNotTheReportedSizes)
{
    BuilderWorld w;
    w.attach();
    // Claims 4 GiB but its source cannot be opened: an empty volume file.
    Ref<IDataComponentFile> claimed = Ref<IDataComponentFile>::adopt(w.root->CreateFile(
        str("claimed").get(), str("CLAIMED").get(), str("file:///Z:/no/such/file.bin").get(), kFourGiB, nullptr));
    ASSERT_TRUE(claimed);
    EXPECT_EQ(w.at("CLAIMED")->GetSize(), 0u);
    // Reports 1 byte, and its creator delivers 4 GiB.
    Ref<IDataComponentFile> real = w.file(w.root.get(), "real", "REAL", zeros(kFourGiB).get(), 1);
    EXPECT_TRUE(w.builder->HasLargeFiles());
    w.root->RemoveChild(claimed.get());
    EXPECT_TRUE(w.builder->HasLargeFiles());
    w.root->RemoveChild(real.get());
    EXPECT_FALSE(w.builder->HasLargeFiles());
    EXPECT_EQ(w.flagsAsked.back(), false);
}

TEST(VolumeBuilder, ParameterChangesWaitWhileALargeFileIsThere)
{
    BuilderWorld w;
    w.attach();
    Ref<IProjectParams> params = Ref<IProjectParams>::adopt(w.project->GetParams());
    w.flagsAsked.clear();
    params->SetDiscTypeName(str("DVD-R").get());
    EXPECT_EQ(w.flagsAsked, (std::vector<bool>{false}));
    Ref<IDataComponentFile> big = w.file(w.root.get(), "big", "BIG", zeros(kFourGiB).get(), std::int64_t(kFourGiB));
    w.flagsAsked.clear();
    params->SetDiscTypeName(str("BD-R").get());
    params->SetDiscCategoryName(str("BD").get());
    EXPECT_TRUE(w.flagsAsked.empty());
}

TEST(VolumeBuilder, OptionBitZeroAddsStopAtReadFailureAndRebuildsFromAnEmptyRoot)
{
    BuilderWorld w;
    w.file(w.root.get(), "a", "A", bytes("x").get());
    w.attach();
    EXPECT_EQ(w.volume->GetFlags(), 0x02u);
    Ref<INode> before = w.at("A");
    EXPECT_TRUE(w.builder->SetOptions(1));
    EXPECT_EQ(w.volume->GetFlags(), 0x42u);
    Ref<INode> after = w.at("A");
    ASSERT_TRUE(after);
    EXPECT_NE(before.get(), after.get());
    EXPECT_EQ(w.childNames(Ref<IDirectory>::adopt(w.volume->GetRootDirectory()).get()),
              (std::vector<std::string>{"A"}));
}

TEST(VolumeBuilder, RemovingAFolderForgetsEveryNodeBelowIt)
{
    BuilderWorld w;
    Ref<IDataComponentFolder> top = w.folder(w.root.get(), "top", "TOP");
    Ref<IDataComponentFolder> mid = w.folder(top.get(), "mid", "MID");
    Ref<IDataComponentFile> big = w.file(mid.get(), "big", "BIG", zeros(kFourGiB).get(), std::int64_t(kFourGiB));
    Ref<IDataComponentFile> small = w.file(top.get(), "small", "SMALL", bytes("s").get());
    w.file(w.root.get(), "keep", "KEEP", bytes("k").get());
    w.attach();
    ASSERT_TRUE(w.builder->HasLargeFiles());
    Ref<IDirectory> topDirectory = queryAs<IDirectory>(w.at("TOP").get(), iid::Directory);
    Ref<IDirectory> midDirectory = queryAs<IDirectory>(w.at("TOP/MID").get(), iid::Directory);

    w.root->RemoveChild(top.get());
    EXPECT_FALSE(w.builder->HasLargeFiles());
    EXPECT_EQ(w.flagsAsked.back(), false);
    for (IDataComponentNode* n : std::initializer_list<IDataComponentNode*>{top.get(), mid.get(), big.get(), small.get()})
        EXPECT_EQ(w.builder->FindVolumeNode(n), nullptr);
    EXPECT_EQ(w.childNames(Ref<IDirectory>::adopt(w.volume->GetRootDirectory()).get()),
              (std::vector<std::string>{"KEEP"}));
    // Only the folder's own directory left its parent; what is below stays inside it.
    EXPECT_EQ(w.childNames(topDirectory.get()), (std::vector<std::string>{"MID", "SMALL"}));
    EXPECT_EQ(w.childNames(midDirectory.get()), (std::vector<std::string>{"BIG"}));
}

TEST(VolumeBuilder, ANewBaseDiscLocatorMakesOnlyTheLinksAgain)
{
    BuilderWorld w;
    Ref<IDataComponentFolder> docs = w.folder(w.root.get(), "docs", "DOCS");
    w.file(docs.get(), "a", "A", bytes("aaaa").get());
    w.link(docs.get(), "old", "OLD", "embobj:mmcdisc:/1/2/0#flat:slice(1048576,4096)");
    w.attach();
    Ref<INode> file = w.at("DOCS/A"), folder = w.at("DOCS"), link = w.at("DOCS/OLD");
    ASSERT_TRUE(file && folder && link);
    EXPECT_EQ(FileOf(link.get())->GetPresetSector(), -1);

    w.builder->SetBaseDiscLocator(str("mmcdisc:/1/2/0").get());
    EXPECT_EQ(take(w.builder->GetBaseDiscLocator()), "mmcdisc:/1/2/0");
    EXPECT_EQ(w.at("DOCS/A").get(), file.get());
    EXPECT_EQ(w.at("DOCS").get(), folder.get());
    Ref<INode> again = w.at("DOCS/OLD");
    ASSERT_TRUE(again);
    EXPECT_NE(again.get(), link.get());
    EXPECT_EQ(FileOf(again.get())->GetPresetSector(), 512);
    EXPECT_EQ(again->GetSize(), 4096u);
    EXPECT_EQ(w.childNames(queryAs<IDirectory>(folder.get(), iid::Directory).get()),
              (std::vector<std::string>{"A", "OLD"}));
}

// A flags provider that finds no file system leaves the volume's flags, throws nothing
// into the project and leaves the last error.
TEST(VolumeBuilder, ARefusedFlagsRequestKeepsTheFlagsAndSetsTheLastError)
{
    BuilderWorld w;
    w.attach();
    w.builder->SetOptions(1);
    ASSERT_EQ(w.volume->GetFlags(), 0x42u);
    w.refuse = true;
    ORBX_SetLastError(0, nullptr);
    EXPECT_TRUE(w.component->AddFilesystem(str("Joliet").get()));
    EXPECT_EQ(w.volume->GetFlags(), 0x42u);
    EXPECT_EQ(ORBX_GetLastError(), MessageId::Unknown);
    EXPECT_FALSE(w.builder->ApplyFilesystemFlags());
    // The component refuses a large file beforehand, and the tree stays as it was.
    EXPECT_FALSE(w.file(w.root.get(), "big", "BIG", zeros(kFourGiB).get(), std::int64_t(kFourGiB)));
    EXPECT_FALSE(w.at("BIG"));
    w.refuse = false;
    EXPECT_TRUE(w.builder->ApplyFilesystemFlags());
    EXPECT_EQ(w.volume->GetFlags(), 0x5Au);
}

// The component reports a removed name once it has left its list, so the flags follow.
TEST(VolumeBuilder, FileSystemNamesChangeTheFlagsOnceTheListHasChanged)
{
    BuilderWorld w;
    w.attach();
    w.component->AddFilesystem(str("ISO9660").get());
    w.component->AddFilesystem(str("Joliet").get());
    EXPECT_EQ(w.volume->GetFlags(), 0x1Au);
    w.component->RemoveFilesystem(str("Joliet").get());
    EXPECT_EQ(w.volume->GetFlags(), 0x02u);
}

TEST(VolumeBuilder, BootSettingsFollowTheElToritoComponent)
{
    BuilderWorld w;
    w.attach();
    Ref<IElToritoComponent> elTorito = Ref<IElToritoComponent>::adopt(w.project->GetElToritoComponent());
    elTorito->SetBootOptions(str("bootimage.raw:x86;noemulation;4;0;").get());
    EXPECT_TRUE(w.volume->HasBootImage());
    elTorito->SetBootOptions(str("not boot options").get());
    EXPECT_FALSE(w.volume->HasBootImage());
}

TEST(VolumeBuilder, AnswersItsThreeListenerFaces)
{
    BuilderWorld w;
    for (std::int32_t n : {0, 54, 64, 58, 183}) {
        void* p = nullptr;
        EXPECT_TRUE(w.builder->QueryInterface(n, &p)) << n;
        static_cast<IInterface*>(p)->Release();
    }
    void* p = reinterpret_cast<void*>(1);
    EXPECT_FALSE(w.builder->QueryInterface(12, &p));
    EXPECT_EQ(p, nullptr);
}

} // namespace
