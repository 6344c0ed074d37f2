// The Sony 924 line against a virtual drive of its command set: the 152-byte parameters,
// 0xF5, data by byte count, the 948S's counter and test flag shared by all its objects, and the
// 926's speed mapping.
#include <gtest/gtest.h>

#include <cstring>

#include "drives/Dev_Sony924.h"
#include "drives/Dev_Sony926.h"
#include "drives/Dev_Sony948S.h"
#include "tests/drives/VendorRecorderFixture.h"

namespace {

using namespace vendortest;

class SonyLine : public VendorRecorder {};

TEST_F(SonyLine, TrackStartsWithTwoSelectsAndDataGoesByByteCount)
{
    Dev_Sony924* d = attach<Dev_Sony924>(vendorScenario("sony"));
    ASSERT_EQ(d->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0), 0) << d->getErrorText();
    const auto selects = entries(0x15);
    ASSERT_EQ(selects.size(), 2u);
    for (const auto& s : selects) {
        EXPECT_EQ(s.cdbBytes(), (Bytes{0x15, 0x10, 0, 0, 152, 0}));
        EXPECT_EQ(s.dataOutLength, 152u);
    }
    EXPECT_EQ(bus.lastEntry().cdbBytes(), (Bytes{0xF5, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
    WriteParameters p{};
    ASSERT_EQ(d->getWriteParameters(0, &p), 0);
    EXPECT_EQ(p.blockLength, 2048);
    EXPECT_EQ(p.vendorBytes[12], 16) << "mode 1";

    bus.clearLog();
    std::memset(d->getTransferBuffer(), 0x21, 10 * 2048);
    ASSERT_EQ(d->writeBlocks(0, 10, 0, 2048), 0) << d->getErrorText();
    EXPECT_EQ(bus.lastEntry().cdbBytes(), (Bytes{0xE1, 0x00, 0x50, 0x00, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bus.lastEntry().dataOutLength, 20480u);
    EXPECT_EQ(d->closeTrack(0, 0, 1, 0, 0, 0), 0);
    EXPECT_EQ(bus.lastEntry().cdbBytes(), (Bytes{0xF0, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
    // Capacity of page 0x22 (79:59:74) less the next writable address of the parameters.
    EXPECT_EQ(d->getFreeBlocks(), 359849);
}

TEST_F(SonyLine, Sony948sTestWriteClosesNothingAndObjectsShareTheCounter)
{
    Dev_Sony948S* a = attach<Dev_Sony948S>(vendorScenario("sony"));
    auto second = std::make_unique<Dev_Sony948S>(&orbx::scsiManager());
    ASSERT_TRUE(second->attach(0, 0, 0));
    WriteParameters p{};
    ASSERT_EQ(a->getWriteParameters(0, &p), 0);
    p.testWrite = 1;
    ASSERT_EQ(a->setWriteParameters(&p, 0), 0) << a->getErrorText();
    EXPECT_EQ(Dev_Sony948S::testWriteFlag(), 1);
    bus.clearLog();
    ASSERT_EQ(a->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(bus.logEntry(0).cdbBytes(), (Bytes{0x01, 0, 0, 0, 0, 0}));
    ASSERT_EQ(a->writeBlocks(0, 2, 0, 2048), 0);
    EXPECT_EQ(a->closeTrack(0, 0, 1, 0, 0, 0), 0);
    EXPECT_EQ(a->fixation(1, 0, 0, 1), 0);
    EXPECT_TRUE(entries(0xF0).empty());
    EXPECT_TRUE(entries(0xF1).empty());
    bool long10 = false;
    for (const auto& e : entries(0x01))
        long10 = long10 || e.cdbLength == 10;
    EXPECT_TRUE(long10) << "the REZERO bytes went out as a 10-byte command too";

    p.testWrite = 0;
    ASSERT_EQ(a->setWriteParameters(&p, 0), 0);
    ASSERT_EQ(a->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(bus.lastEntry().cdb[5], 1);
    EXPECT_EQ(a->closeTrack(0, 0, 1, 0, 0, 0), 0);
    EXPECT_EQ(Dev_Sony948S::trackCounter(), 2);
    bus.clearLog();
    ASSERT_EQ(second->writeTrack(0, 1, 2, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(bus.lastEntry().cdb[5], 2) << "the other object's count";
}

// The free blocks are page 0x22's capacity (minute, second, frame in its bytes 25-27) less the
// next writable address of the parameters (bytes 124-127), none above 400,000 blocks and never
// fewer than none.
TEST_F(SonyLine, FreeBlocksAreTheCapacityLessTheNextWritableAddress)
{
    Dev_Sony924* d = attach<Dev_Sony924>(vendorScenario("sony"));
    struct Case {
        std::uint8_t m, s, f;
        std::int32_t free;
    };
    for (const Case& c : {Case{79, 59, 74, 359849 - 1000}, Case{88, 55, 25, 400000 - 1000}, Case{88, 55, 26, 0},
                          Case{0, 15, 0, 0}}) {
        // One reply for both reads: the all-pages one and page 0x22.
        Bytes reply(152, 0);
        reply[25] = c.m;
        reply[26] = c.s;
        reply[27] = c.f;
        reply[126] = 0x03;
        reply[127] = 0xE8;
        answer(0x1A, reply);
        EXPECT_EQ(d->getFreeBlocks(), c.free) << int(c.m) << ":" << int(c.s) << ":" << int(c.f);
    }
}

// A track close or a fixation that the drive refuses leaves the disc unfinished: the write
// has failed. A test write of the 948S closes nothing, so nothing of it can be refused.
TEST_F(SonyLine, ARefusedCloseOrFixationIsAFailedWrite)
{
    Dev_Sony924* d = attach<Dev_Sony924>(vendorScenario("sony"));
    for (int waitReady : {0, 1}) {
        EXPECT_EQ(d->fixation(std::uint8_t(waitReady), 0, 0, 1), 0) << d->getErrorText();
        failWith(0xF1, 3, 0x0C, 1);
        EXPECT_NE(d->fixation(std::uint8_t(waitReady), 0, 0, 1), 0) << "wait " << waitReady;
    }

    Dev_Sony948S* s = attach<Dev_Sony948S>(vendorScenario("sony"));
    WriteParameters p{};
    ASSERT_EQ(s->getWriteParameters(0, &p), 0);
    for (std::uint8_t testWrite : {0, 1}) {
        p.testWrite = testWrite;
        ASSERT_EQ(s->setWriteParameters(&p, 0), 0) << s->getErrorText();
        ASSERT_EQ(s->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0), 0) << s->getErrorText();
        failWith(0xF0, 3, 0x0C, 1);
        failWith(0x01, 3, 0x0C, 1);
        if (testWrite)
            EXPECT_EQ(s->closeTrack(0, 0, 1, 0, 0, 0), 0);
        else
            EXPECT_NE(s->closeTrack(0, 0, 1, 0, 0, 0), 0);
        bus.clearFaults();
    }
}

// The 926 maps its speeds onto byte 150 of its parameters (0, 1, 3 and FFh for the highest),
// sets the test write bit and sends its block descriptor's length and the block length.
TEST_F(SonyLine, Sony926MapsItsSpeedsAndTestWriteIntoItsParameters)
{
    Dev_Sony926* d = attach<Dev_Sony926>(vendorScenario("sony"));
    struct Case {
        std::int16_t speed;
        std::uint8_t sent;
        std::uint8_t testWrite;
    };
    for (const Case& c : {Case{0, 0x00, 1}, Case{1, 0x01, 0}, Case{2, 0x03, 1}, Case{6, 0xFF, 0}}) {
        WriteParameters p{};
        ASSERT_EQ(d->getWriteParameters(0, &p), 0) << d->getErrorText();
        p.blockLength = 2352;
        p.speedCode = c.speed;
        p.testWrite = c.testWrite;
        bus.clearLog();
        ASSERT_EQ(d->setWriteParameters(&p, 0), 0) << d->getErrorText();
        const auto selects = indicesOf(0x15);
        ASSERT_EQ(selects.size(), 1u);
        const Bytes list = bus.logDataOut(selects[0]);
        ASSERT_EQ(list.size(), 152u);
        EXPECT_EQ(list[150], c.sent) << "speed " << c.speed;
        EXPECT_EQ(list[75] & 0x02, c.testWrite ? 0x02 : 0) << "speed " << c.speed;
        EXPECT_EQ(list[3], 8);
        EXPECT_EQ(Bytes(list.begin() + 9, list.begin() + 12), (Bytes{0x00, 0x09, 0x30}));
    }
}

} // namespace
