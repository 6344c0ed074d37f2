// The allocation-descriptor cursor over hand-made entry areas, and the data stream of a file
// of many extents, which walks it: reads after seeks both ways and across continuation
// blocks, sizes that free through the chain and grow again.
#include "fs/udf/CAllocationCursor.h"
#include "fs/udf/CFileNode.h"
#include "fs/udf/CLayout.h"
#include "fs/udf/CPartitionSourceSet.h"
#include "fs/udf/UdfVolumeWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace fs;
using namespace fs::udf;

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint64_t kBs = 2048;

struct Volume {
    CLayoutRegion volume{"VOLUME", kBs};
    CLayoutRegion* physical = volume.AddWindowedChild("PHYSICAL", 0, 100, kNoBlock);
    CLayoutRegion* directory = physical->AddWindowedChild("DIRECTORY", 0, 10, 10);
    CLayoutRegion* file = physical->AddWindowedChild("FILES", 0, 20, kNoBlock);
    UdfVolumeWriter writer;
    explicit Volume(std::uint16_t revision = 0x150)
    {
        writer.revision = revision;
        writer.partitionStart = 100;
        writer.SetRegions(&volume, physical, directory, file);
    }
    std::unique_ptr<CFileNode> newFile(std::int32_t partition = 2)
    {
        auto node = std::make_unique<CFileNode>(&writer);
        node->Open(partition, writer.AllocatePartitionBlocks(partition, kBs).block, 1);
        return node;
    }
};

void setLe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

// Short descriptors (length, block) written into the entry's area, L_AD covering all of them.
void shortAds(CFileNode& node, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ads)
{
    std::uint8_t* area = node.GetEntry() + node.Layout().fixedPart;
    for (std::size_t k = 0; k < ads.size(); ++k) {
        setLe32(area + 8 * k, ads[k].first);
        setLe32(area + 8 * k + 4, ads[k].second);
    }
    setLe32(node.GetEntry() + node.Layout().lengthOfDescriptors, std::uint32_t(8 * ads.size()));
}

TEST(UdfAllocationCursor, WalksAndStopsOfAnEntryArea)
{
    Volume v;
    auto f = v.newFile(1);
    CAllocationCursor c(f.get());
    c.InitCursor();
    EXPECT_EQ(c.DescriptorSize(), 8u);
    EXPECT_FALSE(c.CursorToFirst()) << "no descriptor";
    EXPECT_FALSE(c.CursorToLastUsed());
    EXPECT_FALSE(c.CursorStepBack());

    // The last two descriptors are empty: the last used one is the third from the end. The
    // first is allocated but not recorded (extent type 1).
    shortAds(*f, {{0x40000000u | 2048, 5}, {4096, 9}, {100, 20}, {0, 0}, {0, 0}});
    c.LoadCursorWindow();
    ASSERT_TRUE(c.CursorToLastUsed());
    EXPECT_EQ(c.CurrentLength(), 100u);
    EXPECT_EQ(c.CurrentExtent().block, 20u);
    EXPECT_EQ(c.CurrentExtent().partition, 1) << "short descriptors are in the node's partition";
    EXPECT_FALSE(c.CursorStepForward()) << "an empty descriptor ends the list";
    EXPECT_EQ(c.CurrentLength(), 100u) << "and the cursor stays";
    ASSERT_TRUE(c.CursorStepBack());
    EXPECT_EQ(c.CurrentLength(), 4096u);
    ASSERT_TRUE(c.CursorStepBack());
    EXPECT_FALSE(c.CursorStepBack()) << "in front of window 0";
    EXPECT_EQ(c.CurrentLength(), 2048u);
    c.SetCurrentLength(1000);
    EXPECT_EQ(f->GetEntry()[176], 0xE8);
    EXPECT_EQ(f->GetEntry()[177], 0x03);
    EXPECT_EQ(f->GetEntry()[179], 0x40) << "the extent type stays";

    // An empty short descriptor is partition 0 and block 0, whatever the node's partition.
    shortAds(*f, {{0, 0}});
    c.CursorToFirst();
    EXPECT_TRUE(c.CurrentIsEmpty());
    EXPECT_EQ(c.CurrentExtent().partition, 0);
    EXPECT_EQ(c.CurrentExtent().block, 0u);

    EXPECT_EQ(CAllocationCursor::AdSize(0), 8u);
    EXPECT_EQ(CAllocationCursor::AdSize(1), 16u);
    EXPECT_EQ(CAllocationCursor::AdSize(2), 20u);
    EXPECT_EQ(CAllocationCursor::AdSize(3), 0u);
}

// A file of 700 extents of one to three blocks with a gap after each, the last of 1000 bytes:
// the entry's area and two continuation blocks.
struct ManyExtents {
    Volume v;
    std::unique_ptr<CFileNode> f = v.newFile();
    Bytes data;
    std::vector<std::uint64_t> starts;  // file position of each extent
    std::vector<std::uint64_t> blocks;  // and its first block
    ManyExtents()
    {
        std::uint64_t size = 0;
        for (std::uint32_t k = 0; k < 700; ++k) {
            const std::uint64_t length = k == 699 ? 1000 : (1 + k % 3) * kBs;
            const std::uint64_t at = v.writer.AllocatePartitionBlocks(2, length).block;
            v.writer.AllocatePartitionBlocks(2, kBs);
            f->AddExtent(2, at, length);
            starts.push_back(size);
            blocks.push_back(at);
            size += length;
        }
        data.resize(std::size_t(size));
        for (std::size_t k = 0; k < data.size(); ++k)
            data[k] = std::uint8_t(k * 13 + k / 4093);
        // Written in uneven pieces through the pending block.
        for (std::size_t at = 0; at < data.size();) {
            const std::size_t n = std::min<std::size_t>(data.size() - at, 777 + at % 5000);
            f->Write(data.data() + at, n);
            at += n;
        }
        f->FlushPendingBlock();
    }
    // File position of the first extent of the k-th continuation block.
    std::uint64_t windowStart(std::size_t k) const
    {
        const std::uint8_t* first = f->GetAedBlocks()[k] + 24;
        const std::uint32_t block = std::uint32_t(first[4] | first[5] << 8 | first[6] << 16) | std::uint32_t(first[7]) << 24;
        const auto found = std::find(blocks.begin(), blocks.end(), block);
        return found == blocks.end() ? ~std::uint64_t(0) : starts[std::size_t(found - blocks.begin())];
    }
    // n bytes read at the position, checked against the pattern.
    void expectRead(std::uint64_t n)
    {
        const std::uint64_t at = f->Tell();
        Bytes got(static_cast<std::size_t>(n));
        const std::uint64_t want = std::min<std::uint64_t>(n, data.size() - at);
        ASSERT_EQ(f->Read(got.data(), n), want) << "at " << at;
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + std::ptrdiff_t(want), data.begin() + std::ptrdiff_t(at)))
            << "at " << at << " for " << n;
        EXPECT_EQ(f->Tell(), at + want);
    }
};

TEST(UdfAllocationCursor, AFileOfManyExtentsReadsBackAfterSeeksBothWays)
{
    ManyExtents m;
    ASSERT_EQ(m.f->GetInformationLength(), m.data.size());
    ASSERT_EQ(m.f->GetAedBlocks().size(), 2u);
    const std::int64_t size = std::int64_t(m.data.size());
    const std::int64_t aed1 = std::int64_t(m.windowStart(0)), aed2 = std::int64_t(m.windowStart(1));
    ASSERT_LT(aed1, aed2);
    ASSERT_LT(aed2, size);

    m.f->Seek(0, 0);
    m.expectRead(m.data.size());
    struct Step {
        std::int64_t offset;
        int origin;
        std::uint64_t read;
    } steps[] = {
        {aed1 - 10, 0, 20},       // across the entry's end into the first continuation block
        {-40, 1, 100},            // backwards over that border again
        {aed2 - 1, 0, 2},         // across into the second
        {-3 * std::int64_t(kBs), 1, 1},  // back into the first
        {-size, 2, 5000},         // the start from the end
        {aed2 + 4096, 0, 1},      // forward over two windows at once
        {7, 0, 3 * kBs},          // from there back to the start
        {-1000, 2, 2000},         // the partial last extent, read to the end
        {-1, 1, 1},
        {aed1, 0, kBs},           // the first byte of a continuation block's first extent
        {-std::int64_t(kBs) - 1, 1, kBs + 2},
        {size, 0, 10},            // the end: nothing to read
        {-size + aed1, 1, 1 << 20},
        {std::int64_t(m.starts[699]), 0, 1000},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.offset << " from " << s.origin);
        m.f->Seek(s.offset, s.origin);
        m.expectRead(s.read);
    }
    // Every extent border, walked back from the end one extent at a time.
    m.f->Seek(0, 2);
    for (std::size_t k = m.starts.size(); k-- > 1;) {
        m.f->Seek(std::int64_t(m.starts[k]) - std::int64_t(m.f->Tell()) - 1, 1);
        m.expectRead(2);
    }

    // What the stream wrote, the reader reads once the volume is complete.
    m.f->Commit();
    m.v.volume.RunCallbacks();
    CLayout layout{kBs, 0, 1 << 22};
    layout.AddPhysicalPartition(0, 100, 1 << 21, kBs, -1);
    layout.AddPhysicalPartition(2, 100, 1 << 21, kBs, -1);
    CPartitionSourceSet sources(m.v.volume.GetBuffer(), &layout, 0);
    EXPECT_EQ(m.f->ReadData(sources), m.data);
}

TEST(UdfAllocationCursor, SizesFreeThroughTheChainAndGrowAgain)
{
    ManyExtents m;
    const std::uint64_t aed1 = m.windowStart(0);
    // Into the first continuation block, the cursor standing beyond the new end.
    m.f->Seek(0, 2);
    m.f->SetSize(aed1 + 100);
    m.data.resize(std::size_t(aed1 + 100));
    EXPECT_EQ(m.f->GetAedBlocks().size(), 1u) << "the second continuation block went";
    EXPECT_EQ(m.f->Tell(), aed1 + 100);
    m.f->Seek(-300, 1);
    m.expectRead(1000);
    // Into the entry, the cursor standing before the new end: it stays where it is.
    m.f->Seek(1000, 0);
    m.f->SetSize(aed1 - 5);
    m.data.resize(std::size_t(aed1 - 5));
    EXPECT_TRUE(m.f->GetAedBlocks().empty());
    EXPECT_EQ(m.f->Tell(), 1000u);
    m.expectRead(100);
    m.f->Seek(-10, 2);
    m.expectRead(100);

    // Grown again by writes at the end: the new bytes follow the old ones.
    m.f->Seek(0, 2);
    const std::uint64_t end = m.f->Tell();
    Bytes more(300 * kBs);
    for (std::size_t k = 0; k < more.size(); ++k)
        more[k] = std::uint8_t(k * 5 + 1);
    for (std::size_t at = 0; at < more.size(); at += kBs / 2)
        m.f->Write(more.data() + at, kBs / 2);
    EXPECT_FALSE(m.f->GetAedBlocks().empty());
    m.data.resize(std::size_t(end));
    m.data.insert(m.data.end(), more.begin(), more.end());
    m.f->Seek(std::int64_t(end) - 3000, 0);
    m.expectRead(10000);
    m.f->Seek(0, 0);
    m.expectRead(m.data.size());

    m.f->SetSize(0);
    EXPECT_TRUE(m.f->GetAedBlocks().empty());
    EXPECT_EQ(m.f->Tell(), 0u);
    EXPECT_EQ(m.f->GetDescriptorLength(), 0u);
}

TEST(UdfAllocationCursor, AKindSetBehindTheStreamsBackIsTakenUp)
{
    Volume v;
    v.writer.metadataPartition = true;  // new entries get long descriptors
    auto f = v.newFile();
    ASSERT_EQ(f->GetAllocationType(), 1u);
    f->GetEntry()[34] = 0;  // and short ones instead, as a directory sets its kind after Open
    Bytes data(3 * kBs + 100);
    for (std::size_t k = 0; k < data.size(); ++k)
        data[k] = std::uint8_t(k * 11 + 3);
    f->Write(data.data(), data.size());
    f->FlushPendingBlock();
    EXPECT_EQ(f->GetDescriptorLength(), 8u);
    Bytes back(data.size());
    f->Seek(0, 0);
    EXPECT_EQ(f->Read(back.data(), back.size()), data.size());
    EXPECT_EQ(back, data);
}

} // namespace
