// UDF directory nodes of the writer: the parent entry, child FIDs and their order, the packing
// into blocks, and FIDs that pass the tag check with their logical blocks after completion.
#include "fs/CUnsupported.h"
#include "fs/udf/CDirectoryNode.h"
#include "fs/udf/DescriptorTag.h"
#include "fs/udf/UdfVolumeWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace fs;
using namespace fs::udf;

namespace {

// The offsets here return in the checks below: the partition starts at sector 100 and the
// directory region 10 blocks into it, so block at of partition 1 becomes logical block 10 + at and
// sector 110 + at.
struct Volume {
    CLayoutRegion volume{"VOLUME", 2048};
    CLayoutRegion* physical = volume.AddWindowedChild("PHYSICAL", 0, 100, kNoBlock);
    CLayoutRegion* directory = physical->AddWindowedChild("DIRECTORY", 0, 10, 100);
    CLayoutRegion* file = physical->AddWindowedChild("FILES", 0, 200, kNoBlock);
    UdfVolumeWriter writer;
    explicit Volume(std::uint16_t revision = 0x150)
    {
        writer.revision = revision;
        writer.partitionStart = 100;
        writer.SetRegions(&volume, physical, directory, file);
    }
};

// The top byte is widened before its shift, because shifting a value of 0x80 or more by 24 as an
// int would reach the sign bit.
std::uint32_t le32(const std::uint8_t* p) { return std::uint32_t(p[0] | p[1] << 8 | p[2] << 16) | std::uint32_t(p[3]) << 24; }

TEST(UdfDirectoryNode, ANewDirectoryHoldsItsParentEntry)
{
    Volume v;
    CDirectoryNode dir(&v.writer);
    const std::uint64_t at = v.writer.AllocatePartitionBlocks(1, 2048).block;
    dir.Open(1, at, 1);
    ASSERT_EQ(dir.GetChildCount(), 1u);
    const Fid& parent = dir.GetChild(0);
    // A FID has 38 fixed bytes and is padded to a multiple of 4. The parent entry has no name, so
    // 38 becomes 40.
    EXPECT_EQ(parent.size(), 40u);
    EXPECT_EQ(parent[18], 0x0B);
    EXPECT_EQ(le32(parent.data() + 24), at) << "it points at the directory itself";
    EXPECT_EQ(dir.GetAllocationType(), 0u);
    dir.Commit();
    EXPECT_EQ(dir.GetInformationLength(), 40u);
    EXPECT_EQ(dir.GetFileType(), 4);
    dir.Commit();
    EXPECT_EQ(dir.GetInformationLength(), 40u) << "a directory commits once";
    // One short descriptor of 8 bytes: the second Commit added no further extent.
    EXPECT_EQ(dir.GetDescriptorLength(), 8u);
    EXPECT_THROW(dir.AddFileFid(std::wstring(128, L'n').c_str(), 2, 5, 17, 16), CUnsupported);
}

TEST(UdfDirectoryNode, ChildrenAreSortedPackedAndCompleted)
{
    Volume v;
    CDirectoryNode dir(&v.writer);
    const std::uint64_t at = v.writer.AllocatePartitionBlocks(1, 2048).block;
    dir.Open(1, at, 1);
    // The names go in unsorted, and the order is checked only after Commit. The last argument is
    // the character width, 8 or 16.
    dir.AddFileFid(L"ZETA", 2, 7, 20, 8);
    dir.AddDirectoryFid(L"\u00e9t\u00e9", 1, 3, 21, 16);
    dir.AddFileFid(L"ABC", 2, 8, 22, 8);
    dir.AddFileFid(L"AB", 2, 9, 23, 8);
    // Enough long names to need a second block.
    for (int k = 0; k < 40; ++k)
        dir.AddFileFid((L"FILE_WITH_A_LONG_NAME_" + std::to_wstring(100 + k)).c_str(), 2, 10 + k, 30 + k, 8);
    // The one subdirectory shows in the link count and the files do not. The 43 files are the
    // three short names and the 40 long ones.
    EXPECT_EQ(dir.GetFileLinkCount(), 2);
    EXPECT_EQ(v.writer.fileCount, 43u);
    EXPECT_EQ(v.writer.directoryCount, 1u);
    dir.Commit();
    EXPECT_EQ(dir.GetChildName(0), L"");
    EXPECT_EQ(dir.GetChildName(1), L"AB");
    EXPECT_EQ(dir.GetChildName(2), L"ABC");
    EXPECT_EQ(dir.GetChildName(dir.GetChildCount() - 2), L"ZETA");
    EXPECT_EQ(dir.GetChildName(dir.GetChildCount() - 1), L"\u00e9t\u00e9") << "16-bit names after 8-bit ones";
    EXPECT_GT(dir.GetInformationLength(), 2048u);
    // The callbacks have to run before the data is read back, since they bring in the logical
    // blocks and the tags that match them.
    v.volume.RunCallbacks();

    // Walk the data as a reader would: every FID inside its block, tagged with its logical block.
    const std::uint8_t* area = dir.GetEntry() + 176;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> extents;
    // A short descriptor takes 8 bytes. The mask removes the extent type from the top two bits and
    // leaves the length.
    for (std::uint32_t k = 0; k < dir.GetDescriptorLength(); k += 8)
        extents.push_back({le32(area + k) & 0x3FFFFFFF, le32(area + k + 4)});
    std::size_t fids = 0;
    for (auto [length, logical] : extents) {
        for (std::uint32_t b = 0; b * 2048 < length; ++b) {
            // logical blocks count from the partition start, sector 100.
            const std::uint64_t sector = 100 + logical + b;
            auto* block = static_cast<const std::uint8_t*>(v.volume.GetBuffer()->GetBlockPointer(sector));
            ASSERT_TRUE(block);
            // The last block of an extent may be partly used: a length of 3000 gives 2048 bytes in
            // the first block and 952 in the second.
            std::uint32_t end = std::min<std::uint32_t>(2048, length - b * 2048);
            for (std::uint32_t p = 0; p < end;) {
                const std::uint8_t* f = block + p;
                // Only the rest of the block is offered, so a CRC length that reaches beyond the
                // block fails as well.
                ASSERT_TRUE(CheckDescriptorTag(f, int(2048 - p))) << "FID " << fids;
                EXPECT_EQ(le32(f + 12), logical + b);
                EXPECT_EQ(f[18] & 0xE0, 0);
                // 38 fixed bytes, the implementation use and the name, rounded up to 4. A long
                // name has 25 characters and one leading byte for the character width, so its FID
                // takes 38 + 26 = 64 bytes, and 40 of them already exceed one block.
                const std::uint32_t size = (38 + (f[36] | f[37] << 8) + f[19] + 3) & ~3u;
                ASSERT_LE(p + size, 2048u) << "no FID crosses a block";
                if (fids == 0) {
                    EXPECT_EQ(le32(f + 24), 10 + at) << "the parent entry's ICB, logical";
                }
                p += size;
                ++fids;
            }
        }
    }
    // The parent entry counts as a child too, so equal numbers mean that no FID was lost or
    // written twice.
    EXPECT_EQ(fids, dir.GetChildCount());
    EXPECT_TRUE(CheckDescriptorTag(dir.GetEntry(), 2048));
    EXPECT_EQ(le32(dir.GetEntry() + 12), 10 + at);
}

TEST(UdfDirectoryNode, EmbeddedDirectoryData)
{
    Volume v(0x200);
    CDirectoryNode dir(&v.writer);
    dir.Open(1, v.writer.AllocatePartitionBlocks(1, 2048).block, 1 | 16);
    dir.AddFileFid(L"A", 2, 7, 20, 8, 1);
    dir.Commit();
    EXPECT_EQ(dir.GetAllocationType(), 3u);
    // With embedded data this field holds the size of the data itself: 40 bytes for the parent
    // entry and 38 + 2 for the name A.
    EXPECT_EQ(dir.GetDescriptorLength(), 40u + 40u);
    v.volume.RunCallbacks();
    // The data starts at 216 in this entry, not at 176 as in the test above, and the child follows
    // the 40 bytes of the parent entry.
    const std::uint8_t* child = dir.GetEntry() + 216 + 40;
    EXPECT_TRUE(CheckDescriptorTag(child, 40));
    EXPECT_EQ(le32(child + 24), 7u) << "an ICB marked final keeps its block";
    EXPECT_EQ(child[18], 0) << "and loses the marker";
}

} // namespace
