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

} // namespace
