// UDF file nodes of the writer over hand-made partition windows: entries as created, Open's
// flags, extents in the entry and in continuation blocks, and what completion leaves behind,
// read back through the reader's enumerators.
#include "fs/CUnsupported.h"
#include "fs/udf/CFileNode.h"
#include "fs/udf/CLayout.h"
#include "fs/udf/CPartitionSourceSet.h"
#include "fs/udf/DescriptorTag.h"
#include "fs/udf/UdfVolumeWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

using namespace fs;
using namespace fs::udf;

namespace {

// Shared by the writer's setup and the Reader below, which must agree on it for logical block
// numbers to lead to the same sectors.
constexpr std::uint64_t kPartitionStart = 100;

// The physical partition at sector 100 with the file partition at its block 20.
struct Volume {
    // The regions are declared parent first because each child is added to one that must already
    // be initialised, and before the writer, which keeps working on them.
    CLayoutRegion volume{"VOLUME", 2048};
    CLayoutRegion* physical = volume.AddWindowedChild("PHYSICAL", 0, kPartitionStart, kNoBlock);
    CLayoutRegion* directory = physical->AddWindowedChild("DIRECTORY", 0, 10, 10);
    CLayoutRegion* file = physical->AddWindowedChild("FILES", 0, 20, kNoBlock);
    UdfVolumeWriter writer;
    explicit Volume(std::uint16_t revision = 0x150)
    {
        writer.revision = revision;
        writer.partitionStart = kPartitionStart;
        writer.SetRegions(&volume, physical, directory, file);
    }
    // Takes the next free block of partition 2, the file partition. The number counts from that
    // partition's start, so the logical block is 20 higher.
    std::uint64_t entryBlock() { return writer.AllocatePartitionBlocks(2, 2048).block; }
};

std::uint32_t le32(const std::uint8_t* p) { return std::uint32_t(p[0] | p[1] << 8 | p[2] << 16) | std::uint32_t(p[3]) << 24; }
std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

TEST(UdfFileNode, NewEntriesOfBothKinds)
{
    struct Case {
        std::uint16_t revision, tag;
        std::uint64_t free;
        std::uint32_t fixed;
    } cases[] = {{0x150, 261, 1872, 176}, {0x200, 266, 1832, 216}};
    // A fresh Volume per case makes the unique id start over, so 16 is expected both times. The
    // free bytes are the block less the fixed part: 2048 - 176 = 1872 and 2048 - 216 = 1832.
    for (const Case& c : cases) {
        Volume v(c.revision);
        CFileNode node(&v.writer);
        const std::uint64_t at = v.entryBlock();
        EXPECT_EQ(node.Open(2, at, CFileNode::Create), 1u);
        EXPECT_EQ(node.GetTagIdentifier(), c.tag);
        EXPECT_EQ(node.GetFreeEntryBytes(), c.free);
        const std::uint8_t* e = node.GetEntry();
        EXPECT_EQ(le32(e + 44), 0x14A5u) << "permissions";
        EXPECT_EQ(le32(e + 36), 0xFFFFFFFFu);
        EXPECT_EQ(le32(e + 40), 0xFFFFFFFFu);
        EXPECT_EQ(node.GetFileLinkCount(), 1);
        EXPECT_EQ(node.GetFileType(), 5);
        EXPECT_EQ(node.GetAllocationType(), 0u);
        EXPECT_EQ(le32(e + (c.tag == 261 ? 108 : 128)), 1u) << "checkpoint";
        EXPECT_EQ(node.GetUniqueId(), 16u);
        // One short descriptor makes L_AD 8, so the CRC lengths checked below are 176 - 16 + 8 =
        // 168 and 216 - 16 + 8 = 208.
        node.AddExtent(2, 500, 3000);
        node.Commit();
        EXPECT_EQ(le16(e), c.tag);
        EXPECT_EQ(le16(e + 10), c.fixed - 16 + 0 + 8) << "CRC length: fixed part - 16 + L_EA + L_AD";
        EXPECT_EQ(le16(e + 2), c.revision < 0x200 ? 2 : 3);
    }
}

TEST(UdfFileNode, OpenFlags)
{
    Volume v;
    CFileNode node(&v.writer);
    const std::uint64_t cleared = v.entryBlock();
    // Flags 0 and 0x20 ask for an entry that is already there, and a newly allocated block has
    // none.
    EXPECT_THROW(node.Open(2, cleared, 0), CFileNode::CInvalidICBLocation);
    EXPECT_THROW(node.Open(2, cleared, 0x20), CFileNode::CInvalidICBLocation);
    // The result is the mode that took effect: the other bits of 0x16, 4 and 0x10, are gone from
    // it.
    EXPECT_EQ(node.Open(2, cleared, 0x16), 1u) << "2 without an entry becomes exactly 1";
    node.Commit();
    const std::uint64_t id = node.GetUniqueId();

    // A second node on the same block has to find the entry the first one committed. Flags 0,
    // refused above for the empty block, now succeed.
    CFileNode again(&v.writer);
    EXPECT_EQ(again.Open(2, cleared, 2), 2u);
    EXPECT_EQ(again.GetUniqueId(), id) << "an entry of the kind is opened, not made anew";
    EXPECT_EQ(again.Open(2, cleared, 0), 0u);

    Volume metadata;
    metadata.writer.metadataPartition = true;
    CFileNode file(&metadata.writer);
    file.Open(2, metadata.entryBlock(), 1);
    EXPECT_EQ(file.GetAllocationType(), 1u) << "files get long descriptors with the metadata partition";
    CFileNode embedded(&v.writer);
    embedded.Open(2, v.entryBlock(), 1 | 16);
    EXPECT_EQ(embedded.GetAllocationType(), 3u);
    // Type 3 means the descriptor area holds file data, so there is no place for an extent.
    EXPECT_THROW(embedded.AddExtent(2, 1, 1), CUnsupported);
}

TEST(UdfFileNode, ExtentsBeforeTheLastCoverWholeBlocks)
{
    Volume v;
    CFileNode node(&v.writer);
    node.Open(2, v.entryBlock(), 1);
    // Each length is rounded up to whole blocks once another extent follows it: 1000 becomes 2048
    // and 5000 becomes 6144, while the last stays at 300. The information length counts the
    // rounded values: 2048 + 6144 + 300 = 8492.
    node.AddExtent(2, 100, 1000);
    node.AddExtent(2, 200, 5000);
    node.AddExtent(2, 300, 300);
    const std::uint8_t* area = node.GetEntry() + 176;
    EXPECT_EQ(le32(area), 2048u);
    EXPECT_EQ(le32(area + 8), 6144u);
    EXPECT_EQ(le32(area + 16), 300u);
    EXPECT_EQ(node.GetInformationLength(), 8492u);
}

TEST(UdfFileNode, AnOverflowingDescriptorMovesIntoAContinuationBlock)
{
    Volume v;
    CFileNode node(&v.writer);
    node.Open(2, v.entryBlock(), 1);
    // 233 short descriptors leave 8 bytes: the 234th needs a continuation block.
    for (std::uint32_t k = 0; k < 233; ++k)
        node.AddExtent(2, 1000 + 2 * k, 2048);
    EXPECT_TRUE(node.GetAedBlocks().empty());
    // The last 8 bytes could hold this descriptor but not a continuation after it. So the 233rd
    // descriptor moves to the new block, its slot takes the continuation, and the new descriptor
    // follows the moved one.
    node.AddExtent(2, 5000, 100);
    ASSERT_EQ(node.GetAedBlocks().size(), 1u);
    const std::uint8_t* aed = node.GetAedBlocks()[0];
    EXPECT_EQ(le16(aed), 258);
    // Covers just the 8 header bytes after the 16-byte tag, not the descriptors, which start at
    // offset 24.
    EXPECT_EQ(le16(aed + 10), 8) << "CRC length";
    EXPECT_EQ(le32(aed + 20), 16u) << "the moved descriptor and the new one";
    EXPECT_EQ(le32(aed + 28), 1000u + 2 * 232);
    EXPECT_EQ(le32(aed + 36), 5000u);
    const std::uint8_t* last = node.GetEntry() + 176 + 232 * 8;
    // The top two bits of a descriptor's length are its type, and 3 marks a continuation. The
    // remaining bits give the length of the continuation block, 2048.
    EXPECT_EQ(le32(last), 2048u | 3u << 30) << "a continuation of one block";
    EXPECT_EQ(node.GetDescriptorLength(), 233u * 8);
    // Neither the move nor the continuation block adds to the file's length.
    EXPECT_EQ(node.GetInformationLength(), 233u * 2048 + 100);
}

// The reader's view of the volume: partition 0 from sector 100 of the root's store.
struct Reader {
    // Declared before the source set, which is given its address, so that it is destroyed after
    // it.
    CLayout layout{2048, 0, 1 << 22};
    std::unique_ptr<CPartitionSourceSet> sources;
    explicit Reader(Volume& v)
    {
        layout.AddPhysicalPartition(0, kPartitionStart, 1 << 21, 2048, -1);
        sources = std::make_unique<CPartitionSourceSet>(v.volume.GetBuffer(), &layout, 0);
    }
};

TEST(UdfFileNode, AFileOfManyExtentsReadsBackAfterCompletion)
{
    Volume v;
    CFileNode node(&v.writer);
    const std::uint64_t entry = v.entryBlock();
    node.Open(2, entry, 1);
    // Every second block, so that no two extents touch and 300 separate descriptors remain: 232 in
    // the entry and 68 in the continuation block.
    for (std::uint32_t k = 0; k < 300; ++k)
        node.AddExtent(2, 1000 + 2 * k, 2048);
    node.Commit();
    ASSERT_EQ(node.GetAedBlocks().size(), 1u);
    // Must come before the tag checks: they and the walk look at the completed descriptors, whose
    // block numbers count from the physical partition and no longer from the file partition.
    v.volume.RunCallbacks();

    Reader reader(v);
    const std::uint8_t* e = node.GetEntry();
    EXPECT_TRUE(CheckDescriptorTag(e, 2048));
    EXPECT_EQ(le32(e + 12), 20 + entry) << "tag location: the logical block";
    const std::uint8_t* aed = node.GetAedBlocks()[0];
    EXPECT_TRUE(CheckDescriptorTag(aed, 2048));
    // The enumerator is given back through Release, not delete, hence the custom deleter. It
    // starts at offset 176 of the entry and reaches the continuation block through the source set.
    std::unique_ptr<CEnumAllocationDescriptors, void (*)(CEnumAllocationDescriptors*)> walk(
        CreateAllocationDescriptorEnum(0, e, 176, node.GetDescriptorLength(), 2048, 0, 20 + entry,
                                       reader.sources.get()),
        [](CEnumAllocationDescriptors* p) { p->Release(); });
    std::uint32_t k = 0;
    for (; walk->HasCurrent(); walk->MoveNext(), ++k) {
        // Also ends the loop if the walk should run past the last extent.
        ASSERT_LT(k, 300u);
        // The file partition starts at logical block 20, so block 1000 + 2k is read back as 1020 +
        // 2k, in the order the extents were added and without a break at the continuation.
        EXPECT_EQ(walk->LocationOf(), 20u + 1000 + 2 * k) << k;
        EXPECT_EQ(walk->LengthBytes(), 2048u);
    }
    EXPECT_EQ(k, 300u);
    std::int32_t p = -1;
    std::uint64_t b = 0;
    walk->CurrentAedLocation(p, b);
    EXPECT_EQ(le32(aed + 12), b) << "the continuation block is tagged with its logical block";
}

TEST(UdfFileNode, ASecondCommitCompletesOnlyNewDescriptors)
{
    Volume v;
    CFileNode node(&v.writer);
    node.Open(2, v.entryBlock(), 1);
    node.AddExtent(2, 10, 2048);
    node.Commit();
    // Added after the first Commit, so the second one meets one descriptor already handled and one
    // new.
    node.AddExtent(2, 30, 100);
    node.Commit();
    v.volume.RunCallbacks();
    const std::uint8_t* area = node.GetEntry() + 176;
    // Adding the partition's offset a second time would give 50 here. The second descriptor, added
    // at 30, rightly becomes 50.
    EXPECT_EQ(le32(area + 4), 30u) << "translated once: 10 + 20";
    EXPECT_EQ(le32(area + 12), 50u);
    EXPECT_TRUE(CheckDescriptorTag(node.GetEntry(), 2048));
}

} // namespace
