// The data tree: ordering of name-ordered and insertion-ordered folders, creating, refusing,
// renaming and removing children, sources and sizes, times, and the parent link that a folder
// clears when it lets a child go.
#include "DataTestSupport.h"

#include "orbx/IEnum.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "project/CDataNode.h"
#include "project/TDataNode.h"

#include <windows.h>

#include <gtest/gtest.h>

using namespace projecttest;
using orbx::IDataComponentFolder;
using orbx::Ref;

namespace {

// A component with its root folder, built fresh by nearly every test here. The component is
// declared first because members are initialised in the order of declaration and the root is asked
// from it. Destruction runs the other way, so the root reference goes before the component.
struct Tree {
    Ref<orbx::CDataComponent_Impl> component;
    Ref<IDataComponentFolder> root;
    explicit Tree(bool nameOrdered = true)
        : component(newDataComponent(nameOrdered)), root(adopt(component->GetRootFolder())) {}
};

// Walks the children in the folder's own order and adopts what Next returns, so the references
// taken on the way are released again at the end of each turn. Mask 0 does not select by kind:
// files, folders and links are all listed.
std::vector<std::string> convertedNames(IDataComponentFolder* folder)
{
    std::vector<std::string> names;
    Ref<orbx::IEnum> e = adopt(folder->EnumChildren(0));
    while (e->HasMore()) {
        auto node = adopt(static_cast<orbx::IDataComponentNode*>(e->Next(orbx::iid::DataComponentNode)));
        names.push_back(take(node->GetConvertedName()));
    }
    return names;
}

TEST(DataTree, NameOrderFoldsOnlyAsciiLettersAndPutsPrefixesFirst)
{
    struct Case {
        std::vector<const char*> added;
        std::vector<std::string> listed;
    };
    // The last row shows that digits are compared as characters: "1" is a prefix of "10", and '1'
    // sorts before '9', so "10" stands ahead of "9".
    const Case cases[] = {
        {{"BA", "B_x", "B"}, {"B", "BA", "B_x"}},         // '_' (0x5F) after the capitals
        {{"b_", "bz", "b"}, {"b", "bz", "b_"}},           // 'z' folds to 'Z' (0x5A), before '_'
        {{"abc", "ab", "a"}, {"a", "ab", "abc"}},
        {{"\xc3\xa4", "z", "A"}, {"A", "z", "\xc3\xa4"}},  // nothing beyond a-z is folded
        {{"10", "9", "1"}, {"1", "10", "9"}},
    };
    // A new tree for each row, so that children of an earlier row cannot appear in the listing.
    for (const Case& c : cases) {
        Tree t;
        for (const char* name : c.added)
            ASSERT_TRUE(addFile(t.root.get(), name));
        EXPECT_EQ(childNames(t.root.get()), c.listed) << c.added[0];
    }
}

// "A" and "a" fold to the same key. Which of them comes first is left open, but "b" must follow
// both, and a second walk must give the same order as the first.
TEST(DataTree, EqualKeysStandTogetherInAFixedOrder)
{
    Tree t;
    addFile(t.root.get(), "b");
    addFile(t.root.get(), "A");
    addFile(t.root.get(), "a");
    auto names = childNames(t.root.get());
    // Stops the test here if a child is missing, since the next lines index up to names[2].
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[2], "b");
    EXPECT_TRUE((names[0] == "A" && names[1] == "a") || (names[0] == "a" && names[1] == "A"));
    EXPECT_EQ(childNames(t.root.get()), names) << "the order of equal keys does not change";
}

// Names and converted names are chosen to sort in opposite ways: b/1 and a/2. By name the order is
// a, b, by converted name it is b, a. A lookup by converted name that relied on the name order
// would therefore search a list running 2, 1.
TEST(DataTree, ConvertedNameListHasItsOwnOrder)
{
    Tree t;
    auto s = [](const char* x) { return str(x); };
    // The returned reference is dropped at once; the folder's own reference keeps the file in the
    // tree. The temporary strings live until the end of the full expression, so their pointers
    // hold during the call.
    t.root->CreateFile(s("b").get(), s("1").get(), s("null:").get(), 0, nullptr)->Release();
    t.root->CreateFile(s("a").get(), s("2").get(), s("null:").get(), 0, nullptr)->Release();
    EXPECT_EQ(nameOf(t.root->FindNodeByConvertedName(s("1").get())), "b");
    EXPECT_EQ(childNames(t.root.get()), (std::vector<std::string>{"a", "b"}));
}

TEST(DataTree, InsertionOrderedFolderKeepsTheOrderOfAdding)
{
    Tree t(false);
    for (const char* name : {"z", "B", "a", "A"})
        addFile(t.root.get(), name);
    auto sub = addFolder(t.root.get(), "m");
    EXPECT_EQ(childNames(t.root.get()), (std::vector<std::string>{"z", "B", "a", "A", "m"}));
    // "a" and "A" both convert to "A", and both stay: a repeated converted name is neither refused
    // nor merged.
    EXPECT_EQ(convertedNames(t.root.get()), (std::vector<std::string>{"Z", "B", "A", "A", "M"}));
    // Folders made inside inherit the order.
    for (const char* name : {"y", "x"})
        addFile(sub.get(), name);
    // In a name-ordered folder this would be x, y.
    EXPECT_EQ(childNames(sub.get()), (std::vector<std::string>{"y", "x"}));
    // A converted name is optional here.
    auto plain = adopt(t.root->CreateFile(str("n").get(), nullptr, str("null:").get(), 0, nullptr));
    ASSERT_TRUE(plain);
    // The missing converted name stays null and is not filled in from the name. A name-ordered
    // folder refuses the same call, as the next test shows.
    EXPECT_EQ(plain->GetConvertedName(), nullptr);
}

TEST(DataTree, NameOrderedChildNeedsEveryText)
{
    Tree t;
    auto n = str("n"), s = str("null:");
    // Clears the error first, so that the negative value read below must come from the refused
    // call.
    ORBX_SetLastError(0, nullptr);
    EXPECT_EQ(t.root->CreateFile(n.get(), nullptr, s.get(), 0, nullptr), nullptr);
    EXPECT_LT(ORBX_GetLastError(), 0);
    // The three calls leave out a different text each: the converted name above, then the name,
    // then the source.
    EXPECT_EQ(t.root->CreateFolder(nullptr, n.get(), s.get()), nullptr);
    EXPECT_EQ(t.root->CreateLink(n.get(), n.get(), nullptr, 0), nullptr);
    // A refused call leaves no half-made child behind.
    EXPECT_TRUE(childNames(t.root.get()).empty());
}

TEST(DataTree, RefusedFileIsDestroyedAndFoldersAndLinksAreNotAsked)
{
    Log log;
    // Log and listeners are declared before the tree, so they are destroyed after it and are still
    // there should the component call them while it goes.
    DataListener yes("Y", &log), no("N", &log), later("Z", &log);
    no.addFileAnswer = false;
    Tree t;
    t.component->AddListener(&yes);
    t.component->AddListener(&no);
    t.component->AddListener(&later);
    FakeProject attached;
    // Listeners are asked in the order they were added, and the first refusal ends the asking: Y
    // agrees, N refuses, Z is not asked. No "file+" entry follows, not even for Y.
    auto file = adopt(t.root->CreateFile(str("f").get(), str("F").get(), str("null:").get(), 3, &attached));
    EXPECT_EQ(file.get(), nullptr);
    // The count starts at 1 and would stay at 2 if the refused file or its hold on the object were
    // leaked.
    EXPECT_EQ(attached.count, 1) << "the refused file was destroyed with its attached object";
    EXPECT_TRUE(addFolder(t.root.get(), "d"));
    EXPECT_TRUE(addLink(t.root.get(), "l"));
    // N refuses files only, so the folder and the link go in and are reported to the three
    // listeners, Z included.
    EXPECT_EQ(childNames(t.root.get()), (std::vector<std::string>{"d", "l"}));
    EXPECT_EQ(log, (Log{"attach Y", "attach N", "attach Z", "canadd f orphan Y", "canadd f orphan N",
                        "folder+ d Y", "folder+ d N", "folder+ d Z", "link+ l Y", "link+ l N", "link+ l Z"}));
    for (DataListener* l : {&yes, &no, &later})
        t.component->RemoveListener(l);
}

TEST(DataTree, FolderHoldsOneReferencePerChild)
{
    Tree t;
    auto file = addFile(t.root.get(), "f");
    // AddRef returns the new count, which is how the test reads it; the Release after it restores
    // the balance.
    EXPECT_EQ(file->AddRef(), 3) << "the caller's, the folder's, and this one";
    file->Release();
    t.root->RemoveChild(file.get());
    // Removal gave up the folder's reference, which leaves the caller's and the one just added.
    EXPECT_EQ(file->AddRef(), 2);
    file->Release();
}

TEST(DataTree, RenameMovesTheChildAndReportsTheOldNames)
{
    Log log;
    DataListener l("L", &log);
    Tree t;
    auto a = addFile(t.root.get(), "a");
    addFile(t.root.get(), "m");
    // Reads the count without changing it, by adding a reference and giving it back.
    auto count = [&] { std::int32_t n = a->AddRef(); a->Release(); return n; };
    std::int32_t before = count();
    // Attached only after the children exist, so that the log holds the renames and no additions.
    t.component->AddListener(&l);
    EXPECT_TRUE(a->SetNames(str("z").get(), str("Z").get()));
    // The new name changes the child's place from before "m" to after it, so the folder has to
    // take it out of its lists and insert it again.
    EXPECT_EQ(childNames(t.root.get()), (std::vector<std::string>{"m", "z"}));
    // Taking the child out and putting it back must neither lose nor add a reference.
    EXPECT_EQ(count(), before);
    // The lookups must follow the move too: the new name is found and the old one is not.
    EXPECT_EQ(nameOf(t.root->FindNodeExact(str("z").get())), "z");
    EXPECT_EQ(t.root->FindNode(str("a").get()), nullptr);
    // The root renames and moves nothing.
    EXPECT_TRUE(t.root->SetNames(str("R").get(), str("R").get()));
    // The root's name is not part of any path, so renaming it leaves its own path at "/".
    EXPECT_EQ(take(t.root->GetPath()), "/");
    // A child of a name-ordered folder cannot lose its name. The refusal comes without a report,
    // as the log below shows.
    EXPECT_FALSE(a->SetNames(nullptr, str("Z").get()));
    // The event passes the old names as arguments, while the node itself already answers the new
    // one.
    EXPECT_EQ(log, (Log{"attach L", "renamed a/A -> z L", "renamed Root/Root -> R L"}));
    t.component->RemoveListener(&l);
}

TEST(DataTree, RemovedChildIsReportedBeforeItGoesAndLosesItsParent)
{
    Log log;
    DataListener l("L", &log);
    Tree t;
    auto docs = addFolder(t.root.get(), "docs");
    auto file = addFile(docs.get(), "a.txt");
    t.component->AddListener(&l);
    docs->RemoveChild(file.get());
    docs->RemoveChild(file.get());  // no longer a child: nothing
    t.root->RemoveChild(docs.get());
    // The second removal of the file adds no entry, and neither does removing docs add one for
    // anything but docs itself.
    EXPECT_EQ(log, (Log{"attach L", "removed a.txt from docs L", "removed docs from Root L"}));
    EXPECT_EQ(file->GetParent(), nullptr);
    // Without a parent, the path is a slash and the node's own name.
    EXPECT_EQ(take(file->GetPath()), "/a.txt");
    // A removed node can still be renamed; there is no parent list to reorder.
    EXPECT_TRUE(file->SetNames(str("b.txt").get(), str("B.TXT").get()));
    EXPECT_EQ(take(file->GetPath()), "/b.txt");
    EXPECT_TRUE(childNames(docs.get()).empty());
    t.component->RemoveListener(&l);
}

// Unlike in the test before, the file is never removed from its folder; the folder itself goes
// while the test still holds the file.
TEST(DataTree, ChildrenOfADestroyedFolderLoseTheirParent)
{
    Tree t;
    auto docs = addFolder(t.root.get(), "docs");
    auto file = addFile(docs.get(), "a.txt");
    t.root->RemoveChild(docs.get());
    docs.reset();  // the last reference: the folder goes
    // The dying folder must clear the link in its children. Otherwise GetParent and GetPath would
    // follow a pointer to freed memory.
    EXPECT_EQ(file->GetParent(), nullptr);
    EXPECT_EQ(take(file->GetPath()), "/a.txt");
}

TEST(DataTree, RemoveChildIgnoresForeignNodes)
{
    Tree t, other;
    auto mine = addFile(t.root.get(), "x");
    // Both nodes are called "x", so a removal that matched by name would take out the wrong one.
    auto theirs = addFile(other.root.get(), "x");
    t.root->RemoveChild(theirs.get());
    // Implements the node interface outside the library. Its QueryInterface refuses every number,
    // so the library cannot get a node object of its own from it and must not assume that there is
    // one.
    struct Stranger final : orbx::IDataComponentNode {
        // The counts are constants because the object is a local variable: no Release may ever
        // delete it.
        std::int32_t AddRef() override { return 2; }
        std::int32_t Release() override { return 1; }
        bool QueryInterface(std::int32_t, void** out) override { *out = nullptr; return false; }
        bool SetNames(orbx::IString*, orbx::IString*) override { return false; }
        orbx::IString* GetName() override { return nullptr; }
        orbx::IString* GetConvertedName() override { return nullptr; }
        void GetTime(orbx::FileTimeValue*, std::int32_t) override {}
        void SetTime(orbx::FileTimeValue, std::int32_t) override {}
        void SetSize(std::int64_t) override {}
        std::int64_t GetSize() override { return 0; }
        orbx::IString* GetSource() override { return nullptr; }
        orbx::IDataComponentFolder* GetParent() override { return nullptr; }
        orbx::IString* GetPath() override { return nullptr; }
        std::int32_t GetKind() override { return 1; }
        orbx::IDataComponent* GetComponent() override { return nullptr; }
    } stranger;
    t.root->RemoveChild(&stranger);
    t.root->RemoveChild(nullptr);
    EXPECT_EQ(childNames(t.root.get()), (std::vector<std::string>{"x"}));
    EXPECT_EQ(childNames(other.root.get()), (std::vector<std::string>{"x"}));
}

TEST(DataTree, NodeAnswersItsOwnObjectForMinusOne)
{
    Tree t;
    auto file = addFile(t.root.get(), "f");
    Ref<orbx::CDataNode> self;
    // The query hands out the implementing object rather than an interface, with a reference that
    // the Ref then owns.
    ASSERT_TRUE(file->QueryInterface(orbx::kDataNodeSelf, self.out()));
    // Going back from the object to its interface must give the very pointer that was asked.
    EXPECT_EQ(static_cast<void*>(self->nodeFace()), static_cast<orbx::IDataComponentNode*>(file.get()));
    struct Expect {
        std::int32_t number;
        bool file, folder, link;
    };
    auto folder = addFolder(t.root.get(), "d");
    auto link = addLink(t.root.get(), "l");
    // Numbers 0 and 60 are answered by all three kinds, 61 by the folder, 62 by the file, 63 by
    // the link, and 59 by none.
    for (Expect e : {Expect{0, true, true, true}, Expect{60, true, true, true}, Expect{61, false, true, false},
                     Expect{62, true, false, false}, Expect{63, false, false, true}, Expect{59, false, false, false}}) {
        void* out = nullptr;
        // The three calls share one out pointer, so only their answers are used; the references
        // are released through the nodes themselves.
        bool got[3] = {file->QueryInterface(e.number, &out), folder->QueryInterface(e.number, &out),
                       link->QueryInterface(e.number, &out)};
        bool want[3] = {e.file, e.folder, e.link};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(got[i], want[i]) << e.number << " " << i;
            // The casts bring the three interfaces to their common base, since the conditional
            // operator needs one type.
            orbx::IDataComponentNode* n = i == 0 ? static_cast<orbx::IDataComponentNode*>(file.get())
                                        : i == 1 ? static_cast<orbx::IDataComponentNode*>(folder.get())
                                                 : static_cast<orbx::IDataComponentNode*>(link.get());
            // A successful query added a reference, which would otherwise keep the node alive
            // after the test.
            if (got[i])
                n->Release();
        }
    }
    EXPECT_EQ(file->GetKind(), 1);
    EXPECT_EQ(folder->GetKind(), 0);
    EXPECT_EQ(link->GetKind(), 2);
    EXPECT_EQ(link->GetSize(), 7);
}

TEST(DataTree, NegativeSizeIsReadFromTheSource)
{
    // Declared before the tree, so the files are removed only after the tree is gone.
    TempDir dir;
    Tree t;
    struct Case {
        const char* name;
        orbx::Ref<orbx::IString> url;
        std::int64_t given, size;
    };
    // A negative size asks for the length of the source, and -5 shows that this is not tied to -1.
    // A source that gives no length yields 0 and the file is still created. The 77 stands although
    // the file on disk has 10 bytes.
    Case cases[] = {
        {"file", dir.fileUrl(L"data.bin", 12345), -1, 12345},
        {"unopenable", str("file:///Z:/no/such/file.bin"), -1, 0},
        {"null source", str("null:"), -5, 0},
        {"given size kept", dir.fileUrl(L"other.bin", 10), 77, 77},
    };
    for (const Case& c : cases) {
        auto f = adopt(t.root->CreateFile(str(c.name).get(), str(c.name).get(), c.url.get(), c.given, nullptr));
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(f->GetSize(), c.size) << c.name;
        EXPECT_EQ(take(f->GetSource()), text(c.url.get())) << c.name;
    }
}

TEST(DataTree, FolderSourceChangesSilentlyWithoutBitZero)
{
    TempDir dir;
    Log log;
    DataListener l("L", &log);
    Tree t;
    auto d = addFolder(t.root.get(), "d");
    t.component->AddListener(&l);
    auto url = dir.fileUrl(L"twelve.bin", 12);
    // With flags 0 the new source is stored, but the size is not read and nobody is told.
    d->SetSource(url.get(), 0);
    EXPECT_EQ(take(d->GetSource()), text(url.get()));
    EXPECT_EQ(d->GetSize(), 0);
    // The same URL again, now with bit 0: the size is read from the file and the change is
    // reported. Old and new URL are equal in the log because the silent call had already stored
    // it.
    d->SetSource(url.get(), 1);
    EXPECT_EQ(d->GetSize(), 12);
    d->SetSource(str("null:").get(), 3);
    EXPECT_EQ(d->GetSize(), 12) << "a source that cannot be opened keeps a size that is not negative";
    EXPECT_EQ(log, (Log{"attach L", "source 1 " + text(url.get()) + " 0 -> " + text(url.get()) + " 12 L",
                        "source 3 " + text(url.get()) + " 12 -> null: 12 L"}));
    t.component->RemoveListener(&l);
}

// The size event passes only the new value, so the 4 in "4->9" was read from the node during the
// call. A setter that stored first would give 9->9.
TEST(DataTree, SettersNotifyBeforeTheyStore)
{
    Log log;
    DataListener l("L", &log);
    Tree t;
    auto f = addFile(t.root.get(), "f", 4);
    t.component->AddListener(&l);
    f->SetSize(9);
    orbx::FileTimeValue old{};
    // The node was stamped when it was made, so the old time is not known in advance and is read
    // here for the expected log.
    f->GetTime(&old, 2);
    // The offset comes first, in nanoseconds: 3600 times 1000000000 is one hour. The second member
    // is the UTC time.
    orbx::FileTimeValue stamp{3600ll * 1000000000, 1234};
    f->SetTime(stamp, 2);
    // The records are 0 to 2; another index changes nothing and is not reported.
    f->SetTime(stamp, 3);  // no such record
    FakeProject object;
    f->SetAttachedObject(&object);
    f->SetAttachedObject(nullptr);
    // Attaching took a reference and replacing the object with null gave it back.
    EXPECT_EQ(object.count, 1);
    orbx::FileTimeValue now{};
    f->GetTime(&now, 2);
    EXPECT_EQ(now.utc, 1234u);
    EXPECT_EQ(now.localOffset, 3600ll * 1000000000);
    EXPECT_EQ(log, (Log{"attach L", "size 4->9 L", "time 2 " + std::to_string(old.utc) + "->1234 L",
                        "attached none->new L", "attached old->none L"}));
    t.component->RemoveListener(&l);
}

TEST(DataTree, NewNodesAreStampedNow)
{
    FILETIME before{}, after{};
    // The clock is read before and after the node is made, and the stamp must lie between the two
    // readings.
    GetSystemTimeAsFileTime(&before);
    Tree t;
    auto f = addFile(t.root.get(), "f");
    GetSystemTimeAsFileTime(&after);
    // FILETIME counts units of 100 nanoseconds, hence the factor 100. The shift puts the two
    // 32-bit halves together.
    auto ns = [](const FILETIME& ft) { return ((std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) * 100; };
    orbx::FileTimeValue times[3];
    for (int i = 0; i < 3; ++i) {
        f->GetTime(&times[i], i);
        EXPECT_GE(times[i].utc, ns(before));
        EXPECT_LE(times[i].utc, ns(after));
        // A remainder would mean that the stamp is finer than the system clock's unit.
        EXPECT_EQ(times[i].utc % 100, 0u);
        // One clock reading serves the three records, so they are equal to the last digit.
        EXPECT_EQ(times[i].utc, times[0].utc);
    }
    // The offset is the local time of that instant minus it, whole seconds as the zone gives them.
    FILETIME utc{}, utcWhole{}, local{};
    // Back to units of 100 nanoseconds; the cast keeps the low 32 bits, and the next line takes
    // the high ones.
    utc.dwLowDateTime = DWORD(times[0].utc / 100);
    utc.dwHighDateTime = DWORD((times[0].utc / 100) >> 32);
    SYSTEMTIME su{}, sl{};
    ASSERT_TRUE(FileTimeToSystemTime(&utc, &su));
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &su, &sl));
    // SYSTEMTIME ends at milliseconds, so the UTC time is converted back from it as well. Both
    // sides then lack the same fraction and their difference is exact; taking the original stamp
    // would leave up to a millisecond of error.
    SystemTimeToFileTime(&su, &utcWhole);
    SystemTimeToFileTime(&sl, &local);
    // Nanoseconds since 1601 are now about 1.3e19, beyond the signed 64-bit range. Both values
    // wrap by the same amount, so the difference is still right.
    EXPECT_EQ(times[0].localOffset, std::int64_t(ns(local)) - std::int64_t(ns(utcWhole)));
}

// Empty names, dots, slashes and repeated names are accepted as they are. "dup", "dup" and "DUP"
// share one key and remain three children.
TEST(DataTree, NamesAreNeverChecked)
{
    Tree t;
    for (const char* name : {"", ".", "..", "a/b", "dup", "dup", "DUP"})
        EXPECT_TRUE(addFile(t.root.get(), name)) << name;
    EXPECT_EQ(childNames(t.root.get()).size(), 7u);
}

TEST(DataTree, PathsOfNestedNodes)
{
    Tree t;
    auto a = addFolder(t.root.get(), "a");
    auto b = addFolder(a.get(), "b b");
    auto f = addFile(b.get(), "f.txt");
    EXPECT_EQ(take(a->GetPath()), "/a");
    // The root adds only the leading slash, and the space in "b b" is not escaped.
    EXPECT_EQ(take(f->GetPath()), "/a/b b/f.txt");
    EXPECT_EQ(adopt(f->GetParent()).get(), b.get());
}

} // namespace
