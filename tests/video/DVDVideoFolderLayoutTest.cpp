// The folder layout: title sets entering in order, the completeness check, the space checks
// of the video manager and the title sets, and the placements a calculation leaves.
#include "DVDVideoTestSupport.h"

#include "orbx/MessageId.h"
#include "fs/IDVDVideoFolderLayout.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orbx;
using namespace dvdtest;

namespace {

constexpr auto IFO = DVDVideoFileKind::IFO;
constexpr auto VOB = DVDVideoFileKind::VOB;
constexpr auto BUP = DVDVideoFileKind::BUP;
constexpr auto kValid = DVDVideoLayoutState::Valid;
constexpr auto kInvalid = DVDVideoLayoutState::Invalid;
constexpr auto kIncomplete = DVDVideoLayoutState::Incomplete;

struct TitleSetFiles {
    VtsHeader header;
    std::vector<std::int32_t> titleVOBs{10, 5};
    std::int32_t menuVOB = -1;  // sectors; -1: no menu VOB file
    bool bup = true;
};

// By default: VIDEO_TS.IFO of 2 sectors in a video manager of 20, title set 1 at sector 20
// with an IFO of 3 sectors, no menu VOB, title VOBs of 10 and 5 sectors and its BUP, 21
// sectors in all.
struct Folder {
    VmgHeader vmg;
    std::int32_t vmgMenuVOB = -1;
    bool vmgBup = true;
    std::vector<TitleSetFiles> titleSets{TitleSetFiles{}};
};

Folder folder(std::function<void(Folder&)> change)
{
    Folder f;
    change(f);
    return f;
}

// Adds the files the way the data-disc project meets them: the video manager's, then each
// title set's in ascending order.
void addFolder(IDVDVideoFolderLayout& layout, const Folder& f)
{
    layout.AddIFO(0, streamOf(vmgIfo(f.vmg)).get());
    if (f.vmgMenuVOB >= 0)
        layout.AddVOB(0, 0, f.vmgMenuVOB);
    if (f.vmgBup)
        layout.AddBUP(0);
    for (std::size_t i = 0; i < f.titleSets.size(); ++i) {
        const std::int32_t n = std::int32_t(i) + 1;
        const TitleSetFiles& t = f.titleSets[i];
        layout.AddIFO(n, streamOf(vtsIfo(t.header)).get());
        if (t.menuVOB >= 0)
            layout.AddVOB(n, 0, t.menuVOB);
        for (std::size_t p = 0; p < t.titleVOBs.size(); ++p)
            layout.AddVOB(n, std::int32_t(p) + 1, t.titleVOBs[p]);
        if (t.bup)
            layout.AddBUP(n);
    }
}

std::unique_ptr<IDVDVideoFolderLayout> layoutOf(const Folder& f)
{
    auto layout = CreateDVDVideoFolderLayout();
    addFolder(*layout, f);
    return layout;
}

struct Expected {
    DVDVideoFileKind kind;
    std::int32_t titleSet;
    std::int32_t part;
    std::int32_t sector;
};

void expectSectors(const IDVDVideoFolderLayout& layout, const std::vector<Expected>& files)
{
    for (const Expected& e : files)
        EXPECT_EQ(layout.GetFileSector(e.kind, e.titleSet, e.part), e.sector)
            << "kind " << int(e.kind) << " title set " << e.titleSet << " part " << e.part;
}

// The files of the default folder where it puts them.
const std::vector<Expected> kDefaultPlaces = {
    {IFO, 0, 0, 0}, {BUP, 0, 0, 18}, {IFO, 1, 0, 20}, {VOB, 1, 0, 23},
    {VOB, 1, 1, 23}, {VOB, 1, 2, 33}, {BUP, 1, 0, 38},
};

std::vector<Expected> nowhere(std::vector<Expected> files)
{
    for (Expected& e : files)
        e.sector = -1;
    return files;
}

TEST(DVDVideoFolderLayout, PlacesEveryFileWhereItsHeaderSays)
{
    auto layout = layoutOf(folder([](Folder& f) {
        f.vmg.menuStart = 2;
        f.vmgMenuVOB = 6;
        f.vmg.titleSets = 2;
        f.vmg.titles = {{1, 20}, {2, 43}, {2, 50}};
        f.titleSets[0].header.setSectors = 23;  // two free sectors before its BUP
        TitleSetFiles second;
        second.header = {2, 15, 2, 6, 0};
        second.menuVOB = 4;
        second.titleVOBs = {7};
        f.titleSets.push_back(second);
    }));
    ASSERT_TRUE(layout->CalculateLayout());
    EXPECT_EQ(layout->GetState(), kValid);
    EXPECT_EQ(layout->GetError(), 0);
    expectSectors(*layout, {
        {IFO, 0, 0, 0}, {VOB, 0, 0, 2}, {BUP, 0, 0, 18},
        {IFO, 1, 0, 20}, {VOB, 1, 0, 23}, {VOB, 1, 1, 23}, {VOB, 1, 2, 33}, {BUP, 1, 0, 40},
        {IFO, 2, 0, 43}, {VOB, 2, 0, 45}, {VOB, 2, 1, 49}, {BUP, 2, 0, 56},
        {VOB, 1, 3, -1}, {IFO, 3, 0, -1}, {IFO, 1, 1, -1},
    });
    EXPECT_EQ(layout->GetLayoutSize(), 58);
    // 10 between VIDEO_TS.VOB and VIDEO_TS.BUP, 2 before VTS_01_0.BUP.
    EXPECT_EQ(layout->GetGapSectors(), 12);
    EXPECT_EQ(layout->GetTitleSetCount(), 2);
}

TEST(DVDVideoFolderLayout, TitleSetStartsAtItsSmallestTitleStart)
{
    auto layout = layoutOf(folder([](Folder& f) { f.vmg.titles = {{1, 500}, {1, 400}, {1, 450}}; }));
    ASSERT_TRUE(layout->CalculateLayout());
    EXPECT_EQ(layout->GetFileSector(IFO, 1, 0), 400);
    EXPECT_EQ(layout->GetFileSector(BUP, 1, 0), 418);
    EXPECT_EQ(layout->GetGapSectors(), 16 + 380);
}

// A missing menu VOB still has its place, of no sectors, after the IFO or where the header
// puts the menu; it collides with nothing. An empty VIDEO_TS.VOB the header gives no place
// sits at sector 0 and is passed over.
TEST(DVDVideoFolderLayout, MissingMenuVOBsTakeNoSpace)
{
    auto layout = layoutOf(folder([](Folder& f) {
        f.vmgMenuVOB = 0;
        f.titleSets[0].header.menuStart = 3;
    }));
    ASSERT_TRUE(layout->CalculateLayout());
    expectSectors(*layout, kDefaultPlaces);
    EXPECT_EQ(layout->GetFileSector(VOB, 0, 0), 0);

    auto menuLater = layoutOf(folder([](Folder& f) {
        f.titleSets[0].header = {3, 24, 6, 6, 0};
    }));
    ASSERT_TRUE(menuLater->CalculateLayout());
    EXPECT_EQ(menuLater->GetFileSector(VOB, 1, 0), 26);
    EXPECT_EQ(menuLater->GetFileSector(VOB, 1, 1), 26);
    EXPECT_EQ(menuLater->GetGapSectors(), 16 + 3);
}

TEST(DVDVideoFolderLayout, TitleSetsEnterInAscendingOrder)
{
    auto good = [] { return streamOf(vtsIfo({})); };
    {
        auto layout = CreateDVDVideoFolderLayout();
        EXPECT_FALSE(layout->AddIFO(2, good().get()));
        EXPECT_EQ(layout->GetError(), MessageId::DvdVideoNotComplete);
        EXPECT_EQ(layout->GetState(), kIncomplete);
        EXPECT_FALSE(layout->AddBUP(2));
        EXPECT_FALSE(layout->RemoveBUP(3));
        EXPECT_TRUE(layout->AddBUP(1));
        EXPECT_TRUE(layout->AddIFO(2, good().get()));
        EXPECT_TRUE(layout->RemoveBUP(2));
        EXPECT_FALSE(layout->AddIFO(4, good().get()));
    }
    // A VOB of an earlier title set leaves the later ones in place; one beyond the next
    // title set to come touches nothing.
    auto layout = layoutOf(folder([](Folder& f) {
        f.vmg.titleSets = 2;
        f.vmg.titles = {{1, 20}, {2, 41}};
        f.titleSets.push_back(TitleSetFiles{});
        f.titleSets[0].titleVOBs = {};
    }));
    layout->AddVOB(4, 1, 9);
    layout->RemoveVOB(4, 1);
    layout->AddVOB(1, 1, 10);
    layout->AddVOB(1, 2, 5);
    ASSERT_TRUE(layout->CalculateLayout());
    EXPECT_EQ(layout->GetTitleSetCount(), 2);
    EXPECT_EQ(layout->GetFileSector(VOB, 1, 2), 33);
    EXPECT_EQ(layout->GetFileSector(BUP, 2, 0), 41 + 18);
    EXPECT_EQ(layout->GetFileSector(IFO, 3, 0), -1);

    // A VOB of the next title set makes room for it: now one IFO is missing.
    layout->AddVOB(3, 0, 4);
    EXPECT_FALSE(layout->CalculateLayout());
    EXPECT_EQ(layout->GetError(), MessageId::DvdVideoNotComplete);
    EXPECT_EQ(layout->GetState(), kIncomplete);
}

// VOB sizes by part: missing parts between are empty places, a list never ends in an empty
// one, and parts beyond 9 are no files.
TEST(DVDVideoFolderLayout, TitleVOBPartsFollowOneAnother)
{
    auto layout = layoutOf(folder([](Folder& f) {
        f.titleSets[0].titleVOBs = {};
        f.titleSets[0].header.setSectors = 30;
    }));
    layout->AddVOB(1, 3, 4);
    layout->AddVOB(1, 10, 4);
    layout->AddVOB(1, -1, 4);
    ASSERT_TRUE(layout->CalculateLayout());
    expectSectors(*layout, {{VOB, 1, 1, 23}, {VOB, 1, 2, 23}, {VOB, 1, 3, 23}, {VOB, 1, 4, -1}, {VOB, 1, 10, -1},
                            {BUP, 1, 0, 47}});
    layout->AddVOB(1, 1, 6);
    ASSERT_TRUE(layout->CalculateLayout());
    expectSectors(*layout, {{VOB, 1, 1, 23}, {VOB, 1, 2, 29}, {VOB, 1, 3, 29}});
    layout->RemoveVOB(1, 3);
    layout->RemoveVOB(1, 1);
    ASSERT_TRUE(layout->CalculateLayout());
    expectSectors(*layout, {{VOB, 1, 1, -1}, {VOB, 1, 2, -1}, {VOB, 1, 3, -1}});
}

struct CompletenessCase {
    const char* what;
    std::function<void(IDVDVideoFolderLayout&)> change;
    bool complete;
    std::int32_t error;
    DVDVideoLayoutState state;
    // What CalculateLayout then leaves.
    std::int32_t layoutError;
    DVDVideoLayoutState layoutState;
};

TEST(DVDVideoFolderLayout, CompletenessCheck)
{
    const std::int32_t kNotComplete = MessageId::DvdVideoNotComplete;
    const std::int32_t kBupMissing = MessageId::DvdVideoBupMissing;
    const std::int32_t kSyntax = MessageId::DvdVideoSyntaxError;
    auto secondTitleSet = [](IDVDVideoFolderLayout& l, bool parsed, bool bup) {
        if (parsed)
            l.AddIFO(2, streamOf(vtsIfo({})).get());
        else
            l.AddVOB(2, 0, 1);
        if (bup)
            l.AddBUP(2);
    };
    const CompletenessCase cases[] = {
        {"every file there", [](IDVDVideoFolderLayout&) {}, true, 0, kValid, 0, kValid},
        {"a title set's BUP missing", [](IDVDVideoFolderLayout& l) { l.RemoveBUP(1); }, false, kBupMissing,
         kIncomplete, kBupMissing, kIncomplete},
        {"a title set's IFO removed", [](IDVDVideoFolderLayout& l) { l.RemoveIFO(1); }, false, kNotComplete,
         kIncomplete, kNotComplete, kIncomplete},
        {"a BUP missing before an unparsed IFO",
         [&](IDVDVideoFolderLayout& l) {
             l.RemoveBUP(1);
             secondTitleSet(l, false, true);
         },
         false, kBupMissing, kIncomplete, kBupMissing, kIncomplete},
        {"an unparsed IFO before a missing BUP",
         [&](IDVDVideoFolderLayout& l) {
             l.RemoveIFO(1);
             secondTitleSet(l, true, false);
         },
         false, kNotComplete, kIncomplete, kNotComplete, kIncomplete},
        {"VIDEO_TS.IFO failed to parse",
         [](IDVDVideoFolderLayout& l) { l.AddIFO(0, streamOf(vtsIfo({})).get()); }, false, kSyntax, kInvalid,
         kSyntax, kIncomplete},
        {"VIDEO_TS.IFO removed", [](IDVDVideoFolderLayout& l) { l.RemoveIFO(0); }, false, kNotComplete,
         kIncomplete, kNotComplete, kIncomplete},
        {"a title set VIDEO_TS.IFO does not declare", [&](IDVDVideoFolderLayout& l) { secondTitleSet(l, true, true); },
         false, 0, kValid, kNotComplete, kInvalid},
        {"VIDEO_TS.BUP missing", [](IDVDVideoFolderLayout& l) { l.RemoveBUP(0); }, false, 0, kValid, kNotComplete,
         kInvalid},
    };
    for (const CompletenessCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto layout = layoutOf({});
        c.change(*layout);
        EXPECT_EQ(layout->CheckFilesComplete(), c.complete);
        EXPECT_EQ(layout->GetError(), c.error);
        EXPECT_EQ(layout->GetState(), c.state);
        EXPECT_EQ(layout->GetTitleSetCount(), c.complete ? 1 : 0);
        EXPECT_EQ(layout->GetError(), c.error);
        EXPECT_EQ(layout->GetState(), c.state);
        EXPECT_EQ(layout->CalculateLayout(), c.complete);
        EXPECT_EQ(layout->GetError(), c.layoutError);
        EXPECT_EQ(layout->GetState(), c.layoutState);
    }
}

// Removing an IFO also forgets its BUP and menu VOB: both have to come again.
TEST(DVDVideoFolderLayout, RemovedIFOTakesItsBUPAndMenuVOB)
{
    auto layout = layoutOf(folder([](Folder& f) {
        f.titleSets[0].menuVOB = 2;
        f.titleSets[0].header = {3, 23, 0, 5, 0};
    }));
    ASSERT_TRUE(layout->CalculateLayout());
    EXPECT_EQ(layout->GetFileSector(VOB, 1, 1), 25);
    layout->RemoveIFO(1);
    layout->RemoveIFO(5);
    EXPECT_TRUE(layout->AddIFO(1, streamOf(vtsIfo({})).get()));
    EXPECT_FALSE(layout->CalculateLayout());
    EXPECT_EQ(layout->GetError(), MessageId::DvdVideoBupMissing);
    layout->AddBUP(1);
    ASSERT_TRUE(layout->CalculateLayout());
    EXPECT_EQ(layout->GetFileSector(VOB, 1, 0), 23);
    EXPECT_EQ(layout->GetFileSector(VOB, 1, 1), 23);
}

struct SpaceCase {
    const char* what;
    Folder files;
    std::int32_t error;  // 0: the layout stands
};

TEST(DVDVideoFolderLayout, SpaceChecksOfTheVideoManagerAndTitleSets)
{
    const std::int32_t kVmgSize = MessageId::DvdVideoVmgSize;
    const std::int32_t kOffset = MessageId::DvdVideo32kOffset;
    const std::int32_t kStart = MessageId::DvdVideoTitleSetStartMismatch;
    const std::int32_t kInvalidData = MessageId::DvdVideoInvalidIfoData;
    auto noTitleSets = [](Folder& f) {
        f.vmg.titleSets = 0;
        f.vmg.titles.clear();
        f.titleSets.clear();
    };
    const SpaceCase cases[] = {
        {"IFO and BUP fill the video manager", folder([&](Folder& f) { noTitleSets(f); f.vmg.setSectors = 4; f.vmg.ifoSectors = 2; }),
         kOffset},
        {"IFO and BUP do not fit", folder([&](Folder& f) { noTitleSets(f); f.vmg.setSectors = 3; }), kVmgSize},
        {"the menu VOB does not fit", folder([](Folder& f) { f.vmg.menuStart = 2; f.vmgMenuVOB = 17; }), kVmgSize},
        {"a menu VOB without a place", folder([](Folder& f) { f.vmgMenuVOB = 4; }), kVmgSize},
        {"the menu VOB runs into the BUP", folder([](Folder& f) { f.vmg.menuStart = 15; f.vmgMenuVOB = 4; }), kVmgSize},
        {"the menu VOB ends at the BUP", folder([](Folder& f) { f.vmg.menuStart = 14; f.vmgMenuVOB = 4; }), 0},
        {"BUP within the first 32 KiB", folder([](Folder& f) { f.vmg = {4, 15, 1, 0, 1, {{1, 15}}, 0}; }), kOffset},
        {"BUP at 32 KiB", folder([](Folder& f) { f.vmg = {4, 20, 1, 0, 1, {{1, 20}}, 0}; }), 0},
        {"video manager runs into title set 1", folder([](Folder& f) { f.vmg.titles = {{1, 19}}; }), kStart},
        {"no title set to run into", folder(noTitleSets), 0},
        {"title VOBs run into the BUP", folder([](Folder& f) { f.titleSets[0].titleVOBs = {10, 6}; }), kInvalidData},
        {"title VOBs inside the IFO", folder([](Folder& f) { f.titleSets[0].header.titleVOBStart = 0; f.titleSets[0].header.setSectors = 18; }),
         kInvalidData},
        {"title set 2 inside title set 1",
         folder([](Folder& f) {
             f.vmg.titleSets = 2;
             f.vmg.titles = {{1, 20}, {2, 40}};
             f.titleSets.push_back(TitleSetFiles{});
         }),
         kInvalidData},
        {"title set 2 right after title set 1",
         folder([](Folder& f) {
             f.vmg.titleSets = 2;
             f.vmg.titles = {{1, 20}, {2, 41}};
             f.titleSets.push_back(TitleSetFiles{});
         }),
         0},
        // Sector numbers are signed 32-bit: a title set that would end beyond them cannot be
        // placed, and one that would start before the area neither.
        {"title set beyond the sector numbers", folder([](Folder& f) { f.vmg.titles = {{1, 0x7FFFFFF0u}}; }),
         kInvalidData},
        {"title set 2 before the area",
         folder([](Folder& f) {
             f.vmg.titleSets = 2;
             f.vmg.titles = {{1, 20}, {2, 0x80000000u}};
             f.titleSets.push_back(TitleSetFiles{});
         }),
         kInvalidData},
    };
    for (const SpaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto layout = layoutOf(c.files);
        EXPECT_EQ(layout->CalculateLayout(), c.error == 0);
        EXPECT_EQ(layout->GetError(), c.error);
        EXPECT_EQ(layout->GetState(), c.error == 0 ? kValid : kInvalid);
        if (c.error != 0)
            expectSectors(*layout, nowhere(kDefaultPlaces));
    }
}

// A run that fails for something missing keeps the placements of the last good run; one
// that fails on the data leaves none; a good run after either places everything again.
TEST(DVDVideoFolderLayout, FailedRunsKeepOrDropThePlacements)
{
    auto layout = layoutOf({});
    ASSERT_TRUE(layout->CalculateLayout());
    EXPECT_EQ(layout->GetLayoutSize(), 41);

    layout->RemoveBUP(1);
    EXPECT_FALSE(layout->CalculateLayout());
    EXPECT_EQ(layout->GetState(), kIncomplete);
    expectSectors(*layout, kDefaultPlaces);
    EXPECT_EQ(layout->GetLayoutSize(), 41);

    layout->AddBUP(1);
    layout->AddVOB(0, 0, 4);  // VIDEO_TS.VOB with no place in the header
    EXPECT_FALSE(layout->CalculateLayout());
    EXPECT_EQ(layout->GetState(), kInvalid);
    EXPECT_EQ(layout->GetError(), MessageId::DvdVideoVmgSize);
    expectSectors(*layout, nowhere(kDefaultPlaces));

    layout->RemoveVOB(0, 0);
    ASSERT_TRUE(layout->CalculateLayout());
    expectSectors(*layout, kDefaultPlaces);
    EXPECT_EQ(layout->GetFileSector(VOB, 0, 0), -1);
}

TEST(DVDVideoFolderLayout, DiagnosticSinkSeesTheChecks)
{
    RecordingSink sink;
    auto layout = CreateDVDVideoFolderLayout();
    layout->SetDiagnosticSink(&sink);
    addFolder(*layout, folder([](Folder& f) { f.vmg = {4, 15, 1, 0, 1, {{1, 15}}, 0}; }));
    EXPECT_FALSE(layout->AddIFO(3, streamOf(vtsIfo({})).get()));
    EXPECT_TRUE(sink.has("E: invalid titleset size 1 / 2"));
    EXPECT_FALSE(layout->CalculateLayout());
    EXPECT_TRUE(sink.has("T: last sector of vmg 15"));
    EXPECT_TRUE(sink.has("T: calculated bup start 11"));
    EXPECT_EQ(sink.lines.back(), "E: missing 32k Offset");

    // Title-set IFO objects made before the sink came get it too.
    sink.lines.clear();
    layout->RemoveBUP(1);
    EXPECT_FALSE(layout->CalculateLayout());
    EXPECT_TRUE(sink.has("E: bup file missing for ifo: 0"));
    layout->SetDiagnosticSink(nullptr);
    sink.lines.clear();
    EXPECT_FALSE(layout->CalculateLayout());
    EXPECT_TRUE(sink.lines.empty());
}

} // namespace
