// The UDF writer object: defaults, unique ids, allocation in hand-made partition windows,
// per-thread scratch buffers, logical addresses and the tag completion.
#include "fs/CNotEnoughSpace.h"
#include "fs/udf/DescriptorTag.h"
#include "fs/udf/UdfVolumeWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <tuple>
#include <vector>

using namespace fs;
using namespace fs::udf;

namespace {

// The volume with the physical partition at sector 100, the directory partition at its
// block 10 and the file partition at its block 20, as windows.
struct Regions {
    CLayoutRegion volume{"VOLUME", 2048};
    CLayoutRegion* physical = volume.AddWindowedChild("PHYSICAL", 0, 100, kNoBlock);
    CLayoutRegion* directory = physical->AddWindowedChild("DIRECTORY", 0, 10, 10);
    CLayoutRegion* file = physical->AddWindowedChild("FILES", 0, 20, kNoBlock);
    UdfVolumeWriter writer;
    Regions() { writer.SetRegions(&volume, physical, directory, file); }
};

using Extent = std::tuple<std::int32_t, std::uint64_t, std::uint64_t, std::uint64_t>;
std::vector<Extent> extentsOf(CEnumExtentsVector* list)
{
    std::vector<Extent> out;
    for (; list->HasCurrent(); list->MoveNext())
        out.emplace_back(list->PartitionOf(), list->LocationOf(), list->LengthBytes(), list->BlockCount());
    return out;
}

TEST(UdfWriter, Defaults)
{
    UdfVolumeWriter w;
    EXPECT_EQ(w.revision, 0x102);
    EXPECT_EQ(w.label, L"My Files");
    EXPECT_EQ(w.implementationIdentifier, L"*VORTANIX");
    EXPECT_EQ(w.applicationIdentifier, L"*VORTANIX");
    EXPECT_EQ(w.osClass, 1);
    EXPECT_EQ(w.osIdentifier, 0);
    EXPECT_EQ(w.implementationValue1, 2);
    EXPECT_EQ(w.implementationValue2, 20);
    EXPECT_EQ(w.labelCharacterWidth, 16u);
    EXPECT_EQ(w.accessType, 1u);
    EXPECT_EQ(w.description, L"UNKNOWN FILESYSTEM");
    EXPECT_EQ(w.mainPartition, -1);
    EXPECT_EQ(w.GetMaxExtentLength(), 0x40000000u - 2048);

    struct Case {
        std::uint16_t revision, tag, version, serial;
    } cases[] = {{0x102, 261, 2, 1}, {0x150, 261, 2, 1}, {0x200, 266, 3, 1}, {0x201, 266, 3, 0}, {0x260, 266, 3, 0}};
    for (const Case& c : cases) {
        w.revision = c.revision;
        EXPECT_EQ(w.GetEntryTagIdentifier(), c.tag) << c.revision;
        EXPECT_EQ(w.GetDescriptorVersion(), c.version) << c.revision;
        EXPECT_EQ(w.GetTagSerialNumber(), c.serial) << c.revision;
    }
}

TEST(UdfWriter, UniqueIdsSkipLowHalvesBelow16)
{
    UdfVolumeWriter w;
    EXPECT_EQ(w.NextUniqueId(), 16u);
    EXPECT_EQ(w.NextUniqueId(), 17u);
    w.SetNextUniqueId(0xFFFFFFFEull);
    EXPECT_EQ(w.NextUniqueId(), 0xFFFFFFFEull);
    EXPECT_EQ(w.NextUniqueId(), 0xFFFFFFFFull);
    EXPECT_EQ(w.NextUniqueId(), 0x100000010ull);
}

TEST(UdfWriter, FileExtentsFillFreeRunsFirstFit)
{
    Regions r;
    using List = std::unique_ptr<CEnumExtentsVector>;
    List two = List(r.writer.AllocateFileExtents(2, 1ull << 31));
    const std::uint64_t longest = 0x40000000u - 2048, blocks = longest / 2048;
    EXPECT_EQ(extentsOf(two.get()), (std::vector<Extent>{{2, 0, longest, blocks},
                                                         {2, blocks, longest, blocks},
                                                         {2, 2 * blocks, 4096, 2}}));
    List three = List(r.writer.AllocateFileExtents(2, 3));
    EXPECT_EQ(extentsOf(three.get()), (std::vector<Extent>{{2, 2 * blocks + 2, 3, 1}}));

    // The directory window holds 10 blocks: 4 taken, then a file over the gap and the rest.
    r.directory->GetBuffer()->Reserve(2, 2);
    List small = List(r.writer.AllocateFileExtents(1, 3 * 2048 + 5));
    EXPECT_EQ(extentsOf(small.get()), (std::vector<Extent>{{1, 0, 4096, 2}, {1, 4, 2048 + 5, 2}}));
    EXPECT_THROW(r.writer.AllocateFileExtents(1, 5 * 2048), CNotEnoughSpace);
    List rest = List(r.writer.AllocateFileExtents(1, 4 * 2048));
    EXPECT_EQ(extentsOf(rest.get()), (std::vector<Extent>{{1, 6, 4 * 2048, 4}})) << "the refused call reserved nothing";

    // The physical partition shares its blocks with the windows: free are 0-9 and what
    // follows the file partition's allocations (from block 20 + 1048577).
    const auto at = r.writer.AllocatePartitionBlocks(0, 2049, 5);
    EXPECT_EQ(at.partition, 0);
    EXPECT_EQ(at.block, 5u);
    EXPECT_EQ(r.writer.AllocatePartitionBlocks(0, 1, 5).block, 7u);
    EXPECT_EQ(r.writer.AllocatePartitionBlocks(0, 4 * 2048, 5).block, 20u + 1048577u) << "first fit at or after 5";
    EXPECT_THROW(r.writer.AllocatePartitionBlocks(1, 1), CNotEnoughSpace);
}

TEST(UdfWriter, EachThreadHasOneBufferAndEndedThreadsAreSwept)
{
    UdfVolumeWriter w;
    std::uint8_t* mine = w.GetThreadBlockBuffer();
    ASSERT_TRUE(mine);
    EXPECT_EQ(w.GetThreadBlockBuffer(), mine);
    std::uint8_t* theirs = nullptr;
    std::thread([&] {
        theirs = w.GetThreadBlockBuffer();
        theirs[2047] = 1;
    }).join();
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(w.GetThreadBufferCount(), 2u);
    EXPECT_EQ(w.GetThreadBlockBuffer(), mine);
    EXPECT_EQ(w.GetThreadBufferCount(), 1u) << "the ended thread's entry goes at the next call";
}

TEST(UdfWriter, LogicalAddressesAndTagCompletion)
{
    Regions r;
    struct Case {
        bool metadata;
        std::int64_t partitionStart;
        std::int32_t partition;
        std::uint64_t block;
        std::uint16_t reference;
        std::uint64_t logical;
    } cases[] = {
        {false, -1, 0, 5, 0, 5},     {false, 100, 0, 5, 0, 5},  {false, 90, 0, 5, 0, 15},
        {false, -1, 2, 3, 0, 23},    {false, 100, 2, 3, 0, 23}, {false, -1, 1, 4, 0, 14},
        {true, -1, 1, 4, 1, 4},      {true, 100, 2, 3, 0, 23},
    };
    for (const Case& c : cases) {
        r.writer.metadataPartition = c.metadata;
        r.writer.partitionStart = c.partitionStart;
        const auto a = r.writer.ToLogicalAddress(c.partition, c.block);
        EXPECT_EQ(a.reference, c.reference) << c.partition << "/" << c.block;
        EXPECT_EQ(a.block, c.logical) << c.partition << "/" << c.block << " start " << c.partitionStart;
    }
    r.writer.metadataPartition = false;
    r.writer.partitionStart = 100;
    EXPECT_EQ(r.writer.GetAbsoluteBlock(r.file, 3), 123u);
    EXPECT_EQ(r.writer.GetTagLocation(r.file, 3), 23u);
    EXPECT_EQ(r.writer.GetTagLocation(&r.volume, 7), 7u);

    // A descriptor whose field step is registered before its tag step.
    std::vector<std::uint8_t> block(2048);
    block[0] = 1;  // tag identifier
    block[10] = 100;  // CRC length
    r.file->GetBuffer()->WriteBlocks(3, block.data(), 1);
    r.writer.AddCompletion(r.file, 3, 2048, 0, [](CLayoutRegion* region, std::uint64_t b, std::uint64_t, void*,
                                                  std::uint32_t) {
        static_cast<std::uint8_t*>(region->GetBuffer()->GetBlockPointer(b))[40] = 0x5A;
    });
    r.writer.AddCompletion(r.file, 3, 2048, 0, &UdfVolumeWriter::FinishDescriptorTag);
    r.volume.RunCallbacks();
    auto* done = static_cast<const std::uint8_t*>(r.file->GetBuffer()->GetBlockPointer(3));
    ASSERT_TRUE(done);
    EXPECT_EQ(done[40], 0x5A);
    EXPECT_TRUE(CheckDescriptorTag(done, 2048)) << "the tag step saw the field step's byte";
    EXPECT_EQ(done[12], 23);
}

} // namespace
