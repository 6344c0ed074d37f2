// The 6-byte mode commands older drive classes use, and vendor opcodes of any length.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/vor_spti/VirtualDriveFixture.h"

namespace vor_spti_test {
namespace {

using namespace vor_spti;

class ModeSix : public VirtualDriveFixture {};

TEST_F(ModeSix, SenseAndSelectCarryTheBlockDescriptorBehindAFourByteHeader)
{
    uint8_t reply[255] = {};
    CommandOutcome o = aspi.exec(0, 1, {0x1A, 0, 0x3F, 0, 0xFF, 0}, Dir::In, reply, sizeof reply);
    ASSERT_TRUE(o.good());
    EXPECT_EQ(reply[3], 8);  // block descriptor length
    EXPECT_EQ(be32(reply + 8) & 0xFFFFFF, 2048u);
    EXPECT_GT(reply[0], 11);
    // The pages follow the descriptor: page 2A among them.
    bool found = false;
    for (size_t at = 12; at + 1 < size_t(reply[0]) + 1; at += 2 + reply[at + 1])
        found = found || (reply[at] & 0x3F) == 0x2A;
    EXPECT_TRUE(found);

    uint8_t list[12] = {0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0x09, 0x30};  // block length 2352
    ASSERT_TRUE(aspi.exec(0, 1, {0x15, 0x10, 0, 0, 12, 0}, Dir::Out, list, sizeof list).good());
    std::memset(reply, 0, sizeof reply);
    // Page 0: the header and the block descriptor alone.
    ASSERT_TRUE(aspi.exec(0, 1, {0x1A, 0, 0x00, 0, 20, 0}, Dir::In, reply, 20).good());
    EXPECT_EQ(reply[0], 11);
    EXPECT_EQ(be32(reply + 8) & 0xFFFFFF, 2352u);

    list[11] = 0x00;  // 2304: no block length this drive reads
    list[10] = 0x09;
    o = aspi.exec(0, 1, {0x15, 0x10, 0, 0, 12, 0}, Dir::Out, list, sizeof list);
    EXPECT_EQ(o.key, 5);
    EXPECT_EQ(o.asc, 0x26);
}

TEST_F(ModeSix, VendorOpcodesAreSixteenByteCommandsUnknownToAMultimediaDrive)
{
    uint8_t data[4704];
    for (const std::vector<uint8_t>& cdb :
         {std::vector<uint8_t>{0xD8, 0, 0, 0, 0, 0x64, 0, 0, 0, 2, 0, 0}, std::vector<uint8_t>{0xD4, 0, 0, 0, 0, 0x64}}) {
        const CommandOutcome o = aspi.exec(0, 1, cdb, Dir::In, data, sizeof data);
        EXPECT_EQ(o.key, 5) << std::hex << int(cdb[0]);
        EXPECT_EQ(o.asc, 0x24) << "shorter than 16 bytes: " << std::hex << int(cdb[0]);
        std::vector<uint8_t> whole = cdb;
        whole.resize(16);
        EXPECT_EQ(aspi.exec(0, 1, whole, Dir::In, data, sizeof data).asc, 0x20) << std::hex << int(cdb[0]);
    }
}

}  // namespace
}  // namespace vor_spti_test
