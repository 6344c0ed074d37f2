// Edge cases of the vendor recorder classes: limits that never fail, a blank disc's next
// writable address, a capacity out of range, the HP 3100's cue-sheet variant and the erase by
// asynchronous BLANK.
#include <gtest/gtest.h>

#include <cstdio>

#include "drives/Dev_HP3100.h"
#include "drives/Dev_JVC2010.h"
#include "drives/Dev_Sony924.h"
#include "tests/drives/VendorRecorderFixture.h"

namespace {

using namespace vendortest;

class VendorEdges : public VendorRecorder {};

TEST_F(VendorEdges, JvcLimitsNeverFailAndABlankDiscStartsAtZero)
{
    Dev_JVC2010* d = attach<Dev_JVC2010>(vendorScenario("jvc"));
    failWith(0xB3, 5, 0x24);
    ASSERT_EQ(d->writeTrack(4, 0, 1, 0, 0, 300, 0, 0, 0), 0) << d->getErrorText();
    EXPECT_EQ(entries(0xB3).size(), 3u);
    EXPECT_EQ(entries(0xC2).size(), 3u) << "every subcode follows its refused limits";
    EXPECT_EQ(entries(0x2A).size(), 30u) << "an audio pregap: 30 x 5 blocks";

    Dev_JVC2010* blank = attach<Dev_JVC2010>(vendorScenario("jvc"));
    failWith(0x43, 8, 0x64);
    EXPECT_EQ(blank->getNextWritableAddress(0, 0, 0, 0), 0);
    bus.clearFaults();
    failWith(0x43, 5, 0x24);
    EXPECT_EQ(blank->getNextWritableAddress(0, 0, 0, 0), -1);
}

TEST_F(VendorEdges, SonyCapacityAbove400000BlocksCountsAsNone)
{
    std::string page(32 * 3, ' ');
    Bytes bytes(32, 0);
    bytes[0] = 0x22, bytes[1] = 30;
    bytes[13] = 99, bytes[14] = 0, bytes[15] = 0;  // 99:00:00, 445,350 blocks
    std::string hex;
    for (std::uint8_t b : bytes) {
        char t[4];
        std::snprintf(t, sizeof t, "%02X ", b);
        hex += t;
    }
    Dev_Sony924* d = attach<Dev_Sony924>(vendorScenario("sony", "Page22=" + hex + "\n"));
    EXPECT_EQ(d->getFreeBlocks(), 0);
}

TEST_F(VendorEdges, Hp3100SessionFormatFromTheDiscModeAndPregapWhereTheListSays)
{
    Dev_HP3100* d = attach<Dev_HP3100>(vendorScenario("philips"));
    TrackList tracks;
    tracks.append(daoTrack(1, 2, 0, 1000, 150));
    tracks.discMode = 2;
    ASSERT_TRUE(d->prepareDao(&tracks, 0)) << d->getErrorText();
    const auto select = indicesOf(0x55);
    ASSERT_EQ(select.size(), 1u);
    const Bytes list = bus.logDataOut(select[0]);
    EXPECT_EQ(list[16], 0x20);
    const auto cue = indicesOf(0x5D);
    ASSERT_EQ(cue.size(), 1u);
    const Bytes sheet = bus.logDataOut(cue[0]);
    ASSERT_EQ(sheet.size(), 32u);
    EXPECT_EQ(Bytes(sheet.begin() + 8, sheet.begin() + 16), (Bytes{0x41, 1, 0, 0x24, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(sheet.begin() + 16, sheet.begin() + 24), (Bytes{0x41, 1, 1, 0x21, 0, 0, 2, 0}));
    EXPECT_EQ(lbaOf(bus.lastEntry()), -150);
    EXPECT_EQ(bus.lastEntry().cdb[9], 150);

    // Page 5 read for the parameters, then refused for the session format: nothing prepared.
    devtest::FaultSpec refused;
    refused.opcode = 0x5A;
    refused.skip = 2;
    refused.key = 2;
    refused.asc = 0x04;
    refused.ascq = 0x02;
    ASSERT_TRUE(bus.injectFault(0, 0, refused));
    bus.clearLog();
    EXPECT_FALSE(d->prepareDao(&tracks, 0));
    EXPECT_EQ(entries(0x5A).size(), 3u);
    EXPECT_TRUE(entries(0x5D).empty());
    EXPECT_NE(d->lastStatus(), 0);
}

TEST_F(VendorEdges, EraseStartsBlankAndPollsEveryTenSeconds)
{
    Dev_HP3100* d = attach<Dev_HP3100>(
        "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nVendor=EMUDRV\nProduct=OLD WRITER\n"
        "Medium=CD-RW\nStatus=blank\nImage=cd.img\nCommandSet=philips\n");
    EXPECT_TRUE(d->canErase());
    EXPECT_FALSE(d->canEraseQuick());
    EXPECT_TRUE(d->eraseDisc()) << d->getErrorText();
    const auto blank = entries(0xA1);
    ASSERT_EQ(blank.size(), 1u);
    EXPECT_EQ(blank[0].cdbLength, 12);
    EXPECT_EQ(blank[0].cdb[1], 0);
    ASSERT_FALSE(FakeTime::sleeps().empty());
    EXPECT_EQ(FakeTime::sleeps()[0], 10000u);

    bus.clearLog();
    FakeTime::sleeps().clear();
    failWith(0xA1, 5, 0x24, 1);
    EXPECT_FALSE(d->eraseQuick());
    ASSERT_EQ(entries(0xA1).size(), 1u);
    EXPECT_EQ(entries(0xA1)[0].cdb[1], 6);
}

} // namespace
