// The data stream of UDF writer nodes: sizes, buffered and direct writes, reads, seeks,
// embedded data that outgrows its entry, and whole data read back as a reader reads it.
#include "fs/CFilesystemCorrupt.h"
#include "fs/udf/CFileNode.h"
#include "fs/udf/CLayout.h"
#include "fs/udf/CPartitionSourceSet.h"
#include "fs/udf/UdfVolumeWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

using namespace fs;
using namespace fs::udf;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The windows nest: FILES begins 20 blocks into PHYSICAL, which begins at sector 100, so block 1
// of FILES is sector 121. Members are initialised in the order declared, and each region pointer
// needs the region above it to exist already. The writer comes last, so it is destroyed before the
// regions it points to.
struct Volume {
    CLayoutRegion volume{"VOLUME", 2048};
    CLayoutRegion* physical = volume.AddWindowedChild("PHYSICAL", 0, 100, kNoBlock);
    CLayoutRegion* directory = physical->AddWindowedChild("DIRECTORY", 0, 10, 10);
    CLayoutRegion* file = physical->AddWindowedChild("FILES", 0, 20, kNoBlock);
    UdfVolumeWriter writer;
    Volume()
    {
        // With this revision an entry's fixed part takes 176 bytes, which is why the tests look
        // for descriptors and embedded data at offset 176.
        writer.revision = 0x150;
        writer.partitionStart = 100;
        writer.SetRegions(&volume, physical, directory, file);
    }
    // A new file whose entry takes the file partition's first block.
    std::unique_ptr<CFileNode> newFile(std::uint32_t flags = 1)
    {
        // Each call allocates another block, so only the first node of a fresh Volume has its
        // entry at block 0. The node is handed the writer's address, so the Volume has to outlive
        // it.
        auto node = std::make_unique<CFileNode>(&writer);
        node->Open(2, writer.AllocatePartitionBlocks(2, 2048).block, flags);
        return node;
    }
    bool freeBlock(std::uint64_t block) { return file->GetBuffer()->GetBlockState(block) & block_state::Free; }
};

// The top byte is converted before its shift, because a promoted int could not hold a byte of 0x80
// or more shifted by 24.
std::uint32_t le32(const std::uint8_t* p) { return std::uint32_t(p[0] | p[1] << 8 | p[2] << 16) | std::uint32_t(p[3]) << 24; }

// The k * 7 term repeats every 256 bytes, so on its own it would fill each 2048-byte block alike.
// Adding k / 2048 makes neighbouring blocks differ by one: with seed 1, byte 0 is 1 and byte 2048
// is 2. A read from the wrong block therefore shows up.
Bytes pattern(std::size_t n, std::uint8_t seed)
{
    Bytes b(n);
    for (std::size_t k = 0; k < n; ++k)
        b[k] = std::uint8_t(seed + k * 7 + k / 2048);
    return b;
}

TEST(UdfFileData, SizesAllocateAndFreeWholeBlocksFromTheEnd)
{
    Volume v;
    auto f = v.newFile();
    const std::uint8_t* area = f->GetEntry() + 176;
    // 5000 bytes take three blocks, 1 to 3, but the descriptor keeps the exact byte length.
    f->SetSize(5000);
    EXPECT_EQ(f->GetDescriptorLength(), 8u) << "one free run: one extent";
    EXPECT_EQ(le32(area), 5000u);
    EXPECT_EQ(le32(area + 4), 1u) << "after the entry's block";
    EXPECT_FALSE(v.freeBlock(3));
    // One block still covers 2048 bytes, so block 1 stays and blocks 2 and 3 go.
    f->SetSize(2048);
    EXPECT_EQ(le32(area), 2048u);
    EXPECT_TRUE(v.freeBlock(2));
    EXPECT_TRUE(v.freeBlock(3)) << "O - N = 2 blocks freed";
    EXPECT_FALSE(v.freeBlock(1));
    f->SetSize(0);
    EXPECT_EQ(f->GetDescriptorLength(), 0u);
    EXPECT_TRUE(v.freeBlock(1));
    EXPECT_EQ(f->GetInformationLength(), 0u);

    // Emptying a file whose descriptors went on in a continuation block frees that block too.
    auto g = v.newFile();
    // The gaps keep the extents from touching, so they cannot merge. 300 descriptors of 8 bytes
    // need 2400 bytes, more than the 1872 an entry has room for, hence one continuation block.
    for (std::uint32_t k = 0; k < 300; ++k) {
        const std::uint64_t at = v.writer.AllocatePartitionBlocks(2, 2048).block;
        v.writer.AllocatePartitionBlocks(2, 2048);  // a gap
        g->AddExtent(2, at, 2048);
    }
    ASSERT_EQ(g->GetAedBlocks().size(), 1u);
    g->SetSize(0);
    EXPECT_TRUE(g->GetAedBlocks().empty());
    EXPECT_EQ(g->GetDescriptorLength(), 0u);
    EXPECT_EQ(g->GetInformationLength(), 0u);
}

TEST(UdfFileData, WritesReadBackAndSeeksStayInsideTheData)
{
    Volume v;
    auto f = v.newFile();
    const Bytes a = pattern(100, 1), b = pattern(100, 2), c = pattern(100, 3);
    f->Write(a.data(), 100);
    f->Write(b.data(), 100);
    f->Write(c.data(), 100);
    EXPECT_EQ(f->GetInformationLength(), 300u);
    f->FlushPendingBlock();
    Bytes back(300);
    f->Seek(0, 0);
    // The request is larger than the buffer on purpose: Read has to stop at the 300 bytes the file
    // holds.
    EXPECT_EQ(f->Read(back.data(), 1000), 300u);
    Bytes expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    expected.insert(expected.end(), c.begin(), c.end());
    EXPECT_EQ(back, expected);

    const Bytes big = pattern(10000, 9);
    f->Seek(0, 0);
    // Overwrites the 300 bytes and extends the file to 10000 in the same call.
    f->WriteDirect(big.data(), big.size());
    Bytes middle(5000);
    // Bytes 1000 to 5999 cross the block boundaries at 2048 and 4096.
    f->Seek(1000, 0);
    EXPECT_EQ(f->Read(middle.data(), 5000), 5000u);
    EXPECT_TRUE(std::equal(middle.begin(), middle.end(), big.begin() + 1000));
    EXPECT_EQ(f->Tell(), 6000u);

    auto small = v.newFile();
    small->Write(a.data(), 100);
    // The position stays at 100 after the refused seek. An origin of 0 counts from the start and 2
    // from the end.
    EXPECT_THROW(small->Seek(1000, 0), CException);
    EXPECT_EQ(small->Tell(), 100u);
    small->Seek(0, 2);
    EXPECT_EQ(small->Tell(), 100u);
    small->Seek(-100, 2);
    EXPECT_EQ(small->Tell(), 0u);
    small->Write(nullptr, 0);
    EXPECT_EQ(small->GetInformationLength(), 100u);
}

TEST(UdfFileData, EmbeddedDataOutgrowingTheEntryBecomesExtents)
{
    Volume v;
    auto f = v.newFile(1 | 16);
    ASSERT_EQ(f->GetAllocationType(), 3u);
    const Bytes first = pattern(1000, 4), second = pattern(1000, 5);
    f->Write(first.data(), 1000);
    EXPECT_EQ(f->GetDescriptorLength(), 1000u) << "still embedded";
    // An entry has 2048 - 176 = 1872 bytes for embedded data. The second write would need 2000, so
    // the first 1000 bytes must move out to blocks ahead of the new ones.
    f->Write(second.data(), 1000);
    EXPECT_EQ(f->GetAllocationType(), 0u) << "2000 bytes pass 1872";
    EXPECT_EQ(f->Tell(), 2000u);
    Bytes all(2000);
    f->Seek(0, 0);
    EXPECT_EQ(f->Read(all.data(), 2000), 2000u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), all.begin())) << "the embedded bytes come first";
    EXPECT_TRUE(std::equal(second.begin(), second.end(), all.begin() + 1000));
}

// The reader's view of the completed volume: logical blocks count from sector 100, and the
// node's partition (2) is read through that view.
struct Reader {
    // The source set is given this layout's address, so the layout is declared first and destroyed
    // last.
    CLayout layout{2048, 0, 1 << 22};
    std::unique_ptr<CPartitionSourceSet> sources;
    explicit Reader(Volume& v)
    {
        layout.AddPhysicalPartition(0, 100, 1 << 21, 2048, -1);
        layout.AddPhysicalPartition(2, 100, 1 << 21, 2048, -1);
        sources = std::make_unique<CPartitionSourceSet>(v.volume.GetBuffer(), &layout, 0);
    }
};

TEST(UdfFileData, ReadDataGivesTheWholeDataAndRefusesCraftedEntries)
{
    Volume v;
    auto f = v.newFile();
    const Bytes data = pattern(7000, 6);
    f->Write(data.data(), data.size());
    f->Commit();
    // The callbacks run after Commit and before the Reader looks at the volume, since descriptors
    // get their final block numbers on this path.
    v.volume.RunCallbacks();
    Reader reader(v);
    EXPECT_EQ(f->ReadData(*reader.sources), data);

    std::uint8_t* entry = f->GetEntry();
    // Patches the 8-byte information length inside the entry without going through SetSize, so the
    // extents still describe 7000 bytes.
    auto setLength = [&](std::uint64_t n) {
        for (int i = 0; i < 8; ++i)
            entry[56 + i] = std::uint8_t(n >> (8 * i));
    };
    setLength(1ull << 40);
    EXPECT_THROW(f->ReadData(*reader.sources), CFilesystemCorrupt) << "2^40 bytes";
    setLength(100);
    EXPECT_THROW(f->ReadData(*reader.sources), CFilesystemCorrupt) << "extents past the length";
    // A length just below the limit that the extents do not back: refused, and before a
    // buffer of that length is taken.
    setLength((1ull << 30) - 1);
    EXPECT_THROW(f->ReadData(*reader.sources), CFilesystemCorrupt) << "7000 bytes of extents";
    setLength(7001);
    EXPECT_THROW(f->ReadData(*reader.sources), CFilesystemCorrupt) << "one byte more than the extents";
    // The true length is put back so that the missing extents are the sole mismatch. 7000 bytes
    // take four blocks, at most 32 bytes of descriptors, so clearing the low byte zeroes all of
    // L_AD.
    setLength(7000);
    entry[172] = 0;  // L_AD 0: no extent at all
    EXPECT_THROW(f->ReadData(*reader.sources), CFilesystemCorrupt);
}

} // namespace
