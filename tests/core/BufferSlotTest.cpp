// The transfer buffer as a host built by another compiler reaches it: the export, and
// slots called by index through the raw vtable.
#include "OrbxDll.h"

using orbxtest::callSlot;
using orbxtest::OrbxDll;
using orbxtest::releaseSlot;

namespace {

using CreateBuffer = void* (*)(void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t);

TEST(BufferSlots, ExportedBufferBySlot)
{
    OrbxDll dll;
    ASSERT_TRUE(dll.loaded());
    void* manager = nullptr;
    ASSERT_TRUE(dll.call<bool>("ORBX_CreateManager", std::int32_t(1), &manager));
    auto create = dll.get<CreateBuffer>("ORBX_CreateBuffer");
    ASSERT_NE(create, nullptr);
    void* buffer = create(nullptr, 4, 2048, 2, 10, -1);
    ASSERT_NE(buffer, nullptr);

    void* same = nullptr;
    EXPECT_TRUE(callSlot<bool>(buffer, 2, std::int32_t(25), &same));          // QueryInterface
    EXPECT_EQ(same, buffer);
    releaseSlot(same);
    EXPECT_TRUE(callSlot<bool>(buffer, 3));                                   // LockMemory
    EXPECT_EQ(callSlot<std::int32_t>(buffer, 11), 0);                         // GetFilledBlocks
    EXPECT_EQ(callSlot<std::int32_t>(buffer, 12), 4);                         // GetCapacity
    char block[2048];
    std::int32_t blocks = -1;
    EXPECT_TRUE(callSlot<bool>(buffer, 13, static_cast<void*>(block), &blocks));  // Read
    EXPECT_EQ(blocks, 0);
    EXPECT_TRUE(callSlot<bool>(buffer, 14));                                  // IsExhausted
    EXPECT_EQ(callSlot<std::int64_t>(buffer, 15), 2048);                      // GetBlockSize
    EXPECT_EQ(callSlot<std::int64_t>(buffer, 16), 0);                         // GetTotalBlocks
    EXPECT_EQ(callSlot<std::int32_t>(buffer, 20, std::int32_t(7)), 7);        // SetMaxReadBlocks
    EXPECT_FALSE(callSlot<bool>(buffer, 21));                                 // HasFailed
    EXPECT_TRUE(callSlot<bool>(buffer, 22));                                  // HasMemory
    EXPECT_TRUE(callSlot<bool>(buffer, 25));                                  // FreeMemory
    EXPECT_FALSE(callSlot<bool>(buffer, 22));
    EXPECT_TRUE(callSlot<bool>(buffer, 24));                                  // AllocateMemory
    EXPECT_TRUE(callSlot<bool>(buffer, 4));                                   // UnlockMemory
    EXPECT_EQ(releaseSlot(buffer), 0);
    releaseSlot(manager);
}

} // namespace
