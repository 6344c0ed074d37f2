#include "tavu/CCastError.h"
#include "tavu/CCachedMemoryBlock.h"
#include "tavu/CMemoryBlock.h"
#include "tavu/CMemoryManager.h"
#include "tavu/CObject.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/IMemoryManager.h"
#include "tavu/IThread.h"
#include "tavu/IThreadManager.h"
#include "tavu/ThreadRoutine.h"
#include "tavu/cast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>


using namespace tavu;

namespace {

CCachedMemoryBlock* cached(IMemoryBlock* block)
{
    return dynamicCast<CCachedMemoryBlock>(block);
}

TEST(MemoryManagerTest, SizeClassesArePowersOfTwo)
{
    struct Case { std::int32_t size; std::int32_t capacity; int sizeClass; };
    const Case cases[] = {{0, 2, 0}, {1, 2, 0}, {2, 4, 1}, {3, 4, 1}, {100, 128, 6}, {1000, 1024, 9}, {1024, 2048, 10}};
    P<IMemoryManager> manager = createMemoryManager();
    for (const Case& c : cases) {
        P<IMemoryBlock> block = manager->allocate(c.size);
        ASSERT_NE(cached(block.get()), nullptr) << c.size;
        EXPECT_EQ(block->getSize(), c.size);
        EXPECT_EQ(block->getCapacity(), c.capacity) << c.size;
        EXPECT_EQ(cached(block.get())->getSizeClass(), c.sizeClass) << c.size;
    }
}

TEST(MemoryManagerTest, ReleasedBlockIsParkedAndHandedOutAgain)
{
    P<IMemoryManager> manager = createMemoryManager();
    P<IMemoryBlock> block = manager->allocate(100);
    IMemoryBlock* first = block.get();
    std::memset(block->getData(), 0x5A, 100);
    block.reset();
    EXPECT_EQ(manager->getCachedBytes(), 64u);

    P<IMemoryBlock> again = manager->allocate(64);
    EXPECT_EQ(again.get(), first);
    EXPECT_EQ(again->getSize(), 64);
    EXPECT_EQ(again->getCapacity(), 128);
    EXPECT_EQ(again->getConstData()[63], 0x5A);
    EXPECT_EQ(manager->getCachedBytes(), 0u);
}

TEST(MemoryManagerTest, ParkedBlocksComeBackLastInFirstOut)
{
    P<IMemoryManager> manager = createMemoryManager();
    P<IMemoryBlock> a = manager->allocate(10);
    P<IMemoryBlock> b = manager->allocate(12);
    IMemoryBlock* rawA = a.get();
    IMemoryBlock* rawB = b.get();
    a.reset();
    b.reset();
    EXPECT_EQ(manager->getCachedBytes(), 16u);
    P<IMemoryBlock> first = manager->allocate(8);
    P<IMemoryBlock> second = manager->allocate(15);
    EXPECT_EQ(first.get(), rawB);
    EXPECT_EQ(second.get(), rawA);
}

TEST(MemoryManagerTest, GrowingTradesTheBufferForALargerClass)
{
    P<IMemoryManager> manager = createMemoryManager();
    P<IMemoryBlock> block = manager->allocate(100);
    for (int i = 0; i < 100; ++i) block->getData()[i] = static_cast<std::uint8_t>(i);
    std::uint8_t more[200];
    std::memset(more, 0xEE, sizeof more);
    block->append(more, 200);
    EXPECT_EQ(block->getSize(), 300);
    EXPECT_EQ(block->getCapacity(), 512);
    EXPECT_EQ(cached(block.get())->getSizeClass(), 8);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(block->getConstData()[i], i);
    EXPECT_EQ(block->getConstData()[299], 0xEE);
    // The old 128-byte buffer is parked on class 6.
    EXPECT_EQ(manager->getCachedBytes(), 64u);
    P<IMemoryBlock> reused = manager->allocate(70);
    EXPECT_EQ(reused->getCapacity(), 128);
    EXPECT_EQ(manager->getCachedBytes(), 0u);
}

TEST(MemoryManagerTest, RequestsBeyondTheLastClassGetPlainBlocks)
{
    P<CMemoryManager> small = P<CMemoryManager>::adopt(new CMemoryManager(4));
    P<IMemoryBlock> plain = small->allocate(16);
    EXPECT_EQ(cached(plain.get()), nullptr);
    EXPECT_EQ(plain->getCapacity(), 16);
    plain.reset();
    EXPECT_EQ(small->getCachedBytes(), 0u);

    // A cached block cannot grow past the last class; it stays as it was.
    P<IMemoryBlock> block = small->allocate(10);
    block->getData()[0] = 42;
    EXPECT_THROW(block->setCapacity(17), CCastError);
    EXPECT_EQ(block->getCapacity(), 16);
    EXPECT_THROW(block->append(block->getConstData(), 30), CCastError);
    EXPECT_EQ(block->getCapacity(), 16);
    EXPECT_EQ(block->getSize(), 10);
    EXPECT_EQ(block->getConstData()[0], 42);

    P<CMemoryManager> none = P<CMemoryManager>::adopt(new CMemoryManager(0));
    EXPECT_EQ(cached(none->allocate(0).get()), nullptr);
}

TEST(MemoryManagerTest, ClearCacheFreesOnlyParkedBlocks)
{
    P<IMemoryManager> manager = createMemoryManager();
    P<IMemoryBlock> inUse = manager->allocate(300);
    manager->allocate(5).reset();
    manager->allocate(1000).reset();
    EXPECT_EQ(manager->getCachedBytes(), 4u + 512u);
    manager->clearCache();
    EXPECT_EQ(manager->getCachedBytes(), 0u);
    EXPECT_EQ(inUse->getCapacity(), 512);
    inUse.reset();
    EXPECT_EQ(manager->getCachedBytes(), 256u);
}

TEST(MemoryManagerTest, BlocksKeepTheirManagerAlive)
{
    P<IMemoryManager> manager = createMemoryManager();
    P<IMemoryBlock> block = manager->allocate(20);
    auto* raw = dynamicCast<CMemoryManager>(manager.get());
    manager.reset();
    // The block's reference is the manager's last; releasing the block parks it and then
    // ends the manager, which frees the parked block.
    EXPECT_EQ(raw->referenceCount(), 1);
    block.reset();
}

// Fills each block it gets with its own byte, lets the other thread run, and counts the
// blocks whose bytes changed meanwhile: a block handed to both threads at once.
struct Churner : public CObject {
    IMemoryManager* manager = nullptr;
    std::uint8_t pattern = 0;
    int overwritten = 0;
    void run()
    {
        for (int i = 0; i < 20000; ++i) {
            P<IMemoryBlock> block = manager->allocate(40);
            std::uint8_t* data = block->getData();
            std::memset(data, pattern, 40);
            getThreadManager()->yield(false);
            if (std::count(data, data + 40, pattern) != 40) ++overwritten;
        }
    }
};

TEST(MemoryManagerTest, ThreadsSharingAClassNeverShareABlock)
{
    P<IMemoryManager> manager = createMemoryManager();
    P<Churner> a = P<Churner>::adopt(new Churner);
    P<Churner> b = P<Churner>::adopt(new Churner);
    a->manager = manager.get();
    b->manager = manager.get();
    a->pattern = 0xA5;
    b->pattern = 0x5A;
    P<IThread> ta = getThreadManager()->createThread(ThreadRoutine::bind<&Churner::run>(a.get()));
    P<IThread> tb = getThreadManager()->createThread(ThreadRoutine::bind<&Churner::run>(b.get()));
    ta->join(0);
    tb->join(0);
    EXPECT_EQ(a->overwritten, 0);
    EXPECT_EQ(b->overwritten, 0);
    // At most one block per thread was ever out at once, and every one came back.
    std::uint32_t cachedBytes = manager->getCachedBytes();
    EXPECT_TRUE(cachedBytes == 32u || cachedBytes == 64u) << cachedBytes;
    P<IMemoryBlock> first = manager->allocate(32);
    P<IMemoryBlock> second = manager->allocate(32);
    EXPECT_NE(first.get(), second.get());
}

TEST(MemoryManagerTest, AskedForMoreClassesAManagerKeepsThirty)
{
    // A class above 29 would need buffers of 2 GiB, whose size no 32-bit count holds: a
    // request of 1 GiB then asked the heap for a buffer of "1 << 31" bytes.
    struct Case { int asked; int kept; };
    const Case cases[] = {{-3, 0}, {0, 0}, {4, 4}, {30, 30}, {31, 30}, {64, 30}};
    for (const Case& c : cases) {
        P<CMemoryManager> manager = P<CMemoryManager>::adopt(new CMemoryManager(c.asked));
        EXPECT_EQ(manager->getClassCount(), c.kept) << c.asked;
    }
}

} // namespace
