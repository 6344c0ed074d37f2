#include "Items.h"

#include "tavu/CException.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/CMemoryBlock.h"
#include "tavu/CParseError.h"
#include "tavu/CMacAddress.h"
#include "tavu/CMersenneTwisterRandomNumberGenerator.h"
#include "tavu/COSVersionInfo.h"
#include "tavu/CVersion.h"
#include "tavu/hexBytes.h"
#include "tavu/valueUtils.h"
#include "tavu/win32/clock.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace containers_test {
namespace {

TEST(MersenneTwister, MatchesTheReferenceSequence)
{
    CMersenneTwisterRandomNumberGenerator seeded(CMersenneTwisterRandomNumberGenerator::DefaultSeed);
    CMersenneTwisterRandomNumberGenerator unseeded(CMersenneTwisterRandomNumberGenerator::NoSeed{});
    std::mt19937 reference;
    for (int i = 1; i < 10000; ++i) {
        std::uint32_t expected = reference();
        ASSERT_EQ(seeded.nextUInt32(), expected) << "output " << i;
        ASSERT_EQ(unseeded.nextUInt32(), expected) << "output " << i;
    }
    EXPECT_EQ(seeded.nextUInt32(), 4123659995u);
    EXPECT_EQ(unseeded.nextUInt32(), 4123659995u);
}

TEST(MersenneTwister, SeedRestartsTheSequence)
{
    CMersenneTwisterRandomNumberGenerator generator(1);
    for (int i = 0; i < 700; ++i) generator.nextUInt32();
    generator.seed(20240101u);
    std::mt19937 reference(20240101u);
    for (int i = 0; i < 1300; ++i) ASSERT_EQ(generator.nextUInt32(), reference()) << "output " << i;
}

TEST(MersenneTwister, SeedsFromTheLowBitsOfTheCurrentMillisecond)
{
    // 0x1'23456789 ms and 999 us: the seed is 0x23456789.
    win32::ClockFunction previous =
        win32::setClockFunction([]() -> std::int64_t { return 0x123456789LL * 1000 + 999; });
    CMersenneTwisterRandomNumberGenerator timed;
    win32::setClockFunction(previous);
    CMersenneTwisterRandomNumberGenerator seeded(0x23456789u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(timed.nextUInt32(), seeded.nextUInt32());
}

TEST(MersenneTwister, OneProcessWideGenerator)
{
    P<CMersenneTwisterRandomNumberGenerator> first = getRandomNumberGenerator();
    ASSERT_TRUE(first);
    EXPECT_EQ(getRandomNumberGenerator().get(), first.get());
}

TEST(Version, PrintsItsFourFields)
{
    EXPECT_EQ(narrow(CVersion(1, 2, 3, 4).toString()), "1.2.3.4");
    EXPECT_EQ(narrow(CVersion(10, 0, 0, 19045).toString()), "10.0.0.19045");
    EXPECT_EQ(narrow(CVersion(-1, 0, std::numeric_limits<std::int32_t>::min(), -5).toString()),
              "-1.0.-2147483648.-5");
    COSVersionInfo os("Some OS", 6, 1, 0, 7601);
    EXPECT_EQ(narrow(os.toString()), "6.1.0.7601");
    EXPECT_EQ(narrow(os.getName()), "Some OS");
}

TEST(MacAddress, ParsesEachAcceptedForm)
{
    for (const char* text : {"00-1a-2B-3c-4D-5e", "00:1A:2B:3C:4D:5E", "001A2B3C4D5E", "00-1A-2B-3C-4D-5E"}) {
        CMacAddress address{String(text)};
        const std::uint8_t expected[] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
        EXPECT_EQ(std::vector<std::uint8_t>(address.getBytes(), address.getBytes() + 6),
                  std::vector<std::uint8_t>(expected, expected + 6))
            << text;
        EXPECT_EQ(narrow(address.toString()), "00-1A-2B-3C-4D-5E") << text;
    }
    const std::uint8_t zero[6] = {};
    EXPECT_EQ(narrow(CMacAddress(zero).toString()), "00-00-00-00-00-00");
    const std::uint8_t high[6] = {0xff, 0xa0, 0x0b, 0x10, 0x99, 0xfe};
    EXPECT_EQ(narrow(CMacAddress(high).toString()), "FF-A0-0B-10-99-FE");
}

TEST(MacAddress, RejectsBadTexts)
{
    const char* bad[] = {
        "00-1A:2B-3C:4D-5E",  // both separators: split at "-"
        "00-1A-2B-3C-4D-5",   // 16 characters
        "00-1A-2B-3C-4-D5E",  // a 1-character and a 3-character field
        "00-1A-2B-3C-4D-5G",  // not a hexadecimal digit
        "001A2B3C4D5G",
        "00.1A.2B.3C.4D.5E",  // no separator
        "001A-2B-3C-4D-5E-",
        "",
        "001A2B3C4D5E00",
    };
    for (const char* text : bad) {
        try {
            CMacAddress address{String(text)};
            ADD_FAILURE() << "accepted " << text;
        } catch (const CException& e) {
            EXPECT_EQ(narrow(e.getMessage()), std::string("Could not parse mac address '") + text + "'");
            EXPECT_EQ(narrow(e.getTypeName()), "");
        }
    }
}

std::vector<std::uint8_t> bytesOf(IMemoryBlock& block)
{
    return std::vector<std::uint8_t>(block.getConstData(), block.getConstData() + block.getSize());
}

TEST(HexText, ParseHexBytes)
{
    P<IMemoryBlock> block = makeMemoryBlock(__FILE__, __LINE__, 0);
    parseHexBytes("0a1", block.get(), 0);
    EXPECT_EQ(bytesOf(*block), (std::vector<std::uint8_t>{10})) << "an odd last character is ignored";

    const std::uint8_t start[] = {1, 2, 3};
    block->assign(start, 3);
    parseHexBytes("FFab", block.get(), 1);
    EXPECT_EQ(bytesOf(*block), (std::vector<std::uint8_t>{1, 0xff, 0xab})) << "the block is sized to offset + pairs";

    block->assign(start, 3);
    EXPECT_THROW(parseHexBytes("0g", block.get(), 0), CParseError);
    EXPECT_EQ(block->getSize(), 1) << "resized before the failing pair";
    EXPECT_THROW(parseHexBytes("00110g", block.get(), 2), CParseError);
    ASSERT_EQ(block->getSize(), 5);
    EXPECT_EQ(block->getConstData()[2], 0x00);
    EXPECT_EQ(block->getConstData()[3], 0x11);

    EXPECT_THROW(parseHexBytes("00", block.get(), -1), CInvalidArgError);
    EXPECT_THROW(parseHexBytes("00", nullptr, 0), CInvalidArgError);
    EXPECT_EQ(block->getSize(), 5);
}

TEST(HexText, BytesToHex)
{
    const std::uint8_t bytes[] = {0, 171, 0x5f};
    EXPECT_EQ(narrow(bytesToHexString(bytes, 2)), "00ab");
    EXPECT_EQ(narrow(bytesToHexString(bytes, 3)), "00ab5f");
    EXPECT_EQ(narrow(bytesToHexString(bytes, 0)), "");
}

TEST(SmallFunctions, GreatestCommonDivisor)
{
    constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
    struct Case {
        std::int32_t a, b, result;
    };
    const Case cases[] = {
        {12, 18, 6}, {18, 12, 6}, {0, 5, 1}, {5, 0, 1}, {4, -6, -2}, {7, 13, 1}, {1000, 10, 10},
        // Remainders by -1 would trap in the division instruction.
        {Min, -1, -1}, {-1, Min, -1}, {Min, Min, Min},
    };
    for (const Case& c : cases) EXPECT_EQ(greatestCommonDivisor(c.a, c.b), c.result) << c.a << ", " << c.b;
}

TEST(SmallFunctions, NarrowTextLength)
{
    EXPECT_EQ(cstrLength("abc"), 3);
    EXPECT_EQ(cstrLength(""), 0);
    EXPECT_EQ(cstrLength(nullptr), 0);
}

} // namespace
} // namespace containers_test
