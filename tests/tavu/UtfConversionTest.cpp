#include "tavu/utfConversion.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tavu;

TEST(UtfConversionTest, BufferConversions)
{
    const std::uint16_t units[] = {0x0041, 0xD83D, 0xDE00, 0xDE00, 0};
    std::int32_t bytes = -1;
    std::unique_ptr<std::uint8_t[]> u8(utf16ToUtf8(units, -1, &bytes));
    ASSERT_EQ(bytes, 5);  // the lone DE00 is left out
    EXPECT_EQ(std::vector<std::uint8_t>(u8.get(), u8.get() + 6), (std::vector<std::uint8_t>{0x41, 0xF0, 0x9F, 0x98, 0x80, 0}));

    struct Row {
        std::vector<std::uint8_t> in;
        std::vector<std::uint16_t> out;
    };
    const Row rows[] = {
        {{0xE0, 0xA4, 0x85}, {0x0905}},
        {{0xF0, 0x9F, 0x98, 0x80}, {0xD83D, 0xDE00}},
        {{0xC0, 0x80}, {}},
        {{0x61, 0xF0, 0x9F}, {0x61}},  // truncated at the end
    };
    for (const Row& r : rows) {
        std::int32_t n = -1;
        std::unique_ptr<std::uint16_t[]> u16(utf8ToUtf16(r.in.data(), static_cast<std::int32_t>(r.in.size()), &n));
        ASSERT_EQ(n, static_cast<std::int32_t>(r.out.size() * 2));
        EXPECT_EQ(std::vector<std::uint16_t>(u16.get(), u16.get() + r.out.size()), r.out);
        EXPECT_EQ(u16[r.out.size()], 0);
    }
}

TEST(UtfConversionTest, StandardStrings)
{
    EXPECT_EQ(wstringToUtf8(L"a\u00E9"), "a\xC3\xA9");
    EXPECT_EQ(utf8ToWstring("a\xC3\xA9"), L"a\u00E9");
    std::wstring embedded(L"ab\0cd", 5);
    EXPECT_EQ(wstringToUtf8(embedded), "ab");
}

TEST(UtfConversionTest, Utf8OffsetToUtf16Index)
{
    const std::string utf8 = "a\xC3\xA9\xF0\x9F\x98\x80" "b";
    const std::wstring wide = L"a\u00E9\U0001F600b";
    ASSERT_EQ(wide.size(), 5u);
    struct Row {
        std::int32_t offset, index;
    };
    const Row rows[] = {{0, 0}, {1, 1}, {3, 2}, {7, 4}, {8, 5}, {5, -1}, {9, -1}};
    for (const Row& r : rows) EXPECT_EQ(utf8OffsetToUtf16Index(utf8, wide, r.offset), r.index) << r.offset;
}
