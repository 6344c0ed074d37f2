// The UDF partition layout over hand-made tables and a medium whose blocks name themselves.
#include "fs/CFilesystemCorrupt.h"
#include "fs/udf/BlockLoaders.h"
#include "fs/udf/CEnumExtentsVector.h"
#include "fs/udf/CLayout.h"
#include "fs/udf/CPartitionSourceSet.h"
#include "fs/udf/IMetadataFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

using namespace fs::udf;

namespace {

using Runs = std::vector<std::pair<std::uint64_t, std::uint64_t>>;  // start, count
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kBlock = 8;

// Block n holds n as a u32, twice; reads are logged.
class Medium final : public fs::IBlockSource {
public:
    explicit Medium(std::uint64_t blocks) : blocks_(blocks) {}
    std::uint64_t GetFirstBlock() override { return 0; }
    std::uint64_t GetBlockCount() override { return blocks_; }
    std::uint64_t GetBlockSize() override { return kBlock; }
    void ReadBlocks(std::uint64_t first, void* buffer, std::uint64_t count) override
    {
        // Written as a subtraction so that a huge count cannot wrap: with 4,096 blocks, first
        // 4,095 and count 2, the test 2 > 1 throws. It stands before the log line, so refused
        // reads leave no trace in reads.
        if (first > blocks_ || count > blocks_ - first)
            throw fs::CException();
        reads.push_back({first, count});
        auto* out = static_cast<std::uint8_t*>(buffer);
        for (std::uint64_t k = 0; k < count; ++k)
            for (int half = 0; half < 2; ++half)
                for (int i = 0; i < 4; ++i)
                    out[k * kBlock + half * 4 + i] = std::uint8_t((first + k) >> (8 * i));
    }
    Runs reads;

private:
    std::uint64_t blocks_;
};

std::vector<std::uint32_t> blockNumbers(const Bytes& data)
{
    std::vector<std::uint32_t> out;
    for (std::size_t k = 0; k + kBlock <= data.size(); k += kBlock)
        out.push_back(std::uint32_t(data[k] | data[k + 1] << 8 | data[k + 2] << 16 | std::uint32_t(data[k + 3]) << 24));
    return out;
}

// Drains the enumeration it is given. A null one becomes a pair of all-ones values, so that a
// refusal cannot be mistaken for an enumeration without runs, which gives an empty list.
Runs runs(CLayout::EnumPtr e)
{
    Runs out;
    if (!e)
        return {{~0ull, ~0ull}};  // no enumeration
    for (; e->IsValid(); e->Next()) {
        EXPECT_EQ(e->GetEnd(), e->GetStart() + e->GetCount());
        out.push_back({e->GetStart(), e->GetCount()});
    }
    return out;
}
const Runs kRefused = {{~0ull, ~0ull}};

void le32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

// UDF 2.2.12 sparing table with the given (original, mapped) entries.
Bytes sparingTable(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries)
{
    // The entry count sits at byte 48 and the 8-byte entries start at 56. The other bytes, the tag
    // among them, stay zero, and the layout accepts the table in that state.
    Bytes t(56 + 8 * entries.size());
    t[48] = std::uint8_t(entries.size());
    t[49] = std::uint8_t(entries.size() >> 8);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        le32(t, 56 + 8 * k, entries[k].first);
        le32(t, 60 + 8 * k, entries[k].second);
    }
    return t;
}

// A UDF 2.00 VAT: 152-byte header with 4 bytes of implementation use, then the entries.
Bytes vat(const std::vector<std::uint32_t>& entries)
{
    Bytes v(156 + 4 * entries.size());
    v[0] = 156;
    v[2] = 4;
    for (std::size_t k = 0; k < entries.size(); ++k)
        le32(v, 156 + 4 * k, entries[k]);
    return v;
}

class MetadataFile final : public IMetadataFile {
public:
    explicit MetadataFile(std::vector<std::pair<std::uint64_t, std::uint64_t>> extents, bool* released)
        : extents_(std::move(extents)), released_(released) {}
    CEnumExtents* GetAllocationDescriptors(CPartitionSourceSet&) override
    {
        auto* list = new CEnumExtentsVector;
        // The leading 0 places each extent in partition 0, which starts at 100 in these tests, so
        // location 50 ends up at medium block 150.
        for (auto [location, blocks] : extents_)
            list->Append({0, location, blocks * kBlock, blocks, 0});
        return list;
    }
    // The layout gives the object back through this call, which deletes it. It therefore has to be
    // made with new, and the flag has to outlive it.
    void Release() override { *released_ = true; delete this; }

private:
    std::vector<std::pair<std::uint64_t, std::uint64_t>> extents_;
    bool* released_;
};

TEST(UdfLayout, PartitionsMapRangesToMediumSectors)
{
    Medium medium(4096);
    CLayout layout(kBlock, 0, 4096);
    layout.AddPhysicalPartition(0, 100, 1000, kBlock, -1);
    layout.AddSparablePartition(1, 100, 1000, kBlock, -1, 32, sparingTable({}));
    layout.AddSparablePartition(2, 100, 1000, kBlock, -1, 32, sparingTable({{0, 3000}, {64, 3100}, {320, 3200}}));
    // 180 is the table's size: 156 bytes of header and six entries of 4 bytes.
    layout.AddVirtualPartition(3, 0, 10, kBlock, 0, vat({5, 6, 7, 9, 3, 7}), 180);
    CPartitionSourceSet sources(&medium, &layout, 0);
    bool released = false;
    // The metadata file is already released when this call returns, so its extents have been read
    // by then. They lie in partition 0, which is why that one is added first.
    layout.AddMetadataPartition(4, 0, 8, kBlock, 0, new MetadataFile({{50, 4}, {200, 4}}, &released), sources);
    EXPECT_TRUE(released);
    ASSERT_EQ(layout.GetPartitionCount(), 5);

    struct Case {
        const char* what;
        std::int32_t partition;
        // A range is mapped whole or refused. Virtual blocks 4 and 5 have entries but 6 and 7 have
        // none, so asking for 4 to 7 yields nothing, although the partition's length is 10.
        std::uint64_t first, count;
        // The fourth case traced, with packets of 32: packet 0 lies at 3000, so blocks 16 to 31
        // give {3016, 16}; packet 32 has no entry and gives {132, 32}; packet 64 lies at 3100 and
        // gives {3100, 16}.
        Runs expected;
    } cases[] = {
        {"physical: start + first", 0, 7, 3, {{107, 3}}},
        {"sparable without relocations: one run", 1, 5, 90, {{105, 90}}},
        {"a packet between two entries maps to itself", 2, 40, 10, {{140, 10}}},
        {"runs end at relocated packets", 2, 16, 64, {{3016, 16}, {132, 32}, {3100, 16}}},
        {"a relocated packet forms its own run", 2, 300, 51, {{400, 20}, {3200, 31}}},
        {"relocated packets at both ends", 2, 0, 96, {{3000, 32}, {132, 32}, {3100, 32}}},
        {"a packet past the last entry", 2, 352, 4, {{452, 4}}},
        {"sparable: past the length refused", 1, 990, 20, kRefused},
        {"VAT entries ascending by one: one run", 3, 0, 3, {{105, 3}}},
        {"VAT entries not ascending: one run each", 3, 3, 3, {{109, 1}, {103, 1}, {107, 1}}},
        {"VAT: a block past its entries refused", 3, 4, 4, kRefused},
        {"VAT: past the length refused", 3, 9, 2, kRefused},
        {"metadata inside one record", 4, 1, 2, {{151, 2}}},
        {"metadata across two records", 4, 2, 4, {{152, 2}, {300, 2}}},
        {"metadata past the length refused", 4, 6, 4, kRefused},
        {"the medium: exactly the sectors asked", -1, 7, 3, {{7, 3}}},
        {"an index below -1", -2, 0, 1, kRefused},
        {"an index past the array", 5, 0, 1, kRefused},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runs(layout.CreateEnum(c.partition, c.first, c.count)), c.expected) << c.what;

    Runs sum = runs(layout.CreateEnum(4, 2, 4));
    EXPECT_EQ(sum[0].second + sum[1].second, 4u);
    EXPECT_EQ(layout.GetPartitionStart(-1), 0u);
    EXPECT_EQ(layout.GetPartitionLength(-1), 4096u);
    EXPECT_EQ(layout.GetPartitionBlockSize(2), kBlock);
}

TEST(UdfLayout, SparingLookupFindsEveryPacketInAnyOrder)
{
    // Every other packet of 200 relocated: entries for 0, 64, 128, ...
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
    for (std::uint32_t k = 0; k < 100; ++k)
        entries.push_back({64 * k, 100000 + 1000 * k});
    CLayout layout(kBlock, 0, 1 << 20);
    layout.AddSparablePartition(0, 10, 6400, kBlock, -1, 32, sparingTable(entries));
    // The even packets are relocated: block 70 is in packet 2 at offset 6 and maps to 100000 +
    // 1000 + 6 = 101006, while block 40 in packet 1 only gains the partition's start and maps to
    // 50.
    auto expect = [](std::uint64_t b) {
        const std::uint64_t packet = b / 32;
        return packet % 2 ? 10 + b : 100000 + 1000 * (packet / 2) + b % 32;
    };
    // The range asked for here does not matter, since MapBlock also answers for blocks outside it.
    // The cast pointer below is borrowed from inner, which has to stay alive.
    auto inner = layout.CreateEnum(0, 0, 1);
    auto* sparing = dynamic_cast<CLayout::CSparingEnum*>(inner.get());
    ASSERT_TRUE(sparing);
    for (std::uint64_t b = 0; b < 6400; ++b)
        ASSERT_EQ(sparing->MapBlock(b), expect(b)) << b;
    for (std::uint64_t k = 0; k < 6400; ++k) {
        // 2897 and 6400 share no factor, so b takes each block number exactly once, in jumps both
        // forwards and backwards. The pass before this one only covers ascending lookups.
        const std::uint64_t b = (k * 2897) % 6400;
        ASSERT_EQ(sparing->MapBlock(b), expect(b)) << b;
    }
    // No two neighbouring packets join on the medium, so each of the 200 is a run of its own.
    EXPECT_EQ(runs(layout.CreateEnum(0, 0, 6400)).size(), 200u);
}

TEST(UdfLayout, SourcesReadPartitionBlocksAndRefuseWhatTheLayoutCannotMap)
{
    Medium medium(4096);
    CLayout layout(kBlock, 0, 4096);
    layout.AddPhysicalPartition(0, 100, 1000, kBlock, -1);
    layout.AddSparablePartition(1, 100, 1000, kBlock, -1, 4, sparingTable({{4, 2000}}));
    layout.AddVirtualPartition(2, 0, 10, kBlock, 0, vat({5, 6}), 164);
    CPartitionSourceSet sources(&medium, &layout, 0);
    bool released = false;
    layout.AddMetadataPartition(3, 0, 4, kBlock, 0, new MetadataFile({{50, 2}, {70, 2}}, &released), sources);

    Bytes data(8 * kBlock);
    // Blocks 2 to 9 with packets of 4: 2 and 3 lie before the relocated packet, 4 to 7 in it, 8
    // and 9 after it. One call therefore turns into three reads of the medium.
    sources.GetSource(1)->ReadBlocks(2, data.data(), 8);
    EXPECT_EQ(blockNumbers(data), (std::vector<std::uint32_t>{102, 103, 2000, 2001, 2002, 2003, 108, 109}));
    EXPECT_EQ(medium.reads, (Runs{{102, 2}, {2000, 4}, {108, 2}}));

    data.assign(4 * kBlock, 0);
    sources.GetSource(3)->ReadBlocks(0, data.data(), 4);
    EXPECT_EQ(blockNumbers(data), (std::vector<std::uint32_t>{150, 151, 170, 171}));

    // Two different refusals: block 4 is past the metadata partition's length of 4, while virtual
    // block 2 in the next line is within the length of 10 but has no entry.
    EXPECT_THROW(sources.GetSource(3)->ReadBlocks(3, data.data(), 2), fs::CFilesystemCorrupt);
    EXPECT_THROW(sources.GetSource(2)->ReadBlocks(1, data.data(), 2), fs::CFilesystemCorrupt);
    EXPECT_EQ(sources.GetSource(-1), &medium);
    EXPECT_EQ(sources.GetSource(4), nullptr);
    EXPECT_EQ(sources.GetSource(-2), nullptr);
    EXPECT_EQ(sources.GetSource(0)->GetFirstBlock(), 100u);
    EXPECT_EQ(sources.GetMainSource().GetBlockCount(), 1000u);
}

TEST(UdfLayout, ResolveExtentsGivesMediumExtentsOfAFile)
{
    CLayout layout(kBlock, 0, 4096);
    layout.AddSparablePartition(0, 100, 1000, kBlock, -1, 4, sparingTable({{8, 2000}}));
    CEnumExtentsVector descriptors;
    descriptors.Append({0, 6, 5 * kBlock + 3, 6, 0});  // blocks 6..11: packet 8 relocated
    descriptors.Append({-1, 40, 20, 1, 100});           // data embedded in an entry at byte 100
    // The 43 bytes are split over the runs: 16 fill blocks 106 and 107, and the other 27 go to
    // 2000. Block counts are worked out again from the bytes, so the 20 embedded bytes come out as
    // 3 blocks of 8 instead of the 1 put in.
    std::unique_ptr<CEnumExtentsVector> extents(layout.ResolveExtents(descriptors));
    ASSERT_TRUE(extents);
    const std::vector<CEnumExtentsVector::Extent> expected = {
        {-1, 106, 2 * kBlock, 2, 0},
        {-1, 2000, 3 * kBlock + 3, 4, 0},
        {-1, 40, 20, 3, 100},
    };
    EXPECT_EQ(extents->Extents(), expected);
    EXPECT_TRUE(descriptors.HasCurrent());
    EXPECT_EQ(descriptors.LocationOf(), 6u) << "left rewound";

    CEnumExtentsVector outside;
    // One block lies inside the partition and three past its length of 1,000; the whole result is
    // null, not a shortened list.
    outside.Append({0, 999, 4 * kBlock, 4, 0});
    EXPECT_EQ(layout.ResolveExtents(outside), nullptr);
}

TEST(UdfLayout, LongAdExtentsAndBlockLoaders)
{
    Medium medium(4096);
    CLayout layout(kBlock, 0, 4096);
    layout.AddPhysicalPartition(0, 100, 1000, kBlock, -1);
    std::uint8_t longAd[16] = {};
    // 17 bytes need three blocks of 8. The type bits set in the next line have to be masked off,
    // or the length would be more than a gigabyte.
    longAd[0] = std::uint8_t(2 * kBlock + 1);
    longAd[3] = 0x40;  // extent type 1 in the top bits
    longAd[4] = 5;
    auto data = LoadLongAdExtent(medium, layout, longAd);
    ASSERT_TRUE(data);
    EXPECT_EQ(blockNumbers(*data), (std::vector<std::uint32_t>{105, 106, 107}));
    longAd[8] = 7;  // no partition 7
    EXPECT_FALSE(LoadLongAdExtent(medium, layout, longAd));

    CPartitionSourceSet sources(&medium, &layout, 0);
    auto part = LoadPartitionBlocks(sources, 0, 1, kBlock + 1);
    ASSERT_TRUE(part);
    EXPECT_EQ(blockNumbers(*part), (std::vector<std::uint32_t>{101, 102}));
    EXPECT_FALSE(LoadPartitionBlocks(sources, 3, 1, 1));
    EXPECT_THROW(LoadBlocks(medium, 4095, 2 * kBlock), fs::CException);
    // Rounding this length up to whole blocks would wrap, so the loader refuses it itself. The
    // line above differs: there the medium throws its plain CException for a range past its end.
    EXPECT_THROW(LoadBlocks(medium, 0, ~0ull), fs::CFilesystemCorrupt);
}

TEST(UdfLayout, MapToVolumeWalksTheParentChain)
{
    CLayout layout(kBlock, 0, 4096);
    layout.AddPhysicalPartition(0, 100, 1000, kBlock, -1);
    layout.AddVirtualPartition(1, 0, 10, kBlock, 0, vat({5, 6, 7}), 168);
    // The range counts in the partition's own blocks and is translated parent by parent until -1
    // is reached: 3 becomes 103 from partition 0, stays 3 at -1, and has no way up from 9, which
    // does not exist.
    EXPECT_EQ(runs(layout.MapToVolume(0, std::make_unique<CLayout::CFlatEnum>(3, 2))), (Runs{{103, 2}}));
    EXPECT_EQ(runs(layout.MapToVolume(-1, std::make_unique<CLayout::CFlatEnum>(3, 2))), (Runs{{3, 2}}));
    EXPECT_EQ(runs(layout.MapToVolume(9, std::make_unique<CLayout::CFlatEnum>(3, 2))), kRefused);
    // A partition that names itself as parent ends the walk instead of looping.
    layout.AddPhysicalPartition(2, 10, 10, kBlock, 2);
    EXPECT_EQ(runs(layout.CreateEnum(2, 0, 1)), kRefused);
}

} // namespace
