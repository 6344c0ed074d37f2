// The allocation-descriptor enumerators over hand-made entry areas and continuation blocks in
// a memory medium.
#include "fs/CFilesystemCorrupt.h"
#include "fs/udf/CEnumAllocationDescriptors.h"
#include "fs/udf/CLayout.h"
#include "fs/udf/CPartitionSourceSet.h"
#include "fs/udf/DescriptorTag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

using namespace fs::udf;

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint64_t kBlock = 2048;

// Stores the low n bytes of v at offset at, least significant first: le(b, 0, 258, 2) writes 02
// 01. The buffer must already reach at + n, and n may be at most 8, the width of v.
void le(Bytes& b, std::size_t at, std::uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

// Serves whole blocks from one byte array that the tests also change directly, so a test can
// damage a block between two reads.
class Medium final : public fs::IBlockSource {
public:
    explicit Medium(std::size_t blocks) : bytes(blocks * kBlock) {}
    std::uint64_t GetFirstBlock() override { return 0; }
    std::uint64_t GetBlockCount() override { return bytes.size() / kBlock; }
    std::uint64_t GetBlockSize() override { return kBlock; }
    void ReadBlocks(std::uint64_t first, void* buffer, std::uint64_t count) override
    {
        // The limit counts blocks, not bytes. With 64 blocks a read of one block at 63 passes and
        // one at 64 throws.
        if (first + count > GetBlockCount())
            throw fs::CException();
        std::memcpy(buffer, bytes.data() + first * kBlock, count * kBlock);
        ++reads;
    }
    // Gives writable access without a range check, so n must be below the block count.
    std::uint8_t* block(std::uint64_t n) { return bytes.data() + n * kBlock; }
    Bytes bytes;
    int reads = 0;
};

// Partition 0 from medium block 0; AED blocks at partition-relative blocks.
struct Volume {
    Medium medium{64};
    CLayout layout{kBlock, 0, 64};
    // Declared last, so it is destroyed before the medium and the layout whose addresses it is
    // given. It is created in the constructor body because the layout needs its partition first.
    std::unique_ptr<CPartitionSourceSet> sources;
    Volume()
    {
        layout.AddPhysicalPartition(0, 0, 64, kBlock, -1);
        sources = std::make_unique<CPartitionSourceSet>(&medium, &layout, 0);
    }
    // ECMA-167 4/14.5: tag 258, CRC length 8, L_AD, then the descriptors.
    // lengthField: the L_AD recorded, when it is to differ from the descriptors' size.
    void aed(std::uint64_t at, const Bytes& descriptors, std::int64_t lengthField = -1)
    {
        Bytes b(kBlock);
        le(b, 0, 258, 2);
        le(b, 2, 2, 2);
        le(b, 10, 8, 2);
        le(b, 12, at, 4);
        le(b, 20, lengthField < 0 ? descriptors.size() : std::uint64_t(lengthField), 4);
        // The descriptors start after the 16-byte tag and 8 more bytes, so at most 2048 - 24 =
        // 2024 bytes of them fit.
        std::memcpy(b.data() + 24, descriptors.data(), descriptors.size());
        // The CRC covers bytes 16 to 23 only, not the descriptors behind them. It has to be stored
        // before the checksum is taken, because the sum includes the CRC field at bytes 8 and 9.
        le(b, 8, CalcDescriptorCrc(b.data() + 16, 8), 2);
        std::uint8_t sum = 0;
        // The tag checksum is the sum of the 16 tag bytes modulo 256, leaving out byte 4, where
        // the sum itself goes.
        for (int i = 0; i < 16; ++i)
            if (i != 4)
                sum = std::uint8_t(sum + b[i]);
        b[4] = sum;
        std::memcpy(medium.block(at), b.data(), kBlock);
    }
};

// The extent type sits in the top two bits of the length word, so length must stay below 2^30.
// Type 3 with length 2048 is stored as 0xC0000800.
Bytes shortAd(std::uint32_t length, std::uint32_t block, std::uint32_t type = 0)
{
    Bytes d(8);
    le(d, 0, length | type << 30, 4);
    le(d, 4, block, 4);
    return d;
}
// Unlike a short descriptor, this one names its own partition at offset 8. The last six bytes stay
// zero.
Bytes longAd(std::uint32_t length, std::uint32_t block, std::uint16_t partition, std::uint32_t type = 0)
{
    Bytes d(16);
    le(d, 0, length | type << 30, 4);
    le(d, 4, block, 4);
    le(d, 8, partition, 2);
    return d;
}
// Holds two lengths, the extent's and the recorded one. The length word has no type parameter
// here, so extents built this way are type 0 as long as length is below 2^30.
Bytes extAd(std::uint32_t length, std::uint32_t recorded, std::uint32_t block, std::uint16_t partition)
{
    Bytes d(20);
    le(d, 0, length, 4);
    le(d, 4, recorded, 4);
    le(d, 12, block, 4);
    le(d, 16, partition, 2);
    return d;
}
Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// An entry block with the descriptors at the fixed part's end (176, L_EA 0).
struct Entry {
    // Only the descriptor area is filled and the block has no valid tag. That is enough because
    // make() passes the area's offset and length to the enumerator itself.
    Bytes block = Bytes(kBlock);
    std::uint32_t length = 0;
    explicit Entry(const Bytes& descriptors) : length(std::uint32_t(descriptors.size()))
    {
        std::memcpy(block.data() + 176, descriptors.data(), descriptors.size());
    }
};

using Extent = std::tuple<std::int32_t, std::uint64_t, std::uint64_t, std::uint64_t>;  // partition, block, bytes, blocks
// Collects from the current position to the end without a Reset first, and leaves the enumerator
// exhausted. A second walk therefore needs a Reset, while a clone taken halfway yields just the
// rest.
std::vector<Extent> walk(CEnumExtents* e)
{
    std::vector<Extent> out;
    for (; e->HasCurrent(); e->MoveNext()) {
        EXPECT_EQ(e->EndBlock(), e->LocationOf() + e->BlockCount());
        out.emplace_back(e->PartitionOf(), e->LocationOf(), e->LengthBytes(), e->BlockCount());
    }
    return out;
}

// Enumerators are given up through Release, not delete, hence the custom deleter. unique_ptr skips
// the deleter for a null pointer, so an Enum that was never filled is harmless.
struct Enum {
    std::unique_ptr<CEnumAllocationDescriptors, void (*)(CEnumAllocationDescriptors*)> p{
        nullptr, [](CEnumAllocationDescriptors* e) { e->Release(); }};
};
// The partition matters for short descriptors, which carry none of their own. The 7 stands for the
// entry's block.
Enum make(std::uint32_t type, const Entry& entry, Volume& v, std::int32_t partition = 0)
{
    Enum e;
    e.p.reset(CreateAllocationDescriptorEnum(type, entry.block.data(), 176, entry.length, kBlock, partition, 7,
                                             v.sources.get()));
    return e;
}

TEST(UdfAllocationDescriptors, ListsOfEachKind)
{
    Volume v;
    struct Case {
        const char* what;
        std::uint32_t type;
        Bytes area;
        std::vector<Extent> expected;
    } cases[] = {
        {"no descriptors", 0, {}, {}},
        {"short: a length 0 ends the list", 0, join({shortAd(3000, 10), shortAd(0, 0), shortAd(100, 20)}),
         {{2, 10, 3000, 2}}},
        {"short: the entry's own partition", 0, join({shortAd(2048, 10), shortAd(1, 12)}),
         {{2, 10, 2048, 1}, {2, 12, 1, 1}}},
        {"long: their own partitions", 1, join({longAd(4096, 30, 1), longAd(10, 5, 0)}),
         {{1, 30, 4096, 2}, {0, 5, 10, 1}}},
        {"extended: 40 bytes are two extents", 2, join({extAd(4096, 3000, 40, 1), extAd(2048, 2048, 50, 0)}),
         {{1, 40, 3000, 2}, {0, 50, 2048, 1}}},
    };
    // The second walk starts from an exhausted enumerator, so Reset must bring back the first
    // extent and not just continue. In the extended case the recorded 3000 bytes are expected, not
    // the extent's 4096, and they still take two blocks of 2048.
    for (const Case& c : cases) {
        Entry entry(c.area);
        Enum e = make(c.type, entry, v, 2);
        EXPECT_EQ(walk(e.p.get()), c.expected) << c.what;
        e.p->Reset();
        EXPECT_EQ(walk(e.p.get()), c.expected) << c.what << ", after Reset";
    }
    // Both faults must be found on creation, before any walk: kind 4 has no enumerator, and an
    // area of 2048 bytes from offset 176 would end at 2224, beyond the block.
    Entry entry({});
    EXPECT_THROW(make(4, entry, v), fs::CFilesystemCorrupt);
    EXPECT_THROW(CreateAllocationDescriptorEnum(0, entry.block.data(), 176, 2048, kBlock, 0, 7, v.sources.get()),
                 fs::CFilesystemCorrupt);
}

TEST(UdfAllocationDescriptors, EmbeddedDataIsOneExtentInTheEntryBlock)
{
    Volume v;
    for (std::uint32_t fixedPart : {176u, 216u}) {
        // With 8 bytes of extended attributes the data starts at 184 or 224. The 100 given as the
        // area's length is then the length of the data itself, and the extent's location is the
        // entry's own block, 33.
        Bytes block(kBlock);
        std::unique_ptr<CEnumAllocationDescriptors, void (*)(CEnumAllocationDescriptors*)> e(
            CreateAllocationDescriptorEnum(3, block.data(), fixedPart + 8, 100, kBlock, 1, 33, v.sources.get()),
            [](CEnumAllocationDescriptors* p) { p->Release(); });
        ASSERT_TRUE(e->HasCurrent());
        EXPECT_EQ(e->OffsetInBlock(), fixedPart + 8) << "fixed part + L_EA";
        EXPECT_EQ(e->LengthBytes(), 100u);
        EXPECT_EQ(e->BlockCount(), 1u);
        EXPECT_EQ(e->LocationOf(), 33u);
        EXPECT_EQ(e->CurrentAedBuffer(), nullptr);
        EXPECT_FALSE(e->MoveNext());
        EXPECT_FALSE(e->HasCurrent());
        e->Reset();
        EXPECT_TRUE(e->HasCurrent());
    }
}

TEST(UdfAllocationDescriptors, ContinuationBlocksAreFollowedAndClonesOwnTheirCopy)
{
    Volume v;
    // Entry -> block 20 -> block 21.
    v.aed(20, join({longAd(2048, 40, 0), longAd(2048, 21, 0, 3)}));
    // A type 3 descriptor leads on to the next block and is not reported as an extent, so the full
    // walk is 30, 40, 41, 42.
    v.aed(21, join({longAd(100, 41, 0), longAd(300, 42, 0)}));
    Entry entry(join({longAd(4096, 30, 0), longAd(2048, 20, 0, 3)}));
    Enum e = make(1, entry, v);
    ASSERT_TRUE(e.p->HasCurrent());
    // No continuation block is current while the extent comes from the entry itself.
    EXPECT_EQ(e.p->CurrentAedBuffer(), nullptr);
    ASSERT_TRUE(e.p->MoveNext());
    EXPECT_EQ(e.p->LocationOf(), 40u);
    // Both start with values other than the expected 0 and 20, so the checks fail if the call
    // leaves either one unwritten.
    std::int32_t partition = -5;
    std::uint64_t block = 0;
    e.p->CurrentAedLocation(partition, block);
    EXPECT_EQ(partition, 0);
    EXPECT_EQ(block, 20u);
    EXPECT_NE(e.p->CurrentAedBuffer(), nullptr);
    ASSERT_TRUE(e.p->MoveNext());
    EXPECT_EQ(e.p->LocationOf(), 41u);
    e.p->CurrentAedLocation(partition, block);
    EXPECT_EQ(block, 21u);

    // The clone is taken while the original stands on block 41 and must keep that position: its
    // walk gives 41 and 42, not the extents before them.
    std::unique_ptr<CEnumExtents, void (*)(CEnumExtents*)> clone(e.p->Clone(), [](CEnumExtents* c) { c->Release(); });
    e.p.reset();  // the original goes; the clone has its own copy of block 21
    // Wiping the block removes its tag, so a clone that read it again from the medium could not go
    // on.
    std::memset(v.medium.block(21), 0, kBlock);
    EXPECT_EQ(walk(clone.get()), (std::vector<Extent>{{0, 41, 100, 1}, {0, 42, 300, 1}}));
}

TEST(UdfAllocationDescriptors, DamagedContinuationBlocksAreCorrupt)
{
    struct Case {
        const char* what;
        void (*damage)(Volume& v);
    } cases[] = {
        {"a broken CRC", [](Volume& v) { v.medium.block(20)[16] ^= 1; }},
        {"L_AD above block size - 24",
         [](Volume& v) { v.aed(20, join({longAd(100, 41, 0)}), 2048 - 23); }},
        {"a block that points at itself", [](Volume& v) { v.aed(20, join({longAd(2048, 20, 0, 3)})); }},
        {"two blocks that point at each other",
         [](Volume& v) {
             // Neither block points at itself here, so comparing a block with its direct successor
             // would not reveal the loop 20, 21, 20.
             v.aed(20, join({longAd(2048, 21, 0, 3)}));
             v.aed(21, join({longAd(2048, 20, 0, 3)}));
         }},
        {"a block outside the partition", [](Volume& v) { v.aed(20, join({longAd(2048, 900, 0, 3)})); }},
        {"a partition without a source", [](Volume& v) { v.aed(20, join({longAd(2048, 5, 9, 3)})); }},
    };
    // Each case gets a fresh volume with a sound block 20 and then damages it. The L_AD case
    // records 2025 bytes where 2024 is the most that fits.
    for (const Case& c : cases) {
        Volume v;
        v.aed(20, join({longAd(100, 41, 0)}));
        c.damage(v);
        Entry entry(join({longAd(4096, 30, 0), longAd(2048, 20, 0, 3)}));
        // Creation and walk are both inside, so the exception may come from either. The base class
        // is accepted because some cases may fail as plain read errors.
        EXPECT_THROW(
            {
                Enum e = make(1, entry, v);
                walk(e.p.get());
            },
            fs::CException)
            << c.what;
    }
    // The CRC case is corrupt, not a read failure.
    Volume v;
    v.aed(20, join({longAd(100, 41, 0)}));
    // Byte 16 is the first one under the CRC and lies outside the tag's 16 bytes, so the checksum
    // still holds and the CRC alone can reveal the damage.
    v.medium.block(20)[16] ^= 1;
    Entry entry(join({longAd(4096, 30, 0), longAd(2048, 20, 0, 3)}));
    // Creation stands outside the expectation: the entry's first extent is sound, and the error is
    // due only when MoveNext goes on to block 20.
    Enum e = make(1, entry, v);
    EXPECT_THROW(e.p->MoveNext(), fs::CFilesystemCorrupt);
}

} // namespace
