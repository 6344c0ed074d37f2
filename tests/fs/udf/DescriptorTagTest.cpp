/*
 * Checks the descriptor CRC, the tag check and the step to the next descriptor against blocks
 * built in memory. descriptor() makes a block whose tag is consistent, and the tests then change
 * single bytes or the stated size to see which changes are refused. The builder takes its CRC from
 * the same function the tag check is tested with, so the fixed check value in the first test is
 * what ties that function to an outside reference.
 */
#include "fs/udf/DescriptorTag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace fs::udf;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A descriptor of one block whose tag covers crcLength bytes after it.
Bytes descriptor(std::uint16_t id, std::uint16_t crcLength, std::size_t size = 2048)
{
    // 16 + crcLength must not exceed size, since the CRC is taken over this buffer.
    Bytes d(size, 0);
    for (std::size_t i = 16; i < size; ++i)
        d[i] = static_cast<std::uint8_t>(i * 13 + id);
    d[0] = static_cast<std::uint8_t>(id);
    d[1] = static_cast<std::uint8_t>(id >> 8);
    d[2] = 2;  // version
    d[6] = 1;  // serial number
    std::uint32_t crc = CalcDescriptorCrc(d.data() + 16, crcLength);
    d[8] = static_cast<std::uint8_t>(crc);
    d[9] = static_cast<std::uint8_t>(crc >> 8);
    d[10] = static_cast<std::uint8_t>(crcLength);
    d[11] = static_cast<std::uint8_t>(crcLength >> 8);
    d[12] = 0x20;  // location
    std::uint8_t sum = 0;
    for (int i = 0; i < 16; ++i)
        if (i != 4)
            sum = static_cast<std::uint8_t>(sum + d[i]);
    // Stored last, since the sum covers every other tag byte, the CRC fields included.
    d[4] = sum;
    return d;
}

TEST(DescriptorCrc, MatchesThePublishedCheckValue)
{
    const char* text = "123456789";
    EXPECT_EQ(CalcDescriptorCrc(reinterpret_cast<const std::uint8_t*>(text), 9), 0x31C3u);
    // Without input the CRC keeps its start value of 0, and a negative length counts as no input.
    EXPECT_EQ(CalcDescriptorCrc(reinterpret_cast<const std::uint8_t*>(text), 0), 0u);
    EXPECT_EQ(CalcDescriptorCrc(reinterpret_cast<const std::uint8_t*>(text), -3), 0u);
}

TEST(DescriptorTag, PassesOnlyWithChecksumLengthAndCrcRight)
{
    // 16 tag bytes and 496 covered bytes end exactly at 512, so 512 is the smallest size that
    // passes.
    Bytes good = descriptor(2, 496);
    EXPECT_TRUE(CheckDescriptorTag(good.data(), 512));
    EXPECT_TRUE(CheckDescriptorTag(good.data(), 2048));

    // The CRC length must leave the tag room inside the bytes available.
    EXPECT_FALSE(CheckDescriptorTag(good.data(), 511));
    Bytes longCrc = descriptor(2, 497);
    EXPECT_FALSE(CheckDescriptorTag(longCrc.data(), 512));

    Bytes badSum = good;
    badSum[4] ^= 1;
    EXPECT_FALSE(CheckDescriptorTag(badSum.data(), 512));

    // Byte 100 is within the covered range 16 to 511 but outside the tag, so the checksum still
    // holds and only the CRC fails.
    Bytes badCrc = good;
    badCrc[100] ^= 0x40;
    EXPECT_FALSE(CheckDescriptorTag(badCrc.data(), 512));

    // Byte 4 is not part of its own sum; bytes beyond the CRC length are not covered.
    Bytes beyond = good;
    beyond[16 + 496] ^= 0xFF;
    EXPECT_TRUE(CheckDescriptorTag(beyond.data(), 2048));
    EXPECT_FALSE(CheckDescriptorTag(good.data(), 15));
    EXPECT_FALSE(CheckDescriptorTag(nullptr, 512));
}

TEST(DescriptorTag, TheNextDescriptorIsOneBlockOnUntilTheTerminator)
{
    const std::uint64_t bs = 2048;
    struct Case {
        std::uint16_t id;
        bool steps;
    } cases[] = {{1, true}, {2, true}, {5, true}, {6, true}, {7, true}, {8, false},
                 {9, true}, {0, false}, {10, false}, {261, false}};
    for (const Case& c : cases) {
        // The second block holds pattern bytes and no valid tag, so the step depends on the
        // current descriptor's id and the room left.
        Bytes seq = descriptor(c.id, 16, 2 * bs);
        const std::uint8_t* next = GetNextDescriptor(seq.data(), seq.data() + seq.size(), bs);
        EXPECT_EQ(next, c.steps ? seq.data() + bs : nullptr) << c.id;
    }
    // Never past the end of the sequence.
    Bytes one = descriptor(1, 16, bs);
    EXPECT_EQ(GetNextDescriptor(one.data(), one.data() + one.size(), bs), nullptr);
    // The 100 bytes after the first block are less than a whole block, so there is no next
    // descriptor.
    Bytes part = descriptor(1, 16, bs + 100);
    EXPECT_EQ(GetNextDescriptor(part.data(), part.data() + part.size(), bs), nullptr);
}

} // namespace
