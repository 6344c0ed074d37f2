// Path lookup and child enumeration in the data tree: the lookup table from several start
// folders, exact and case-ignoring matches, insertion-ordered folders, the masks, and walks
// that survive changes of the live list. And a folder of 100,000 children.
#include "DataTestSupport.h"

#include "orbx/IEnum.h"
#include "orbx/InterfaceNumbers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>

using namespace projecttest;
using orbx::IDataComponentFolder;
using orbx::Ref;

namespace {

// Root: docs/ (x/, file.txt), readme, README, ., b_
struct LookupTree {
    // Declared first because root is initialised from it in the constructor.
    Ref<orbx::CDataComponent_Impl> component;
    Ref<IDataComponentFolder> root, docs, x;
    Ref<orbx::IDataComponentFile> file, readme, README;
    // The flag chooses whether folders keep their children by name or in the order they were
    // added. The tests build the tree both ways and expect the same lookups from it.
    explicit LookupTree(bool nameOrdered)
        : component(newDataComponent(nameOrdered)), root(adopt(component->GetRootFolder()))
    {
        // "readme" and "README" differ in case alone, so an exact lookup has to tell them apart
        // while a lookup ignoring case may meet either.
        readme = addFile(root.get(), "readme");
        docs = addFolder(root.get(), "docs");
        README = addFile(root.get(), "README");
        x = addFolder(docs.get(), "x");
        file = addFile(docs.get(), "file.txt");
        // A child whose name is also the path step for "this folder"; PathTable shows that the
        // step wins.
        addFile(root.get(), ".");
    }
};

// Gives the path of the found node as text, so one comparison covers both hit and miss: a found
// path begins with '/' and cannot be mistaken for "<null>". The reference from the lookup is
// released here.
std::string find(IDataComponentFolder* from, const char* path, bool exact = false)
{
    auto s = str(path);
    auto node = adopt(exact ? from->FindNodeExact(s.get()) : from->FindNode(s.get()));
    return node ? take(node->GetPath()) : "<null>";
}

TEST(DataLookup, PathTable)
{
    for (bool nameOrdered : {true, false}) {
        LookupTree t(nameOrdered);
        struct Case {
            IDataComponentFolder* from;
            const char* path;
            std::string found;
        };
        // An empty path and "/" mean the root from whichever folder is asked. "docs/x/../file.txt"
        // goes down to x, back up to docs and on to the file; going above the root finds nothing.
        // One trailing '/' is dropped, even after a file, but an empty step in the middle, as in
        // "docs//x", matches nothing. "file.tx" and "file.txt2" guard against comparing just the
        // beginning of a name.
        const Case cases[] = {
            {t.root.get(), "", "/"},
            {t.root.get(), "/", "/"},
            {t.x.get(), "", "/"},
            {t.x.get(), "/", "/"},
            {t.docs.get(), "x/..", "/docs"},
            {t.root.get(), "docs/x/../file.txt", "/docs/file.txt"},
            {t.x.get(), "..", "/docs"},
            {t.x.get(), ".", "/docs/x"},
            {t.root.get(), "..", "<null>"},
            {t.root.get(), "/..", "<null>"},
            {t.docs.get(), "file.txt/", "/docs/file.txt"},
            {t.docs.get(), "file.txt/y", "<null>"},
            {t.docs.get(), "FILE.TXT", "/docs/file.txt"},
            {t.docs.get(), "file.tx", "<null>"},
            {t.docs.get(), "file.txt2", "<null>"},
            {t.x.get(), "/docs/file.txt", "/docs/file.txt"},
            {t.root.get(), "docs/", "/docs"},
            {t.root.get(), "docs//x", "<null>"},
            {t.root.get(), "./docs/./x", "/docs/x"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(find(c.from, c.path), c.found) << "'" << c.path << "' name ordered " << nameOrdered;
        // The child named "." cannot be reached by a path.
        EXPECT_EQ(find(t.root.get(), "."), "/");
    }
}

TEST(DataLookup, ExactMatchTakesTheExactChildOfTheRun)
{
    for (bool nameOrdered : {true, false}) {
        LookupTree t(nameOrdered);
        // Compares the nodes themselves rather than their names, so a hit on the wrong one of the
        // two readme files cannot pass. The file pointer is cast to the node type that the lookup
        // returns.
        auto same = [](const char* path, orbx::IDataComponentFolder* from, orbx::IDataComponentFile* want) {
            auto node = adopt(from->FindNodeExact(str(path).get()));
            return node.get() == static_cast<orbx::IDataComponentNode*>(want);
        };
        EXPECT_TRUE(same("README", t.root.get(), t.README.get())) << nameOrdered;
        EXPECT_TRUE(same("readme", t.root.get(), t.readme.get())) << nameOrdered;
        // The spelling is that of neither child, so the exact lookup fails although two children
        // match when case is ignored.
        EXPECT_EQ(find(t.root.get(), "ReadMe", true), "<null>");
        // Both children match equally well without case, and which of them is found is left open
        // here. InsertionOrderedFolderFindsEveryChild pins it down for folders in insertion order.
        std::string any = nameOf(t.root->FindNode(str("ReadMe").get()));
        EXPECT_TRUE(any == "readme" || any == "README") << any;
        // From the component: the root's lookups.
        EXPECT_EQ(nameOf(t.component->FindNodeExact(str("/README").get())), "README");
        EXPECT_EQ(nameOf(t.component->FindNode(str("DOCS/X").get())), "x");
    }
}

TEST(DataLookup, ConvertedNameLookups)
{
    LookupTree t(true);
    // addFolder and addFile give the upper-case name as converted name, so this tree has
    // DOCS/FILE.TXT beside docs/file.txt. The lower-case path matches because case is ignored.
    EXPECT_EQ(nameOf(t.root->FindNodeByConvertedName(str("docs/file.txt").get())), "file.txt");
    EXPECT_EQ(nameOf(t.root->FindNodeByConvertedNameExact(str("DOCS/FILE.TXT").get())), "file.txt");
    // The exact comparison holds for each step of the path: "FILE.TXT" would fit, but "docs" is
    // not "DOCS".
    EXPECT_EQ(t.root->FindNodeByConvertedNameExact(str("docs/FILE.TXT").get()), nullptr);
}

// A host mostly gives a node its name as its converted name, often as the same object. The
// lookups by either name must find the same nodes whether the folder's children all have
// such names, or one comes (or is renamed) with another converted name, or without one.
TEST(DataLookup, ConvertedNamesThatAreTheNamesUntilOneIsNot)
{
    for (bool nameOrdered : {true, false}) {
        auto c = newDataComponent(nameOrdered);
        auto root = adopt(c->GetRootFolder());
        auto source = str("null:");
        // converted: "=" for the name's own object, nullptr for none, else a text of its own.
        auto add = [&](const char* name, const char* converted) {
            auto n = str(name);
            // Stays null for both "=" and nullptr; the next line tells the two apart. add("beta",
            // "=") passes one string object twice, add("delta", "D1") passes two objects, and
            // add("two", nullptr) passes no converted name.
            Ref<orbx::IString> other = converted && std::string(converted) != "=" ? str(converted) : nullptr;
            orbx::IString* given = converted && std::string(converted) == "=" ? n.get() : other.get();
            // The caller may drop the result, since the folder keeps the child. root is captured
            // by reference, so add and check follow it when it is pointed at another component
            // further down.
            return adopt(root->CreateFile(n.get(), given, source.get(), 1, nullptr));
        };
        // converted and exact together choose one of the four lookup methods, path is what it is
        // given, and found is the name of the expected node, or "<null>" for none.
        struct Look {
            bool converted;
            bool exact;
            const char* path;
            const char* found;
        };
        auto check = [&](const char* step, std::initializer_list<Look> looks) {
            for (const Look& l : looks) {
                auto p = str(l.path);
                // The lookup returns a counted reference, which nameOf releases in the check
                // below.
                orbx::IDataComponentNode* node =
                    l.converted ? (l.exact ? root->FindNodeByConvertedNameExact(p.get()) : root->FindNodeByConvertedName(p.get()))
                                : (l.exact ? root->FindNodeExact(p.get()) : root->FindNode(p.get()));
                EXPECT_EQ(nameOf(node), l.found) << step << ": " << (l.converted ? "converted " : "name ")
                                                 << (l.exact ? "exact " : "") << l.path << ", name ordered " << nameOrdered;
            }
        };
        // Kept because this child is renamed later, while it is already in the folder.
        auto beta = add("beta", "=");
        add("Alpha", "Alpha");  // the same text in another object
        add("gamma", "=");
        check("names only", {{true, false, "ALPHA", "Alpha"},
                             {true, true, "alpha", "<null>"},
                             {true, true, "gamma", "gamma"},
                             {false, false, "BETA", "beta"}});
        // The first child whose converted name is not its name. From here a converted lookup of
        // "delta" must fail and "D1" must succeed, while the children added earlier are still
        // found by both names.
        add("delta", "D1");
        check("one converted name differs", {{true, true, "D1", "delta"},
                                             {true, false, "delta", "<null>"},
                                             {false, true, "delta", "delta"},
                                             {true, false, "BETA", "beta"},
                                             {true, true, "Alpha", "Alpha"},
                                             {true, true, "gamma", "gamma"}});
        // The name stays and the converted name changes, so a folder that had settled on treating
        // the two as equal has to notice a change in a child it already holds.
        ASSERT_TRUE(beta->SetNames(str("beta").get(), str("B2").get()));
        check("renamed", {{true, true, "B2", "beta"},
                          {true, false, "beta", "<null>"},
                          {false, true, "beta", "beta"},
                          {true, true, "D1", "delta"}});
        if (!nameOrdered) {
            // Only an insertion-ordered folder takes a child without a converted name.
            auto other = newDataComponent(false);
            // Points the captured root at the new, empty folder, so the steps below start without
            // the children added above.
            root = adopt(other->GetRootFolder());
            add("one", "=");
            add("two", nullptr);
            add("three", "=");
            check("one without a converted name", {{true, true, "one", "one"},
                                                  {true, false, "TWO", "<null>"},
                                                  {false, true, "two", "two"},
                                                  {true, true, "three", "three"}});
        }
    }
}

TEST(DataLookup, InsertionOrderedFolderFindsEveryChild)
{
    auto c = newDataComponent(false);
    auto root = adopt(c->GetRootFolder());
    // Out of alphabetical order, with two pairs that differ in case alone: "Alpha" before "alpha"
    // and "zeta" before "Zeta". That order decides the lookups ignoring case at the end.
    const char* names[] = {"zeta", "Alpha", "mid", "alpha", "beta", "Zeta"};
    for (const char* n : names)
        addFile(root.get(), n);
    for (const char* n : names)
        EXPECT_EQ(nameOf(root->FindNodeExact(str(n).get())), n);
    // Ignoring case the first added of equal names is found, as a scan from the start would.
    EXPECT_EQ(nameOf(root->FindNode(str("ALPHA").get())), "Alpha");
    EXPECT_EQ(nameOf(root->FindNode(str("ZETA").get())), "zeta");
}

TEST(DataLookup, EnumeratorMasks)
{
    auto c = newDataComponent();
    auto root = adopt(c->GetRootFolder());
    addFile(root.get(), "f1");
    addFolder(root.get(), "d1");
    addLink(root.get(), "l1");
    addFile(root.get(), "f2");
    using V = std::vector<std::string>;
    // 1 stands for files, 2 for folders and 4 for links, and sums combine them. 0 and the values
    // from 7 up or below 0 list everything. 100 shows that such a value is not taken bit by bit:
    // of the three bits it has just the 4, which alone would list "l1". The expected names are in
    // name order, not in the order they were added.
    const std::pair<std::int32_t, V> cases[] = {
        {1, V{"f1", "f2"}}, {2, V{"d1"}}, {3, V{"d1", "f1", "f2"}}, {4, V{"l1"}},
        {5, V{"f1", "f2", "l1"}}, {6, V{"d1", "l1"}}, {0, V{"d1", "f1", "f2", "l1"}},
        {7, V{"d1", "f1", "f2", "l1"}}, {-1, V{"d1", "f1", "f2", "l1"}}, {100, V{"d1", "f1", "f2", "l1"}},
    };
    for (const auto& [mask, names] : cases) {
        EXPECT_EQ(childNames(root.get(), mask), names) << mask;
        // GetCount has to apply the mask too, not report the size of the whole folder.
        EXPECT_EQ(adopt(root->EnumChildren(mask))->GetCount(), std::int32_t(names.size())) << mask;
    }
    // Next asks the child for the number given: a file is no folder.
    auto e = adopt(root->EnumChildren(5));
    // The mask 5 makes "f1" the first child, and it refuses the folder interface. The walk moves
    // past it all the same, so the next call returns "f2".
    EXPECT_EQ(e->Next(orbx::iid::DataComponentFolder), nullptr);
    auto second = adopt(static_cast<orbx::IDataComponentNode*>(e->Next(orbx::iid::DataComponentNode)));
    EXPECT_EQ(take(second->GetName()), "f2");
}

TEST(DataLookup, CountCloneAndResetKeepTheirWalks)
{
    auto c = newDataComponent();
    auto root = adopt(c->GetRootFolder());
    for (const char* n : {"a", "b", "c", "d"})
        addFile(root.get(), n);
    // Takes one step and gives the child's name, releasing the reference from Next. At the end
    // Next returns null, which reads as "<null>".
    auto next = [](orbx::IEnum* e) {
        return nameOf(static_cast<orbx::IDataComponentNode*>(e->Next(orbx::iid::DataComponentNode)));
    };
    auto e = adopt(root->EnumChildren(0));
    EXPECT_EQ(next(e.get()), "a");
    // Still 4 after one step: the count is of the children in the walk as a whole, not of those
    // left.
    EXPECT_EQ(e->GetCount(), 4);
    EXPECT_EQ(next(e.get()), "b");
    // The clone takes over the position after "b", and from there the two move independently.
    auto clone = adopt(e->Clone());
    EXPECT_EQ(next(clone.get()), "c");
    EXPECT_EQ(next(clone.get()), "d");
    EXPECT_FALSE(clone->HasMore());
    EXPECT_EQ(next(clone.get()), "<null>");
    EXPECT_EQ(next(e.get()), "c") << "the clone walks alone";
    // The test gives up the folder and the component here, so the enumerator has to keep the
    // folder alive for the walk that follows.
    root.reset();
    c.reset();
    e->Reset();
    EXPECT_EQ(next(e.get()), "a") << "the enumerator holds its folder";
}

TEST(DataLookup, WalkReadsTheLiveList)
{
    auto c = newDataComponent();
    auto root = adopt(c->GetRootFolder());
    for (const char* n : {"b", "d", "f"})
        addFile(root.get(), n);
    auto e = adopt(root->EnumChildren(0));
    std::vector<std::string> seen;
    while (e->HasMore()) {
        auto node = adopt(static_cast<orbx::IDataComponentNode*>(e->Next(orbx::iid::DataComponentNode)));
        std::string name = take(node->GetName());
        seen.push_back(name);
        // The walk already stands on the child after the one returned, so removing the returned
        // child must not make it skip or repeat one.
        root->RemoveChild(node.get());  // the child just returned
        if (name == "b") {
            addFile(root.get(), "a");  // behind the walk
            addFile(root.get(), "c");  // before d, on which the walk stands now
            addFile(root.get(), "e");  // ahead of it
        }
        if (name == "f")
            addFile(root.get(), "g");  // the walk is at its end
    }
    // "a" and "c" land before "d", where the walk stands, and are missed. "e" lands between "d"
    // and "f" and is seen. "g" arrives after "f" was returned and the walk had ended, and it does
    // not revive it.
    EXPECT_EQ(seen, (std::vector<std::string>{"b", "d", "e", "f"}));
    EXPECT_EQ(childNames(root.get()), (std::vector<std::string>{"a", "c", "g"}));
    e->Reset();
    // The count is read from the live list: "a", "c" and "g" are left after the removals.
    EXPECT_EQ(e->GetCount(), 3);
    EXPECT_EQ(nameOf(static_cast<orbx::IDataComponentNode*>(e->Next(orbx::iid::DataComponentNode))), "a");
}

TEST(DataLookup, WalkSurvivesRemovalOfTheChildItStandsOn)
{
    auto c = newDataComponent(false);
    // In insertion order, so the walk is plainly a, b, c.
    auto root = adopt(c->GetRootFolder());
    auto a = addFile(root.get(), "a");
    auto b = addFile(root.get(), "b");
    addFile(root.get(), "c");
    auto e = adopt(root->EnumChildren(0));
    EXPECT_EQ(nameOf(static_cast<orbx::IDataComponentNode*>(e->Next(orbx::iid::DataComponentNode))), "a");
    EXPECT_TRUE(e->HasMore());  // stands on b
    // The walk stands on "b" without having returned it. Removing it has to move the walk on to
    // "c", and the reset below drops the test's own reference so that nothing here keeps "b"
    // alive.
    root->RemoveChild(b.get());
    b.reset();
    EXPECT_EQ(nameOf(static_cast<orbx::IDataComponentNode*>(e->Next(orbx::iid::DataComponentNode))), "c");
    EXPECT_FALSE(e->HasMore());
}

TEST(DataLookup, HundredThousandChildrenFillAndAreFound)
{
    constexpr int kChildren = 100000;
    auto c = newDataComponent();
    auto root = adopt(c->GetRootFolder());
    auto nullSource = str("null:");
    std::vector<Ref<orbx::IString>> names;
    names.reserve(kChildren);
    // 7919 shares no factor with 100000, so the products modulo 100000 give each number from 0 to
    // 99999 once, in scattered order: n0, n7919, n15838 and so on. The largest product, 99999 *
    // 7919 = 791892081, fits a 32-bit int. The strings are made before the clock starts, which
    // keeps their cost out of the measured time.
    for (int i = 0; i < kChildren; ++i)
        names.push_back(str(("n" + std::to_string((i * 7919) % kChildren)).c_str()));
    auto start = std::chrono::steady_clock::now();
    // The same string object serves as name and converted name. CreateFile returns a counted
    // reference, released at once because the folder holds the child.
    for (const auto& n : names)
        root->CreateFile(n.get(), n.get(), nullSource.get(), 0, nullptr)->Release();
    int found = 0;
    for (const auto& n : names) {
        // The names were added in scattered order to a folder kept by name, so each one has to be
        // found wherever it was sorted in.
        Ref<orbx::IDataComponentNode> node = adopt(root->FindNodeExact(n.get()));
        found += node ? 1 : 0;
    }
    EXPECT_EQ(found, kChildren);
    EXPECT_EQ(adopt(root->EnumChildren(1))->GetCount(), kChildren);
    // The measured time takes in the insertions, the lookups and the count. The limit is set far
    // above what they should need, so that a slow machine does not fail the test.
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A walk per insertion or lookup would take minutes here.
    EXPECT_LT(seconds, 20.0);
}

} // namespace
