// The Delta and Philips 3600 line against a virtual drive of its command set: the raw disc at
// once with the host's lead-in, pregap, sub-channel, post-gap and lead-out, the cue-sheet
// method, and the forms of closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "device/DeviceConversions.h"
#include "device/SectorCodes.h"
#include "drives/Dev_Delta.h"
#include "drives/Dev_HP3200.h"
#include "drives/Dev_Mitsumi4804USB.h"
#include "drives/Dev_Philips3600.h"
#include "drives/Dev_Waitec_Shuttle.h"
#include "tests/drives/VendorRecorderFixture.h"

namespace {

using namespace vendortest;

class PhilipsLine : public VendorRecorder {
protected:
    // One byte of the sub-channel kept for the block at lba; -1 when none was kept.
    int byteOf(std::int32_t lba, int i)
    {
        const Bytes q = subChannel(lba);
        return q.empty() ? -1 : q[std::size_t(i)];
    }
    // Bytes from to to of the sub-channel kept for the block at lba.
    Bytes part(std::int32_t lba, int from, int to)
    {
        const Bytes q = subChannel(lba);
        return q.size() >= std::size_t(to) ? Bytes(q.begin() + from, q.begin() + to) : Bytes{};
    }
    // READ DISC INFORMATION with the last session's lead-in starting at m:s:f.
    void leadInAt(std::uint8_t m, std::uint8_t s, std::uint8_t f)
    {
        Bytes info(34, 0);
        info[1] = 32;
        info[17] = m, info[18] = s, info[19] = f;
        answer(0x51, info);
    }
    static TrackList oneTrack()
    {
        TrackList list;
        list.append(daoTrack(1, 1, 0, 1000, 150));
        return list;
    }
    // A track-at-once track of ten blocks, so that there is a session to close.
    static void writeSomething(ScsiDevice* d)
    {
        ASSERT_EQ(d->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0), 0) << d->getErrorText();
        std::memset(d->getTransferBuffer(), 0x11, 10 * 2048);
        ASSERT_EQ(d->writeBlocks(0, 10, 0, 2048), 0) << d->getErrorText();
    }
    static WriteParameters params(bool test)
    {
        WriteParameters p{};
        p.speedCode = 1;
        p.blockLength = 2352;
        p.testWrite = test;
        return p;
    }
    // count blocks of 2352 bytes into the transfer buffer, block k holding its address in every byte.
    static void fill(ScsiDevice* d, std::int32_t lba, std::int32_t count)
    {
        for (std::int32_t k = 0; k < count; ++k)
            std::memset(d->getTransferBuffer() + std::size_t(k) * 2352, static_cast<int>((lba + k) & 0xFF), 2352);
    }
};

TEST_F(PhilipsLine, RawDiscAtOnceWritesLeadInPregapSubChannelPostGapAndLeadOut)
{
    Dev_Philips3600* d = attach<Dev_Philips3600>(vendorScenario("philips"));
    leadInAt(97, 27, 0);
    const WriteParameters p = params(false);
    ASSERT_EQ(d->setWriteParameters(&p, 0), 0) << d->getErrorText();
    bus.clearLog();
    TrackList tracks = oneTrack();
    ASSERT_TRUE(d->prepareDao(&tracks, 0)) << d->getErrorText();

    const auto selects = indicesOf(0x55);
    ASSERT_EQ(selects.size(), 1u);
    const Bytes page = bus.logDataOut(selects[0]);
    EXPECT_EQ(Bytes(page.begin() + 10, page.begin() + 13), (Bytes{0x03, 0x00, 0x01}));
    EXPECT_EQ(FakeTime::sleeps(), std::vector<std::uint32_t>{10000});

    std::vector<devtest::LogEntry> leadIn, pregap;
    for (const auto& e : entries(0x2A))
        (lbaOf(e) < -150 ? leadIn : pregap).push_back(e);
    ASSERT_EQ(leadIn.size(), 765u);
    for (std::size_t i = 0; i < leadIn.size(); ++i) {
        EXPECT_EQ(lbaOf(leadIn[i]), -11625 + 15 * std::int32_t(i));
        EXPECT_EQ(count10(leadIn[i]), 15u);
        EXPECT_EQ(leadIn[i].dataOutLength, 15u * 2368);
    }
    EXPECT_EQ(part(-11625, 0, 10),
              (Bytes{0x41, 0x00, 0x01, 0x97, 0x27, 0x00, 0x00, 0x00, 0x02, 0x00}));
    EXPECT_EQ(part(-11622, 0, 10),
              (Bytes{0x41, 0x00, 0xA0, 0x97, 0x27, 0x03, 0x00, 0x01, 0x00, 0x00}));
    // A1 with the last track, A2 with the lead-out, then the first item again.
    EXPECT_EQ(byteOf(-11619, 2), 0xA1);
    EXPECT_EQ(byteOf(-11619, 7), 0x01);
    EXPECT_EQ(part(-11616, 7, 10), (Bytes{0x00, 0x15, 0x25}));
    EXPECT_EQ(byteOf(-11613, 2), 0x01);

    ASSERT_EQ(pregap.size(), 30u);
    EXPECT_EQ(lbaOf(pregap[0]), -150);
    EXPECT_EQ(count10(pregap[0]), 5u);
    const Bytes q = subChannel(-150);
    ASSERT_EQ(q.size(), 16u);
    EXPECT_EQ(Bytes(q.begin(), q.begin() + 10), (Bytes{0x41, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(q[15], 0x80);
    EXPECT_EQ(byteOf(-1, 5), 0x01) << "one block before the track";

    // The program area: Q from the track list, calls of more than 27 blocks split.
    bus.clearLog();
    fill(d, 0, 10);
    ASSERT_EQ(d->writeBlocks(0, 10, 0, 2352), 0) << d->getErrorText();
    for (std::uint8_t k = 0; k < 10; ++k) {
        const Bytes b = subChannel(k);
        ASSERT_EQ(b.size(), 16u);
        EXPECT_EQ(Bytes(b.begin(), b.begin() + 10), (Bytes{0x41, 0x01, 0x01, 0x00, 0x00, k, 0x00, 0x00, 0x02, k})) << int(k);
        EXPECT_EQ(b[15], 0);
    }
    for (std::int32_t at = 10; at < 1000; at += 66) {
        const std::int32_t n = std::min(66, 1000 - at);
        fill(d, at, n);
        ASSERT_EQ(d->writeBlocks(static_cast<std::uint32_t>(at), n, 0, 2352), 0) << at << " " << d->getErrorText();
    }
    for (const auto& e : entries(0x2A))
        EXPECT_LE(count10(e), 27u);
    EXPECT_EQ(part(999, 3, 6), (Bytes{0x00, 0x13, 0x24}));

    bus.clearLog();
    ASSERT_TRUE(d->endDao(&tracks)) << d->getErrorText();
    const auto writes = entries(0x2A);
    ASSERT_EQ(writes.size(), 15u + 675u);
    EXPECT_EQ(lbaOf(writes[0]), 1000);
    EXPECT_EQ(lbaOf(writes[15]), 1150);
    EXPECT_EQ(writes[0].dataOutLength, 10u * 2368);
    EXPECT_EQ(byteOf(1000, 1), 0x01);
    EXPECT_EQ(part(1000, 3, 6), (Bytes{0x00, 0x13, 0x25}));
    EXPECT_EQ(byteOf(1150, 1), 0xAA);
    EXPECT_EQ(part(1150, 3, 6), (Bytes{0, 0, 0}));
    EXPECT_EQ(byteOf(7899, 1), 0xAA);
    EXPECT_TRUE(subChannel(7900).empty());
    EXPECT_EQ(bus.lastEntry().opcode, 0x35);

    // READ CD gives the program area as it was written.
    std::uint8_t cdb[12] = {0xBE, 0, 0, 0, 0, 0, 0, 0, 20, 0xF8, 0, 0};
    cdb[5] = 100;
    ASSERT_EQ(d->executeCdb(12, cdb, 20 * 2352, 0), 0) << d->getErrorText();
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(d->getTransferBuffer()[k * 2352 + 100], (100 + k) & 0xFF) << k;
}

// The lead-in's sector headers carry the same time as its Q sub-channel, 97:27:00 to 99:59:74
// in BCD, and the first pregap's count from 00:00:00: below block -150 the address wraps at 100
// minutes.
TEST_F(PhilipsLine, RawLeadInSectorsCarryTheirTimeBelow100MinutesInTheirHeaders)
{
    Dev_Philips3600* d = attach<Dev_Philips3600>(vendorScenario("philips"));
    leadInAt(97, 27, 0);
    const WriteParameters p = params(false);
    ASSERT_EQ(d->setWriteParameters(&p, 0), 0) << d->getErrorText();
    ASSERT_TRUE(bus.setLogDataOutLimit(0, 0, 15 * 2368));
    bus.clearLog();
    TrackList tracks = oneTrack();
    ASSERT_TRUE(d->prepareDao(&tracks, 0)) << d->getErrorText();
    // The header of block k of the write at index i, unscrambled: minute, second, frame, mode.
    auto header = [&](int index, int k) {
        Bytes sector = dataOut(index, 15 * 2368);
        if (sector.size() < std::size_t(k + 1) * 2368)
            return Bytes{};
        sector = Bytes(sector.begin() + k * 2368, sector.begin() + k * 2368 + 2352);
        ScrambleSector(sector.data());
        return Bytes(sector.begin() + 12, sector.begin() + 16);
    };
    const auto writes = indicesOf(0x2A);
    ASSERT_EQ(writes.size(), 765u + 30u);
    EXPECT_EQ(header(writes[0], 0), (Bytes{0x97, 0x27, 0x00, 0x01}));
    EXPECT_EQ(header(writes[0], 14), (Bytes{0x97, 0x27, 0x14, 0x01}));
    EXPECT_EQ(header(writes[764], 14), (Bytes{0x99, 0x59, 0x74, 0x01})) << "block -151";
    EXPECT_EQ(header(writes[765], 0), (Bytes{0x00, 0x00, 0x00, 0x01})) << "block -150";
}

TEST_F(PhilipsLine, RawWriteDecidesPregapPerBlockAndAFailedLeadInKeepsItsText)
{
    Dev_Philips3600* d = attach<Dev_Philips3600>(vendorScenario("philips"));
    leadInAt(99, 59, 0);  // 75 blocks of lead-in
    const WriteParameters p = params(false);
    ASSERT_EQ(d->setWriteParameters(&p, 0), 0);
    TrackList tracks;
    tracks.append(daoTrack(1, 15, 0, 20, 150));
    tracks.append(daoTrack(2, 15, 170, 30, 150));
    ASSERT_TRUE(d->prepareDao(&tracks, 0)) << d->getErrorText();
    fill(d, 0, 20);
    ASSERT_EQ(d->writeBlocks(0, 20, 0, 2352), 0);
    fill(d, 20, 130);
    ASSERT_EQ(d->writeBlocks(20, 130, 0, 2352), 0) << d->getErrorText();
    // One call from inside track 2's pregap into the track.
    fill(d, 150, 30);
    ASSERT_EQ(d->writeBlocks(150, 30, 0, 2352), 0) << d->getErrorText();
    const Bytes last = subChannel(169), first = subChannel(170), next = subChannel(171);
    ASSERT_FALSE(last.empty() || first.empty() || next.empty());
    EXPECT_EQ(Bytes(last.begin(), last.begin() + 6), (Bytes{0x01, 0x02, 0x00, 0x00, 0x00, 0x01}));
    EXPECT_EQ(last[15], 0x80);
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 6), (Bytes{0x01, 0x02, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(first[15], 0);
    EXPECT_EQ(next[5], 0x01);
    EXPECT_EQ(byteOf(20, 2), 0x00) << "the pregap's first block";
    EXPECT_EQ(part(20, 3, 6), (Bytes{0x00, 0x02, 0x00}));

    // A refused lead-in write: the track is closed and the write's text stays.
    Dev_Philips3600* e = attach<Dev_Philips3600>(vendorScenario("philips"));
    leadInAt(99, 59, 0);
    ASSERT_EQ(e->setWriteParameters(&p, 0), 0);
    failWith(0x2A, 3, 0x0C, 1, -225);
    failWith(0x35, 5, 0x2C);
    TrackList one = oneTrack();
    EXPECT_FALSE(e->prepareDao(&one, 0));
    EXPECT_EQ(entries(0x35).size(), 2u) << "closeTrack ran";
    EXPECT_NE(std::strstr(e->getErrorText(), "2a, 0c"), nullptr) << e->getErrorText();
    EXPECT_FALSE(e->raw().rawMode());

    // An empty list sends nothing.
    bus.clearLog();
    TrackList empty;
    EXPECT_FALSE(e->prepareDao(&empty, 0));
    EXPECT_EQ(bus.logCount(), 0);
}

// The media driver starts a write asynchronously, polls it, and sends the same blocks again
// after a failure. A raw write widens every block in the transfer buffer, in pieces of 27: it
// runs to its end and gives the caller's blocks back, so that no piece is made over one the
// drive still reads and the resend sends what the first sending sent.
TEST_F(PhilipsLine, RawWritesEndBeforeTheyReturnAndGiveTheBlocksBack)
{
    Dev_Philips3600* d = attach<Dev_Philips3600>(vendorScenario("philips"));
    leadInAt(99, 59, 0);
    const WriteParameters p = params(false);
    ASSERT_EQ(d->setWriteParameters(&p, 0), 0);
    TrackList tracks = oneTrack();
    ASSERT_TRUE(d->prepareDao(&tracks, 0)) << d->getErrorText();
    ASSERT_TRUE(bus.setLogDataOutLimit(0, 0, 27 * 2368));
    failWith(0x2A, 3, 0x0C, 1);  // the first sending's first piece fails
    bus.clearLog();
    fill(d, 0, 54);
    const Bytes given(d->getTransferBuffer(), d->getTransferBuffer() + 54 * 2352);
    for (int sending = 0; sending < 2; ++sending) {
        d->requestAsync();
        EXPECT_EQ(d->writeBlocks(0, 54, 0, 2352) == 0, sending == 1) << d->getErrorText();
        EXPECT_EQ(d->pollCommand(), 0) << "nothing left running";
        EXPECT_TRUE(std::equal(given.begin(), given.end(), d->getTransferBuffer())) << "sending " << sending;
    }
    const auto writes = indicesOf(0x2A);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(lbaOf(bus.logEntry(writes[2])), 27);
    const Bytes failed = dataOut(writes[0], 27 * 2368), resent = dataOut(writes[1], 27 * 2368);
    ASSERT_EQ(failed.size(), 27u * 2368);
    EXPECT_TRUE(failed == resent);
    for (int k : {0, 26}) {
        EXPECT_EQ(resent[k * 2368 + 100], k) << k;
        EXPECT_EQ(resent[k * 2368 + 2352 + 5], BinToBcd(static_cast<std::uint8_t>(k))) << k;
    }
}

// The lead-in's length comes from the drive: a start that is not in the ten minutes below
// 100:00:00 (a closed disc's FF FF FF, or 100:00:00 itself) leaves no lead-in to write, and the
// disc-at-once is refused before anything is written. Writes that do not fit the transfer
// buffer are refused unsent.
TEST_F(PhilipsLine, RawPrepareRefusesALeadInStartOutsideTheLeadInAndOversizedWrites)
{
    Dev_Philips3600* d = attach<Dev_Philips3600>(vendorScenario("philips"));
    const WriteParameters p = params(false);
    ASSERT_EQ(d->setWriteParameters(&p, 0), 0);
    for (const std::uint8_t m : {std::uint8_t(0xFF), std::uint8_t(100)}) {
        leadInAt(m, m == 100 ? 0 : 0xFF, m == 100 ? 0 : 0xFF);
        bus.clearLog();
        TrackList tracks = oneTrack();
        EXPECT_FALSE(d->prepareDao(&tracks, 0)) << int(m);
        EXPECT_TRUE(entries(0x2A).empty()) << int(m);
        EXPECT_FALSE(d->raw().rawMode());
        EXPECT_NE(std::string(d->getErrorText()).find("lead-in"), std::string::npos) << d->getErrorText();
    }
    bus.clearLog();
    EXPECT_NE(d->writeBlocks(0, 132, 0, 2352), 0);
    EXPECT_NE(d->writeBlocks(0, -1, 0, 2352), 0);
    EXPECT_EQ(d->lastStatus(), 0xFFFF);
    EXPECT_EQ(bus.logCount(), 0);
}

TEST_F(PhilipsLine, DeltaCueSheetDataLessPregapAndHostPostGap)
{
    Dev_Delta* d = attach<Dev_Delta>(vendorScenario("philips"));
    TrackList tracks = oneTrack();
    ASSERT_TRUE(d->prepareDao(&tracks, 0)) << d->getErrorText();
    const auto cue = indicesOf(0x5D);
    ASSERT_EQ(cue.size(), 1u);
    EXPECT_EQ(bus.logDataOut(cue[0]), (Bytes{0x41, 0x00, 0x00, 0x01, 0, 0, 0, 0, 0x41, 0x01, 0x00, 0x14, 0, 0, 0, 0,
                                            0x41, 0x01, 0x01, 0x11, 0, 0, 2, 0, 0x41, 0xAA, 0x01, 0x01, 0, 0, 15, 25}));
    const auto last = bus.lastEntry();
    EXPECT_EQ(last.cdbBytes(), (Bytes{0xAA, 0, 0xFF, 0xFF, 0xFF, 0x6A, 0, 0, 0, 150, 0, 0}));
    EXPECT_EQ(last.dataOutLength, 0u);
    EXPECT_EQ(last.status, 0);
    const auto select = entries(0x55);
    ASSERT_EQ(select.size(), 1u);
    EXPECT_EQ(select[0].cdbLength, 12);

    for (std::int32_t at = 0; at < 1000; at += 25)
        ASSERT_EQ(d->writeBlocks(static_cast<std::uint32_t>(at), 25, 0, 2352), 0) << at << d->getErrorText();
    bus.clearLog();
    ASSERT_TRUE(d->endDao(&tracks)) << d->getErrorText();
    const auto writes = entries(0xAA);
    ASSERT_EQ(writes.size(), 15u);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(lbaOf(writes[i]), 1000 + 10 * std::int32_t(i));
        EXPECT_EQ(writes[i].dataOutLength, 23520u);
    }
    EXPECT_EQ(bus.lastEntry().opcode, 0x35);

    bus.clearLog();
    TrackList empty;
    EXPECT_FALSE(d->prepareDao(&empty, 0));
    EXPECT_FALSE(d->endDao(&empty));
    EXPECT_EQ(bus.logCount(), 0);
}

TEST_F(PhilipsLine, ClosingFormsInTestWritesAndTheCloseWait)
{
    Dev_Philips3600* d = attach<Dev_Philips3600>(vendorScenario("philips"));
    const WriteParameters test = params(true);
    ASSERT_EQ(d->setWriteParameters(&test, 0), 0);
    bus.clearLog();
    EXPECT_EQ(d->fixation(0, 0, 0, 1), 0);
    EXPECT_TRUE(entries(0x5B).empty());

    const WriteParameters real = params(false);
    ASSERT_EQ(d->setWriteParameters(&real, 0), 0);
    writeSomething(d);
    bus.clearLog();
    FakeTime::sleeps().clear();
    EXPECT_EQ(d->fixation(0, 0, 0, 1), 0) << d->getErrorText();
    const auto close = entries(0x5B);
    ASSERT_EQ(close.size(), 1u);
    EXPECT_EQ(close[0].cdbBytes(), (Bytes{0x5B, 0x01, 0x02, 0, 0, 1, 0, 0, 0, 0}));

    // The USB Mitsumi polls from 190 s after CLOSE SESSION on; the Waitec does not wait.
    Dev_Mitsumi4804USB* m = attach<Dev_Mitsumi4804USB>(vendorScenario("philips"));
    ASSERT_EQ(m->setWriteParameters(&real, 0), 0);
    writeSomething(m);
    bus.clearLog();
    FakeTime::sleeps().clear();
    const std::int64_t before = FakeTime::micros();
    EXPECT_EQ(m->fixation(0, 0, 0, 1), 0);
    EXPECT_EQ(FakeTime::sleeps(), (std::vector<std::uint32_t>{5000, 190000, 20000}));
    EXPECT_EQ(FakeTime::micros() - before, 215000000);
    ASSERT_EQ(entries(0x5B).size(), 1u);
    EXPECT_EQ(entries(0x5B)[0].cdb[1], 0) << "not immediate";

    Dev_Waitec_Shuttle* w = attach<Dev_Waitec_Shuttle>(vendorScenario("philips"));
    ASSERT_EQ(w->setWriteParameters(&real, 0), 0);
    writeSomething(w);
    FakeTime::sleeps().clear();
    EXPECT_EQ(w->fixation(0, 0, 0, 1), 0) << w->getErrorText();
    EXPECT_EQ(FakeTime::sleeps(), std::vector<std::uint32_t>{5000});

    // Nor does the Waitec close in a test write.
    ASSERT_EQ(w->setWriteParameters(&test, 0), 0);
    bus.clearLog();
    EXPECT_EQ(w->fixation(0, 0, 0, 1), 0);
    EXPECT_TRUE(entries(0x5B).empty());
}

TEST_F(PhilipsLine, Hp3200ProbesBeforeATrackAndReturnsAFailedProbe)
{
    Dev_HP3200* d = attach<Dev_HP3200>(vendorScenario("philips"));
    ASSERT_EQ(d->writeTrack(0, 1, 1, 0, 0, 100, 0, 0, 0), 0) << d->getErrorText();
    const auto infos = entries(0x51);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].cdb[8], 0x22);
    EXPECT_EQ(entries(0x55).size(), 1u);

    bus.clearLog();
    failWith(0x51, 2, 0x3A, 1);
    EXPECT_NE(d->writeTrack(0, 1, 1, 0, 0, 100, 0, 0, 0), 0) << "a failed probe is the result";
    EXPECT_TRUE(entries(0x55).empty());
}

} // namespace
