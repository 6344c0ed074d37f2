/*
 * Checks a sparse block buffer in which each block is free, claimed, written or mapped onto a
 * block source, and reads give zeros, stored bytes or the source's data accordingly. Blocks are
 * taken with Reserve or Allocate, filled with WriteBlocks or MapBlocks, and given back with
 * ReleaseBlocks. The tests then look at the result from two sides: the bytes that a read returns,
 * and the slices that the enumerator reports for a state mask and an owner. Expected states appear
 * as plain numbers: 1 free, 2 claimed, 4 written, 16 mapped and 20 for mapped and written
 * together.
 */
#include "FsTestStreams.h"
#include "fs/CBlockBuffer.h"

#include <gtest/gtest.h>

#include <vector>

using fs::CBlockBuffer;
using fs::kNoBlock;
using fstest::Bytes;
namespace state = fs::block_state;

namespace {

constexpr std::uint64_t kBs = 2048;
// Just under 4.5 TiB at 2048 bytes a block, and more blocks than a signed 32-bit number can count,
// so tests at the far end depend on 64-bit block numbers and on storage that is not allocated up
// front.
constexpr std::uint64_t kRegionBlocks = 0x8FFFFFFF;

Bytes zeros(std::uint64_t blocks)
{
    return Bytes(blocks * kBs, 0);
}

// The fill value makes untouched bytes visible: a block that was read as empty comes back as
// zeros, while one that ReadBlocks skipped still holds 0xAA.
Bytes read(CBlockBuffer& b, std::uint64_t first, std::uint64_t count, std::uint8_t fill = 0xAA)
{
    Bytes out(count * kBs, fill);
    b.ReadBlocks(first, out.data(), count);
    return out;
}

// A run of blocks as the enumerator reports it. The state is the block's full state and may have
// more bits than the mask that selected it.
struct Slice {
    std::uint64_t first, count;
    int state;
    bool operator==(const Slice&) const = default;
};

// Collects the slices whose state shares a bit with the mask, in the order in which the enumerator
// visits them.
std::vector<Slice> slices(fs::IBlockBuffer& b, std::uint32_t mask, fs::BlockOwner owner = fs::kAnyOwner)
{
    std::vector<Slice> out;
    for (auto e = b.CreateEnum(owner, mask); e->IsValid(); e->Next())
        out.push_back({e->GetFirst(), e->GetCount(), e->GetState()});
    return out;
}

class BlockBufferTest : public ::testing::Test {
protected:
    CBlockBuffer buffer{kBs, 0, kRegionBlocks, state::Free};
};

TEST_F(BlockBufferTest, FreshBufferReadsZerosAndHoldsNothingUsed)
{
    EXPECT_EQ(buffer.GetFirstBlock(), 0u);
    // The end is exclusive: the last block is kRegionBlocks - 1.
    EXPECT_EQ(buffer.GetEndBlock(), kRegionBlocks);
    EXPECT_EQ(read(buffer, 0, 3), zeros(3));
    EXPECT_EQ(read(buffer, kRegionBlocks - 2, 2), zeros(2));
    EXPECT_EQ(buffer.FindEnd(state::Used), kNoBlock);
    EXPECT_EQ(buffer.FindFirst(state::Used), kNoBlock);
    EXPECT_EQ(buffer.GetSpan(state::Used), 0u);
    EXPECT_EQ(slices(buffer, state::Free), (std::vector<Slice>{{0, kRegionBlocks, 1}}));
}

TEST_F(BlockBufferTest, ReadsOutsideTheBufferLeaveTheCallersBytes)
{
    // The range starts on the last block and runs one past the end. It is refused as a whole, so
    // even the block inside the buffer is not filled in.
    EXPECT_EQ(read(buffer, kRegionBlocks - 1, 2), Bytes(2 * kBs, 0xAA));
    EXPECT_EQ(read(buffer, kRegionBlocks, 1), Bytes(kBs, 0xAA));
    Bytes data = fstest::patternBlocks(0, 1, kBs);
    // A write that starts at the end is dropped without marking anything as used.
    buffer.WriteBlocks(kRegionBlocks, data.data(), 1);
    EXPECT_EQ(buffer.FindEnd(state::Used), kNoBlock);
}

TEST_F(BlockBufferTest, WrittenBlocksReadBackBetweenZerosOneSliceEach)
{
    Bytes d5 = fstest::patternBlocks(5, 1, kBs), d7 = fstest::patternBlocks(7, 1, kBs);
    buffer.WriteBlocks(5, d5.data(), 1);
    buffer.WriteBlocks(7, d7.data(), 1);
    Bytes expected = zeros(1);
    expected.insert(expected.end(), d5.begin(), d5.end());
    expected.insert(expected.end(), kBs, 0);
    expected.insert(expected.end(), d7.begin(), d7.end());
    expected.insert(expected.end(), kBs, 0);
    EXPECT_EQ(read(buffer, 4, 5), expected);
    // Block 6 between them is free, so the two written blocks cannot form one slice.
    EXPECT_EQ(slices(buffer, state::Written), (std::vector<Slice>{{5, 1, 4}, {7, 1, 4}}));
    // FindEnd gives the block after the last match, here 7 + 1, while FindFirst gives the match
    // itself.
    EXPECT_EQ(buffer.FindEnd(state::Used), 8u);
    EXPECT_EQ(buffer.FindFirst(state::Used), 5u);

    // A second write replaces the bytes.
    buffer.WriteBlocks(5, d7.data(), 1);
    EXPECT_EQ(read(buffer, 5, 1), d7);
}

TEST_F(BlockBufferTest, ReserveTakesOnlyWhollyFreeRangesAndAllocateFillsTheGaps)
{
    EXPECT_TRUE(buffer.Reserve(10, 10));
    // [15, 25) overlaps the claim on [10, 20). Nothing is taken in that case: 20 and 24 stay free,
    // and 15 keeps its earlier claim.
    EXPECT_FALSE(buffer.Reserve(15, 10));
    for (std::uint64_t b : {20u, 24u})
        EXPECT_EQ(buffer.GetBlockState(b), 1) << b;
    EXPECT_EQ(buffer.GetBlockState(15), 2);
    // The lowest run that is long enough wins: [0, 5), then [5, 10), then past the reserved blocks
    // at 20.
    EXPECT_EQ(buffer.Allocate(5), 0u);
    EXPECT_EQ(buffer.Allocate(5), 5u);
    EXPECT_EQ(buffer.Allocate(5), 20u);
    // The free runs, as the free-run enumeration reports them.
    EXPECT_EQ(slices(buffer, state::Free), (std::vector<Slice>{{25, kRegionBlocks - 25, 1}}));
}

// The limit is exclusive, so 10 blocks fit into [100, 110) and 11 do not. kNoBlock as a bound
// means no bound, and as a result it means that no room was found. A request for 0 blocks also
// gets kNoBlock.
TEST_F(BlockBufferTest, AllocateKeepsInsideItsBounds)
{
    struct Case {
        std::uint64_t count, lowest, limit, expected;
    } cases[] = {
        {10, 100, 110, 100},
        {11, 100, 110, kNoBlock},
        {5, 3, kNoBlock, 3},
        {5, kNoBlock, 4, kNoBlock},
        {0, kNoBlock, kNoBlock, kNoBlock},
    };
    for (const Case& c : cases) {
        // A new buffer for each row, so that the claim of one row does not move the result of the
        // next.
        CBlockBuffer b(kBs, 0, kRegionBlocks, state::Free);
        EXPECT_EQ(b.Allocate(c.count, state::Claimed, c.lowest, c.limit), c.expected)
            << c.count << " in [" << c.lowest << ", " << c.limit << ")";
    }
}

TEST_F(BlockBufferTest, AllocateJoinsNeighbouringFreeSlicesIntoOneRun)
{
    // Cutting the free range into slices changes nothing for Allocate.
    buffer.SplitRange(3, 2);
    buffer.SplitRange(4, 1);
    // The cuts at 3, 4 and 5 leave [0, 3), [3, 4), [4, 5) and the rest.
    EXPECT_EQ(slices(buffer, state::Free).size(), 4u);
    EXPECT_EQ(buffer.Allocate(6), 0u);
    ASSERT_TRUE(buffer.Reserve(8, 1));
    // [6, 8) is too short for 3 blocks: the run after block 8 is taken.
    EXPECT_EQ(buffer.Allocate(3), 9u);
    // The gap passed over before is still found by a request that fits it.
    EXPECT_EQ(buffer.Allocate(2), 6u);
}

// Source block n holds the pattern of block n.
class PatternSource final : public fs::IBlockSource {
public:
    std::uint64_t GetFirstBlock() override { return 0; }
    std::uint64_t GetBlockCount() override { return 1u << 20; }
    std::uint64_t GetBlockSize() override { return kBs; }
    void ReadBlocks(std::uint64_t first, void* buffer, std::uint64_t count) override
    {
        ++reads;
        Bytes b = fstest::patternBlocks(first, count, kBs);
        std::memcpy(buffer, b.data(), b.size());
    }
    // Counts calls, not blocks, to show how a read is divided up.
    int reads = 0;
};

TEST_F(BlockBufferTest, MappedRangesReadTheirSourceAndCutsDoNotMoveThem)
{
    PatternSource source;
    buffer.MapBlocks(&source, 1000, 50, 10, state::Mapped);
    // A mapped block counts as taken although nothing was written to it.
    EXPECT_FALSE(buffer.Reserve(55, 1));
    // The arguments above map source block 1000 to block 50, so block 57 reads 1000 + 7.
    EXPECT_EQ(read(buffer, 57, 1), fstest::patternBlocks(1007, 1, kBs));
    EXPECT_EQ(read(buffer, 50, 10), fstest::patternBlocks(1000, 10, kBs));
    // Across the edge of the mapping: zeros, then the source.
    Bytes edge = zeros(2);
    Bytes mapped = fstest::patternBlocks(1000, 2, kBs);
    edge.insert(edge.end(), mapped.begin(), mapped.end());
    EXPECT_EQ(read(buffer, 48, 4), edge);
    // A mapped range is read in one call of the source per slice, not block by block.
    source.reads = 0;
    read(buffer, 50, 10);
    EXPECT_LE(source.reads, 3);
}

TEST_F(BlockBufferTest, AMappedFileOfFourGibibytesIsOneSlice)
{
    PatternSource source;
    // 2^32 / 2048 = 2097152 blocks. The size in bytes no longer fits into 32 bits.
    const std::uint64_t blocks = (std::uint64_t(4) << 30) / kBs;
    EXPECT_EQ(buffer.AllocateAndMap(&source, 0, blocks), 0u);
    EXPECT_EQ(slices(buffer, state::Mapped), (std::vector<Slice>{{0, blocks, 16}}));
    EXPECT_EQ(read(buffer, blocks - 1, 1), fstest::patternBlocks(blocks - 1, 1, kBs));
    EXPECT_EQ(buffer.Allocate(1), blocks);
}

// Blocks written one at a time and then mapped one at a time onto a source that reads on
// stand in one slice, as long as each reads on from the one before: same source, the next
// source block, same owner and state. Writing a block again cuts it out; mapping it back
// joins it again. What every block reads never changes.
TEST_F(BlockBufferTest, BlocksMappedOneAtATimeJoinOnlyWhereTheyReadOnFromTheSameSource)
{
    PatternSource source, other;
    // Only the address serves as the identity of the owner; the value is not used.
    const int owner = 0;
    struct Case {
        const char* what;
        std::uint64_t sourceBlock;  // the source block of block 14
        fs::IBlockSource* source;
        fs::BlockOwner owner;
        std::uint32_t state;
        std::vector<Slice> slices;
    } cases[] = {
        {"reads on", 1014, &source, &buffer, state::MappedWritten, {{10, 8, 20}}},
        {"a gap in the source", 1015, &source, &buffer, state::MappedWritten, {{10, 4, 20}, {14, 1, 20}, {15, 3, 20}}},
        {"another source", 1014, &other, &buffer, state::MappedWritten, {{10, 4, 20}, {14, 1, 20}, {15, 3, 20}}},
        {"another owner", 1014, &source, &owner, state::MappedWritten, {{10, 4, 20}, {14, 1, 20}, {15, 3, 20}}},
        {"another state", 1014, &source, &buffer, state::Mapped, {{10, 4, 20}, {14, 1, 16}, {15, 3, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous row left behind, so each row is judged on blocks 10 to 17
        // alone.
        buffer.Reset(0, kRegionBlocks, state::Free);
        // Each block first stores 0x11. If mapping left any of these bytes in place, the final
        // read would show them.
        Bytes block(kBs, 0x11);
        for (std::uint64_t b = 10; b < 18; ++b) {
            ASSERT_TRUE(buffer.Reserve(b, 1));
            buffer.WriteBlocks(b, block.data(), 1);
        }
        // Mapped out of order: the join looks both ways.
        for (const std::uint64_t b : {10, 11, 13, 12, 15, 17, 16})
            buffer.MapBlocks(&source, 1000 + b, b, 1, &buffer, state::MappedWritten);
        // Block 14 comes last, with mapped neighbours on both sides. From source block 1014 it
        // closes the gap, and 10 to 17 become one slice. From 1015 it neither follows 1013 nor
        // precedes the 1015 of block 15, so three slices remain.
        buffer.MapBlocks(c.source, c.sourceBlock, 14, 1, c.owner, c.state);
        EXPECT_EQ(slices(buffer, state::Used), c.slices);
        Bytes want = fstest::patternBlocks(1010, 4, kBs);
        // Both sources produce the same pattern, so the expected bytes depend on the source block
        // and not on which source is mapped.
        const Bytes middle = fstest::patternBlocks(c.sourceBlock, 1, kBs);
        const Bytes tail = fstest::patternBlocks(1015, 3, kBs);
        want.insert(want.end(), middle.begin(), middle.end());
        want.insert(want.end(), tail.begin(), tail.end());
        EXPECT_EQ(read(buffer, 10, 8), want);
    }
    buffer.Reset(0, kRegionBlocks, state::Free);
    buffer.MapBlocks(&source, 1000, 0, 8, &buffer, state::MappedWritten);
    Bytes data(kBs, 0x5A);
    buffer.WriteBlocks(3, data.data(), 1);
    EXPECT_EQ(slices(buffer, state::Used), (std::vector<Slice>{{0, 3, 20}, {3, 1, 4}, {4, 4, 20}}));
    buffer.MapBlocks(&source, 1003, 3, 1, &buffer, state::MappedWritten);
    EXPECT_EQ(slices(buffer, state::Used), (std::vector<Slice>{{0, 8, 20}}));
    // The Written mask also finds these blocks, because state 20 includes the written bit 4.
    EXPECT_EQ(slices(buffer, state::Written), (std::vector<Slice>{{0, 8, 20}}));
    EXPECT_EQ(read(buffer, 0, 8), fstest::patternBlocks(1000, 8, kBs));
}

TEST_F(BlockBufferTest, WritingOverAMappedRangeReplacesItsBlocks)
{
    PatternSource source;
    buffer.MapBlocks(&source, 0, 0, 4, state::Mapped);
    Bytes data(kBs, 0x5A);
    buffer.WriteBlocks(2, data.data(), 1);
    EXPECT_EQ(read(buffer, 2, 1), data);
    EXPECT_EQ(read(buffer, 3, 1), fstest::patternBlocks(3, 1, kBs));
    // The write replaces the mapped state and does not add to it: 4, not 20.
    EXPECT_EQ(buffer.GetBlockState(2), 4);
    // Mapping over stored data gives the bytes up again.
    buffer.MapBlocks(&source, 100, 2, 1, state::Mapped);
    EXPECT_EQ(read(buffer, 2, 1), fstest::patternBlocks(100, 1, kBs));
    EXPECT_TRUE(slices(buffer, state::Written).empty());
}

// Releasing changes the state but not the contents. A newly claimed block may therefore still read
// as old data, and code that needs zeros has to write them.
TEST_F(BlockBufferTest, ReleasedBlocksKeepTheirBytesUntilWrittenAgain)
{
    Bytes data = fstest::patternBlocks(3, 1, kBs);
    buffer.WriteBlocks(3, data.data(), 1);
    buffer.ReleaseBlocks(3, 1);
    EXPECT_EQ(buffer.GetBlockState(3), 1);
    EXPECT_EQ(read(buffer, 3, 1), data);
    EXPECT_EQ(buffer.Allocate(1, state::Claimed, 3, kNoBlock), 3u);
    EXPECT_EQ(read(buffer, 3, 1), data);
}

// A claim alone gives a block no memory, so the pointer is null for free and claimed blocks alike.
// MaterializeBlocks provides the memory and turns the state into written.
TEST_F(BlockBufferTest, BlockPointerOfAClaimedBlockIsFilledInPlace)
{
    EXPECT_EQ(buffer.GetBlockPointer(2), nullptr);
    ASSERT_TRUE(buffer.Reserve(2, 1));
    EXPECT_EQ(buffer.GetBlockPointer(2), nullptr);
    buffer.MaterializeBlocks(2, 1);
    auto* p = static_cast<std::uint8_t*>(buffer.GetBlockPointer(2));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(buffer.GetBlockState(2), 4);
    p[0] = 0x11;
    EXPECT_EQ(read(buffer, 2, 1)[0], 0x11);
    // The address survives writes and cuts around the block.
    Bytes data(3 * kBs, 0x22);
    // Covers blocks 1 to 3, with block 2 in the middle. The bytes have to be copied into the
    // existing memory, or p would no longer show them.
    buffer.WriteBlocks(1, data.data(), 3);
    buffer.SplitRange(0, 1);
    EXPECT_EQ(p[0], 0x22);
    EXPECT_EQ(buffer.GetBlockPointer(2), p);
}

// With a bound inside the used run [10, 20) the answer is clipped to it: a search from 12 finds 12
// first, and a limit of 15 gives 15 as the end. Starting at 20 or stopping at 10 finds nothing,
// since the end of each range is exclusive.
TEST_F(BlockBufferTest, FindFirstAndFindEndKeepInsideTheirBounds)
{
    ASSERT_TRUE(buffer.Reserve(10, 10));
    struct Case {
        std::uint64_t from, limit, first, end;
    } cases[] = {
        {kNoBlock, kNoBlock, 10, 20},
        {12, kNoBlock, 12, 20},
        {kNoBlock, 15, 10, 15},
        {20, kNoBlock, kNoBlock, kNoBlock},
        {kNoBlock, 10, kNoBlock, kNoBlock},
        {5, 30, 10, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(buffer.FindFirst(state::Used, c.from, c.limit), c.first) << c.from << ", " << c.limit;
        EXPECT_EQ(buffer.FindEnd(state::Used, c.from, c.limit), c.end) << c.from << ", " << c.limit;
    }
    EXPECT_EQ(buffer.GetSpan(state::Used), 10u);
}

TEST_F(BlockBufferTest, OwnersSeparateClaimsInSearchesAndEnumerations)
{
    // Owners are told apart by address, so any two distinct objects will do.
    int a = 0, b = 0;
    ASSERT_TRUE(buffer.Reserve(0, 5, &a, state::Claimed));
    ASSERT_TRUE(buffer.Reserve(5, 5, &b, state::Claimed));
    EXPECT_EQ(slices(buffer, state::Used, &a), (std::vector<Slice>{{0, 5, 2}}));
    EXPECT_EQ(buffer.FindEnd(&a, state::Used, kNoBlock, kNoBlock), 5u);
    EXPECT_EQ(buffer.FindFirst(&b, state::Used, kNoBlock, kNoBlock), 5u);
    // Without an owner the two adjacent claims are searched as one: the end is 10, not 5.
    EXPECT_EQ(buffer.FindEnd(state::Used), 10u);
    // The short form claims under the buffer's own identity.
    ASSERT_TRUE(buffer.Reserve(20, 1));
    EXPECT_EQ(buffer.FindEnd(&buffer, state::Used, kNoBlock, kNoBlock), 21u);
}

// The three parts still read on from each other in the source, yet they stay apart: a cut made on
// purpose is not joined again by itself.
TEST_F(BlockBufferTest, SplitRangeStandsApartWithoutChangingWhatIsRead)
{
    PatternSource source;
    buffer.MapBlocks(&source, 0, 0, 100, state::Mapped);
    buffer.SplitRange(40, 10);
    EXPECT_EQ(slices(buffer, state::Mapped), (std::vector<Slice>{{0, 40, 16}, {40, 10, 16}, {50, 50, 16}}));
    EXPECT_EQ(read(buffer, 38, 4), fstest::patternBlocks(38, 4, kBs));
    // A range outside the buffer, or an empty one, is left alone.
    buffer.SplitRange(kRegionBlocks - 1, 2);
    buffer.SplitRange(60, 0);
    EXPECT_EQ(slices(buffer, state::Mapped).size(), 3u);
}

TEST_F(BlockBufferTest, AllocateAndMapClaimsAndReadsTheSource)
{
    PatternSource source;
    ASSERT_TRUE(buffer.Reserve(0, 4));
    // Blocks 0 to 3 are taken, so the mapping lands on 4 to 6 and block 4 reads source block 500.
    EXPECT_EQ(buffer.AllocateAndMap(&source, 500, 3), 4u);
    EXPECT_EQ(buffer.GetBlockState(5), 16);
    EXPECT_EQ(read(buffer, 4, 3), fstest::patternBlocks(500, 3, kBs));
}

// A count that would run past the largest signed 64-bit number is shortened and not wrapped
// around. Reset then replaces the range and the state together: all 8 blocks start as claimed,
// which leaves Allocate nothing to find.
TEST(BlockBufferConstruction, CountIsCutWhereTheRangeWouldPassTheLargestBlock)
{
    CBlockBuffer b(kBs, 10, kNoBlock, state::Free);
    EXPECT_EQ(b.GetEndBlock(), 0x7FFFFFFFFFFFFFFFu);
    EXPECT_EQ(b.GetFirstBlock(), 10u);
    b.Reset(0, 8, state::Claimed);
    EXPECT_EQ(b.GetEndBlock(), 8u);
    EXPECT_EQ(b.GetBlockState(3), 2);
    EXPECT_EQ(b.Allocate(1), kNoBlock);
}

} // namespace
