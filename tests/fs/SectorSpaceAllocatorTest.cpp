/*
 * Checks how a sector allocator places streams in an area of 2048-byte sectors, keeps its free
 * extents and joins everything into one stream. The fixture gives each test a fresh allocator over
 * an open-ended area, and tests that need other bounds call Init again, which drops earlier
 * records. Tests then place items or reservations and compare the free list and the records with
 * exact values. The last ones call Compose, which turns records and gaps into a single stream,
 * with a callback or zeros filling the gaps.
 */
#include "FsTestStreams.h"
#include "FsTestSupport.h"
#include "orbx/Ref.h"
#include "fs/CSectorSpaceAllocator.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using fstest::Bytes;
using orbx::CSectorSpaceAllocator;
using orbx::Ref;

namespace {

using Extents = std::vector<std::pair<std::int32_t, std::int32_t>>;

Ref<orbx::IReadStream> item(std::size_t size, std::uint8_t fill = 0x41)
{
    return Ref<orbx::IReadStream>::adopt(new fstest::BytesReadStream(Bytes(size, fill)));
}

// Copies the free list into (start, length) pairs so that a test can compare it whole. A length of
// -1 marks an extent without an end, as Init gets it in SetUp.
Extents freeExtents(const CSectorSpaceAllocator& a)
{
    Extents out;
    for (std::int32_t i = 0; i < a.GetFreeExtentCount(); ++i)
        out.emplace_back(a.GetFreeExtentStart(i), a.GetFreeExtentLength(i));
    return out;
}

class SectorSpaceAllocatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        allocator = std::make_unique<CSectorSpaceAllocator>(fstest::manager(), nullptr);
        allocator->Init(2048, 0, -1);
    }
    // Free extents {(20, 10), (40, -1)}.
    void twoExtents()
    {
        // Reserving sectors 0 to 19 and 30 to 39 leaves 20 to 29 as a bounded extent and
        // everything from 40 on as the open one. The ASSERT macros return from the function they
        // stand in, so this helper has to return void.
        ASSERT_TRUE(allocator->Reserve(0, 20, CSectorSpaceAllocator::ReservedSpace));
        ASSERT_TRUE(allocator->Reserve(30, 10, CSectorSpaceAllocator::ReservedSpace));
        ASSERT_EQ(freeExtents(*allocator), (Extents{{20, 10}, {40, -1}}));
    }

    std::unique_ptr<CSectorSpaceAllocator> allocator;
};

TEST_F(SectorSpaceAllocatorTest, FirstItemTakesItsSectorsFromTheAreaStart)
{
    auto a = item(5000);
    // The start value differs from the expected 0, so an Allocate that left the sector unwritten
    // would be noticed.
    std::int32_t sector = -5;
    ASSERT_TRUE(allocator->Allocate(a.get(), sector, CSectorSpaceAllocator::FileData));
    EXPECT_EQ(sector, 0);
    ASSERT_EQ(allocator->GetAllocationCount(), 1);
    // 5000 bytes are more than two sectors (4096) and fit in three (6144), so the length is
    // rounded up and the free list starts at 3.
    EXPECT_EQ(allocator->GetAllocationLength(0), 3);
    EXPECT_FALSE(allocator->IsReservation(0));
    EXPECT_EQ(freeExtents(*allocator), (Extents{{3, -1}}));
    EXPECT_EQ(allocator->GetTotalBytes(), 3 * 2048);
}

TEST_F(SectorSpaceAllocatorTest, LowerBoundOnTheOpenEndedExtent)
{
    // In the open-ended extent a bound of 257 gives 258, the sector after it, while a bound of 0
    // still gives 0, the start of the extent.
    for (auto [bound, expected] : {std::pair{257, 258}, std::pair{0, 0}}) {
        allocator->Init(2048, 0, -1);
        auto a = item(2048);
        std::int32_t sector = bound;
        ASSERT_TRUE(allocator->AllocateAfter(a.get(), sector, CSectorSpaceAllocator::FileData));
        EXPECT_EQ(sector, expected) << bound;
    }
}

// The bound 25 lies inside the extent of sectors 20 to 29. Three or four sectors from 25 end at 28
// or 29, before the extent's end at 30, and are placed at 25 itself. Five sectors would end
// exactly at 30; that is refused although they would fit, and the item moves on to 40.
TEST_F(SectorSpaceAllocatorTest, LowerBoundInsideABoundedExtentNeedsTheItemToEndBeforeIt)
{
    struct Case {
        std::size_t sectors;
        std::int32_t expected;
    } cases[] = {{3, 25}, {5, 40}, {4, 25}};
    for (const Case& c : cases) {
        allocator->Init(2048, 0, -1);
        twoExtents();
        auto a = item(c.sectors * 2048);
        // The variable carries the lower bound in and the chosen sector out, so it is set again
        // for each case.
        std::int32_t sector = 25;
        ASSERT_TRUE(allocator->AllocateAfter(a.get(), sector, CSectorSpaceAllocator::FileData));
        EXPECT_EQ(sector, c.expected) << c.sectors;
        std::int32_t probe = 25;
        // Probe takes a count of sectors instead of a stream. Only its success is checked here,
        // not the sector it answers.
        EXPECT_TRUE(allocator->Probe(static_cast<std::int32_t>(c.sectors), probe));
    }
}

TEST_F(SectorSpaceAllocatorTest, AllocateAtCutsTheExtentAndRefusesTakenSectors)
{
    // One byte short of three sectors still takes all three, 100 to 102. The open extent is cut
    // into a bounded part below, {0, 100}, and an open rest from 103.
    auto a = item(3 * 2048 - 1);
    ASSERT_TRUE(allocator->AllocateAt(a.get(), 100, CSectorSpaceAllocator::Structures));
    EXPECT_EQ(freeExtents(*allocator), (Extents{{0, 100}, {103, -1}}));
    EXPECT_EQ(allocator->GetAllocationKind(0), CSectorSpaceAllocator::Structures);

    auto b = item(2048);
    for (std::int32_t taken : {100, 101, 102}) {
        EXPECT_FALSE(allocator->AllocateAt(b.get(), taken, CSectorSpaceAllocator::FileData)) << taken;
        EXPECT_FALSE(allocator->Reserve(taken, 1, CSectorSpaceAllocator::ReservedSpace)) << taken;
    }
    // Reaching into the taken sectors from below fails as well.
    auto c = item(2 * 2048);
    // Two sectors from 99 need 99, which is free, and 100, which is taken. The refusal must leave
    // both the free list and the records as they were.
    EXPECT_FALSE(allocator->AllocateAt(c.get(), 99, CSectorSpaceAllocator::FileData));
    EXPECT_EQ(freeExtents(*allocator), (Extents{{0, 100}, {103, -1}}));
    EXPECT_EQ(allocator->GetAllocationCount(), 1);
    // A whole bounded extent taken exactly disappears from the list.
    auto d = item(100 * 2048);
    ASSERT_TRUE(allocator->AllocateAt(d.get(), 0, CSectorSpaceAllocator::FileData));
    EXPECT_EQ(freeExtents(*allocator), (Extents{{103, -1}}));
    // Records are ordered by start sector, not by time of placement: the item placed last at 0
    // becomes record 0 and moves the one at 100 to index 1. An index held across a placement can
    // therefore go stale.
    EXPECT_EQ(allocator->GetAllocationStart(0), 0);
    EXPECT_EQ(allocator->GetAllocationStart(1), 100);
}

TEST_F(SectorSpaceAllocatorTest, AnItemOfNoBytesTakesNoSector)
{
    auto empty = item(0);
    std::int32_t sector = 9;
    ASSERT_TRUE(allocator->AllocateAfter(empty.get(), sector, CSectorSpaceAllocator::FileData));
    // The call succeeds and still answers a sector, the one after the bound (9 gives 10), but adds
    // no record and leaves the free list alone.
    EXPECT_EQ(sector, 10);
    EXPECT_EQ(allocator->GetAllocationCount(), 0);
    EXPECT_EQ(freeExtents(*allocator), (Extents{{0, -1}}));
}

TEST_F(SectorSpaceAllocatorTest, NothingFitsOnceTheSpaceIsGone)
{
    // The area is sectors 16 to 19 only. An item of four sectors uses it up, so the free list
    // becomes empty and even one sector cannot be found.
    allocator->Init(2048, 16, 4);
    auto a = item(4 * 2048);
    std::int32_t sector = 0;
    ASSERT_TRUE(allocator->Allocate(a.get(), sector, CSectorSpaceAllocator::FileData));
    EXPECT_EQ(sector, 16);
    EXPECT_EQ(allocator->GetFreeExtentCount(), 0);
    std::int32_t again = 0;
    EXPECT_FALSE(allocator->Allocate(a.get(), again, CSectorSpaceAllocator::FileData));
    EXPECT_FALSE(allocator->Probe(1, again));
}

TEST_F(SectorSpaceAllocatorTest, ReservationsTakeTheirItemLater)
{
    // A start of -1 names no sector and leaves the place to the allocator, which takes 0 here, as
    // the SetItem call for sector 0 confirms.
    ASSERT_TRUE(allocator->Reserve(-1, 4, CSectorSpaceAllocator::Structures));
    EXPECT_TRUE(allocator->IsReservation(0));
    auto big = item(5 * 2048), fits = item(3 * 2048 + 1);
    // SetItem finds the reservation by its start sector. Five sectors do not fit into the four
    // reserved; sector 1 lies inside the reservation but does not start it. Three sectors and one
    // byte round up to four and fit, and the record keeps its length of 4.
    EXPECT_FALSE(allocator->SetItem(big.get(), 0));
    EXPECT_FALSE(allocator->SetItem(fits.get(), 1));
    EXPECT_TRUE(allocator->SetItem(fits.get(), 0));
    EXPECT_FALSE(allocator->IsReservation(0));
    EXPECT_EQ(allocator->GetAllocationLength(0), 4);
}

// A copy's data is looked up by its stream: the lookup answers the lowest record that holds
// it, whichever was placed first, finds an item given to a reservation, and forgets
// everything once the records are gone.
TEST_F(SectorSpaceAllocatorTest, FindItemAnswersTheItemsFirstRecordUntilTheRecordsGo)
{
    auto shared = item(3000), other = item(10), unplaced = item(10);
    std::int32_t sector = -1;
    ASSERT_TRUE(allocator->AllocateAt(shared.get(), 50, CSectorSpaceAllocator::FileData));
    EXPECT_TRUE(allocator->FindItem(shared.get(), sector));
    EXPECT_EQ(sector, 50);
    // The same stream gets lower records after the one at 50. Placing it at 10 must lower the
    // answer, and placing it at 30 afterwards must not raise it again.
    ASSERT_TRUE(allocator->AllocateAt(shared.get(), 10, CSectorSpaceAllocator::FileData));
    ASSERT_TRUE(allocator->AllocateAt(shared.get(), 30, CSectorSpaceAllocator::FileData));
    ASSERT_TRUE(allocator->Reserve(5, 1, CSectorSpaceAllocator::Structures));
    ASSERT_TRUE(allocator->SetItem(other.get(), 5));
    const struct {
        const orbx::IReadStream* item;
        bool found;
        std::int32_t sector;
    } cases[] = {{shared.get(), true, 10}, {other.get(), true, 5}, {unplaced.get(), false, -7}, {nullptr, false, -7}};
    for (const auto& c : cases) {
        // Reset before each lookup, since a failed one must leave the caller's value untouched;
        // the -7 in the table checks that.
        sector = -7;
        EXPECT_EQ(allocator->FindItem(c.item, sector), c.found) << c.sector;
        EXPECT_EQ(sector, c.sector);
    }
    ASSERT_TRUE(allocator->Compose(nullptr, nullptr));
    EXPECT_FALSE(allocator->FindItem(shared.get(), sector));
    // Compose leaves neither records nor free extents, so Init has to open the area again before
    // Allocate can succeed. Reset is then checked as the second way to clear the lookup.
    allocator->Init(2048, 0, -1);
    ASSERT_TRUE(allocator->Allocate(other.get(), sector, CSectorSpaceAllocator::FileData));
    allocator->Reset();
    EXPECT_FALSE(allocator->FindItem(other.get(), sector));
}

// One call of the filler, kept as its arguments. The defaulted comparison lets whole lists of
// calls be compared with EXPECT_EQ.
struct Gap {
    std::int64_t first, length, blockSize;
    bool operator==(const Gap&) const = default;
};

// The context is the vector that the test hands to Compose. The stream returned has exactly the
// length asked for, as Compose fails on any other, and its 0xFF bytes set gaps apart from zero
// padding.
orbx::IReadStream* recordGap(void* context, std::int64_t first, std::int64_t length, std::int64_t blockSize)
{
    static_cast<std::vector<Gap>*>(context)->push_back({first, length, blockSize});
    return new fstest::BytesReadStream(Bytes(static_cast<std::size_t>(length), 0xFF));
}

TEST_F(SectorSpaceAllocatorTest, ComposeFillsEveryGapFromTheAreaStart)
{
    allocator->Init(2048, 16, -1);
    auto a = item(2048, 0x11), b = item(100, 0x22);
    ASSERT_TRUE(allocator->AllocateAt(a.get(), 16, CSectorSpaceAllocator::FileData));
    ASSERT_TRUE(allocator->AllocateAt(b.get(), 18, CSectorSpaceAllocator::FileData));
    std::vector<Gap> gaps;
    ASSERT_TRUE(allocator->Compose(recordGap, &gaps));
    // Gaps are given in bytes counted from sector 0, not from the area start at 16. The first is
    // the whole of sector 17; the second is the tail of sector 18, 2048 - 100 = 1948 bytes.
    // Sectors 0 to 15 lie outside the area and give no gap.
    EXPECT_EQ(gaps, (std::vector<Gap>{{17 * 2048, 2048, 2048}, {18 * 2048 + 100, 1948, 2048}}));
    EXPECT_EQ(allocator->GetAllocationCount(), 0);
    EXPECT_EQ(allocator->GetFreeExtentCount(), 0);
    EXPECT_EQ(allocator->GetTotalBytes(), 3 * 2048);

    auto joined = Ref<orbx::IReadStream>::adopt(allocator->GetComposedStream());
    ASSERT_TRUE(joined);
    // One byte more than expected, so that a joined stream that runs on too long shows up in the
    // count Read returns. The spare byte is cut off before the comparison.
    Bytes out(3 * 2048 + 1);
    ASSERT_EQ(joined->Read(out.data(), static_cast<std::uint32_t>(out.size())), 3u * 2048);
    Bytes expected(2048, 0x11);
    expected.insert(expected.end(), 2048, 0xFF);
    expected.insert(expected.end(), 100, 0x22);
    expected.insert(expected.end(), 1948, 0xFF);
    out.resize(3 * 2048);
    EXPECT_EQ(out, expected);
}

TEST_F(SectorSpaceAllocatorTest, ComposeWithoutFillerPadsWithZerosAndCoversReservations)
{
    auto a = item(10, 0x33);
    // The layout is two reserved sectors, the item in sector 2, a gap at 3 and 4, and a reserved
    // sector at 5. That makes six sectors: a reservation without an item counts towards the total
    // and reads as zeros.
    ASSERT_TRUE(allocator->Reserve(0, 2, CSectorSpaceAllocator::ReservedSpace));
    ASSERT_TRUE(allocator->AllocateAt(a.get(), 2, CSectorSpaceAllocator::FileData));
    ASSERT_TRUE(allocator->Reserve(5, 1, CSectorSpaceAllocator::ReservedSpace));
    EXPECT_EQ(allocator->GetTotalBytes(), 6 * 2048);
    ASSERT_TRUE(allocator->Compose(nullptr, nullptr));
    auto joined = Ref<orbx::IReadStream>::adopt(allocator->GetComposedStream());
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->GetSize(), 6u * 2048);
    Bytes out(6 * 2048);
    ASSERT_EQ(joined->Read(out.data(), static_cast<std::uint32_t>(out.size())), 6u * 2048);
    Bytes expected(2 * 2048, 0);
    expected.insert(expected.end(), 10, 0x33);
    expected.resize(6 * 2048, 0);
    EXPECT_EQ(out, expected);
}

// Answers one byte more than asked, for the test of the length check in Compose.
orbx::IReadStream* wrongFiller(void*, std::int64_t, std::int64_t length, std::int64_t)
{
    return new fstest::BytesReadStream(Bytes(static_cast<std::size_t>(length) + 1));
}

TEST_F(SectorSpaceAllocatorTest, AFillerOfTheWrongLengthFailsComposeAndKeepsTheRecords)
{
    auto a = item(10);
    ASSERT_TRUE(allocator->AllocateAt(a.get(), 0, CSectorSpaceAllocator::FileData));
    // The 10-byte item leaves a tail of 2038 bytes, and the filler answers 2039. Compose must fail
    // without dropping the record or leaving a composed stream behind.
    EXPECT_FALSE(allocator->Compose(wrongFiller, nullptr));
    EXPECT_EQ(allocator->GetAllocationCount(), 1);
    EXPECT_EQ(allocator->GetComposedStream(), nullptr);
}

} // namespace
