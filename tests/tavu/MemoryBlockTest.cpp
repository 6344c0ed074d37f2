#include "tavu/CInvalidArgError.h"
#include "tavu/CMemoryBlock.h"
#include "tavu/IArchive.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/IMemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace tavu;

namespace {

std::vector<std::uint8_t> bytesOf(IMemoryBlock* block)
{
    const std::uint8_t* data = block->getConstData();
    return std::vector<std::uint8_t>(data, data + block->getSize());
}

P<IMemoryBlock> plainBlock(std::vector<std::uint8_t> bytes)
{
    return P<IMemoryBlock>::adopt(new CMemoryBlock(static_cast<std::int32_t>(bytes.size()), bytes.data()));
}

// An archive over a byte vector: counts little-endian, reads from the front.
class VectorArchive : public IArchive {
public:
    std::vector<std::uint8_t> bytes;
    std::size_t readPosition = 0;

    void writeCount(std::int32_t count) override
    {
        auto u = static_cast<std::uint32_t>(count);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    bool readCount(std::int32_t& count) override
    {
        if (bytes.size() - readPosition < 4) return false;
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= std::uint32_t{bytes[readPosition++]} << (8 * i);
        count = static_cast<std::int32_t>(u);
        return true;
    }
    void writeBytes(const std::uint8_t* data, std::int32_t count) override { bytes.insert(bytes.end(), data, data + count); }
    std::int32_t readBytes(std::uint8_t* data, std::int32_t count) override
    {
        std::size_t n = std::min(bytes.size() - readPosition, static_cast<std::size_t>(count));
        std::memcpy(data, bytes.data() + readPosition, n);
        readPosition += n;
        return static_cast<std::int32_t>(n);
    }
};

TEST(MemoryBlockTest, PlainBlockGrowsToExactlyWhatIsAsked)
{
    CMemoryBlock* raw = new CMemoryBlock(0, nullptr);
    P<IMemoryBlock> block = P<IMemoryBlock>::adopt(raw);
    EXPECT_EQ(block->getCapacity(), 0);
    EXPECT_EQ(block->getConstData(), nullptr);
    block->setSize(10);
    EXPECT_EQ(block->getCapacity(), 10);
    block->setSize(11);
    EXPECT_EQ(block->getCapacity(), 11);
    EXPECT_EQ(block->getData(), block->getConstData());

    P<IMemoryBlock> made = makeMemoryBlock(__FILE__, __LINE__, 5);
    EXPECT_EQ(made->getSize(), 5);
    EXPECT_EQ(made->getCapacity(), 5);
}

TEST(MemoryBlockTest, SetCapacityKeepsTheBytesThatFit)
{
    P<IMemoryBlock> block = plainBlock({1, 2, 3, 4, 5});
    block->setCapacity(3);
    EXPECT_EQ(bytesOf(block.get()), (std::vector<std::uint8_t>{1, 2, 3}));
    block->setCapacity(8);
    EXPECT_EQ(block->getSize(), 3);
    EXPECT_EQ(bytesOf(block.get()), (std::vector<std::uint8_t>{1, 2, 3}));
    block->reserve(4);
    EXPECT_EQ(block->getCapacity(), 8);
}

TEST(MemoryBlockTest, EditingOperations)
{
    P<IMemoryBlock> block = plainBlock({1, 2, 3, 4, 5});
    block->erase(1, 2);
    EXPECT_EQ(bytesOf(block.get()), (std::vector<std::uint8_t>{1, 4, 5}));

    P<IMemoryBlock> tail = plainBlock({9, 8});
    block->append(tail.get());
    EXPECT_EQ(bytesOf(block.get()), (std::vector<std::uint8_t>{1, 4, 5, 9, 8}));

    block->fill(0xAB);
    EXPECT_EQ(bytesOf(block.get()), (std::vector<std::uint8_t>(5, 0xAB)));

    const std::uint8_t text[] = {7, 7, 7};
    block->assign(text, 3);
    EXPECT_EQ(bytesOf(block.get()), (std::vector<std::uint8_t>{7, 7, 7}));

    // Appending a block to itself reads the bytes before they move.
    block->append(block.get());
    EXPECT_EQ(bytesOf(block.get()), (std::vector<std::uint8_t>(6, 7)));
}

TEST(MemoryBlockTest, CompareAndStartsWith)
{
    struct Case { std::vector<std::uint8_t> a, b; int compare; bool startsWith; };
    const Case cases[] = {
        {{1, 2, 3, 4, 5}, {9, 9, 9}, 2, false},
        {{9, 9, 9}, {1, 2, 3, 4, 5}, -2, false},
        {{0x80, 0}, {0x7F, 0}, 1, false},
        {{0x7F, 0}, {0x80, 0}, -1, false},
        {{1, 2, 3}, {1, 2, 3}, 0, true},
        {{1, 2, 3}, {}, 3, true},
        {{}, {}, 0, true},
    };
    for (const Case& c : cases) {
        P<IMemoryBlock> a = plainBlock(c.a);
        P<IMemoryBlock> b = plainBlock(c.b);
        EXPECT_EQ(a->compare(b.get()), c.compare);
        EXPECT_EQ(a->startsWith(b.get()), c.startsWith);
    }
    P<IMemoryBlock> whole = plainBlock({1, 2, 3});
    P<IMemoryBlock> prefix = plainBlock({1, 2});
    P<IMemoryBlock> longer = plainBlock({1, 2, 3, 4});
    EXPECT_TRUE(whole->startsWith(prefix.get()));
    EXPECT_FALSE(whole->startsWith(longer.get()));
}

TEST(MemoryBlockTest, RangesOutsideTheBlockAreRejected)
{
    P<IMemoryBlock> block = plainBlock({1, 2, 3});
    EXPECT_THROW(block->erase(2, 2), CInvalidArgError);
    EXPECT_THROW(block->erase(-1, 1), CInvalidArgError);
    EXPECT_THROW(block->setSize(-1), CInvalidArgError);
    EXPECT_EQ(bytesOf(block.get()), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(MemoryBlockTest, SerializedFormIsCountThenBytesAndReadsBack)
{
    P<IMemoryManager> manager = createMemoryManager();
    P<IMemoryBlock> source = plainBlock({5, 6, 7});
    VectorArchive archive;
    source->serialize(archive);
    EXPECT_EQ(archive.bytes, (std::vector<std::uint8_t>{3, 0, 0, 0, 5, 6, 7}));

    P<IMemoryBlock> plain = plainBlock({1});
    EXPECT_TRUE(plain->deserialize(archive));
    EXPECT_EQ(bytesOf(plain.get()), (std::vector<std::uint8_t>{5, 6, 7}));

    archive.readPosition = 0;
    P<IMemoryBlock> cached = manager->allocate(0);
    EXPECT_TRUE(cached->deserialize(archive));
    EXPECT_EQ(bytesOf(cached.get()), (std::vector<std::uint8_t>{5, 6, 7}));
}

TEST(MemoryBlockTest, DeserializeRejectsBadCountsAndShortReads)
{
    struct Case { const char* what; std::vector<std::uint8_t> bytes; std::vector<std::uint8_t> left; };
    const Case cases[] = {
        {"no count", {1, 0}, {9, 9}},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2}, {9, 9}},
        {"count beyond the limit", {0x01, 0x00, 0x00, 0x7F, 1, 2}, {9, 9}},
        // A count far above what follows must not cost memory for the count.
        {"short read", {0x00, 0x00, 0x00, 0x30, 1, 2}, {1, 2}},
        {"one byte short", {3, 0, 0, 0, 1, 2}, {1, 2}},
    };
    for (const Case& c : cases) {
        VectorArchive archive;
        archive.bytes = c.bytes;
        P<IMemoryBlock> block = plainBlock({9, 9});
        EXPECT_FALSE(block->deserialize(archive)) << c.what;
        EXPECT_EQ(bytesOf(block.get()), c.left) << c.what;
        EXPECT_LE(block->getCapacity(), 2 << 20) << c.what;
    }
}

} // namespace
