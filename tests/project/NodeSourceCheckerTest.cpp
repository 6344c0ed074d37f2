// The node-source checker against files that the test makes, changes and deletes on the
// host: missing, changed and unchanged sources, removal and update, and the walk's order.
#include "DataTestSupport.h"
#include "HostTree.h"
#include "PopulatorRecorder.h"

#include "project/CFolderPopulator.h"
#include "project/CNodeSourceChecker_Impl.h"
#include "orbx/IFolderPopulator.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace projecttest;

namespace {

// 2001-01-01 00:00 UTC in FILETIME ticks.
constexpr std::uint64_t k2001 = 0x01C0737EC2C8C000ull;

// Gives each test a folder, component and checker of its own. The order of the members matters:
// root is taken from component, and since host is declared first it is destroyed last, after the
// nodes that were filled from it.
struct Checked {
    HostTree host;
    Ref<orbx::CDataComponent_Impl> component = newDataComponent();
    Ref<orbx::IDataComponentFolder> root = adopt(component->GetRootFolder());
    Ref<orbx::CNodeSourceChecker_Impl> checker = adopt(new orbx::CNodeSourceChecker_Impl(manager()));

    // Adds the host's entries below rel to the root through the populator.
    void fill(const std::wstring& rel)
    {
        auto populator = adopt(new orbx::CFolderPopulator(nullptr));
        ASSERT_TRUE(populator->PopulateFromURI(root.get(), host.url(rel).get(), nullptr, orbx::PopulateRecursive));
    }
    // Comes back empty when no node has this path, which is how the tests see that a node was
    // removed.
    Ref<IDataComponentNode> find(const char* path) { return adopt(root->FindNodeExact(str(path).get())); }
};

TEST(NodeSourceChecker, AMissingSourceIsReportedAndRemovedOnlyWhenAsked)
{
    Checked c;
    c.host.file(L"f", 4);
    c.fill(L"*");
    Ref<IDataComponentNode> f = c.find("f");
    ASSERT_TRUE(f);
    // The file goes after the node was made from it, so the node stays in the tree with a source
    // that no longer exists.
    ASSERT_TRUE(DeleteFileW(c.host.path(L"f").c_str()));

    EXPECT_EQ(c.checker->CheckNode(f.get(), nullptr, 0), orbx::SourceMissing);
    EXPECT_TRUE(c.find("f"));

    Log heard;
    DataListener listener("l", &heard);
    c.component->AddListener(&listener);
    // The result combines both bits: what was found and what was done about it. The reference in f
    // keeps the node object alive after it has left the tree.
    EXPECT_EQ(c.checker->CheckNode(f.get(), nullptr, orbx::CheckRemoveMissing), orbx::SourceMissing | orbx::SourceRemoved);
    EXPECT_FALSE(c.find("f"));
    EXPECT_NE(std::find_if(heard.begin(), heard.end(), [](const std::string& s) { return s.rfind("removed", 0) == 0; }),
              heard.end());
    // The listener is declared after c and so is destroyed before the component; it has to be
    // detached while it still exists.
    c.component->RemoveListener(&listener);
}

TEST(NodeSourceChecker, TheCallbacksAnswerDecidesRemovalWhateverTheFlagSays)
{
    for (bool answer : {false, true}) {
        Checked c;
        c.host.file(L"f", 4);
        c.fill(L"*");
        Ref<IDataComponentNode> f = c.find("f");
        ASSERT_TRUE(DeleteFileW(c.host.path(L"f").c_str()));
        Recorder r;
        r.subjectsAreNodes = true;
        r.replaceAnswer = answer;
        // The flag is set against the answer each time: removal is requested when the callback
        // says no, and not requested when it says yes. The result must follow the callback in both
        // rounds.
        std::uint32_t flags = answer ? 0u : std::uint32_t(orbx::CheckRemoveMissing);
        std::uint32_t result = c.checker->CheckNode(f.get(), &r, flags);
        EXPECT_EQ(result, answer ? orbx::SourceMissing | orbx::SourceRemoved : orbx::SourceMissing);
        EXPECT_EQ(bool(c.find("f")), !answer);
        // The report after the question carries no snapshot, and no node once it is gone.
        std::string done = std::string("done ") + (answer ? "null" : "f") + " null null " + std::to_string(result);
        EXPECT_EQ(r.log, (Log{"begin", "enter /", "ask f f", done, "end"}));
    }
}

TEST(NodeSourceChecker, ATouchedSourceIsChangedUntilTheNodeIsUpdated)
{
    Checked c;
    c.host.file(L"f", 4);
    c.fill(L"*");
    Ref<IDataComponentNode> f = c.find("f");
    EXPECT_EQ(c.checker->CheckNode(f.get(), nullptr, 0), orbx::SourceUnchanged);
    // The same moment seen from another time zone is no change.
    orbx::FileTimeValue t{};
    f->GetTime(&t, 0);
    // Adds one hour in nanoseconds to the offset and leaves utc alone, so only a comparison that
    // looked at the offset would report a change.
    t.localOffset += 3600'000'000'000ll;
    f->SetTime(t, 0);
    EXPECT_EQ(c.checker->CheckNode(f.get(), nullptr, 0), orbx::SourceUnchanged);

    // Writes the file again with the same 4 bytes but times in 2001, so the times alone make the
    // difference.
    c.host.file(L"f", 4, k2001, k2001);
    EXPECT_EQ(c.checker->CheckNode(f.get(), nullptr, 0), orbx::SourceChanged);
    Log heard;
    DataListener listener("l", &heard);
    c.component->AddListener(&listener);
    EXPECT_EQ(c.checker->CheckNode(f.get(), nullptr, orbx::CheckUpdateChanged), orbx::SourceChanged | orbx::SourceUpdated);
    c.component->RemoveListener(&listener);
    f->GetTime(&t, 0);
    // FILETIME ticks are 100 ns long and utc counts nanoseconds, hence the factor of 100.
    EXPECT_EQ(t.utc, k2001 * 100);
    f->GetTime(&t, 1);
    EXPECT_EQ(t.utc, k2001 * 100);
    // The update stored the file's present times, so the same check now finds nothing to report.
    EXPECT_EQ(c.checker->CheckNode(f.get(), nullptr, 0), orbx::SourceUnchanged);
    // Times 0, 1, 2, then the size, each heard before it is stored.
    std::vector<std::string> changes;
    // Other events are left out, and each kept entry is cut to six characters: its kind and the
    // digit that follows.
    for (const std::string& s : heard)
        if (s.rfind("time", 0) == 0 || s.rfind("size", 0) == 0)
            changes.push_back(s.substr(0, 6));
    EXPECT_EQ(changes, (std::vector<std::string>{"time 0", "time 1", "time 2", "size 4"}));

    // A changed size alone is a change too.
    c.host.file(L"f", 5, k2001, k2001);
    // The times are again those stored by the update; only the size went from 4 to 5.
    EXPECT_EQ(c.checker->CheckNode(f.get(), nullptr, 0), orbx::SourceChanged);
}

TEST(NodeSourceChecker, AFolderIsNotCheckedByCheckNode)
{
    Checked c;
    Recorder r;
    auto folder = addFolder(c.root.get(), "gone");  // its source "null:" names nothing
    // Even with removal requested the folder stays, and it is not reported as missing.
    EXPECT_EQ(c.checker->CheckNode(folder.get(), &r, orbx::CheckRemoveMissing), orbx::SourceUnchanged);
    // The callback still hears the begin and end pair when nothing was checked between them.
    EXPECT_EQ(r.log, (Log{"begin", "end"}));
    EXPECT_TRUE(c.find("gone"));
}

TEST(NodeSourceChecker, CheckFolderTakesAFoldersFilesFirstAndItsSubFoldersLastInFirstOut)
{
    Checked c;
    c.host.folder(L"top");
    c.host.file(L"top\\f1", 1);
    c.host.file(L"top\\f2", 1);
    c.host.folder(L"top\\A");
    c.host.file(L"top\\A\\a", 1);
    c.host.folder(L"top\\B");
    c.host.file(L"top\\B\\b", 1);
    c.fill(L"*");
    Recorder r;
    // find returns the general node interface, while CheckFolder needs the folder one.
    auto top = orbx::queryAs<orbx::IDataComponentFolder>(c.find("top").get(), orbx::iid::DataComponentFolder);
    c.checker->CheckFolder(top.get(), &r, 0);
    // Both files of top come before any sub-folder. A is put aside first and B second, and the
    // last one is taken first, so /top/B is entered before /top/A.
    EXPECT_EQ(r.log, (Log{"begin", "enter /top", "done f1 f1 f1 8", "done f2 f2 f2 8", "enter /top/B",
                          "done b b b 8", "enter /top/A", "done a a a 8", "end"}));

    // Asked before A, B and f1, then cancelled before f2.
    Recorder cancelling;
    cancelling.cancelAt = 4;
    c.checker->CheckFolder(top.get(), &cancelling, 0);
    // Cancelling drops f2 and the sub-folders that were waiting, yet the closing "end" still
    // arrives.
    EXPECT_EQ(cancelling.log, (Log{"begin", "enter /top", "done f1 f1 f1 8", "end"}));
}

} // namespace
