// FORMAT UNIT and READ FORMAT CAPACITIES against a virtual DVD+RW: the CDBs, parameter lists
// and time-outs as the module logged them, and capacity lists of lengths no medium gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/MmcFormat.h"
#include "tests/device/MmcDriveFixture.h"

namespace {

using devtest::Bytes;
using devtest::FaultKind;

class MmcFormat : public devtest::MmcDriveTest {
protected:
    void SetUp() override
    {
        MmcDriveTest::SetUp();
        ASSERT_TRUE(load({"Medium=DVD+RW\nFormatted=1\nImmediatePolls=0\n"}));
    }
    int scsiErrorReports() const
    {
        int n = 0;
        for (const std::string& text : messages.texts)
            n += text.find("SCSI_ERROR") != std::string::npos;
        return n;
    }
};

// A list header announcing listLength bytes, followed by that many bytes of descriptors: the
// first the current capacity, each further one of format type 0x26 and its index as blocks.
Bytes capacityList(std::uint8_t listLength)
{
    Bytes reply(4u + listLength, 0);
    reply[3] = listLength;
    for (std::size_t at = 4, i = 0; at + 8 <= reply.size(); at += 8, ++i) {
        reply[at + 3] = static_cast<std::uint8_t>(i);
        reply[at + 4] = i == 0 ? 0x02 : 0x26 << 2;
    }
    return reply;
}

TEST_F(MmcFormat, FormatUnitSendsTheDescriptorUnchangedWithImmedOrTheLongTimeout)
{
    // 2,295,104 blocks of format type 0x26.
    const std::uint8_t descriptor[8] = {0x00, 0x23, 0x05, 0x40, 0x98, 0x00, 0x00, 0x00};
    const Bytes described(descriptor, descriptor + 8);
    struct Case {
        const char* name;
        int formatCode;
        bool immediate;
        std::uint8_t cdbByte1;
        std::uint8_t listByte1;
    };
    const Case cases[] = {
        {"immediate", 1, true, 0x11, 0x82},
        {"waiting", 1, false, 0x11, 0x80},
        {"code masked to four bits", 0x27, true, 0x17, 0x82},
    };
    const std::uint32_t ownTimeout = context()->recorder->getCommandTimeout(0x04);
    ASSERT_NE(ownTimeout, 1800u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus.clearLog();
        EXPECT_TRUE(MMCFormatUnit(context(), descriptor, c.formatCode, c.immediate)) << (messages.texts.empty() ? "" : messages.texts.back());
        ASSERT_EQ(bus.logCount(), 1);
        EXPECT_EQ(bus.logEntry(0).cdbBytes(), (Bytes{0x04, c.cdbByte1, 0, 0, 0, 0}));
        Bytes list = {0x00, c.listByte1, 0x00, 0x08};
        list.insert(list.end(), described.begin(), described.end());
        EXPECT_EQ(bus.logDataOut(0), list);
        // The module sees the time-out in half-seconds; the opcode's own is put back after.
        EXPECT_EQ(static_cast<std::uint32_t>(bus.timeout()), c.immediate ? ownTimeout * 2 : 3600u);
        EXPECT_EQ(context()->recorder->getCommandTimeout(0x04), ownTimeout);
    }
    EXPECT_EQ(scsiErrorReports(), 0);

    fail(0x04, FaultKind::Sense, 5, 0x26, 0x00, 1);
    EXPECT_FALSE(MMCFormatUnitCode1(context(), descriptor, true));
    EXPECT_EQ(scsiErrorReports(), 1);
}

TEST_F(MmcFormat, CapacitiesAreReadInTwoStepsAndWalkedWithinTheCopy)
{
    // The drive's own list: the current capacity and the one formattable 0x26 descriptor.
    std::vector<std::uint8_t> reply;
    ASSERT_TRUE(MMCReadFormatCapacities(context(), &reply));
    EXPECT_EQ(cdbsOf(0x23), (std::vector<Bytes>{{0x23, 0, 0, 0, 0, 0, 0, 0x00, 0x04, 0},
                                                {0x23, 0, 0, 0, 0, 0, 0, 0x00, 0x14, 0}}));
    ASSERT_EQ(reply.size(), 20u);
    const FormatCapacityList list(reply);
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(list.descriptorType(0), 0x02);
    EXPECT_EQ(list.parameter(0), 2048u);
    EXPECT_EQ(list.formatType(1), 0x26);
    EXPECT_EQ(list.blocks(1), list.blocks(0));

    struct Case {
        const char* name;
        std::uint8_t listLength;
        bool read;
        Bytes secondCdbLength;
        std::size_t descriptors;
    };
    const Case cases[] = {
        {"empty list", 0, false, {}, 0},
        {"half a descriptor", 4, false, {}, 0},
        {"the current capacity alone", 8, true, {0x00, 0x0C}, 1},
        // 259 bytes: more than byte 8 alone carries; the walk ends at the last whole descriptor.
        {"longest list", 255, true, {0x01, 0x03}, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus.clearLog();
        messages.clear();
        ASSERT_TRUE(answer(0x23, capacityList(c.listLength)));
        reply.clear();
        EXPECT_EQ(MMCReadFormatCapacities(context(), &reply), c.read);
        const auto sent = cdbsOf(0x23);
        ASSERT_EQ(sent.size(), c.read ? 2u : 1u);
        EXPECT_EQ(messages.countOf(59), c.read ? 0 : 1);
        if (!c.read) {
            EXPECT_TRUE(reply.empty());
            continue;
        }
        EXPECT_EQ(Bytes(sent[1].begin() + 7, sent[1].begin() + 9), c.secondCdbLength);
        EXPECT_EQ(reply, capacityList(c.listLength));
        const FormatCapacityList walked(reply);
        ASSERT_EQ(walked.count(), c.descriptors);
        EXPECT_EQ(walked.blocks(c.descriptors - 1), c.descriptors - 1);
    }

    // A failing first or second command posts the sense report and gives no list.
    for (std::uint32_t skip : {0u, 1u}) {
        SCOPED_TRACE(skip);
        bus.clearFaults(0, 0);
        messages.clear();
        fail(0x23, FaultKind::Sense, 2, 0x3A, 0x00, 1, skip);
        reply.clear();
        EXPECT_FALSE(MMCReadFormatCapacities(context(), &reply));
        EXPECT_TRUE(reply.empty());
        EXPECT_EQ(scsiErrorReports(), 1);
    }
}

TEST(FormatCapacityWalk, EndsAtTheListLengthOrTheCopiedBytes)
{
    struct Case {
        const char* name;
        std::uint8_t listLength;
        std::size_t copied;
        std::size_t descriptors;
    };
    const Case cases[] = {
        {"list longer than the copy", 255, 20, 2},
        {"copy longer than the list", 8, 28, 1},
        {"partial descriptor dropped", 20, 24, 2},
        {"header cut short", 8, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes reply(c.copied, 0);
        if (reply.size() > 3)
            reply[3] = c.listLength;
        EXPECT_EQ(FormatCapacityList(reply).count(), c.descriptors);
    }
}

} // namespace
