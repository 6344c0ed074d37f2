// The data tree read as a file system: snapshots of nodes, cursors over folders with
// wildcards, and the folder path that a cursor's text names.
#include "DataTestSupport.h"

#include "orbx/IEnum.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/IFilesystemCursorCreator.h"
#include "orbx/IFilesystemObjectCreator.h"
#include "orbx/IFilesystemCursor.h"

#include <gtest/gtest.h>

using namespace projecttest;
using orbx::IDataComponentFolder;
using orbx::IFilesystemCursor;
using orbx::IFilesystemObject;
using orbx::Ref;

namespace {

// The order of the members matters: root is initialised from component, and members are
// initialised in the order of their declaration.
struct Tree {
    Ref<orbx::CDataComponent_Impl> component = newDataComponent();
    Ref<IDataComponentFolder> root = adopt(component->GetRootFolder());
};

Ref<IFilesystemCursor> cursorOn(orbx::IDataComponentNode* folder, const char* text)
{
    auto creator = orbx::queryAs<orbx::IFilesystemCursorCreator>(folder, orbx::iid::FilesystemCursorCreator);
    EXPECT_TRUE(creator);
    return creator ? adopt(creator->CreateCursor(str(text).get())) : Ref<IFilesystemCursor>();
}

// Next has to come before the first GetName, since a new cursor stands before its first child. The
// cursor is left at its end.
std::vector<std::string> walk(IFilesystemCursor* cursor)
{
    std::vector<std::string> names;
    while (cursor->Next())
        names.push_back(take(cursor->GetName()));
    return names;
}

// CreateObject copies the node's state at this moment; later changes to the node do not reach the
// returned object.
Ref<IFilesystemObject> snapshotOf(orbx::IDataComponentNode* node)
{
    auto creator = orbx::queryAs<orbx::IFilesystemObjectCreator>(node, orbx::iid::FilesystemObjectCreator);
    EXPECT_TRUE(creator);
    return creator ? adopt(creator->CreateObject()) : Ref<IFilesystemObject>();
}

TEST(DataCursor, WildcardsMatchAnywhereInTheNameIgnoringCase)
{
    Tree t;
    // Added out of order on purpose: the expected lists below are in the folder's name order
    // ignoring case, where "aab" comes before "ABC" and "README" before "xabcx".
    for (const char* name : {"ABC", "README", "a+b", "aab", "xabcx", "note.txt", "notetxt", "f(1)"})
        addFile(t.root.get(), name);
    struct Case {
        const char* wildcard;
        std::vector<std::string> names;
    };
    // A wildcard need not cover the whole name. "a?c" takes "ABC" because case is ignored, and
    // "xabcx" because "abc" stands inside it, while "aab" has no 'c' to match. "[" is an ordinary
    // character that none of the names contains, so it gives a working cursor with no children.
    const Case cases[] = {
        {"a?c", {"ABC", "xabcx"}},
        // The dot may be missing, so "*.*" takes names without one.
        {"*.*", {"a+b", "aab", "ABC", "f(1)", "note.txt", "notetxt", "README", "xabcx"}},
        {"*.txt", {"note.txt", "notetxt"}},
        // Metacharacters stand for themselves.
        {"a+b", {"a+b"}},
        {"f(1)", {"f(1)"}},
        {"[", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        Ref<IFilesystemCursor> cursor = cursorOn(t.root.get(), c.wildcard);
        // A missing cursor ends the test here, since walk() would use the null pointer.
        ASSERT_TRUE(cursor) << c.wildcard;
        EXPECT_EQ(walk(cursor.get()), c.names) << c.wildcard;
    }
}

TEST(DataCursor, AnEmptyWildcardTakesOnlyAnEmptyName)
{
    Tree t;
    addFile(t.root.get(), "");
    addFile(t.root.get(), "x");
    // Matching anywhere in the name would let an empty wildcard take "x" too, so the empty
    // wildcard is a case of its own.
    EXPECT_EQ(walk(cursorOn(t.root.get(), "").get()), std::vector<std::string>{""});
}

TEST(DataCursor, TheTextsFolderPathIsResolvedFromTheRootWhenItIsEmpty)
{
    Tree t;
    auto sub = addFolder(t.root.get(), "sub");
    addFile(t.root.get(), "top");
    addFile(sub.get(), "inner");
    auto deeper = addFolder(sub.get(), "deeper");
    addFile(deeper.get(), "deep");

    // Asked of the sub-folder, a text without '/' walks the root.
    EXPECT_EQ(walk(cursorOn(sub.get(), "*").get()), (std::vector<std::string>{"sub", "top"}));
    EXPECT_EQ(walk(cursorOn(sub.get(), "/sub/*").get()), (std::vector<std::string>{"deeper", "inner"}));
    EXPECT_EQ(walk(cursorOn(t.root.get(), "SUB/*").get()), (std::vector<std::string>{"deeper", "inner"}));
    // Any other path starts at the asked folder.
    EXPECT_EQ(walk(cursorOn(sub.get(), "deeper/*").get()), std::vector<std::string>{"deep"});
    // A path that leads nowhere and a path that leads to a file both give no cursor at all, not an
    // empty one.
    EXPECT_FALSE(cursorOn(t.root.get(), "missing/*"));
    EXPECT_FALSE(cursorOn(t.root.get(), "top/*"));
}

TEST(DataCursor, StandsBeforeTheFirstChildAndAtTheEndAfterTheLast)
{
    Tree t;
    auto sub = addFolder(t.root.get(), "sub");
    addFile(sub.get(), "x.dat", 5);
    addFile(sub.get(), "y.txt", 9);
    addFile(t.root.get(), "z.dat", 3);

    Ref<IFilesystemCursor> cursor = cursorOn(t.root.get(), "*");
    // IsEnd is true before the first Next as well as after the last child, so a loop has to be
    // driven by the result of Next. Without a current child the name, the clone and the child
    // cursor are null.
    EXPECT_TRUE(cursor->IsEnd());
    EXPECT_EQ(cursor->GetName(), nullptr);
    EXPECT_EQ(cursor->Clone(), nullptr);
    EXPECT_EQ(cursor->OpenChildren(), nullptr);

    ASSERT_TRUE(cursor->Next());
    EXPECT_FALSE(cursor->IsEnd());
    EXPECT_TRUE(cursor->IsFolder());
    EXPECT_EQ(take(cursor->GetURI()), "null:");
    // The children of "sub" with the cursor's own wildcard.
    Ref<IFilesystemCursor> children = adopt(cursor->OpenChildren());
    ASSERT_TRUE(children);
    EXPECT_EQ(walk(children.get()), (std::vector<std::string>{"x.dat", "y.txt"}));

    ASSERT_TRUE(cursor->Next());
    EXPECT_EQ(take(cursor->GetName()), "z.dat");
    EXPECT_FALSE(cursor->IsFolder());
    EXPECT_EQ(cursor->GetSize(), 3u);
    // A file has no children to open, so this is null although the cursor stands on a child.
    EXPECT_EQ(cursor->OpenChildren(), nullptr);
    EXPECT_FALSE(cursor->Next());
    EXPECT_TRUE(cursor->IsEnd());
    // Past the last child the size falls back to 0 and no longer shows the 3 of "z.dat".
    EXPECT_EQ(cursor->GetSize(), 0u);

    // Puts the cursor back before the first child, where IsEnd is true again, and the next walk
    // sees both children.
    EXPECT_TRUE(cursor->Reset());
    EXPECT_TRUE(cursor->IsEnd());
    EXPECT_EQ(walk(cursor.get()), (std::vector<std::string>{"sub", "z.dat"}));
    // Close does not use the cursor up: the walk after it starts again at the first child.
    cursor->Close();
    EXPECT_TRUE(cursor->IsEnd());
    EXPECT_EQ(walk(cursor.get()), (std::vector<std::string>{"sub", "z.dat"}));
}

TEST(DataCursor, ACursorAnswersOnlyItsOwnInterfaceAndFoldersAloneMakeCursors)
{
    Tree t;
    auto file = addFile(t.root.get(), "f");
    auto link = addLink(t.root.get(), "l");
    Ref<IFilesystemCursor> cursor = cursorOn(t.root.get(), "*");
    void* out = nullptr;
    // A cursor offers name, size and clone like a snapshot, yet it does not answer to the
    // snapshot's interface number. Clone is the way from one to the other.
    EXPECT_FALSE(cursor->QueryInterface(orbx::iid::FilesystemObject, &out));
    EXPECT_TRUE(orbx::queryAs<orbx::IInterface>(cursor.get(), orbx::iid::FilesystemCursor));
    EXPECT_TRUE(orbx::queryAs<orbx::IInterface>(cursor.get(), orbx::iid::Main));

    // The casts bring file, link and folder to one common type, which the braced list needs for
    // its element type to be deduced.
    for (orbx::IDataComponentNode* node : {static_cast<orbx::IDataComponentNode*>(file.get()),
                                           static_cast<orbx::IDataComponentNode*>(link.get()),
                                           static_cast<orbx::IDataComponentNode*>(t.root.get())})
        EXPECT_TRUE(snapshotOf(node));
    EXPECT_FALSE(orbx::queryAs<orbx::IInterface>(file.get(), orbx::iid::FilesystemCursorCreator));
    EXPECT_FALSE(orbx::queryAs<orbx::IInterface>(link.get(), orbx::iid::FilesystemCursorCreator));
    // The cursor maker is the same object as the folder.
    auto creator = orbx::queryAs<orbx::IFilesystemCursorCreator>(t.root.get(), orbx::iid::FilesystemCursorCreator);
    // Asking the cursor maker for the folder interface leads back to the very pointer the test
    // began with.
    EXPECT_EQ(orbx::queryAs<IDataComponentFolder>(creator.get(), orbx::iid::DataComponentFolder).get(), t.root.get());
}

TEST(DataCursor, ASnapshotKeepsWhatTheNodeHadWhenItWasMade)
{
    Tree t;
    auto file = addFile(t.root.get(), "f.bin", 100);
    // The first number is the local offset and the second the UTC value, as the checks below read
    // them back. Index i gets 1000 * (i + 1).
    file->SetTime(orbx::FileTimeValue{60, 1000}, 0);
    file->SetTime(orbx::FileTimeValue{60, 2000}, 1);
    file->SetTime(orbx::FileTimeValue{60, 3000}, 2);
    Ref<IFilesystemObject> snap = snapshotOf(file.get());
    // Both changes come after the snapshot, which must go on answering 100 for the size and 1000
    // for the time at index 0.
    file->SetSize(7);
    file->SetTime(orbx::FileTimeValue{0, 9}, 0);

    EXPECT_EQ(snap->GetSize(), 100u);
    EXPECT_FALSE(snap->IsFolder());
    EXPECT_FALSE(snap->IsEnd());
    EXPECT_EQ(take(snap->GetName()), "f.bin");
    EXPECT_EQ(take(snap->GetURI()), "null:");
    for (std::uint64_t i = 0; i < 3; ++i) {
        orbx::FileTimeValue v{};
        // GetTime fills the caller's value and returns the same pointer.
        EXPECT_EQ(snap->GetTime(&v, std::int32_t(i)), &v);
        EXPECT_EQ(v.utc, 1000 * (i + 1));
        EXPECT_EQ(v.localOffset, 60);
    }
    Ref<IFilesystemObject> copy = adopt(snap->Clone());
    EXPECT_EQ(copy->GetSize(), 100u);
    EXPECT_EQ(take(copy->GetName()), "f.bin");
    EXPECT_TRUE(snapshotOf(t.root.get())->IsFolder());

    // A cursor's clone is a snapshot too.
    Ref<IFilesystemCursor> cursor = cursorOn(t.root.get(), "f*");
    ASSERT_TRUE(cursor->Next());
    Ref<IFilesystemObject> cloned = adopt(cursor->Clone());
    // The node's size was 7 when the cursor was cloned. The clone keeps 7, while the cursor reads
    // the live node and answers 8.
    file->SetSize(8);
    EXPECT_EQ(cloned->GetSize(), 7u);
    EXPECT_EQ(cursor->GetSize(), 8u);
}

} // namespace
