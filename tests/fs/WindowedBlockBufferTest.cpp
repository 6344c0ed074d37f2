/*
 * Tests a window of 50 blocks laid over blocks 100 to 149 of a larger block buffer. Calls on the
 * window use numbers from 0, and the checks mostly read the parent at 100 plus that number to see
 * where the effect landed. The window and its parent share the same blocks and states, so a change
 * made through one shows in the other. The parent has to be created before the window and outlive
 * it. Other tests cover the edges of the window, slices that cross them, and the deletion of a
 * window.
 */
#include "FsTestStreams.h"
#include "fs/CBlockBuffer.h"
#include "fs/CWindowedBlockBuffer.h"

#include <gtest/gtest.h>

#include <vector>

using fs::CBlockBuffer;
using fs::CWindowedBlockBuffer;
using fs::kNoBlock;
using fstest::Bytes;
namespace state = fs::block_state;

namespace {

constexpr std::uint64_t kBs = 2048;

struct Slice {
    std::uint64_t first, count;
    bool operator==(const Slice&) const = default;
};

// Gives the runs of blocks whose state is in mask, in the order of the enumeration, as first block
// and length. Numbers are those of the buffer asked, so a window reports its own.
std::vector<Slice> slices(fs::IBlockBuffer& b, std::uint32_t mask)
{
    std::vector<Slice> out;
    for (auto e = b.CreateEnum(mask); e->IsValid(); e->Next())
        out.push_back({e->GetFirst(), e->GetCount()});
    return out;
}

class WindowedBlockBufferTest : public ::testing::Test {
protected:
    // The window keeps a pointer to the parent, so the parent is declared first: it is built
    // before the window and destroyed after it.
    CBlockBuffer parent{kBs, 0, 0x8FFFFFFF, state::Free};
    CWindowedBlockBuffer window{&parent, 100, 50};
};

TEST_F(WindowedBlockBufferTest, ReportsItsExtentInParentBlocks)
{
    EXPECT_EQ(window.GetFirstBlock(), 100u);
    EXPECT_EQ(window.GetEndBlock(), 150u);
    EXPECT_EQ(window.GetBlockCount(), 50u);
    EXPECT_EQ(window.GetBlockSize(), kBs);
}

TEST_F(WindowedBlockBufferTest, AllocatesWindowRelativeBlocksInsideItself)
{
    EXPECT_EQ(window.Allocate(10), 0u);
    EXPECT_EQ(parent.GetBlockState(100), 2);
    EXPECT_EQ(parent.GetBlockState(109), 2);
    // The block just before the window is still free; an allocation that forgot the offset or was
    // off by one would have touched it.
    EXPECT_EQ(parent.GetBlockState(99), 1);
    EXPECT_EQ(parent.FindFirst(&window, state::Used, kNoBlock, kNoBlock), 100u);
    EXPECT_EQ(window.Allocate(10), 10u);
    EXPECT_EQ(window.Allocate(5, state::Claimed, 30, kNoBlock), 30u);
    // 30 blocks are left but not in one run; the parent's free space after the window is not
    // the window's.
    EXPECT_EQ(window.Allocate(26), kNoBlock);
    // Blocks 0 to 19 and 30 to 34 are taken, which leaves the runs 20 to 29 and 35 to 49. Fifteen
    // blocks fit only the second run, exactly.
    EXPECT_EQ(window.Allocate(15), 35u);
    // The last argument is an exclusive upper bound. Blocks 0 to 19 are all taken, and block 20,
    // though free, is not below the bound.
    EXPECT_EQ(window.Allocate(1, state::Claimed, kNoBlock, 20), kNoBlock);
    EXPECT_EQ(window.FindEnd(state::Used), 50u);
    EXPECT_EQ(window.FindFirst(state::Used), 0u);
    // The span runs from the first used block to the end of the last one, so the free run 20 to 29
    // inside it is counted as well.
    EXPECT_EQ(window.GetSpan(state::Used), 50u);
}

TEST_F(WindowedBlockBufferTest, WritesAndReadsGoToTheParentsBlocks)
{
    Bytes data = fstest::patternBlocks(0, 1, kBs);
    window.WriteBlocks(0, data.data(), 1);
    Bytes out(kBs);
    parent.ReadBlocks(100, out.data(), 1);
    EXPECT_EQ(out, data);
    EXPECT_EQ(window.GetBlockState(0), 4);
    EXPECT_NE(window.GetBlockPointer(0), nullptr);
    // Outside the window nothing reaches the parent.
    window.WriteBlocks(50, data.data(), 1);
    EXPECT_EQ(parent.GetBlockState(150), 1);
    // Block 49 is the window's last and 50 lies outside, so the whole request is refused and not
    // shortened to one block.
    EXPECT_FALSE(window.Reserve(49, 2));
}

TEST_F(WindowedBlockBufferTest, EnumerationClipsTheParentsSlicesToTheWindow)
{
    ASSERT_TRUE(parent.Reserve(90, 31));   // [90, 120]
    ASSERT_TRUE(parent.Reserve(140, 61));  // [140, 200]
    // The parent's run 90 to 120 is cut at the front to 100 to 120, which is {0, 21}; the run 140
    // to 200 is cut at the back to 140 to 149, which is {40, 10}.
    EXPECT_EQ(slices(window, state::Claimed), (std::vector<Slice>{{0, 21}, {40, 10}}));
    auto e = window.CreateEnum(state::Claimed);
    e->Next();
    e->Next();
    EXPECT_FALSE(e->IsValid());
    EXPECT_TRUE(e->Reset());
    EXPECT_EQ(e->GetFirst(), 0u);

    CBlockBuffer other(kBs, 0, 0x8FFFFFFF, state::Free);
    // The run starts at the first block after the window, so nothing of it is left after clipping;
    // a slice of length 0 would be wrong.
    ASSERT_TRUE(other.Reserve(150, 11));  // [150, 160]: behind the window
    CWindowedBlockBuffer w(&other, 100, 50);
    EXPECT_TRUE(slices(w, state::Claimed).empty());
}

TEST_F(WindowedBlockBufferTest, MapsAndReleasesAtParentBlocks)
{
    CBlockBuffer source(kBs, 0, 16, state::Free);
    Bytes data = fstest::patternBlocks(7, 1, kBs);
    source.WriteBlocks(7, data.data(), 1);
    // Block 7 of the source appears as window block 3, which is block 103 of the parent.
    window.MapBlocks(&source, 7, 3, 1, state::MappedWritten);
    Bytes out(kBs);
    parent.ReadBlocks(103, out.data(), 1);
    EXPECT_EQ(out, data);
    window.ReleaseBlocks(3, 1);
    EXPECT_EQ(parent.GetBlockState(103), 1);
}

TEST(WindowedBlockBufferLifetime, DeletingAWindowLeavesTheParentAlone)
{
    CBlockBuffer parent(kBs, 0, 1000, state::Free);
    auto* window = new CWindowedBlockBuffer(&parent, 100, 50);
    Bytes data = fstest::patternBlocks(1, 1, kBs);
    window->WriteBlocks(1, data.data(), 1);
    fs::IBlockBuffer* asBuffer = window;
    // Deletion goes through the interface pointer, as an owner that knows only the interface would
    // do it. The parent's block 101 must keep its data and its written state.
    delete asBuffer;
    Bytes out(kBs);
    parent.ReadBlocks(101, out.data(), 1);
    EXPECT_EQ(out, data);
    EXPECT_EQ(parent.GetBlockState(101), 4);
}

} // namespace
