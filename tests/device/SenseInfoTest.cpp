// Sense data read by their layout, the sense-key names, the disc-in-drive codes and the hex
// dump of the drive layer's reports.
#include <gtest/gtest.h>

#include "device/SenseInfo.h"

namespace {

// Runs raw sense bytes through DecodeSense and compares the four decoded fields. Byte 0 without
// its top bit picks the layout: 0x70 takes the key from byte 2 and the codes from bytes 12 and 13,
// while 0x72 and 0x73 take them from bytes 1, 2 and 3. For 0x7F the result is all zeros with
// progress -1.
TEST(SenseInfo, LayoutsByResponseCode)
{
    struct Case {
        std::vector<std::uint8_t> sense;
        SenseInfo expected;
    };
    std::vector<std::uint8_t> fixed(18);
    fixed[0] = 0x70, fixed[2] = 0x02, fixed[12] = 0x04, fixed[13] = 0x07;
    // The top bit of byte 15 makes bytes 16 and 17 count, high byte first: 0x12 and 0x34 give
    // 0x1234. Without that bit progress is -1.
    std::vector<std::uint8_t> progress = fixed;
    progress[15] = 0x80, progress[16] = 0x12, progress[17] = 0x34;
    std::vector<std::uint8_t> valid = fixed;
    valid[0] = 0xF0;  // the valid bit does not change the layout
    const Case cases[] = {
        {fixed, {2, 0x04, 0x07, -1}},
        {progress, {2, 0x04, 0x07, 0x1234}},
        {valid, {2, 0x04, 0x07, -1}},
        {{0x72, 0x05, 0x24, 0x00, 0, 0, 0, 0}, {5, 0x24, 0, -1}},
        {{0x73, 0x03, 0x11, 0x05, 0, 0, 0, 0}, {3, 0x11, 5, -1}},
        {{0x7F, 0x05, 0x24, 0x00, 0, 0, 0, 0}, {0, 0, 0, -1}},
        {{0x70, 0x00, 0x05}, {5, 0, 0, -1}},  // cut short: the missing fields read 0
    };
    for (const Case& c : cases) {
        const SenseInfo got = DecodeSense(c.sense.data(), std::uint32_t(c.sense.size()));
        EXPECT_EQ(got.key, c.expected.key) << std::hex << int(c.sense[0]);
        EXPECT_EQ(got.asc, c.expected.asc) << std::hex << int(c.sense[0]);
        EXPECT_EQ(got.ascq, c.expected.ascq) << std::hex << int(c.sense[0]);
        EXPECT_EQ(got.progress, c.expected.progress) << std::hex << int(c.sense[0]);
    }
}

// Numbers without a name, here 12, 15 and -1, give the text UNKNOWN and not a null pointer.
TEST(SenseInfo, KeyNames)
{
    EXPECT_STREQ(SenseKeyName(2), "NOT READY");
    EXPECT_STREQ(SenseKeyName(5), "ILLEGAL REQUEST");
    EXPECT_STREQ(SenseKeyName(9), "VENDOR SPECIFIC");
    EXPECT_STREQ(SenseKeyName(11), "ABORTED COMMAND");
    EXPECT_STREQ(SenseKeyName(12), "UNKNOWN");
    EXPECT_STREQ(SenseKeyName(13), "VOLUME OVERFLOW");
    EXPECT_STREQ(SenseKeyName(14), "MISCOMPARE");
    EXPECT_STREQ(SenseKeyName(15), "UNKNOWN");
    EXPECT_STREQ(SenseKeyName(-1), "UNKNOWN");
}

// Each code packs the ASC above the ASCQ, so 0x3A02 splits into 0x3A and 0x02. Both halves matter:
// 0x3A00 gives -89, but 0x3A05 falls to -91.
TEST(SenseInfo, DiscStateOfTheAdditionalSenseCode)
{
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0x0000, 0},   {0x0404, -90}, {0x0018, -90}, {0x0016, -90}, {0x001C, -90}, {0x0400, -90},
        {0x0409, -90}, {0x3A02, -89}, {0x3A00, -89}, {0x0017, -91}, {0x040A, -91}, {0x3A05, -91},
        {0x2400, -91}};
    for (const auto& [code, state] : cases) {
        SenseInfo s;
        s.key = 2;
        s.asc = code >> 8;
        s.ascq = code & 0xFF;
        EXPECT_EQ(SenseToDiscState(&s), state) << std::hex << code;
    }
}

// A short last line still ends in a newline, and a full one adds no empty line after it.
TEST(SenseInfo, HexDumpLines)
{
    const std::uint8_t bytes[10] = {0x00, 0x01, 0xAB, 0xff, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(FormatHexDumpText(bytes, 10, 8), "00 01 AB FF 04 05 06 07 \n08 09 \n");
    EXPECT_EQ(FormatHexDumpText(bytes, 8, 8), "00 01 AB FF 04 05 06 07 \n");
    EXPECT_EQ(FormatHexDumpText(bytes, 0, 8), "");
}

} // namespace
