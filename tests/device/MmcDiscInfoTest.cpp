// The disc and track information commands against virtual drives: the CDBs of their two-read
// sizing as the module logged them, and replies of lengths that no medium gives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "orbx/IManager.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "device/MmcDiscInfo.h"
#include "tests/device/VirtualBus.h"
#include "tests/support/DrivePair.h"

namespace {

using devtest::VirtualBus;
using Bytes = std::vector<std::uint8_t>;

const char kTwoTracks[] =
    "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n"
    "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=TWO TRACKS\nMedium=CD-ROM\nImage=cd.img\nTracks=2\n"
    "[Adapter0.Target0.Track1]\nStart=0\nSize=100\nType=data\nBlockSize=2048\n"
    "[Adapter0.Target0.Track2]\nStart=100\nSize=200\nType=data\nBlockSize=2048\n";

class MmcDiscInfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.load(kTwoTracks));
        ASSERT_TRUE(drive.attach(0, 0, 0)) << drive.getErrorText();
        drive.bind(context);
        BindDriverContext(&context, &kMmcWriterDriver);
        bus.clearLog();
    }
    // Canned replies outlive the test in the module: each test removes what it set.
    void TearDown() override
    {
        for (int opcode : {0x43, 0x51, 0x52, 0xAD})
            bus.setReply(0, 0, opcode, nullptr, -1);
    }
    bool answer(std::uint8_t opcode, const Bytes& reply)
    {
        return bus.setReply(0, 0, opcode, reply.data(), static_cast<int>(reply.size()));
    }
    Bytes dataOut(int index)
    {
        Bytes bytes(4096);
        const int n = bus.dataOut(index, bytes.data(), static_cast<int>(bytes.size()));
        bytes.resize(n > 0 ? n : 0);
        return bytes;
    }
    std::vector<Bytes> cdbs()
    {
        std::vector<Bytes> all;
        for (int i = 0; i < bus.logCount(); ++i)
            all.push_back(bus.logEntry(i).cdbBytes());
        return all;
    }

    VirtualBus bus;
    orbxtest::DrivePair drive;
    DriverContext context;
};

TEST_F(MmcDiscInfo, TocOfTwoTracksAndTheEntryOfAnAddress)
{
    std::uint8_t* toc = nullptr;
    int count = -1;
    ASSERT_TRUE(MMCReadToc(&context, &toc, &count));
    ASSERT_EQ(count, 3);  // two tracks and the lead-out
    EXPECT_EQ(cdbs(), (std::vector<Bytes>{{0x43, 0, 0, 0, 0, 0, 1, 0, 4, 0}, {0x43, 0, 0, 0, 0, 0, 1, 0, 28, 0}}));
    const std::uint8_t* d = toc + 4;
    EXPECT_EQ(d[2], 1);
    EXPECT_EQ(d[8 + 2], 2);
    EXPECT_EQ(d[16 + 2], 0xAA);
    auto lbaOf = [](const std::uint8_t* e) { return e[4] << 24 | e[5] << 16 | e[6] << 8 | e[7]; };
    EXPECT_EQ(lbaOf(d), 0);
    EXPECT_EQ(lbaOf(d + 8), 100);
    EXPECT_EQ(lbaOf(d + 16), 300);

    // FindTocEntryForLba reads MSF starts: the same descriptors in MSF.
    std::uint8_t msf[24] = {};
    const int starts[3] = {0, 100, 300};
    for (int i = 0; i < 3; ++i) {
        const int a = starts[i] + 150;
        msf[i * 8 + 5] = static_cast<std::uint8_t>(a / 4500);
        msf[i * 8 + 6] = static_cast<std::uint8_t>(a / 75 % 60);
        msf[i * 8 + 7] = static_cast<std::uint8_t>(a % 75);
    }
    EXPECT_EQ(FindTocEntryForLba(msf, 24, -10), msf);
    EXPECT_EQ(FindTocEntryForLba(msf, 24, 0), msf);
    EXPECT_EQ(FindTocEntryForLba(msf, 24, 150), msf + 8);
    EXPECT_EQ(FindTocEntryForLba(msf, 24, 5000), msf + 16);
    EXPECT_EQ(FindTocEntryForLba(msf, 7, 5000), msf);
    FreeReply(toc);
}

TEST_F(MmcDiscInfo, TocHeaderLengthSizesTheSecondRead)
{
    std::uint8_t* data = nullptr;
    int count = -1;
    // No descriptors: one command, a 4-byte copy.
    ASSERT_TRUE(answer(0x43, {0, 2, 1, 1}));
    ASSERT_TRUE(MMCReadToc(&context, &data, &count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(bus.logCount(), 1);
    EXPECT_EQ(Bytes(data, data + 4), (Bytes{0, 2, 1, 1}));
    FreeReply(data);

    // Full TOC announcing 2 + 11 x 2 + 3 bytes: two descriptors, 26 bytes asked.
    Bytes full(4 + 25, 0x11);
    full[0] = 0;
    full[1] = 27;
    ASSERT_TRUE(answer(0x43, full));
    bus.clearLog();
    ASSERT_TRUE(MMCReadFullToc(&context, &data, &count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(cdbs(), (std::vector<Bytes>{{0x43, 2, 2, 0, 0, 0, 1, 0, 4, 0}, {0x43, 2, 2, 0, 0, 0, 1, 0, 26, 0}}));
    EXPECT_EQ(Bytes(data, data + 26), Bytes(full.begin(), full.begin() + 26));
    FreeReply(data);

    // A header length of 0 is a failure and leaves nothing.
    ASSERT_TRUE(answer(0x43, {0, 0, 0, 0}));
    data = reinterpret_cast<std::uint8_t*>(&count);
    EXPECT_FALSE(MMCReadPma(&context, &data, &count));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(count, 0);

    // CD-TEXT: no packs gives false and no copy; packs come without the header.
    ASSERT_TRUE(answer(0x43, {0, 2, 0, 0}));
    EXPECT_FALSE(MMCReadCDText(&context, &data, &count));
    EXPECT_EQ(data, nullptr);
    Bytes text(4 + 36, 0x80);
    text[0] = 0;
    text[1] = 38;
    ASSERT_TRUE(answer(0x43, text));
    ASSERT_TRUE(MMCReadCDText(&context, &data, &count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Bytes(data, data + 36), Bytes(text.begin() + 4, text.end()));
    FreeReply(data);
}

TEST_F(MmcDiscInfo, TrackInformationIsCutToItsOwnLengthAndReadAgainFor40Bytes)
{
    std::uint8_t out[40];
    // The module's own reply has a length field of 38.
    ASSERT_TRUE(MMCReadTrackInformationEx(&context, 2, 1, out));
    EXPECT_EQ(cdbs(), (std::vector<Bytes>{{0x52, 1, 0, 0, 0, 2, 0, 0, 34, 0}, {0x52, 1, 0, 0, 0, 2, 0, 0, 40, 0}}));
    EXPECT_EQ(out[2], 2);  // track number

    Bytes shorter(34, 0xAA);
    shorter[0] = 0;
    shorter[1] = 26;
    ASSERT_TRUE(answer(0x52, shorter));
    bus.clearLog();
    ASSERT_TRUE(MMCReadTrackInformationEx(&context, 0, 0, out));
    EXPECT_EQ(bus.logCount(), 1);
    EXPECT_EQ(Bytes(out + 2, out + 28), Bytes(26, 0xAA));
    EXPECT_EQ(Bytes(out + 28, out + 40), Bytes(12, 0));

    bus.setReply(0, 0, 0x52, nullptr, -1);
    std::memset(out, 0x55, sizeof out);
    EXPECT_FALSE(MMCReadTrackInformation(&context, 99, 1, out));  // no such track
    EXPECT_EQ(Bytes(out, out + 34), Bytes(34, 0));
}

TEST_F(MmcDiscInfo, DiscInformationClearsByte32AndOnRequestTheHighBytes)
{
    ASSERT_TRUE(answer(0x51, Bytes(34, 0xFF)));
    std::uint8_t* data = nullptr;
    ASSERT_TRUE(MMCReadDiscInformation(&context, &data, false, true));
    EXPECT_EQ(bus.lastEntry().cdbBytes(), (Bytes{0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0}));
    EXPECT_EQ(data[32], 0);
    EXPECT_EQ(data[9], 0xFF);
    FreeReply(data);
    ASSERT_TRUE(MMCReadDiscInformation(&context, &data, true, true));
    EXPECT_EQ(Bytes(data + 9, data + 12), Bytes(3, 0));
    EXPECT_EQ(data[32], 0);
    EXPECT_EQ(data[33], 0xFF);
    FreeReply(data);

    std::uint32_t last = 0;
    ASSERT_TRUE(MMCReadCapacity(&context, &last));
    EXPECT_EQ(last, 299u);
}

TEST_F(MmcDiscInfo, DiscStructureIsReadByItsOwnLength)
{
    Bytes structure(4 + 2048, 0x21);
    structure[0] = 0x08;
    structure[1] = 0x02;
    ASSERT_TRUE(answer(0xAD, structure));
    std::uint8_t* data = nullptr;
    ASSERT_TRUE(MMCReadDVDStructure(&context, 0, 1, 0x1234, 2, &data, 4, 0));
    EXPECT_EQ(cdbs(), (std::vector<Bytes>{{0xAD, 0, 0, 0, 0x12, 0x34, 1, 0, 0, 4, 0x80, 0},
                                          {0xAD, 0, 0, 0, 0x12, 0x34, 1, 0, 0x08, 0x04, 0x80, 0}}));
    EXPECT_EQ(Bytes(data, data + 2052), structure);
    FreeReply(data);
    // Shorter than the caller's minimum: false, one command.
    bus.clearLog();
    EXPECT_FALSE(MMCReadDVDStructure(&context, 0, 0, 0, 0, &data, 4000, 0));
    EXPECT_EQ(bus.logCount(), 1);
    EXPECT_EQ(data, nullptr);
    // BD: only a reply of exactly the length asked.
    EXPECT_FALSE(MMCReadBDStructure(&context, &data, 100));
    Bytes bd(64, 0x33);
    bd[0] = 0;
    bd[1] = 10;
    ASSERT_TRUE(answer(0xAD, bd));
    ASSERT_TRUE(MMCReadBDDiscInformation(&context, &data, 0));
    EXPECT_EQ(Bytes(data, data + 10), Bytes(bd.begin(), bd.begin() + 10));
    EXPECT_EQ(Bytes(data + 10, data + 64), Bytes(54, 0));
    FreeReply(data);
}

TEST_F(MmcDiscInfo, SessionInformationIsOneReadOf12Bytes)
{
    std::uint8_t* data = nullptr;
    ASSERT_TRUE(MMCReadSessionInfo(&context, &data));
    EXPECT_EQ(cdbs(), (std::vector<Bytes>{{0x43, 0, 1, 0, 0, 0, 0, 0, 12, 0}}));
    // One session; its first track is track 1 at LBA 0.
    EXPECT_EQ(Bytes(data, data + 12), (Bytes{0, 10, 1, 1, 0, 0x14, 1, 0, 0, 0, 0, 0}));
    FreeReply(data);

    // Whatever the drive announces, the 12 bytes are all that is read and copied.
    const Bytes odd = {0x00, 0x40, 2, 3, 0, 0x10, 5, 0, 0, 0, 0x12, 0x34, 0xEE, 0xEE};
    ASSERT_TRUE(answer(0x43, odd));
    bus.clearLog();
    ASSERT_TRUE(MMCReadSessionInfo(&context, &data));
    EXPECT_EQ(bus.logCount(), 1);
    EXPECT_EQ(Bytes(data, data + 12), Bytes(odd.begin(), odd.begin() + 12));
    FreeReply(data);

    bus.setReply(0, 0, 0x43, nullptr, -1);
    devtest::FaultSpec refuse;
    refuse.opcode = 0x43;
    refuse.kind = devtest::FaultKind::Refuse;
    ASSERT_TRUE(bus.injectFault(0, 0, refuse));
    data = reinterpret_cast<std::uint8_t*>(1);
    EXPECT_FALSE(MMCReadSessionInfo(&context, &data));
    EXPECT_EQ(data, nullptr);
}

TEST_F(MmcDiscInfo, DiscStructureIsSentByItsOwnLengthField)
{
    // The layer boundary of a double-layer DVD: a 4-byte header announcing 10 bytes more.
    ASSERT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=DVD+R-DL\n"
                         "Image=dvd.img\n"));
    ASSERT_TRUE(drive.attach(0, 0, 0)) << drive.getErrorText();
    bus.clearLog();
    const Bytes boundary = {0x00, 0x0A, 0, 0, 0x80, 0, 0, 0, 0x00, 0x01, 0x23, 0x45, 0xAB, 0xCD};
    ASSERT_TRUE(MMCSendDiscStructure(&context, 0x20, boundary.data()));
    EXPECT_EQ(cdbs(), (std::vector<Bytes>{{0xBF, 0, 0, 0, 0, 0, 0, 0x20, 0, 12, 0, 0}}));
    EXPECT_EQ(dataOut(0), Bytes(boundary.begin(), boundary.begin() + 12));  // not the 2 bytes after it

    // The drive's refusal is the result.
    bus.clearLog();
    EXPECT_FALSE(MMCSendDiscStructure(&context, 0x05, boundary.data()));
    EXPECT_EQ(bus.logCount(), 1);
    EXPECT_EQ(bus.lastEntry().senseKey, 5);
}

} // namespace
