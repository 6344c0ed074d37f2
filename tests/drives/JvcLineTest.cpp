// The JVC 2010 line and the TEAC recorders against a virtual drive of their command set:
// limits and subcodes before every piece of a track, the continuation flag, the 470 s before
// a track is closed, the TOC items of the fixation and the disc-at-once description; the
// 2010's CD-DA read and block counts, the TEAC recorders' track close and the 2020's pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "drives/Dev_JVC2010.h"
#include "drives/Dev_JVC2020.h"
#include "drives/Dev_TEAC.h"
#include "drives/Dev_TEAC55S.h"
#include "tests/drives/VendorRecorderFixture.h"

namespace {

using namespace vendortest;

class JvcLine : public VendorRecorder {};

TEST_F(JvcLine, DataTrackAtOnceFromLimitsToFixation)
{
    Dev_JVC2010* d = attach<Dev_JVC2010>(vendorScenario("jvc"));
    ASSERT_EQ(d->writeTrack(0, 1, 1, 0, 0, 1000, 0, 0, 0), 0) << d->getErrorText();
    const auto limits = entries(0xB3);
    ASSERT_EQ(limits.size(), 3u);
    EXPECT_EQ(limits[0].cdbBytes(), (Bytes{0xB3, 0, 0xFF, 0xFF, 0xFF, 0x6A, 0, 0, 0, 0x96, 0, 0}));
    EXPECT_EQ(limits[1].cdbBytes(), (Bytes{0xB3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(limits[2].cdbBytes(), (Bytes{0xB3, 0, 0, 0, 0, 1, 0, 0, 0x03, 0xE9, 0, 0}));
    const auto subcodes = indicesOf(0xC2);
    ASSERT_EQ(subcodes.size(), 3u);
    EXPECT_EQ(bus.logDataOut(subcodes[0]), (Bytes{0x01, 0x41, 0x01, 0x00}));
    EXPECT_EQ(bus.logDataOut(subcodes[2]), (Bytes{0x00, 0x41, 0x01, 0x01}));

    const auto pregap = entries(0x2A);
    ASSERT_EQ(pregap.size(), 29u);
    for (std::size_t k = 0; k < pregap.size(); ++k) {
        EXPECT_EQ(lbaOf(pregap[k]), -145 + 5 * std::int32_t(k));
        EXPECT_EQ(pregap[k].dataOutLength, 5u * 2048);
        EXPECT_EQ(pregap[k].cdb[9], 0x80);
    }

    bus.clearLog();
    std::memset(d->getTransferBuffer(), 0x5A, 25 * 2048);
    for (std::uint32_t at = 0; at < 1000; at += 25)
        ASSERT_EQ(d->writeBlocks(at, 25, 0, 2048), 0) << at << d->getErrorText();
    const auto writes = entries(0x2A);
    ASSERT_EQ(writes.size(), 40u);
    for (std::size_t k = 0; k + 1 < writes.size(); ++k)
        EXPECT_EQ(writes[k].cdb[9], 0x80) << k;
    EXPECT_EQ(writes.back().cdb[9], 0) << "the write that ends the track";

    bus.clearLog();
    FakeTime::sleeps().clear();
    const std::int64_t before = FakeTime::micros();
    EXPECT_EQ(d->closeTrack(0, 0, 1, 0, 0, 0), 0) << d->getErrorText();
    EXPECT_EQ(FakeTime::micros() - before, 470000000);
    ASSERT_EQ(bus.logCount(), 1);
    EXPECT_EQ(bus.lastEntry().cdbBytes(), (Bytes{0xE1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(d->keptAddress(), 1152u);
    EXPECT_EQ(d->getNextWritableAddress(0, 0, 0, 0), 1152);

    bus.clearLog();
    EXPECT_EQ(d->fixation(0, 0, 0, 1), 0) << d->getErrorText();
    const auto items = indicesOf(0xC2);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(bus.logEntry(items[0]).cdb[8], 23);
    EXPECT_EQ(bus.logDataOut(items[0]), (Bytes{0, 0, 0, 0x41, 0x01, 0x00, 0x02, 0x00, 0x41, 0xA0, 0x01, 0, 0, 0x41, 0xA1,
                                              0x01, 0, 0, 0x41, 0xA2, 0x00, 0x15, 0x27}));
    const auto fix = entries(0xE3);
    ASSERT_EQ(fix.size(), 1u);
    EXPECT_EQ(fix[0].cdbLength, 12);
    EXPECT_EQ(fix[0].cdb[5], 0x80);
    EXPECT_EQ(d->trackCount(), 0);

    // With the third argument set, byte 5 is 0.
    // An audio track's pregap: 150 blocks of 2352 bytes from 150 before the track.
    Dev_JVC2010* e = attach<Dev_JVC2010>(vendorScenario("jvc"));
    ASSERT_EQ(e->writeTrack(4, 0, 1, 0, 0, 300, 0, 0, 0), 0) << e->getErrorText();
    const auto audioPregap = entries(0x2A);
    ASSERT_EQ(audioPregap.size(), 30u);
    for (std::size_t k = 0; k < audioPregap.size(); ++k) {
        EXPECT_EQ(lbaOf(audioPregap[k]), -150 + 5 * std::int32_t(k));
        EXPECT_EQ(audioPregap[k].dataOutLength, 5u * 2352);
    }
    bus.clearLog();
    e->fixation(0, 0, 1, 1);
    ASSERT_EQ(entries(0xE3).size(), 1u);
    EXPECT_EQ(entries(0xE3)[0].cdb[5], 0);
}

// The lead-in's A1 item names the last track in BCD as every other item does, and the item
// list's length, 5 N + 18, outgrows one byte from 48 tracks on: the whole length goes into
// bytes 7-8, as in the disc-at-once list, so the drive takes every item it is sent.
TEST_F(JvcLine, FixationSendsTheLastTrackInBcdAndTheWholeItemLength)
{
    for (int n : {1, 10, 48}) {
        Dev_JVC2010* d = attach<Dev_JVC2010>(vendorScenario("jvc"));
        // Tracks of four blocks, each pregap right behind the track before.
        for (int t = 0; t < n; ++t) {
            ASSERT_EQ(d->writeTrack(4, 0, std::uint8_t(t + 1), 0, 0, 4, 154 * t, 0, 0), 0) << t << d->getErrorText();
            ASSERT_EQ(d->writeBlocks(std::uint32_t(154 * t), 4, 1, 2352), 0) << t << d->getErrorText();
        }
        bus.clearLog();
        keepDataOut(1024);
        ASSERT_EQ(d->fixation(0, 0, 0, std::uint8_t(n)), 0) << d->getErrorText();
        const auto items = indicesOf(0xC2);
        ASSERT_EQ(items.size(), 1u);
        const auto& c2 = bus.logEntry(items[0]);
        const int length = 5 * n + 18;
        EXPECT_EQ(c2.cdb[7] << 8 | c2.cdb[8], length) << n;
        const Bytes sent = dataOut(items[0], length);
        ASSERT_EQ(sent.size(), std::size_t(length)) << n;
        const std::uint8_t bcd = std::uint8_t(n / 10 << 4 | n % 10);
        const std::size_t a0 = 3 + 5 * std::size_t(n), a1 = a0 + 5;
        EXPECT_EQ(Bytes(sent.begin() + a0, sent.begin() + a0 + 3), (Bytes{0x01, 0xA0, 0x01})) << n;
        EXPECT_EQ(Bytes(sent.begin() + a1, sent.begin() + a1 + 3), (Bytes{0x01, 0xA1, bcd})) << n;
        EXPECT_EQ(sent[3 + 5 * std::size_t(n - 1) + 1], bcd) << "the last track's own item";
    }
}

TEST_F(JvcLine, DiscAtOnceFirstTrackAlwaysGetsTheFullPregapLimits)
{
    Dev_JVC2010* d = attach<Dev_JVC2010>(vendorScenario("jvc"));
    TrackList tracks;
    tracks.append(daoTrack(1, 15, 0, 1000, 0));
    tracks.append(daoTrack(2, 15, 1150, 500, 150));
    ASSERT_TRUE(d->prepareDao(&tracks, 0)) << d->getErrorText();
    const auto limits = entries(0xB3);
    ASSERT_EQ(limits.size(), 5u);
    EXPECT_EQ(limits[0].cdbBytes(), (Bytes{0xB3, 0, 0xFF, 0xFF, 0xFF, 0x6A, 0, 0, 0, 0x96, 0, 0}));
    EXPECT_EQ(Bytes(limits[2].cdb + 2, limits[2].cdb + 10), (Bytes{0, 0, 0x03, 0xE8, 0, 0, 0, 0x96}));
    EXPECT_EQ(Bytes(limits[4].cdb + 2, limits[4].cdb + 10), (Bytes{0, 0, 0x06, 0x72, 0, 0, 0, 0xA0}));
    const auto items = entries(0xC2);
    EXPECT_EQ(items.back().cdb[7] << 8 | items.back().cdb[8], 28) << "5 N + 18 in bytes 7-8";
    const auto pregap = entries(0x2A);
    ASSERT_EQ(pregap.size(), 15u);
    EXPECT_EQ(lbaOf(pregap[0]), -150);
    EXPECT_EQ(entries(0x15).size(), 3u) << "write parameters, and the block descriptor before and after";
    EXPECT_EQ(entries(0xE6)[0].cdbBytes(), (Bytes{0xE6, 0, 0xFF, 0xFF, 0xFF, 0xFB, 0, 0x05, 0x22, 0xD8, 0, 0}));

    // The program area, then the post-gap after the last track's last block.
    auto writeProgramArea = [&](Dev_JVC2010* on) {
        for (std::uint32_t at = 0; at < 1650; at += 25) {
            std::memset(on->getTransferBuffer(), 0, 25 * 2352);
            ASSERT_EQ(on->writeBlocks(at, 25, 0, 2352), 0) << at << on->getErrorText();
        }
    };
    writeProgramArea(d);
    bus.clearLog();
    std::memset(d->getTransferBuffer(), 0, 5 * 2352);
    ASSERT_TRUE(d->endDao(&tracks));
    const auto post = entries(0x2A);
    ASSERT_EQ(post.size(), 30u);
    EXPECT_EQ(lbaOf(post[0]), 1650);
    EXPECT_EQ(post.back().cdb[9], 0);
    EXPECT_EQ(d->keptAddress(), 1800u);

    // A close the drive refuses leaves the disc open: the disc at once has failed.
    Dev_JVC2010* e = attach<Dev_JVC2010>(vendorScenario("jvc"));
    ASSERT_TRUE(e->prepareDao(&tracks, 0)) << e->getErrorText();
    writeProgramArea(e);
    failWith(0xE1, 3, 0x0C, 1);
    EXPECT_FALSE(e->endDao(&tracks));
    EXPECT_NE(e->lastStatus(), 0);
}

TEST_F(JvcLine, Teac55sSelectsSpeedAndTestWriteApartAndMarksOnlyTheLastWrite)
{
    Dev_TEAC55S* d = attach<Dev_TEAC55S>(vendorScenario("teac"));
    WriteParameters p{};
    ASSERT_EQ(d->getWriteParameters(0, &p), 0) << d->getErrorText();
    p.blockLength = 2048;
    p.testWrite = 1;
    p.speedCode = 2;
    bus.clearLog();
    ASSERT_EQ(d->setWriteParameters(&p, 0), 0) << d->getErrorText();
    const auto selects = indicesOf(0x15);
    ASSERT_EQ(selects.size(), 2u);
    const Bytes speed = bus.logDataOut(selects[0]), test = bus.logDataOut(selects[1]);
    ASSERT_EQ(speed.size(), 16u);
    ASSERT_EQ(test.size(), 15u);
    EXPECT_EQ(Bytes(speed.begin() + 12, speed.end()), (Bytes{0x31, 2, 0xFF, 0}));
    EXPECT_EQ(Bytes(test.begin() + 12, test.end()), (Bytes{0x21, 1, 1}));
    WriteParameters back{};
    ASSERT_EQ(d->getWriteParameters(0, &back), 0);
    EXPECT_EQ(back.testWrite, 1);

    ASSERT_EQ(d->writeTrack(0, 1, 1, 0, 0, 100, 0, 0, 0), 0) << d->getErrorText();
    EXPECT_EQ(entries(0xEC).size(), 2u);
    for (std::uint32_t at = 0; at < 75; at += 25)
        ASSERT_EQ(d->writeBlocks(at, 25, 0, 2048), 0) << d->getErrorText();
    bus.clearLog();
    ASSERT_EQ(d->writeBlocks(75, 25, 0, 2048), 0) << d->getErrorText();
    EXPECT_EQ(bus.lastEntry().cdb[9], 0x80) << "the track's end does not clear the flag";
    ASSERT_EQ(d->writeBlocks(100, 0, 1, 2048), 0);
    EXPECT_EQ(bus.lastEntry().cdb[9], 0);
}

// CD-DA by the vendor read of 12 bytes, 2352 or 2368 bytes a block; a recovered error or the
// drive's own D7 counts as read; more than the transfer buffer goes nowhere.
TEST_F(JvcLine, Jvc2010ReadsCddaByItsVendorReadAndTakesItsRecoveredErrors)
{
    Dev_JVC2010* d = attach<Dev_JVC2010>(vendorScenario("jvc", "Status=complete\nTracks=1\n[Adapter0.Target0.Track1]\n"
                                                                "Start=0\nSize=300\nType=audio\nBlockSize=2352\n"));
    struct Case {
        std::uint32_t subchannel;
        std::uint32_t bytes;
    };
    for (const Case& c : {Case{0, 2352}, Case{1, 2368}}) {
        bus.clearLog();
        ASSERT_EQ(d->readCdda(0x0102, 3, c.subchannel), 0) << d->getErrorText();
        EXPECT_EQ(bus.lastEntry().cdbBytes(), (Bytes{0xD8, 0, 0, 0, 0x01, 0x02, 0, 0, 0, 3, 0, 0}));
        EXPECT_EQ(bus.lastEntry().transferred, 3 * c.bytes);
    }
    struct Sense {
        std::uint8_t key, asc;
        bool read;
    };
    for (const Sense& f : {Sense{1, 0x17, true}, Sense{3, 0xD7, true}, Sense{3, 0x11, false}}) {
        failWith(0xD8, f.key, f.asc, 1);
        EXPECT_EQ(d->readCdda(0, 1, 0) == 0, f.read) << int(f.key) << "/" << int(f.asc);
    }
    bus.clearLog();
    EXPECT_NE(d->readCdda(0, 1000, 0), 0);
    EXPECT_EQ(bus.logCount(), 0) << "no command for more than the buffer holds";
}

// The free blocks are the vendor capacity (READ CAPACITY with 80h in its control byte) less the
// next writable address, none above 400,000 blocks; the most blocks add the plain READ
// CAPACITY's answer to the vendor one.
TEST_F(JvcLine, Jvc2010CountsFreeAndMostBlocksFromTheVendorCapacity)
{
    Dev_JVC2010* d = attach<Dev_JVC2010>(vendorScenario("jvc"));
    // A blank disc has no TOC entry to take the address from: it counts from block 0.
    const std::int32_t next = std::max(d->getNextWritableAddress(0, 0, 0, 0), 0);
    struct Case {
        std::uint32_t capacity;
        std::int32_t free;
    };
    auto capacity = [](std::uint32_t blocks) {
        return Bytes{std::uint8_t(blocks >> 24), std::uint8_t(blocks >> 16), std::uint8_t(blocks >> 8),
                     std::uint8_t(blocks), 0, 0, 8, 0};
    };
    for (const Case& c : {Case{359849, 359849 - next}, Case{400000, 400000 - next}, Case{400001, 0}}) {
        answer(0x25, capacity(c.capacity));
        bus.clearLog();
        EXPECT_EQ(d->getFreeBlocks(), c.free) << c.capacity;
        EXPECT_EQ(bus.lastEntry().cdbBytes(), (Bytes{0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}));
        bus.clearLog();
        EXPECT_EQ(d->getMaxBlocks(), 2 * c.capacity) << "both reads give the answer here";
        const auto reads = entries(0x25);
        ASSERT_EQ(reads.size(), 2u);
        EXPECT_EQ(reads[0].cdb[9], 0x80);
        EXPECT_EQ(reads[1].cdb[9], 0);
    }
    // Behind a closed track the free blocks count from where the next track may start: after
    // its 300 blocks, two run-out blocks and the next pregap.
    ASSERT_EQ(d->writeTrack(0, 1, 1, 0, 0, 300, 0, 0, 0), 0) << d->getErrorText();
    ASSERT_EQ(d->closeTrack(0, 0, 1, 0, 0, 0), 0) << d->getErrorText();
    ASSERT_EQ(d->getNextWritableAddress(0, 0, 0, 0), 452);
    answer(0x25, capacity(359849));
    EXPECT_EQ(d->getFreeBlocks(), 359849 - 452);
    bus.setReply(0, 0, 0x25, nullptr, -1);
    failWith(0x25, 5, 0x24, 1);
    EXPECT_EQ(d->getFreeBlocks(), 0);
}

// Closing a track: the TEAC closes it (E1), clears the vendor flag (E4 with 80h) and reads its
// pages; the 55S first writes two cleared blocks at the address as the track's last write. Both then stand after
// the track.
TEST_F(JvcLine, TeacRecordersCloseATrackAndStandAfterIt)
{
    Dev_TEAC* teac = attach<Dev_TEAC>(vendorScenario("teac"));
    ASSERT_EQ(teac->writeTrack(0, 1, 1, 0, 0, 100, 0, 0, 0), 0) << teac->getErrorText();
    bus.clearLog();
    ASSERT_EQ(teac->closeTrack(0, 0, 1, 0, 0, 0), 0) << teac->getErrorText();
    const auto closing = entries();
    ASSERT_GE(closing.size(), 3u);
    EXPECT_EQ(closing[0].cdbBytes(), (Bytes{0xE1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(closing[1].opcode, 0xE4);
    EXPECT_EQ(closing[1].cdbLength, 12);
    EXPECT_EQ(closing[1].cdb[5], 0x80);
    EXPECT_EQ(closing[2].opcode, 0x1A) << "the pages read after the close";
    EXPECT_EQ(teac->keptAddress(), 252u) << "after the track, its two run-out blocks and the next pregap";
    failWith(0xE1, 3, 0x0C, 1);
    bus.clearLog();
    EXPECT_NE(teac->closeTrack(0, 0, 1, 0, 0, 0), 0);
    EXPECT_TRUE(entries(0xE4).empty()) << "a close that failed goes no further";

    Dev_TEAC55S* s = attach<Dev_TEAC55S>(vendorScenario("teac"));
    ASSERT_EQ(s->writeTrack(4, 0, 1, 0, 0, 100, 0, 0, 0), 0) << s->getErrorText();
    std::memset(s->getTransferBuffer(), 0x11, 25 * 2352);
    for (std::uint32_t at = 0; at < 100; at += 25)
        ASSERT_EQ(s->writeBlocks(at, 25, 0, 2352), 0) << at << s->getErrorText();
    bus.clearLog();
    ASSERT_EQ(s->closeTrack(0, 0, 1, 100, 0, 0), 0) << s->getErrorText();
    const auto writes = entries(0x2A);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(lbaOf(writes[0]), 100);
    EXPECT_EQ(count10(writes[0]), 2u);
    EXPECT_EQ(writes[0].dataOutLength, 2u * 2352);
    EXPECT_EQ(writes[0].cdb[9], 0) << "marked as the track's last write";
    const Bytes runOut = bus.logDataOut(indicesOf(0x2A)[0]);
    EXPECT_EQ(std::count(runOut.begin(), runOut.end(), 0), std::ptrdiff_t(runOut.size())) << "cleared blocks";
    EXPECT_EQ(bus.lastEntry().cdbBytes(), (Bytes{0xE1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s->keptAddress(), 252u) << "after the audio track, its run-out and the next pregap";
}

// The JVC 2020 sends its own three pages: test write in page 21h, the medium flag in 22h and the
// speed in 31h, where 2x asks for 1x when the drive reports its own speed as 2.
TEST_F(JvcLine, Jvc2020SendsTestWriteMediumFlagAndSpeedInItsOwnPages)
{
    Dev_JVC2020* d = attach<Dev_JVC2020>(vendorScenario("jvc"));
    struct Case {
        std::int16_t speed;
        std::uint8_t testWrite;
        std::int16_t medium;
        std::uint8_t sentSpeed;
    };
    for (const Case& c : {Case{0, 1, 1, 0}, Case{1, 0, 0, 1}, Case{6, 0, 0, 2}}) {
        WriteParameters p{};
        p.blockLength = 2048;
        p.trackMode = 1;
        p.speedCode = c.speed;
        p.testWrite = c.testWrite;
        p.mediumFlags[0] = c.medium;
        bus.clearLog();
        ASSERT_EQ(d->setWriteParameters(&p, 0), 0) << d->getErrorText();
        const auto selects = indicesOf(0x15);
        ASSERT_EQ(selects.size(), 1u);
        EXPECT_EQ(bus.logEntry(selects[0]).cdbBytes(), (Bytes{0x15, 0x10, 0, 0, 28, 0}));
        const Bytes list = bus.logDataOut(selects[0]);
        ASSERT_EQ(list.size(), 28u);
        EXPECT_EQ(list[4], 0x01) << "the density of 2048-byte mode-1 blocks";
        EXPECT_EQ(Bytes(list.begin() + 9, list.begin() + 12), (Bytes{0x00, 0x08, 0x00}));
        EXPECT_EQ(Bytes(list.begin() + 12, list.begin() + 14), (Bytes{0x21, 1}));
        EXPECT_EQ(list[14] & 3, c.testWrite ? 3 : 0) << c.speed;
        EXPECT_EQ(Bytes(list.begin() + 15, list.begin() + 17), (Bytes{0x22, 7}));
        EXPECT_EQ(list[19], c.medium ? 2 : 0);
        EXPECT_EQ(Bytes(list.begin() + 24, list.begin() + 26), (Bytes{0x31, 2}));
        EXPECT_EQ(list[26], c.sentSpeed) << c.speed;
        EXPECT_EQ(list[27], 0);
    }
}

} // namespace
