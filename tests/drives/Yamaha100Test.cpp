// The Yamaha 100 recorder against a virtual drive of its command set: the disc-at-once run of
// page 0x32, the vendor cue sheet and the host-written first pregap, and the writes the drive
// asks to have repeated.
#include <gtest/gtest.h>

#include "drives/Dev_Yamaha100.h"
#include "tests/drives/VendorRecorderFixture.h"

namespace {

using namespace vendortest;

class Yamaha100 : public VendorRecorder {
protected:
    Dev_Yamaha100* attachYamaha() { return attach<Dev_Yamaha100>(vendorScenario("yamaha")); }
    Bytes sheetSent()
    {
        const auto cue = indicesOf(0xEA);
        EXPECT_EQ(cue.size(), 1u);
        return cue.empty() ? Bytes{} : bus.logDataOut(cue[0]);
    }
};

TEST_F(Yamaha100, DiscAtOnceSelectsPage32SendsTheSheetStartsAndWritesTheFirstPregap)
{
    Dev_Yamaha100* d = attachYamaha();
    TrackList tracks;
    tracks.append(daoTrack(1, 1, 0, 1000, 150));  // 00:13:25 long
    tracks.discMode = 1;
    ASSERT_TRUE(d->prepareDao(&tracks, 0)) << d->getErrorText();

    const auto select = indicesOf(0x15);
    ASSERT_EQ(select.size(), 1u);
    EXPECT_EQ(bus.logEntry(select[0]).cdbBytes(), (Bytes{0x15, 0x10, 0, 0, 20, 0}));
    EXPECT_EQ(bus.logDataOut(select[0]),
              (Bytes{0, 0, 0, 8, 0, 0, 0, 0, 0, 0x00, 0x08, 0x00, 0x32, 6, 0, 4, 0, 0, 0, 0}));

    const auto cue = indicesOf(0xEA);
    ASSERT_EQ(cue.size(), 1u);
    const auto cueCdb = bus.logEntry(cue[0]).cdbBytes();
    EXPECT_EQ(cueCdb[7], 0);
    EXPECT_EQ(cueCdb[8], 32);
    EXPECT_EQ(sheetSent(), (Bytes{0x41, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,  //
                                  0x41, 0x01, 0x00, 0x02, 0x03, 0x00, 0x00, 0x00,  //
                                  0x41, 0x01, 0x01, 0x02, 0x03, 0x00, 0x02, 0x00,  //
                                  0x41, 0xAA, 0x01, 0x00, 0x00, 0x00, 0x15, 0x25}));

    const auto start = indicesOf(0xE6);
    const auto writes = indicesOf(0x2A);
    ASSERT_EQ(start.size(), 1u);
    ASSERT_EQ(writes.size(), 15u);
    EXPECT_LT(select[0], cue[0]);
    EXPECT_LT(cue[0], start[0]);
    EXPECT_LT(start[0], writes[0]);
    for (std::size_t k = 0; k < writes.size(); ++k) {
        const auto e = bus.logEntry(writes[k]);
        EXPECT_EQ(lbaOf(e), -150 + 10 * std::int32_t(k));
        EXPECT_EQ(count10(e), 10u);
        EXPECT_EQ(e.dataOutLength, 10u * 2352);
    }
}

TEST_F(Yamaha100, SheetOfAnAudioDiscGivesEveryTrackItsIndexZero)
{
    Dev_Yamaha100* d = attachYamaha();
    TrackList tracks;
    tracks.append(daoTrack(1, 15, 0, 1000, 150));
    tracks.append(daoTrack(2, 15, 1225, 500, 225));
    tracks.discMode = 0;
    ASSERT_TRUE(d->prepareDao(&tracks, 0)) << d->getErrorText();
    // Block 1225 sits at 00:18:25, 225 blocks earlier is 00:15:25.
    EXPECT_EQ(sheetSent(), (Bytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
                                  0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
                                  0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00,  //
                                  0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x15, 0x25,  //
                                  0x01, 0x02, 0x01, 0x00, 0x00, 0x00, 0x18, 0x25,  //
                                  0x01, 0xAA, 0x01, 0x00, 0x00, 0x00, 0x25, 0x00}));
}

TEST_F(Yamaha100, NothingIsStartedOrWrittenAfterARefusedSheetOrForAnEmptyList)
{
    Dev_Yamaha100* d = attachYamaha();
    failWith(0xEA, 5, 0x26);
    TrackList tracks;
    tracks.append(daoTrack(1, 1, 0, 1000, 150));
    tracks.discMode = 1;
    EXPECT_FALSE(d->prepareDao(&tracks, 0));
    EXPECT_TRUE(indicesOf(0xE6).empty());
    EXPECT_TRUE(indicesOf(0x2A).empty());

    TrackList none;
    EXPECT_FALSE(d->prepareDao(&none, 0));
}

TEST_F(Yamaha100, WriteSentAgainWhileTheDriveAsksAndGivenUpAfterTheWaitLimit)
{
    Dev_Yamaha100* d = attachYamaha();
    failWith(0x2A, 9, 0, 3);
    EXPECT_EQ(d->writeBlocks(0, 4, 0, 2048), 0) << d->getErrorText();
    const auto writes = entries(0x2A);
    ASSERT_EQ(writes.size(), 4u);
    for (const auto& e : writes) {
        EXPECT_EQ(lbaOf(e), 0);
        EXPECT_EQ(count10(e), 4u);
    }

    bus.clearFaults();
    bus.clearLog();
    FakeTime::sleeps().clear();
    failWith(0x2A, 9, 0, 1000000);
    EXPECT_NE(d->writeBlocks(4, 1, 0, 2048), 0);
    EXPECT_GE(FakeTime::slept(), Dev_Yamaha100::kBusyLimitMs);
    EXPECT_LT(FakeTime::slept(), Dev_Yamaha100::kBusyLimitMs + 2 * Dev_Yamaha100::kBusyRetryMs);
}

TEST_F(Yamaha100, TrackAtOnceVendorCommands)
{
    Dev_Yamaha100* d = attachYamaha();
    answer(0xE2, {0x00, 0x00, 0x00, 0x01, 0x2C, 0x00});
    EXPECT_EQ(d->getNextWritableAddress(4, 1, 1, 0), 300);
    EXPECT_EQ(d->writeTrack(0, 3, 1, 7, 0x10, 0, 0, 0, 0), 0);
    EXPECT_EQ(d->fixation(0, 1, 1, 1), 0);
    const auto e2 = entries(0xE2), e6 = entries(0xE6), e9 = entries(0xE9);
    ASSERT_EQ(e2.size(), 1u);
    EXPECT_EQ(e2[0].cdbBytes(), (Bytes{0xE2, 0, 0, 5, 0, 0, 0, 1, 6, 0}));
    ASSERT_EQ(e6.size(), 1u);
    EXPECT_EQ(e6[0].cdbBytes(), (Bytes{0xE6, 0, 0, 0, 0, 0, 0x12, 0, 0, 7}));
    ASSERT_EQ(e9.size(), 1u);
    EXPECT_EQ(e9[0].cdbBytes(), (Bytes{0xE9, 0, 0, 0, 0, 0, 0, 0, 9, 0}));
    EXPECT_FALSE(d->canLoadTray());

    // CD-DA: a recovered error is a read, another failure is not.
    failWith(0xD8, 1, 0x17, 1);
    EXPECT_EQ(d->readCdda(300, 2, 0), 0);
    const auto d8 = entries(0xD8);
    ASSERT_EQ(d8.size(), 1u);
    EXPECT_EQ(d8[0].cdbBytes(), (Bytes{0xD8, 0, 0, 0, 0x01, 0x2C, 0, 0, 0, 2, 0, 0}));
    failWith(0xD8, 3, 0x11, 1);
    EXPECT_NE(d->readCdda(300, 2, 0), 0);
    EXPECT_TRUE(d->queryFlag67());
}

TEST_F(Yamaha100, WriteParametersSitInBytes71And75OfAllPages)
{
    Dev_Yamaha100* d = attachYamaha();
    WriteParameters in{};
    ASSERT_EQ(d->getWriteParameters(0, &in), 0) << d->getErrorText();
    EXPECT_EQ(entries(0x1A)[0].cdbBytes(), (Bytes{0x1A, 0, 0x3F, 0, 0xFF, 0}));
    in.speedCode = 2;
    in.testWrite = 1;
    in.blockLength = 2352;
    in.mediumFlags[0] = 1;
    bus.clearLog();
    ASSERT_EQ(d->setWriteParameters(&in, 0), 0) << d->getErrorText();
    const auto select = indicesOf(0x15);
    ASSERT_EQ(select.size(), 1u);
    EXPECT_EQ(bus.logEntry(select[0]).cdbBytes(), (Bytes{0x15, 0x10, 0, 0, 80, 0}));
    const Bytes list = bus.logDataOut(select[0]);
    ASSERT_EQ(list.size(), 80u);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(Bytes(list.begin() + 9, list.begin() + 12), (Bytes{0x00, 0x09, 0x30}));
    EXPECT_EQ(list[71], 0x21);
    EXPECT_EQ(list[75], 1);
    WriteParameters out{};
    ASSERT_EQ(d->getWriteParameters(0, &out), 0);
    EXPECT_EQ(out.speedCode, 2);
    EXPECT_EQ(out.testWrite, 1);
    EXPECT_EQ(out.blockLength, 2352);

    // Byte 71's high nibble is a signed speed code; byte 75 = 4 is the first medium flag; byte 1
    // gives the others (bit 5 as it stands) and the track mode.
    struct Case {
        std::uint8_t byte71, byte75;
        std::int16_t speed;
        std::uint8_t test, flag0;
    };
    for (const Case& c : {Case{0x10, 4, 1, 0, 1}, Case{0xF3, 0, -1, 1, 0}, Case{0x00, 1, 0, 0, 0}}) {
        Bytes reply(255, 0);
        reply[0] = 254;
        reply[1] = 0xE5;
        reply[3] = 8;
        reply[10] = 0x08;
        reply[71] = c.byte71;
        reply[75] = c.byte75;
        answer(0x1A, reply);
        ASSERT_EQ(d->getWriteParameters(0, &out), 0);
        EXPECT_EQ(out.speedCode, c.speed) << std::hex << int(c.byte71);
        EXPECT_EQ(out.testWrite, c.test);
        EXPECT_EQ(out.mediumFlags[0], c.flag0);
        EXPECT_EQ(Bytes(out.mediumFlags + 1, out.mediumFlags + 5), (Bytes{1, 1, 1, 1}));
        EXPECT_EQ(out.trackMode, 1);
        EXPECT_EQ(out.blockLength, 2048);
        EXPECT_EQ(out.pauseSeconds, 2);
    }
    failWith(0x1A, 5, 0x24, 1);
    EXPECT_NE(d->setWriteParameters(&in, 0), 0);
}

} // namespace
