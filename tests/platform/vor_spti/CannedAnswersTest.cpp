// Answers a test gives for one opcode: reply bytes no medium gives and raw sense bytes of any
// format.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/vor_spti/VirtualDriveFixture.h"

namespace vor_spti_test {
namespace {

using namespace vor_spti;

class CannedAnswers : public VirtualDriveFixture {
protected:
    int setReply(int opcode, const std::vector<uint8_t>& bytes, int length)
    {
        auto f = reinterpret_cast<int(__cdecl*)(int, int, int, const uint8_t*, int)>(
            reinterpret_cast<void*>(aspi.proc("VorSpti_SetReply")));
        return f(0, 1, opcode, bytes.data(), length);
    }
    int setSense(int opcode, const std::vector<uint8_t>& bytes, int length)
    {
        auto f = reinterpret_cast<int(__cdecl*)(int, int, int, const uint8_t*, int)>(
            reinterpret_cast<void*>(aspi.proc("VorSpti_SetSense")));
        return f(0, 1, opcode, bytes.data(), length);
    }
};

TEST_F(CannedAnswers, ReplyBytesStandInForTheDrivesOwnAndAreCutToTheTransfer)
{
    const std::vector<uint8_t> header = {0x00, 0x02, 0x01, 0x01};  // a TOC header of length 2
    ASSERT_EQ(setReply(0x43, header, int(header.size())), 1);
    uint8_t reply[16];
    std::memset(reply, 0xEE, sizeof reply);
    CommandOutcome o = aspi.exec(0, 1, {0x43, 0, 0, 0, 0, 0, 0, 0, 16, 0}, Dir::In, reply, sizeof reply);
    ASSERT_TRUE(o.good());
    EXPECT_EQ(std::vector<uint8_t>(reply, reply + 4), header);
    EXPECT_EQ(reply[4], 0xEE);
    LogEntry e{};
    ASSERT_TRUE(aspi.logEntry(aspi.logCount(0, 1) - 1, &e, 0, 1));
    EXPECT_EQ(e.transferred, 4u);
    o = aspi.exec(0, 1, {0x43, 0, 0, 0, 0, 0, 0, 0, 2, 0}, Dir::In, reply, 2);
    ASSERT_TRUE(aspi.logEntry(aspi.logCount(0, 1) - 1, &e, 0, 1));
    EXPECT_EQ(e.transferred, 2u);

    ASSERT_EQ(setReply(0x43, {}, -1), 1);  // the drive's own TOC again
    std::memset(reply, 0xEE, sizeof reply);
    o = aspi.exec(0, 1, {0x43, 0, 0, 0, 0, 0, 0, 0, 16, 0}, Dir::In, reply, sizeof reply);
    ASSERT_TRUE(aspi.logEntry(aspi.logCount(0, 1) - 1, &e, 0, 1));
    EXPECT_NE(std::vector<uint8_t>(reply, reply + 4), header);
    EXPECT_EQ(setReply(0x100, header, 4), 0);
}

TEST_F(CannedAnswers, RawSenseArrivesByteForByte)
{
    // Descriptor format: key 5, ASC 0x24, ASCQ 0 in bytes 1 to 3.
    const std::vector<uint8_t> descriptor = {0x72, 0x05, 0x24, 0x00, 0, 0, 0, 0};
    ASSERT_EQ(setSense(0x00, descriptor, int(descriptor.size())), 1);
    CommandOutcome o = aspi.exec(0, 1, {0x00, 0, 0, 0, 0, 0}, Dir::None, nullptr, 0);
    EXPECT_EQ(o.aspiStatus, aspi_status::Error);
    EXPECT_EQ(std::vector<uint8_t>(o.sense, o.sense + 8), descriptor);
    EXPECT_EQ(o.sense[8], 0);
    EXPECT_EQ(setSense(0x00, std::vector<uint8_t>(33), 33), 0);

    // Clearing the faults drops the answer too.
    auto clear = reinterpret_cast<int(__cdecl*)(int, int)>(reinterpret_cast<void*>(aspi.proc("VorSpti_ClearFaults")));
    ASSERT_EQ(clear(0, 1), 1);
    EXPECT_TRUE(aspi.exec(0, 1, {0x00, 0, 0, 0, 0, 0}, Dir::None, nullptr, 0).good());
}

}  // namespace
}  // namespace vor_spti_test
