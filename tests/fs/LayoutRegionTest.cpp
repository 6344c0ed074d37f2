#include "FsTestStreams.h"
#include "fs/CLayoutRegion.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using fs::CLayoutRegion;
using fs::kNoBlock;
using fstest::Bytes;
namespace state = fs::block_state;

namespace {

constexpr std::uint64_t kBs = 2048;

// Claims count blocks from 0 of the region under its own identity and writes a pattern.
void fill(CLayoutRegion* region, std::uint64_t count, std::uint64_t tag)
{
    ASSERT_TRUE(region->GetBuffer()->Reserve(0, count));
    Bytes data = fstest::patternBlocks(tag, count, kBs);
    region->GetBuffer()->WriteBlocks(0, data.data(), count);
}

Bytes read(fs::IBlockBuffer* b, std::uint64_t first, std::uint64_t count)
{
    Bytes out(count * kBs, 0xAA);
    b->ReadBlocks(first, out.data(), count);
    return out;
}

TEST(LayoutRegion, HigherPrioritiesArePlacedFirstAndTheRootSeesEveryChild)
{
    CLayoutRegion root("VOLUME", kBs);
    CLayoutRegion* a = root.AddChild("A", 0, 1);
    CLayoutRegion* b = root.AddChild("B", 0, 5);
    fill(a, 10, 1000);
    fill(b, 10, 2000);
    // Written without a claim: owner 0, no length.
    CLayoutRegion* loose = root.AddChild("LOOSE", 0, 0);
    Bytes data = fstest::patternBlocks(3000, 1, kBs);
    loose->GetBuffer()->WriteBlocks(0, data.data(), 1);

    ASSERT_TRUE(root.LayOut());
    EXPECT_EQ(b->GetStart(), 0u);
    EXPECT_EQ(a->GetStart(), 10u);
    EXPECT_EQ(loose->GetLength(), 0u);
    EXPECT_EQ(root.GetLength(), 20u);
    EXPECT_EQ(std::string(root.GetFirstChild()->GetName()), "B");
    EXPECT_EQ(read(root.GetBuffer(), 0, 10), fstest::patternBlocks(2000, 10, kBs));
    EXPECT_EQ(read(root.GetBuffer(), 10, 10), fstest::patternBlocks(1000, 10, kBs));
    EXPECT_EQ(root.GetBuffer()->GetBlockState(12), state::MappedWritten);
    EXPECT_EQ(root.GetUsedEnd(), 20u);
    EXPECT_EQ(root.GetUsedFirst(), 0u);
    // Laid out once: a second call changes nothing.
    ASSERT_TRUE(root.LayOut());
    EXPECT_EQ(a->GetStart(), 10u);
}

TEST(LayoutRegion, EqualPrioritiesKeepTheirOrder)
{
    CLayoutRegion root("VOLUME", kBs);
    std::vector<CLayoutRegion*> children;
    for (const char* name : {"P", "Q", "R"}) {
        children.push_back(root.AddChild(name, 0, 3));
        fill(children.back(), 2, 0);
    }
    ASSERT_TRUE(root.LayOut());
    EXPECT_EQ(children[0]->GetStart(), 0u);
    EXPECT_EQ(children[1]->GetStart(), 2u);
    EXPECT_EQ(children[2]->GetStart(), 4u);
}

TEST(LayoutRegion, RequestedStartsAreReservedAndCollisionsFail)
{
    CLayoutRegion root("VOLUME", kBs);
    CLayoutRegion* first = root.AddChild("FIRST", 0, 0);
    first->SetRequestedStart(16);
    first->SetRequestedLength(4);
    CLayoutRegion* second = root.AddChild("SECOND", 0, 0);
    second->SetRequestedStart(18);
    second->SetRequestedLength(4);
    EXPECT_FALSE(root.LayOut());
    EXPECT_EQ(first->GetStart(), 16u);
    EXPECT_EQ(root.GetBuffer()->GetBlockState(16), state::MappedWritten);
    EXPECT_EQ(root.GetBuffer()->GetBlockState(19), state::MappedWritten);
    EXPECT_EQ(root.GetBuffer()->GetBlockState(20), state::Free);
    EXPECT_FALSE(first->FixStart(17));
    EXPECT_TRUE(first->FixStart(16));
}

TEST(LayoutRegion, TheLengthIsPaddedToTheAlignmentAndMustFitTheRequest)
{
    CLayoutRegion root("VOLUME", kBs);
    CLayoutRegion* aligned = root.AddChild("ALIGNED", 0, 0);
    aligned->SetAlignment(32);
    fill(aligned, 33, 0);
    CLayoutRegion* tooSmall = root.AddChild("SMALL", 0, -1);
    fill(tooSmall, 5, 0);
    ASSERT_TRUE(aligned->LayOut());
    EXPECT_EQ(aligned->GetLength(), 64u);
    EXPECT_EQ(aligned->GetBuffer()->GetBlockState(33), state::Claimed);
    EXPECT_EQ(aligned->GetBuffer()->GetBlockState(63), state::Claimed);
    EXPECT_EQ(aligned->GetBuffer()->GetBlockState(64), state::Free);
    tooSmall->SetRequestedLength(4);
    EXPECT_FALSE(tooSmall->LayOut());
    tooSmall->SetRequestedLength(8);
    ASSERT_TRUE(tooSmall->LayOut());
    EXPECT_EQ(tooSmall->GetLength(), 8u);
}

TEST(LayoutRegion, AWindowedChildWritesStraightIntoItsParent)
{
    CLayoutRegion root("VOLUME", kBs);
    CLayoutRegion* anchor = root.AddWindowedChild("ANCHOR256", 0, 256, kNoBlock);
    EXPECT_EQ(anchor->GetStart(), 256u);
    EXPECT_EQ(anchor->GetPriority(), CLayoutRegion::kWindowPriority);
    ASSERT_TRUE(anchor->GetBuffer()->Reserve(0, 1));
    Bytes data = fstest::patternBlocks(256, 1, kBs);
    anchor->GetBuffer()->WriteBlocks(0, data.data(), 1);
    EXPECT_EQ(read(root.GetBuffer(), 256, 1), data);

    ASSERT_TRUE(root.LayOut());
    // Not mapped again: the parent's block still holds its own bytes.
    EXPECT_EQ(root.GetBuffer()->GetBlockState(256), state::Written);
    EXPECT_EQ(root.GetLength(), 257u);
    EXPECT_EQ(root.GetUsedEnd(), 257u);
    EXPECT_FALSE(anchor->Place(300));
    EXPECT_TRUE(anchor->Place(256));
}

TEST(LayoutRegion, NestedChildrenLandAtTheirPlaceInTheRoot)
{
    CLayoutRegion root("VOLUME", kBs);
    CLayoutRegion* system = root.AddChild("SYSTEM", 0, 10);
    system->SetRequestedStart(0);
    system->SetRequestedLength(16);
    CLayoutRegion* data = root.AddChild("MAINDATA", 0, 0);
    CLayoutRegion* part = data->AddChild("PHYSICAL PART", 0, 0);
    fill(part, 3, 500);
    CLayoutRegion* head = data->AddChild("HEAD", 0, 1);
    fill(head, 1, 600);
    ASSERT_TRUE(root.LayOut());
    EXPECT_EQ(data->GetStart(), 16u);
    EXPECT_EQ(head->GetStart(), 0u);
    EXPECT_EQ(part->GetStart(), 1u);
    EXPECT_EQ(read(root.GetBuffer(), 17, 3), fstest::patternBlocks(500, 3, kBs));
    EXPECT_EQ(read(root.GetBuffer(), 16, 1), fstest::patternBlocks(600, 1, kBs));
    EXPECT_EQ(root.GetLength(), 20u);
}

TEST(LayoutRegion, PlaceAtOrAfterTakesTheFirstRoomFromABlock)
{
    CLayoutRegion root("VOLUME", kBs);
    CLayoutRegion* a = root.AddChild("A", 0, 0);
    fill(a, 4, 0);
    ASSERT_TRUE(root.GetBuffer()->Reserve(100, 2));
    ASSERT_TRUE(a->PlaceAtOrAfter(99));
    EXPECT_EQ(a->GetStart(), 102u);
    EXPECT_EQ(root.GetBuffer()->GetBlockState(105), state::MappedWritten);
    // Asked again, the region keeps its place and takes no second run.
    ASSERT_TRUE(a->PlaceAtOrAfter(99));
    EXPECT_EQ(a->GetStart(), 102u);
    EXPECT_EQ(root.GetBuffer()->GetBlockState(106), state::Free);
}

TEST(LayoutRegion, SecondBufferRunsShowAtTheirOwnBlockNumbers)
{
    CLayoutRegion root("VOLUME", kBs);
    CLayoutRegion* region = root.AddChild("RESERVE", 0, 0);
    Bytes data = fstest::patternBlocks(5, 2, kBs);
    ASSERT_TRUE(region->GetSecondBuffer()->Reserve(5, 2));
    region->GetSecondBuffer()->WriteBlocks(5, data.data(), 2);
    ASSERT_TRUE(root.LayOut());
    EXPECT_EQ(region->GetLength(), 7u);
    EXPECT_EQ(read(region->GetBuffer(), 5, 2), data);
    EXPECT_EQ(read(root.GetBuffer(), region->GetStart() + 5, 2), data);
}

struct CallbackLog {
    std::vector<std::tuple<std::string, std::uint64_t, std::uint64_t, std::uint32_t>> calls;
};

void logCallback(CLayoutRegion* region, std::uint64_t first, std::uint64_t second, void* context, std::uint32_t extra)
{
    static_cast<CallbackLog*>(context)->calls.emplace_back(region->GetName(), first, second, extra);
}

TEST(LayoutRegion, CallbacksRunOwnFirstThenEachChildsInChildOrder)
{
    CLayoutRegion root("VOLUME", kBs);
    CLayoutRegion* a = root.AddChild("A", 0, 0);
    CLayoutRegion* a1 = a->AddChild("A1", 0, 0);
    CLayoutRegion* b = root.AddChild("B", 0, 0);
    CallbackLog log;
    b->AddCallback(5, kBs, 0, &log, logCallback);
    a1->AddCallback(4, kBs, 0, &log, logCallback);
    a->AddCallback(3, kBs, 0, &log, logCallback);
    root.AddCallback(1, kBs, 7, &log, logCallback);
    root.AddCallback(2, kBs, 0, &log, logCallback);
    root.RunCallbacks();
    using Call = std::tuple<std::string, std::uint64_t, std::uint64_t, std::uint32_t>;
    EXPECT_EQ(log.calls, (std::vector<Call>{{"VOLUME", 1, kBs, 7}, {"VOLUME", 2, kBs, 0}, {"A", 3, kBs, 0},
                                            {"A1", 4, kBs, 0}, {"B", 5, kBs, 0}}));
    root.ClearCallbacks();
    log.calls.clear();
    root.RunCallbacks();
    EXPECT_TRUE(log.calls.empty());
}

class RecordingSink final : public fs::IBlockSink {
public:
    explicit RecordingSink(std::uint64_t largest) : largest_(largest) {}
    std::uint64_t GetLargestRun() override { return largest_; }
    void BeginBatch() override { events.push_back("begin"); }
    void TakeRun(std::uint64_t runFirst, fs::IBlockBuffer*, std::uint64_t first, std::uint64_t length) override
    {
        EXPECT_EQ(runFirst, first);
        runs.emplace_back(first, length);
    }
    void EndBatch() override { events.push_back("end"); }

    std::vector<std::pair<std::uint64_t, std::uint64_t>> runs;
    std::vector<std::string> events;

private:
    std::uint64_t largest_;
};

TEST(LayoutRegion, FlushWrittenHandsRunsOfWrittenBlocksNoLongerThanTheSinkTakes)
{
    using Runs = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
    struct Case {
        std::uint64_t largest;
        Runs expected;
    } cases[] = {{1, {{0, 1}, {1, 1}, {3, 1}}}, {8, {{0, 2}, {3, 1}}}};
    for (const Case& c : cases) {
        CLayoutRegion root("VOLUME", kBs);
        fs::IBlockBuffer* b = root.GetBuffer();
        Bytes data(4 * kBs, 1);
        b->WriteBlocks(0, data.data(), 4);
        b->ReleaseBlocks(2, 1);
        ASSERT_TRUE(b->Reserve(2, 1));  // states 4, 4, 2, 4
        root.FlushWritten(0, 10);  // nothing without a sink
        RecordingSink sink(c.largest);
        root.SetBlockSink(&sink);
        root.FlushWritten(0, 10);
        EXPECT_EQ(sink.runs, c.expected) << c.largest;
        EXPECT_EQ(sink.events, (std::vector<std::string>{"begin", "end"}));
    }
}

TEST(LayoutRegion, ImportExistingBlocksHandsOnlyBlocksStillReadFromTheirSource)
{
    CLayoutRegion root("VOLUME", kBs);
    fstest::MemoryBlockSource earlier(fstest::patternBlocks(0, 8, kBs), kBs);
    fs::IBlockBuffer* b = root.GetBuffer();
    ASSERT_EQ(b->AllocateAndMap(&earlier, 0, 6), 0u);
    Bytes data(kBs, 9);
    b->WriteBlocks(2, data.data(), 1);  // rewritten: no longer existing data
    RecordingSink sink(3);
    root.SetBlockSink(&sink);
    root.ImportExistingBlocks(0, 8);
    EXPECT_EQ(sink.runs, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 2}, {3, 3}}));
}

} // namespace
