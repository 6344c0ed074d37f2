#include "tavu/UnicodeTables.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tavu;

TEST(UnicodeTablesTest, CaseMappingsOfVersion4)
{
    const UnicodeTables& t = unicodeTables();
    EXPECT_EQ(t.codePointLimit(), 0x2FA1E);
    struct Row {
        std::uint32_t c, lower, upper;
    };
    const Row rows[] = {
        {0x41, 0x61, 0x41},       {0x61, 0x61, 0x41},       {0xFF, 0xFF, 0x178},
        {0x130, 0x69, 0x130},     {0x131, 0x131, 0x49},     {0xDF, 0xDF, 0xDF},
        {0xFF21, 0xFF41, 0xFF21}, {0x10400, 0x10428, 0x10400}, {0x10428, 0x10428, 0x10400},
        {0x1C4, 0x1C6, 0x1C4},    {0x1C6, 0x1C6, 0x1C4},
        // U+0243 came after 4.0, so U+0180 has no upper-case form here.
        {0x180, 0x180, 0x180},
        // Outside the tables everything maps to itself.
        {0x2FA1E, 0x2FA1E, 0x2FA1E}, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(t.toLower(r.c), r.lower) << std::hex << r.c;
        EXPECT_EQ(t.toUpper(r.c), r.upper) << std::hex << r.c;
    }
    EXPECT_EQ(t.toTitle(0x1C4), 0x1C5u);
    EXPECT_EQ(t.toTitle(0x1C6), 0x1C5u);
}

TEST(UnicodeTablesTest, CategoriesOfVersion4)
{
    const UnicodeTables& t = unicodeTables();
    struct Row {
        std::int32_t c;
        std::uint8_t category;
    };
    const Row rows[] = {
        {0x41, 0x11}, {0x61, 0x12}, {0x30, 0x31}, {0x20, 0x61}, {0x5F, 0x41}, {0x00, 0x71},
        {0x4E00, 0x10},    // the first code point of the ideograph range is listed
        {0x4E01, 0x00},    // its inner code points are not
        {0x221, 0x12},     // assigned in 4.0
        {0x237, 0x00},     // assigned after 4.0
        {0x10000, 0x10},   {0x1C5, 0x13}, {0x2028, 0x62}, {0x20AC, 0x52},
        {0xE0001, 0x72},   {0xE0100, 0x21}, {0xF0000, 0x74}, {0x10FFFD, 0x74}, {0x10FFFE, 0x00}, {-1, 0x00},
    };
    for (const Row& r : rows) EXPECT_EQ(t.getCategory(r.c), r.category) << std::hex << r.c;
}

TEST(UnicodeTablesTest, RunLengthUnpacking)
{
    const std::uint8_t run3[] = {0xC2, 0x07};
    std::unique_ptr<std::uint8_t[]> out(UnpackRunLengthTable(run3, 2, 1, 3));
    ASSERT_TRUE(out);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[2], 7);
    EXPECT_EQ(out[3], 0);  // the spare zero byte
    // The run passes the expected end.
    EXPECT_EQ(UnpackRunLengthTable(run3, 2, 1, 2), nullptr);
    // The data ends before the expected length.
    EXPECT_EQ(UnpackRunLengthTable(run3, 2, 1, 4), nullptr);

    const std::uint8_t longRun[] = {0x81, 0x01, 0x05};
    out.reset(UnpackRunLengthTable(longRun, 3, 1, 322));
    ASSERT_TRUE(out);
    for (int i = 0; i < 322; ++i) ASSERT_EQ(out[i], 5) << i;

    const std::uint8_t singles[] = {0x01, 0x02, 0xC0, 0x90};
    out.reset(UnpackRunLengthTable(singles, 4, 1, 3));
    ASSERT_TRUE(out);
    EXPECT_EQ(out[2], 0x90);

    // Truncated records: a two-byte control without its second byte, a control without element.
    const std::uint8_t cutControl[] = {0x81};
    EXPECT_EQ(UnpackRunLengthTable(cutControl, 1, 1, 10), nullptr);
    const std::uint8_t cutElement[] = {0xC2};
    EXPECT_EQ(UnpackRunLengthTable(cutElement, 1, 1, 3), nullptr);
    // Two-byte elements are read high byte first; the lowest byte fills the run.
    const std::uint8_t words[] = {0xC1, 0x12, 0x34};
    out.reset(UnpackRunLengthTable(words, 3, 2, 2));
    ASSERT_TRUE(out);
    EXPECT_EQ(out[0], 0x34);
}

TEST(UnicodeTablesTest, MalformedDataLeavesTheHolderEmpty)
{
    UnicodeTables t;
    const std::uint8_t one[] = {0x00};
    const std::uint8_t blocks[] = {0xBF, 0xFF, 0x11};  // far longer than one block
    EXPECT_FALSE(t.unpack(128, one, 1, blocks, 3, 1, one, 1, one, 1, one, 1, one, 1, 1));
    EXPECT_EQ(t.codePointLimit(), 0);
    EXPECT_EQ(t.toLower(0x41), 0x41u);
    EXPECT_EQ(t.getCategory(0x41), 0);
    EXPECT_EQ(t.getCategory(0xF0000), 0x74);

    // A tiny valid table: 128 code points of category 0x11, the delta +1 everywhere.
    const std::uint8_t catBlocks[] = {0x80, 0x3F, 0x11};      // 128 bytes of 0x11
    const std::uint8_t deltas[] = {0x80, 0xFF, 0x00, 0x01};   // 320 ... too short for 512
    EXPECT_FALSE(t.unpack(128, one, 1, catBlocks, 3, 1, one, 1, one, 1, one, 1, deltas, 4, 1));
    const std::uint8_t deltas512[] = {0x81, 0xBF, 0x7F, 0xFF};  // 512 words of 0x7FFF (= -1)
    ASSERT_TRUE(t.unpack(128, one, 1, catBlocks, 3, 1, one, 1, one, 1, one, 1, deltas512, 4, 1));
    EXPECT_EQ(t.getCategory(5), 0x11);
    EXPECT_EQ(t.toLower(5), 4u);
    EXPECT_EQ(t.toLower(128), 128u);
    t.release();
    EXPECT_EQ(t.codePointLimit(), 0);
}

TEST(UnicodeTablesTest, ASecondHolderGetsTheSameTables)
{
    UnicodeTables own;
    ASSERT_TRUE(unpackUnicodeData(own));
    const UnicodeTables& shared = unicodeTables();
    for (std::int32_t c = 0; c < 0x30000; c += 7) {
        ASSERT_EQ(own.getCategory(c), shared.getCategory(c)) << c;
        ASSERT_EQ(own.toUpper(c), shared.toUpper(c)) << c;
    }
}
