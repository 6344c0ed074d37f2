// The Panasonic recorder against a virtual drive of its command set: the next track and its
// address from 0xE9, pages 0x23 and 0x24 before the disc's first track only, 0xE2, the
// addressless WRITE(6), its write parameters in pages 0x20 and 0x23, fixation and audio reads.
#include <gtest/gtest.h>

#include <cstring>

#include "drives/Dev_Panasonic.h"
#include "tests/drives/VendorRecorderFixture.h"

namespace {

using namespace vendortest;

class Panasonic : public VendorRecorder {
protected:
    Dev_Panasonic* attachPanasonic() { return attach<Dev_Panasonic>(vendorScenario("panasonic")); }
    // Fills the transfer buffer with blocks that tell their number and writes them.
    std::int32_t writeNumbered(Dev_Panasonic* d, std::int32_t first, std::int32_t count)
    {
        std::uint8_t* b = d->getTransferBuffer();
        for (std::int32_t k = 0; k < count; ++k)
            std::memset(b + std::size_t(k) * 2048, first + k + 1, 2048);
        return d->writeBlocks(0, count, 0, 2048);
    }
};

TEST_F(Panasonic, FirstTrackSelectsPages23And24ThenStartsAndWritesWithoutAddress)
{
    struct Case {
        std::uint8_t kind, mode;
        std::uint32_t blockLength;
        std::uint8_t page24Form, startForm, startKind;
    };
    for (const Case& c : {Case{0, 1, 2048, 0x00, 0x02, 0x40}, Case{0, 2, 2048, 0x20, 0x04, 0x40},
                          Case{0, 3, 2324, 0x20, 0x08, 0x40}, Case{4, 0, 2352, 0x00, 0x00, 0x00}}) {
        Dev_Panasonic* d = attachPanasonic();
        ASSERT_EQ(d->writeTrack(c.kind, c.mode, 1, 0, 0, 100, 0, 0, 0), 0) << d->getErrorText();
        const auto e9 = entries(0xE9);
        ASSERT_FALSE(e9.empty());
        EXPECT_EQ(e9[0].cdbBytes(), (Bytes{0xE9, 0, 0, 0, 0, 0, 0, 0, 12, 0x40}));
        const auto select = indicesOf(0x15);
        ASSERT_EQ(select.size(), 1u) << int(c.mode);
        EXPECT_EQ(bus.logEntry(select[0]).cdbBytes(), (Bytes{0x15, 0x10, 0, 0, 28, 0}));
        const Bytes list = bus.logDataOut(select[0]);
        ASSERT_EQ(list.size(), 28u);
        EXPECT_EQ(Bytes(list.begin(), list.begin() + 4), (Bytes{0, 0, 0, 8}));
        EXPECT_EQ(list[4], 0);
        EXPECT_EQ(list[8], 0);
        EXPECT_EQ(std::uint32_t(list[9]) << 16 | list[10] << 8 | list[11], c.blockLength) << int(c.mode);
        EXPECT_EQ(Bytes(list.begin() + 12, list.begin() + 16), (Bytes{0x23, 2, 0, 0x01}));
        EXPECT_EQ(Bytes(list.begin() + 16, list.end()),
                  (Bytes{0x24, 10, c.page24Form, 0, 0, 0, 0, 0, 0x00, 0x01, 0x23, 0x45}))
            << int(c.mode);
        const auto e2 = entries(0xE2);
        ASSERT_EQ(e2.size(), 1u);
        EXPECT_EQ(e2[0].cdbBytes(), (Bytes{0xE2, 0, c.startForm, c.startKind, 1, 1, 0, 0, 0, 0x40})) << int(c.mode);
        EXPECT_LT(select[0], indicesOf(0xE2)[0]);
    }

    // Ten blocks go out as 0A 00 00 00 0A 00 and land at the track's first block.
    Dev_Panasonic* d = attachPanasonic();
    ASSERT_EQ(d->getNextWritableAddress(0, 0, 0, 0), 0) << "the blank disc's -150 plus 150";
    ASSERT_EQ(d->writeTrack(0, 1, 1, 0, 0, 10, 0, 0, 0), 0);
    bus.clearLog();
    ASSERT_EQ(writeNumbered(d, 0, 10), 0) << d->getErrorText();
    const auto w = entries(0x0A);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].cdbBytes(), (Bytes{0x0A, 0, 0, 0, 0x0A, 0}));
    EXPECT_EQ(w[0].dataOutLength, 10u * 2048);
    ASSERT_EQ(d->readBlocks(9, 1, 2048), 0);
    EXPECT_EQ(d->getTransferBuffer()[0], 10);
    EXPECT_EQ(d->getNextWritableAddress(0, 0, 0, 0), 10);
}

TEST_F(Panasonic, LaterTracksStartWithoutPage24AndTheAddressIsTheReportedOnePlus150)
{
    Dev_Panasonic* d = attachPanasonic();
    ASSERT_EQ(d->writeTrack(0, 1, 1, 0, 0, 4, 0, 0, 0), 0);
    ASSERT_EQ(writeNumbered(d, 0, 4), 0);
    ASSERT_EQ(d->closeTrack(0, 0, 1, 0, 0, 0), 0);
    bus.clearLog();
    ASSERT_EQ(d->writeTrack(0, 1, 2, 0, 0, 3, 0, 0, 0), 0) << d->getErrorText();
    EXPECT_TRUE(indicesOf(0x15).empty()) << "the drive reported track 2";
    const auto e2 = entries(0xE2);
    ASSERT_EQ(e2.size(), 1u);
    EXPECT_EQ(e2[0].cdb[4], 2);
    ASSERT_EQ(writeNumbered(d, 4, 3), 0);
    ASSERT_EQ(d->readBlocks(4, 3, 2048), 0);
    EXPECT_EQ(d->getTransferBuffer()[0], 5);
    EXPECT_EQ(d->getTransferBuffer()[2 * 2048], 7);

    // Whatever the drive reports, 150 is added.
    answer(0xE9, {0, 0, 0, 3, 0x00, 0x01, 0x00, 0x00, 0, 0, 0, 0});
    EXPECT_EQ(d->getNextWritableAddress(0, 0, 0, 0), 0x10000 + 150);
    failWith(0xE9, 5, 0x24, 2);
    EXPECT_EQ(d->getNextWritableAddress(0, 0, 0, 0), -1);
    EXPECT_EQ(d->writeTrack(0, 1, 3, 0, 0, 3, 0, 0, 0), -1);
}

TEST_F(Panasonic, WritesCountAFailureWithoutAdditionalSenseAsDone)
{
    struct Case {
        std::uint8_t key, asc;
        bool done;
    };
    Dev_Panasonic* d = attachPanasonic();
    ASSERT_EQ(d->writeTrack(0, 1, 1, 0, 0, 10, 0, 0, 0), 0);
    for (const Case& c : {Case{3, 0x00, true}, Case{3, 0x0C, false}, Case{5, 0x26, false}}) {
        failWith(0x0A, c.key, c.asc, 1);
        EXPECT_EQ(writeNumbered(d, 0, 1) == 0, c.done) << int(c.key) << "/" << int(c.asc);
        bus.clearFaults();
    }
    // A write the drive never answered has no sense at all: its blocks are not on the disc.
    d->setCommandTimeout(0x0A, 1);
    devtest::FaultSpec never;
    never.opcode = 0x0A;
    never.kind = devtest::FaultKind::Delay;
    never.delayMs = 3600000;
    ASSERT_TRUE(bus.injectFault(0, 0, never));
    EXPECT_NE(writeNumbered(d, 0, 1), 0) << "a write that timed out";
    bus.clearFaults();
    // No count means no command: WRITE(6) would take it for 256 blocks.
    bus.clearLog();
    EXPECT_EQ(d->writeBlocks(0, 0, 0, 2048), 0);
    EXPECT_NE(d->writeBlocks(0, 256, 0, 1024), 0);
    EXPECT_TRUE(indicesOf(0x0A).empty());
}

TEST_F(Panasonic, WriteParametersTravelInPages20And23)
{
    struct Case {
        std::int16_t speedCode;
        std::uint8_t speedByte;
        std::int16_t readBack;
    };
    Dev_Panasonic* d = attachPanasonic();
    for (const Case& c : {Case{0, 1, 0}, Case{1, 2, 1}, Case{2, 4, 2}, Case{6, 2, 1}}) {
        WriteParameters in{};
        ASSERT_EQ(d->getWriteParameters(0, &in), 0);
        in.speedCode = c.speedCode;
        in.testWrite = c.speedCode == 1;
        in.blockLength = 2352;
        bus.clearLog();
        ASSERT_EQ(d->setWriteParameters(&in, 0), 0) << d->getErrorText();
        const auto sense = entries(0x1A);
        ASSERT_EQ(sense.size(), 1u);
        EXPECT_EQ(sense[0].cdbBytes(), (Bytes{0x1A, 0, 0x3F, 0, 108, 0}));
        const auto select = indicesOf(0x15);
        ASSERT_EQ(select.size(), 1u);
        EXPECT_EQ(bus.logEntry(select[0]).cdbBytes(), (Bytes{0x15, 0x10, 0, 0, 20, 0}));
        const Bytes list = bus.logDataOut(select[0]);
        ASSERT_EQ(list.size(), 20u);
        EXPECT_EQ(list[0], 0);
        EXPECT_EQ(list[3], 8);
        EXPECT_EQ(Bytes(list.begin() + 9, list.begin() + 12), (Bytes{0x00, 0x09, 0x30}));
        EXPECT_EQ(Bytes(list.begin() + 12, list.end()),
                  (Bytes{0x20, 2, c.speedByte, 0, 0x23, 2, 0, std::uint8_t(in.testWrite ? 0x03 : 0x01)}));
        WriteParameters out{};
        ASSERT_EQ(d->getWriteParameters(0, &out), 0);
        EXPECT_EQ(out.speedCode, c.readBack) << c.speedCode;
        EXPECT_EQ(out.testWrite, in.testWrite);
        EXPECT_EQ(out.blockLength, 2352);
        EXPECT_EQ(out.pauseSeconds, 2);
    }
    EXPECT_EQ(d->getDefaultSpeed(), 2u);

    // A refused read is the result, and nothing is selected.
    bus.clearLog();
    failWith(0x1A, 5, 0x24, 1);
    WriteParameters in{};
    EXPECT_NE(d->setWriteParameters(&in, 0), 0);
    EXPECT_TRUE(indicesOf(0x15).empty());
}

TEST_F(Panasonic, FixationWaitsOnlyAfterAnAcceptedCommandAndAudioIsReadBy0xD4)
{
    Dev_Panasonic* d = attachPanasonic();
    failWith(0xE3, 5, 0x2C, 1);
    failWith(0x00, 2, 0x04, 100);
    EXPECT_NE(d->fixation(1, 0, 1, 1), 0);
    EXPECT_EQ(FakeTime::slept(), 0u) << "a refused fixation is not waited for";
    const auto e3 = entries(0xE3);
    ASSERT_EQ(e3.size(), 1u);
    EXPECT_EQ(e3[0].cdbBytes(), (Bytes{0xE3, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
    bus.clearFaults();

    failWith(0x00, 2, 0x04, 3);
    EXPECT_EQ(d->fixation(1, 0, 0, 1), 0);
    EXPECT_EQ(entries(0xE3).back().cdb[8], 0);
    EXPECT_EQ(FakeTime::slept(), 3u * 20000) << "polled every 20 s until ready";
    bus.clearFaults();

    failWith(0xD4, 1, 0x17, 1);
    EXPECT_EQ(d->readCdda(300, 2, 0), 0);
    const auto d4 = entries(0xD4);
    ASSERT_EQ(d4.size(), 1u);
    EXPECT_EQ(d4[0].cdbBytes(), (Bytes{0xD4, 0, 0, 0, 0x01, 0x2C, 0, 0, 0, 2, 0, 0}));
    failWith(0xD4, 3, 0x11, 1);
    EXPECT_NE(d->readCdda(300, 2, 0), 0);
}

} // namespace
