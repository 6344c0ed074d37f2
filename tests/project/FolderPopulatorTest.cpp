// The folder populator on folders that the test makes on the host: names, clashes and their
// result codes, times, links into the disc being extended, walking and cancelling.
#include "DataTestSupport.h"
#include "HostTree.h"
#include "PopulatorRecorder.h"

#include "orbx/IEnum.h"
#include "orbx/InterfaceNumbers.h"
#include "fs/CISODataComponentNameConverter.h"
#include "project/CFolderPopulator.h"
#include "orbx/IFolderPopulator.h"
#include "orbx/IFilesystemCursorCreator.h"
#include "orbx/IFolderPopulatorCallback.h"
#include "orbx/IFilesystemCursor.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace projecttest;
using orbx::IDataComponentFolder;
using orbx::IDataComponentNode;
using orbx::IFilesystemObject;
using orbx::Ref;

namespace {

// The host's file times count in steps of 100 ns and the tree's in single nanoseconds. The largest
// time used here, 0x01C0000000000000, still fits into 64 bits after the multiplication.
constexpr std::uint64_t kNsPerTick = 100;

// An object that a test describes field by field.
class Described final : public orbx::IFilesystemObject {
public:
    // A null name or URI stays an empty Ref, so the getter answers null. That is a different case
    // from an empty text, and the tests use both.
    Described(const char* name, const char* uri, bool folder, std::uint64_t size = 10)
        : name_(name ? str(name) : Ref<orbx::IString>()), uri_(uri ? str(uri) : Ref<orbx::IString>()),
          folder_(folder), size_(size)
    {
    }
    // Fixed answers: these objects live on the stack of a test and are never deleted through their
    // count.
    std::int32_t AddRef() override { return 2; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t, void** out) override
    {
        *out = nullptr;
        return false;
    }
    // A temporary Ref adds a reference and detach passes it to the caller, so the member keeps its
    // own however often the name is asked for.
    orbx::IString* GetName() override { return Ref<orbx::IString>(name_.get()).detach(); }
    // Each time has a value of its own, so a mix-up shows: 0 gives 1000, 1 gives 2000 and 2 gives
    // 3000.
    orbx::FileTimeValue* GetTime(orbx::FileTimeValue* r, std::int32_t which) override
    {
        *r = {0, std::uint64_t(which + 1) * 1000};
        return r;
    }
    orbx::IString* GetURI() override { return Ref<orbx::IString>(uri_.get()).detach(); }
    std::uint64_t GetSize() override { return size_; }
    bool IsFolder() override { return folder_; }
    bool IsEnd() override { return atEnd; }
    IFilesystemObject* Clone() override { return nullptr; }

    bool atEnd = false;

private:
    Ref<orbx::IString> name_;
    Ref<orbx::IString> uri_;
    bool folder_;
    std::uint64_t size_;
};

// An empty data tree and a populator to fill it. The members are initialised in the order of their
// declaration, and root is taken from component, so component has to stay in front.
struct Fixture {
    Ref<orbx::CDataComponent_Impl> component = newDataComponent();
    Ref<IDataComponentFolder> root = adopt(component->GetRootFolder());
    Ref<orbx::CFolderPopulator> populator;
    explicit Fixture(orbx::IDataComponentNameConverter* converter = nullptr)
        : populator(adopt(new orbx::CFolderPopulator(converter)))
    {
    }
    // Takes a path with slashes below the root, such as "A1/deep.bin"; the result is null when
    // there is no such node.
    Ref<IDataComponentNode> find(const char* path) { return adopt(root->FindNodeExact(str(path).get())); }
};

orbx::FileTimeValue timeOf(IDataComponentNode* node, std::int32_t index)
{
    orbx::FileTimeValue v{};
    node->GetTime(&v, index);
    return v;
}

TEST(FolderPopulator, PopulateRecursiveCopiesAHostTreeFolderByFolder)
{
    HostTree host;
    host.folder(L"tree");
    host.file(L"tree\\a.txt", 3, 0x01C0000000000000ull, 0x01B0000000000000ull);
    host.folder(L"tree\\A1");
    host.file(L"tree\\A1\\deep.bin", 4000);
    host.folder(L"tree\\B2");
    host.folder(L"tree\\B2\\empty");
    Fixture f;
    Recorder r;
    ASSERT_TRUE(f.populator->PopulateFromURI(f.root.get(), host.url(L"tree\\*").get(), &r, orbx::PopulateRecursive));

    EXPECT_EQ(childNames(f.root.get()), (std::vector<std::string>{"a.txt", "A1", "B2"}));
    EXPECT_EQ(f.find("A1/deep.bin")->GetSize(), 4000);
    EXPECT_EQ(f.find("a.txt")->GetSize(), 3);
    // Kind 0 is a folder; further down 1 stands for a file and 2 for a link.
    EXPECT_EQ(f.find("B2/empty")->GetKind(), 0);
    EXPECT_EQ(take(f.find("a.txt")->GetSource()), text(host.url(L"tree\\a.txt").get()));
    // Without a converter the converted name is the name.
    EXPECT_EQ(take(f.find("A1/deep.bin")->GetConvertedName()), "deep.bin");
    EXPECT_EQ(timeOf(f.find("a.txt").get(), 0).utc, 0x01C0000000000000ull * kNsPerTick);

    // Every entry of a folder before its sub-folders, the last one pushed first.
    std::vector<std::string> entered;
    for (const std::string& line : r.log)
        if (line.rfind("enter ", 0) == 0)
            entered.push_back(line);
    // Sub-folders wait on a stack. A1 is pushed and then B2, so B2 comes off first, and its own
    // sub-folder "empty" is entered before A1 gets its turn.
    EXPECT_EQ(entered, (std::vector<std::string>{"enter /", "enter /B2", "enter /B2/empty", "enter /A1"}));
    EXPECT_EQ(r.log.front(), "begin");
    EXPECT_EQ(r.log.back(), "end");
    // Five entries in all: a.txt, A1, A1/deep.bin, B2 and B2/empty.
    EXPECT_EQ(r.codes, (std::vector<std::uint32_t>(5, orbx::PopulateResultAdded)));
}

TEST(FolderPopulator, ASecondRunMergesTheFoldersAndReplacesTheFiles)
{
    HostTree host;
    host.file(L"top.txt", 2);
    host.folder(L"sub");
    host.file(L"sub\\inner.txt", 7);
    Fixture f;
    ASSERT_TRUE(f.populator->PopulateFromURI(f.root.get(), host.url(L"*").get(), nullptr, orbx::PopulateRecursive));
    // Held across the second run, so that a new node could not turn up at the same address and
    // pass for the old one.
    Ref<IDataComponentNode> sub = f.find("sub");
    Recorder r;
    ASSERT_TRUE(f.populator->PopulateFromURI(f.root.get(), host.url(L"*").get(), &r, orbx::PopulateRecursive));
    // top.txt, sub and sub/inner.txt. The merged folder is reported with the same code as the
    // replaced files.
    EXPECT_EQ(r.codes, (std::vector<std::uint32_t>(3, orbx::PopulateResultReplaced)));
    EXPECT_EQ(f.find("sub").get(), sub.get()) << "the folder is merged into, not replaced";
    EXPECT_EQ(childNames(orbx::queryAs<IDataComponentFolder>(sub.get(), orbx::iid::DataComponentFolder).get()),
              std::vector<std::string>{"inner.txt"});
    EXPECT_EQ(f.find("sub/inner.txt")->GetSize(), 7);
}

// Another project's tree is a file system too: its cursor fills this one, sub-folders included.
TEST(FolderPopulator, ADataTreesCursorFillsAnotherTree)
{
    Fixture from;
    auto docs = addFolder(from.root.get(), "docs");
    addFile(docs.get(), "a.txt", 11);
    addLink(from.root.get(), "l");
    // The root folder itself can make a cursor over its entries, so no host folder is needed as a
    // source.
    auto creator = orbx::queryAs<orbx::IFilesystemCursorCreator>(from.root.get(), orbx::iid::FilesystemCursorCreator);
    auto cursor = adopt(creator->CreateCursor(str("*").get()));
    Fixture to;
    ASSERT_TRUE(to.populator->Populate(to.root.get(), cursor.get(), nullptr, orbx::PopulateRecursive));
    EXPECT_EQ(childNames(to.root.get()), (std::vector<std::string>{"docs", "l"}));
    EXPECT_EQ(to.find("docs/a.txt")->GetSize(), 11);
    EXPECT_EQ(to.find("l")->GetKind(), 1) << "without PopulateAsLinks every non-folder becomes a file";
}

TEST(FolderPopulator, ReportOnlyReportsTheTopEntriesAndAddsNothing)
{
    HostTree host;
    host.file(L"one", 1);
    host.folder(L"sub");
    host.file(L"sub\\two", 2);
    Fixture f;
    Recorder r;
    EXPECT_TRUE(f.populator->PopulateFromURI(f.root.get(), host.url(L"*").get(), &r,
                                             orbx::PopulateRecursive | orbx::PopulateReportOnly));
    // One code each for "one" and "sub". Despite PopulateRecursive, sub/two is not reported, since
    // no sub-folder is entered.
    EXPECT_EQ(r.codes, (std::vector<std::uint32_t>{5, 5}));
    EXPECT_TRUE(childNames(f.root.get()).empty());
}

// Each case puts a node named "same" in place and then adds a host file of that name. In the
// table, code 1 means that the existing node was kept and code 3 that it was replaced.
TEST(FolderPopulator, ClashesFollowTheFlagsAndTheCallback)
{
    HostTree host;
    host.file(L"same", 5, 0x01C0000000000000ull, 0x01B0000000000000ull);
    struct Case {
        const char* what;
        std::uint32_t flags;
        bool existingIsFolder;
        bool withCallback;
        bool answer;
        std::uint32_t code;
        bool replaced;
        bool asked;
    };
    // PopulateAskAlways wins over PopulateKeepExisting, and without it a keep flag that applies
    // decides before the callback is asked. With no keep flag that applies, the callback decides,
    // and without a callback the node is replaced.
    const Case cases[] = {
        {"keep existing, callback not asked", orbx::PopulateKeepExisting, false, true, true, 1, false, false},
        {"ask always overrides keep", orbx::PopulateKeepExisting | orbx::PopulateAskAlways, false, true, true, 3, true, true},
        {"the callback's no is final", 0, false, true, false, 1, false, true},
        {"replace without a callback", 0, false, false, false, 3, true, false},
        {"keep files", orbx::PopulateKeepFiles, false, true, true, 1, false, false},
        {"keep folders spares files", orbx::PopulateKeepFolders, false, true, true, 3, true, true},
        {"keep the other kind", orbx::PopulateKeepOtherKind, true, true, true, 1, false, false},
        {"a file takes a folder's place", 0, true, true, true, 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // Both branches are turned into the same Ref type, which takes a reference of its own
        // before the temporary goes. The existing file has size 77 and the host's 5, so the size
        // tells which of them is in the tree.
        Ref<IDataComponentNode> existing = c.existingIsFolder
                                               ? Ref<IDataComponentNode>(addFolder(f.root.get(), "same").get())
                                               : Ref<IDataComponentNode>(addFile(f.root.get(), "same", 77).get());
        Recorder r;
        r.replaceAnswer = c.answer;
        auto node = adopt(f.populator->AddURI(f.root.get(), host.url(L"same").get(), c.withCallback ? &r : nullptr,
                                              c.flags));
        Ref<IDataComponentNode> now = f.find("same");
        ASSERT_TRUE(now);
        // Kept or replaced, there is one node of that name afterwards, never two side by side.
        EXPECT_EQ(childNames(f.root.get()).size(), 1u);
        if (c.replaced) {
            EXPECT_EQ(node.get(), now.get());
            // The old node is still held by the test, so its address cannot have been used again
            // for the new one.
            EXPECT_NE(now.get(), existing.get());
            EXPECT_EQ(now->GetSize(), 5);
            EXPECT_EQ(now->GetKind(), 1);
            EXPECT_EQ(timeOf(now.get(), 0).utc, 0x01C0000000000000ull * kNsPerTick);
        } else {
            // The caller gets null when the existing node stays, not a reference to that node.
            EXPECT_FALSE(node);
            EXPECT_EQ(now.get(), existing.get());
        }
        if (!c.withCallback)
            continue;
        EXPECT_EQ(r.codes, std::vector<std::uint32_t>{c.code});
        // The line names the new object first and the existing node second; here both have the
        // same name.
        bool asked = std::find(r.log.begin(), r.log.end(), "ask same same") != r.log.end();
        EXPECT_EQ(asked, c.asked);
        // A kept node is reported with the object made from it.
        if (!c.replaced) {
            EXPECT_NE(std::find(r.log.begin(), r.log.end(), "done same same same 1"), r.log.end());
        }
    }
}

TEST(FolderPopulator, AFileTakingAFoldersPlaceKeepsItsOwnCreationTime)
{
    Fixture f;
    addFolder(f.root.get(), "x");
    Described object("x", "file:///C:/x", false);  // times 1000, 2000, 3000
    // In the first round a folder is in the way, in the second the file that the first round made.
    // Only time 1 tells them apart: it must differ from the object's 2000 after the folder and
    // equal it after the file.
    for (bool replaced : {true, false}) {
        Ref<IDataComponentNode> node = adopt(f.populator->AddObject(f.root.get(), &object, nullptr, 0));
        ASSERT_TRUE(node);
        EXPECT_EQ(node->GetKind(), 1);
        EXPECT_EQ(timeOf(node.get(), 0).utc, 1000u);
        EXPECT_EQ(timeOf(node.get(), 2).utc, 3000u);
        // Replacing a file (the second round) copies every time.
        EXPECT_EQ(timeOf(node.get(), 1).utc == 2000u, !replaced);
    }
}

TEST(FolderPopulator, AnEmptyFolderMergesIntoAFolderOfItsNameOrIsAddedFromNull)
{
    Fixture f;
    auto kept = addFolder(f.root.get(), "docs");
    kept->SetSource(str("file:///C:/docs").get(), 0);
    Recorder r;
    // "DOCS" finds "docs" even without a converter, as case is ignored unless PopulateExactCase is
    // given. The folder that was there comes back with its own name and source.
    Ref<IDataComponentNode> merged = adopt(f.populator->AddEmptyFolder(f.root.get(), str("DOCS").get(), &r, 0));
    EXPECT_EQ(merged.get(), static_cast<IDataComponentNode*>(kept.get()));
    EXPECT_EQ(take(kept->GetSource()), "file:///C:/docs");
    EXPECT_EQ(childNames(f.root.get()), std::vector<std::string>{"docs"});

    Ref<IDataComponentNode> added = adopt(f.populator->AddEmptyFolder(f.root.get(), str("new").get(), &r, 0));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->GetKind(), 0);
    EXPECT_EQ(take(added->GetSource()), "null:");
    // 3 for the merge into the existing folder, 4 for the new one.
    EXPECT_EQ(r.codes, (std::vector<std::uint32_t>{3, 4}));
    // Each call is a run of its own with begin and end. The callback is asked before the merge,
    // but not for the new folder, which clashes with nothing.
    EXPECT_EQ(r.log, (Log{"begin", "enter /", "ask DOCS docs", "done docs DOCS docs 3", "end", "begin", "enter /", "done new new null 4", "end"}));
}

TEST(FolderPopulator, WithAConverterNamesClashIgnoringCaseUnlessExactCaseIsAsked)
{
    orbx::Ref<orbx::IDataComponentNameConverter> converter = adopt<orbx::IDataComponentNameConverter>(
        new orbx::CISODataComponentNameConverter(0x0001));
    for (bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact case" : "ignoring case");
        Fixture f(converter.get());
        Recorder r;
        Described first("Readme.txt", "file:///C:/a/Readme.txt", false);
        Described second("README.TXT", "file:///C:/b/README.TXT", false);
        std::uint32_t flags = orbx::PopulateKeepExisting | (exact ? orbx::PopulateExactCase : 0u);
        // The returned reference is dropped at once; the tree holds the node. For a kept node the
        // result is null, and there is nothing to drop.
        adopt(f.populator->AddObject(f.root.get(), &first, &r, flags));
        adopt(f.populator->AddObject(f.root.get(), &second, &r, flags));
        if (!exact) {
            // Ignoring case, the second name clashes with the first and PopulateKeepExisting
            // leaves it out: 4 for added, then 1 for kept.
            EXPECT_EQ(r.codes, (std::vector<std::uint32_t>{4, 1}));
            EXPECT_EQ(childNames(f.root.get()).size(), 1u);
            continue;
        }
        EXPECT_EQ(r.codes, (std::vector<std::uint32_t>{4, 4}));
        auto a = f.find("Readme.txt");
        auto b = f.find("README.TXT");
        ASSERT_TRUE(a && b);
        // Both nodes are in the tree now, but the converter must still give them different
        // converted names.
        EXPECT_NE(take(a->GetConvertedName()), take(b->GetConvertedName()));
    }
}

// A converter whose namespace hands out one name again and again, or nothing after the
// first: a clash on that name must not hold the populator up.
class StuckConverter final : public orbx::IDataComponentNameConverter {
public:
    // Counted for real and deleted with its last reference, unlike the converter around it,
    // because CreateNamespace hands a new object to the caller each time.
    class Space final : public orbx::IDataComponentNamespace {
    public:
        explicit Space(bool runsDry) : runsDry_(runsDry) {}
        std::int32_t AddRef() override { return ++count_; }
        std::int32_t Release() override
        {
            if (--count_)
                return count_;
            delete this;
            return 0;
        }
        bool QueryInterface(std::int32_t, void** out) override
        {
            *out = nullptr;
            return false;
        }
        void Reserve(orbx::IString*) override {}
        // Never offers a way out of a clash: it repeats "SAME" for ever or, when it runs dry,
        // gives it once and null from then on. Code that asks until a name is free would loop here
        // in the first case.
        orbx::IString* MakeName(orbx::IString*, bool) override
        {
            ++calls;
            return runsDry_ && calls > 1 ? nullptr : str("SAME").detach();
        }
        void DeletingDestructor(std::uint32_t) override { delete this; }
        int calls = 0;

    private:
        bool runsDry_;
        std::int32_t count_ = 1;
    };
    explicit StuckConverter(bool runsDry) : runsDry_(runsDry) {}
    // The converter lives on the test's stack, so its count is fixed and nothing deletes it.
    std::int32_t AddRef() override { return 2; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t, void** out) override
    {
        *out = nullptr;
        return false;
    }
    // Every namespace starts with its own count of calls, so one that runs dry still gives its
    // first name.
    orbx::IDataComponentNamespace* CreateNamespace() override { return new Space(runsDry_); }
    orbx::IString* ConvertName(orbx::IString*, bool) override { return str("SAME").detach(); }
    void DeletingDestructor(std::uint32_t) override {}

private:
    bool runsDry_;
};

TEST(FolderPopulator, ANamespaceWithoutAFreeNameLeavesTheObjectOut)
{
    for (bool runsDry : {false, true}) {
        // Declared before the fixture and so destroyed after it, since the populator in the
        // fixture is made with a pointer to this object.
        StuckConverter converter(runsDry);
        Fixture f(&converter);
        addFile(f.root.get(), "other");
        // Makes sure that "other" does not already hold the converted name, so the clash comes
        // from "taken" alone.
        ASSERT_TRUE(f.root->FindNodeByConvertedName(str("SAME").get()) == nullptr);
        // CreateFile returns a reference that is not needed here. Releasing it leaves the node to
        // the tree.
        f.root->CreateFile(str("taken").get(), str("SAME").get(), str("null:").get(), 1, nullptr)->Release();
        Recorder r;
        Described object("new", "file:///C:/new", false);
        EXPECT_FALSE(adopt(f.populator->AddObject(f.root.get(), &object, &r, 0)));
        // The object would need the converted name "SAME" too. With no other to be had, it is
        // reported as invalid and the tree stays as it was.
        EXPECT_EQ(r.codes, std::vector<std::uint32_t>{orbx::PopulateResultInvalid});
        EXPECT_EQ(childNames(f.root.get()), (std::vector<std::string>{"other", "taken"}));
    }
}

// The first three objects each lack one thing that a node needs; the last has everything, but says
// that it stands at the end. All four are reported to the callback and none is added.
TEST(FolderPopulator, ObjectsWithoutNameUriOrEntryAreInvalid)
{
    Fixture f;
    Recorder r;
    Described noName(nullptr, "file:///C:/x", false);
    Described emptyName("", "file:///C:/x", false);
    Described noUri("x", nullptr, false);
    Described ended("x", "file:///C:/x", false);
    ended.atEnd = true;
    for (Described* o : {&noName, &emptyName, &noUri, &ended})
        EXPECT_FALSE(adopt(f.populator->AddObject(f.root.get(), o, &r, 0)));
    EXPECT_EQ(r.codes, (std::vector<std::uint32_t>(4, orbx::PopulateResultInvalid)));
    EXPECT_TRUE(childNames(f.root.get()).empty());
    // A URI that leads to no object gives null from AddURI and false from PopulateFromURI.
    EXPECT_FALSE(adopt(f.populator->AddURI(f.root.get(), str("nosuch:thing").get(), &r, 0)));
    EXPECT_FALSE(f.populator->PopulateFromURI(f.root.get(), str("nosuch:thing").get(), &r, 0));
}

TEST(FolderPopulator, LinksIntoTheBaseDiscAreRebuiltOthersKeepTheirUri)
{
    struct Case {
        const char* uri;
        const char* source;
    };
    // The first link shows the rebuilding, as BaseDisc comes back in lower case. The other three
    // must come back letter for letter, among them one into a disc file of its own and one with a
    // mode9 part.
    const Case cases[] = {
        {"embobj:BaseDisc:mode2form1#fs@0:/iso9660/A.TXT", "embobj:basedisc:mode2form1#fs@0:/iso9660/A.TXT"},
        {"embobj:basedisc:#flat:slice(0,2048)", "embobj:basedisc:#flat:slice(0,2048)"},
        {"embobj:file:///C:/x.iso#flat:slice(0,2048)", "embobj:file:///C:/x.iso#flat:slice(0,2048)"},
        {"embobj:basedisc:mode9#flat:slice(0,2048)", "embobj:basedisc:mode9#flat:slice(0,2048)"},
    };
    for (const Case& c : cases) {
        Fixture f;
        Described object("a.txt", c.uri, false, 2048);
        auto node = adopt(f.populator->AddObject(f.root.get(), &object, nullptr, orbx::PopulateAsLinks));
        ASSERT_TRUE(node) << c.uri;
        // PopulateAsLinks makes a link of the object and not a file; the size is still the one the
        // object gives.
        EXPECT_EQ(node->GetKind(), 2);
        EXPECT_EQ(node->GetSize(), 2048);
        EXPECT_EQ(take(node->GetSource()), c.source);
    }
}

TEST(FolderPopulator, ACancelStopsTheWalkAndStillEnds)
{
    HostTree host;
    host.file(L"a", 1);
    host.file(L"b", 1);
    host.folder(L"c");
    host.file(L"c\\d", 1);
    Fixture f;
    Recorder r;
    // The first question comes before the root folder, the second before its first entry,
    // the third before the second.
    r.cancelAt = 3;
    EXPECT_FALSE(f.populator->PopulateFromURI(f.root.get(), host.url(L"*").get(), &r, orbx::PopulateRecursive));
    // What was added before the cancel stays; nothing is rolled back. That it is "a" rests on the
    // host listing a before b.
    EXPECT_EQ(childNames(f.root.get()), std::vector<std::string>{"a"});
    EXPECT_EQ(r.log.back(), "end");
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "end"), 1);

    // Cancelled before the single object, AddObject adds nothing and does not end.
    Recorder early;
    early.cancelAt = 1;
    EXPECT_FALSE(adopt(f.populator->AddURI(f.root.get(), host.url(L"b").get(), &early, 0)));
    EXPECT_EQ(early.log, (Log{"begin", "enter /"}));
}

// A cursor over made-up folders, as a cursor of another maker would give them: every folder
// lists the same rows again, down to a depth, so that a walk that never checks its path still
// ends.
class FolderRows final : public orbx::IFilesystemCursor {
public:
    struct Row {
        const char* name;
        const char* uri;
    };
    // rows is copied first and moved from afterwards. This holds because rows_ is declared before
    // inner_, and members are initialised in that order; with the two swapped, rows_ would be
    // copied from an emptied vector.
    FolderRows(std::vector<Row> rows, int depth) : rows_(rows), inner_(std::move(rows)), depth_(depth) {}
    // A folder's children list the inner rows (and so do theirs).
    FolderRows(std::vector<Row> rows, std::vector<Row> inner, int depth)
        : rows_(std::move(rows)), inner_(std::move(inner)), depth_(depth)
    {
    }

    std::int32_t AddRef() override { return ++count_; }
    std::int32_t Release() override
    {
        // The object deletes itself with its last reference. The destructor is private, so it can
        // be made only with new and not on the stack.
        if (--count_ > 0)
            return count_;
        delete this;
        return 0;
    }
    bool QueryInterface(std::int32_t, void** out) override
    {
        *out = nullptr;
        return false;
    }
    orbx::IString* GetName() override { return current() ? str(rows_[at_].name).detach() : nullptr; }
    orbx::FileTimeValue* GetTime(orbx::FileTimeValue* r, std::int32_t) override
    {
        *r = {};
        return r;
    }
    orbx::IString* GetURI() override { return current() ? str(rows_[at_].uri).detach() : nullptr; }
    std::uint64_t GetSize() override { return 0; }
    bool IsFolder() override { return current(); }
    // Also true before the first Next, when no row is current yet.
    bool IsEnd() override { return !current(); }
    IFilesystemObject* Clone() override { return nullptr; }
    bool Reset() override
    {
        at_ = kBefore;
        return true;
    }
    orbx::IFilesystemCursor* OpenChildren() override
    {
        // Each level hands on one less. With depth 1 the children can be listed, but they have
        // depth 0 and open nothing themselves.
        return current() && depth_ > 0 ? new FolderRows(inner_, depth_ - 1) : nullptr;
    }
    bool Next() override
    {
        // With two rows the position goes from before the first to 0, 1 and 2, and at 2 the answer
        // is false.
        at_ = at_ == kBefore ? 0 : at_ + 1;
        return current();
    }
    void Close() override {}

private:
    ~FolderRows() = default;
    static constexpr std::size_t kBefore = ~std::size_t(0);
    // kBefore is the largest value of the type, so this one comparison rules out both the place
    // before the first row and those past the last.
    bool current() const { return at_ < rows_.size(); }

    std::int32_t count_ = 1;
    std::vector<Row> rows_;
    std::vector<Row> inner_;
    int depth_;
    std::size_t at_ = kBefore;
};

// The folder at the names' path below folder; null when one is missing or no folder.
Ref<IDataComponentFolder> folderAt(IDataComponentFolder* folder, const std::vector<const char*>& names)
{
    // Takes a reference of its own, so the result can be returned like any other; with no names it
    // is the given folder itself.
    Ref<IDataComponentFolder> at(folder);
    for (const char* name : names) {
        Ref<IDataComponentNode> next = adopt(at->FindNodeExact(str(name).get()));
        if (!next)
            return {};
        // The folder's reference is taken while next still holds the node; next gives its own up
        // at the end of each round.
        at = orbx::queryAs<IDataComponentFolder>(next.get(), orbx::iid::DataComponentFolder);
        if (!at)
            return {};
    }
    return at;
}

TEST(FolderPopulator, AFolderOnItsOwnPathIsAddedButNotEnteredAndTheWalkFails)
{
    // Every folder lists x and y again: each is entered once on a path, and where it comes
    // back it is added without its entries.
    Fixture f;
    Recorder r;
    Ref<orbx::IFilesystemCursor> cursor =
        adopt<orbx::IFilesystemCursor>(new FolderRows({{"x", "mem:/x"}, {"y", "mem:/y"}}, 40));
    // False, although the walk went on to the end and added everything that the table below
    // expects.
    EXPECT_FALSE(f.populator->Populate(f.root.get(), cursor.get(), &r, orbx::PopulateRecursive));
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "end"), 1);
    const std::vector<std::string> both{"x", "y"}, none;
    // The children are references to both and none, so these two have to be declared before the
    // table and outlive it.
    struct Expected {
        std::vector<const char*> path;
        // /x/x has the URI of its parent and stays empty. /x/y is new on its path and is entered,
        // but x and y below it are both on that path already, so they stay empty.
        const std::vector<std::string>& children;
    } tree[] = {
        {{}, both},         {{"x"}, both},      {{"x", "x"}, none}, {{"x", "y"}, both},
        {{"x", "y", "x"}, none}, {{"x", "y", "y"}, none}, {{"y", "x"}, both}, {{"y", "y"}, none},
    };
    for (const Expected& e : tree) {
        std::string path;
        for (const char* name : e.path)
            path += std::string("/") + name;
        SCOPED_TRACE(path);
        Ref<IDataComponentFolder> folder = folderAt(f.root.get(), e.path);
        ASSERT_TRUE(folder);
        EXPECT_EQ(childNames(folder.get()), e.children);
    }

    // The same URI in two places that do not hold each other is walked in both.
    Fixture g;
    Ref<orbx::IFilesystemCursor> shared =
        adopt<orbx::IFilesystemCursor>(new FolderRows({{"a", "mem:/shared"}, {"b", "mem:/shared"}},
                                                      {{"c", "mem:/shared/c"}, {"d", "mem:/shared/d"}}, 1));
    EXPECT_TRUE(g.populator->Populate(g.root.get(), shared.get(), nullptr, orbx::PopulateRecursive));
    for (const char* name : {"a", "b"}) {
        SCOPED_TRACE(name);
        Ref<IDataComponentFolder> folder = folderAt(g.root.get(), {name});
        ASSERT_TRUE(folder);
        EXPECT_EQ(childNames(folder.get()), (std::vector<std::string>{"c", "d"}));
    }
}

TEST(FolderPopulator, FindExistingGivesTheClashingNodeAndTheNameOfTheLookup)
{
    Fixture f;
    auto existing = addFile(f.root.get(), "Name");
    Described object("NAME", "file:///C:/NAME", false);
    orbx::IString* name = nullptr;
    // The name comes back through the last argument as a reference that the test has to release,
    // which take does before the variable is used again.
    auto found = adopt(f.populator->FindExisting(f.root.get(), &object, 0, &name));
    EXPECT_EQ(found.get(), static_cast<IDataComponentNode*>(existing.get()));
    EXPECT_EQ(take(name), "NAME");  // the clashing node's converted name
    // With exact case "NAME" no longer finds "Name", but the name that was looked up is still
    // handed out.
    EXPECT_FALSE(adopt(f.populator->FindExisting(f.root.get(), &object, orbx::PopulateExactCase, &name)));
    EXPECT_EQ(take(name), "NAME");
    // Looks for "other" in place of the object's own name, which would have clashed. The last
    // argument may be null when the name is not wanted.
    auto renamed = adopt(f.populator->FindExistingAs(f.root.get(), str("other").get(), &object, 0, nullptr));
    EXPECT_FALSE(renamed);
}

} // namespace
