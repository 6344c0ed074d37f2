// The stream interfaces as a host sees them: orbx.dll loaded by name, objects made by the
// manager's slots, and their slots called by index through the raw vtable.
#include "StreamTestSupport.h"

#include "../core/OrbxDll.h"

#include <cstring>
#include <string>

using orbxtest::callSlot;
using orbxtest::OrbxDll;
using orbxtest::releaseSlot;
using orbxtest::takeNarrow;
using namespace streamtest;

namespace {

class StreamSlots : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dll.loaded());
        ASSERT_TRUE(dll.call<bool>("ORBX_CreateManager", std::int32_t(1), &manager));
    }
    void TearDown() override { releaseSlot(manager); }

    void* wideString(const std::wstring& text) { return callSlot<void*>(manager, 42, text.c_str(), std::int32_t(-1)); }

    OrbxDll dll;
    void* manager = nullptr;
    TempDir dir;
};

TEST_F(StreamSlots, ByteAndBlockStreamsOverAFile)
{
    std::wstring path = dir.write(L"slots.bin", 10000);
    void* name = wideString(path);
    void* bytes = callSlot<void*>(manager, 28, name, std::uint64_t(0), std::uint64_t(0), static_cast<void*>(nullptr));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(callSlot<std::uint64_t>(bytes, 11), 10000u);                     // GetSize
    EXPECT_TRUE(callSlot<bool>(bytes, 10, std::uint32_t(9000)));               // Skip
    unsigned char out[2000];
    EXPECT_EQ(callSlot<std::uint32_t>(bytes, 3, out, std::uint32_t(2000)), 1000u);  // Read
    EXPECT_EQ(std::memcmp(out, pattern(1000, 9000).data(), 1000), 0);
    EXPECT_TRUE(callSlot<bool>(bytes, 5));                                     // IsEOF
    EXPECT_FALSE(callSlot<bool>(bytes, 6));                                    // HasFailed
    EXPECT_EQ(callSlot<std::uint64_t>(bytes, 7), 10000u);                      // GetPosition
    EXPECT_TRUE(callSlot<bool>(bytes, 12));                                    // Rewind
    EXPECT_TRUE(callSlot<bool>(bytes, 9, out, std::uint32_t(10)));             // ReadExact
    void* locator = nullptr;
    ASSERT_TRUE(callSlot<bool>(bytes, 2, std::int32_t(31), &locator));
    EXPECT_NE(takeNarrow(callSlot<void*>(locator, 5)).find("slots.bin"), std::string::npos);  // GetFullName
    releaseSlot(locator);
    releaseSlot(bytes);

    void* blocks = callSlot<void*>(manager, 37, name, static_cast<void*>(nullptr));
    ASSERT_NE(blocks, nullptr);
    EXPECT_EQ(callSlot<std::uint64_t>(blocks, 4), 8192u);                      // GetBlockSize
    EXPECT_EQ(callSlot<std::uint64_t>(blocks, 5), 2u);                         // GetBlockCount
    EXPECT_EQ(callSlot<std::uint64_t>(blocks, 6), 10000u);                     // GetSizeInBytes
    AlignedBuffer buffer(2 * 8192);
    EXPECT_EQ(callSlot<std::uint64_t>(blocks, 8, buffer.data(), std::uint64_t(2)), 10000u);  // Read
    EXPECT_EQ(callSlot<std::uint64_t>(blocks, 13), 2u);                        // GetPosition
    EXPECT_EQ(callSlot<std::uint64_t>(blocks, 15), ~0ull);                     // GetReadGranularity
    releaseSlot(blocks);
    releaseSlot(name);
}

TEST_F(StreamSlots, LocatorMapAndWriteStream)
{
    void* map = callSlot<void*>(manager, 45);
    ASSERT_NE(map, nullptr);
    void* uri = callSlot<void*>(manager, 26, "mmcdisc:/1/0/0/", std::int32_t(-1));
    void* node = callSlot<void*>(map, 5, uri);                                 // GetLocator
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(takeNarrow(callSlot<void*>(node, 4)), "/");                      // GetName
    EXPECT_EQ(takeNarrow(callSlot<void*>(node, 5)), "mmcdisc:/1/0/0/");        // GetFullName
    void* parent = callSlot<void*>(node, 3);                                   // GetParent
    EXPECT_EQ(takeNarrow(callSlot<void*>(parent, 4)), "/0");
    releaseSlot(parent);
    releaseSlot(node);
    releaseSlot(uri);
    releaseSlot(map);

    void* writers = nullptr;
    ASSERT_TRUE(callSlot<bool>(manager, 2, std::int32_t(46), &writers));
    void* path = wideString(dir.file(L"written.bin"));
    void* url = callSlot<void*>(manager, 60, path);                            // PathToFileUrl
    void* w = callSlot<void*>(writers, 3, url, std::uint32_t(1), static_cast<void*>(nullptr));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(callSlot<std::uint32_t>(w, 8, "12345", std::uint32_t(5)), 5u);  // Write
    EXPECT_EQ(callSlot<std::uint64_t>(w, 9), 5u);                              // GetPosition
    EXPECT_EQ(callSlot<std::uint64_t>(w, 10), 5u);                             // GetSize
    EXPECT_TRUE(callSlot<bool>(w, 12));                                        // IsGood
    EXPECT_TRUE(callSlot<bool>(w, 4));                                         // Close
    releaseSlot(w);
    EXPECT_EQ(fileSize(dir.file(L"written.bin")), 5u);
    releaseSlot(url);
    releaseSlot(path);
    releaseSlot(writers);
}

TEST_F(StreamSlots, DispatchingCreators)
{
    std::wstring path = dir.write(L"dispatch.bin", 3000);
    void* name = wideString(path);
    void* url = callSlot<void*>(manager, 60, name);
    releaseSlot(name);
    void* readers = nullptr;
    ASSERT_TRUE(callSlot<bool>(manager, 2, std::int32_t(45), &readers));
    void* bytes = callSlot<void*>(readers, 3, url, static_cast<void*>(nullptr));   // CreateReadStream
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(callSlot<std::uint64_t>(bytes, 11), 3000u);
    releaseSlot(bytes);
    void* list = callSlot<void*>(readers, 7);                                      // EnumReadStreamCreators
    ASSERT_NE(list, nullptr);
    EXPECT_GE(callSlot<std::int32_t>(list, 3), 0);                                 // IEnum GetCount
    releaseSlot(list);
    releaseSlot(readers);
    void* blockCreators = nullptr;
    ASSERT_TRUE(callSlot<bool>(manager, 2, std::int32_t(152), &blockCreators));
    void* blocks = callSlot<void*>(blockCreators, 3, url, static_cast<void*>(nullptr));  // CreateBlockReadStream
    ASSERT_NE(blocks, nullptr);
    EXPECT_EQ(callSlot<std::uint64_t>(blocks, 6), 3000u);
    releaseSlot(blocks);
    releaseSlot(blockCreators);
    releaseSlot(url);
}

TEST_F(StreamSlots, FilesystemCursor)
{
    dir.write(L"only.txt", 4);
    void* enumerator = nullptr;
    ASSERT_TRUE(callSlot<bool>(manager, 2, std::int32_t(91), &enumerator));
    void* path = wideString(dir.path());
    void* folder = callSlot<void*>(manager, 60, path);
    std::string pattern = takeNarrow(folder) + "/*";
    void* uri = callSlot<void*>(manager, 26, pattern.c_str(), std::int32_t(-1));
    void* cursor = callSlot<void*>(enumerator, 3, uri);                        // OpenCursor
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(callSlot<bool>(cursor, 8));                                    // IsEnd
    ASSERT_TRUE(callSlot<bool>(cursor, 12));                                   // Next
    EXPECT_EQ(takeNarrow(callSlot<void*>(cursor, 3)), "only.txt");             // GetName
    EXPECT_EQ(callSlot<std::uint64_t>(cursor, 6), 4u);                         // GetSize
    EXPECT_FALSE(callSlot<bool>(cursor, 7));                                   // IsFolder
    unsigned char time[16] = {};
    EXPECT_EQ(callSlot<void*>(cursor, 4, static_cast<void*>(time), std::int32_t(0)), static_cast<void*>(time));
    std::uint64_t utc = 0;
    std::memcpy(&utc, time + 8, 8);
    EXPECT_GT(utc, 0u);
    EXPECT_FALSE(callSlot<bool>(cursor, 12));
    releaseSlot(cursor);
    releaseSlot(uri);
    releaseSlot(path);
    releaseSlot(enumerator);
}

} // namespace
