// The file-system exports as a host sees them: looked up by name in orbx.dll and called
// through the raw tables of the objects they return.
#include "tests/core/OrbxDll.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using orbxtest::callSlot;

TEST(FsDll, ExportsAndSlotsAnswerByIndex)
{
    orbxtest::OrbxDll dll;
    ASSERT_TRUE(dll.loaded());
    for (const char* name : {"ORBX_CreateIsoFilesystem", "ORBX_CreateNameConverterStandard",
                             "ORBX_CreateNameConverterUnique", "ORBX_GetMaxLabelLength"})
        EXPECT_NE(dll.get<void*>(name), nullptr) << name;

    void* manager = nullptr;
    ASSERT_TRUE(dll.call<bool>("ORBX_CreateManager", std::int32_t(1), &manager));
    void* fs = dll.call<void*>("ORBX_CreateIsoFilesystem", manager, std::uint32_t(0x19));
    ASSERT_NE(fs, nullptr);
    void* factory = callSlot<void*>(fs, 8);  // the Level 1 factory
    ASSERT_NE(factory, nullptr);
    void* converter = callSlot<void*>(factory, 3);
    ASSERT_NE(converter, nullptr);
    void* name = callSlot<void*>(manager, 26, "Photo.jpeg", std::int32_t(-1));  // CreateString
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(callSlot<std::uint32_t>(converter, 3, std::uint32_t(1), name, std::int32_t(0)), 11u);
    char out[11] = {};
    EXPECT_TRUE(callSlot<bool>(converter, 4, std::uint32_t(1), out, name, std::int32_t(0)));
    EXPECT_EQ(std::string(out, 11), "PHOTO.JPG;1");
    EXPECT_EQ(dll.call<std::uint32_t>("ORBX_GetMaxLabelLength", std::int32_t(0x04)), 32u);

    for (void* object : {name, converter, factory, fs})
        orbxtest::releaseSlot(object);
    orbxtest::releaseSlot(manager);
}

// A volume's tree through the raw tables: IVolume 7, IDirectory 15 to 19, INode 6 and 7,
// IISOVolume 18, IEnum 3 and 6.
TEST(FsDll, TreeSlotsAnswerByIndex)
{
    orbxtest::OrbxDll dll;
    ASSERT_TRUE(dll.loaded());
    void* manager = nullptr;
    ASSERT_TRUE(dll.call<bool>("ORBX_CreateManager", std::int32_t(1), &manager));
    void* fs = dll.call<void*>("ORBX_CreateIsoFilesystem", manager, std::uint32_t(0x01));
    ASSERT_NE(fs, nullptr);
    void* volume = callSlot<void*>(fs, 6, nullptr);  // CreateVolume
    ASSERT_NE(volume, nullptr);
    void* root = callSlot<void*>(volume, 7);  // GetRootDirectory
    ASSERT_NE(root, nullptr);
    void* dirName = callSlot<void*>(manager, 26, "DOCS", std::int32_t(-1));
    void* sub = callSlot<void*>(root, 18, dirName);  // AddDirectory
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(sub, 6)), "DOCS");  // GetName
    const char bytes[] = "hello";
    void* data = callSlot<void*>(manager, 30, bytes, std::uint32_t(5), nullptr);  // CreateBufferReadStream
    void* fileName = callSlot<void*>(manager, 26, "A.TXT", std::int32_t(-1));
    void* file = callSlot<void*>(sub, 17, fileName, data);  // AddFile
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(callSlot<std::uint64_t>(file, 7), 5u);  // GetSize
    void* standalone = callSlot<void*>(volume, 18, fileName, std::int32_t(-1), data);  // CreateFile
    ASSERT_NE(standalone, nullptr);
    void* e = callSlot<void*>(root, 15, std::int32_t(3));  // EnumChildren
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(callSlot<std::int32_t>(e, 3), 1);  // GetCount
    void* child = callSlot<void*>(e, 6, std::int32_t(15));  // Next
    EXPECT_EQ(child, sub);
    EXPECT_TRUE(callSlot<bool>(root, 19, sub));  // RemoveChild
    for (void* object : {child, e, standalone, file, fileName, data, sub, dirName, root, volume, fs})
        orbxtest::releaseSlot(object);
    orbxtest::releaseSlot(manager);
}

} // namespace
