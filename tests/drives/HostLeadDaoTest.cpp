// The recorders that take a disc layout by 0xED and have the host write lead-in, first pregap
// and lead-out (RO 1420, MP 6200A), against virtual drives of their command sets: the layout
// and the pieces from the command log, the RO 1420's byte-swapped blocks and its pages 0x31
// and 0x21, the MP 6200A's 12-byte packets and writes at the drive's position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>

#include "device/CAspiChannel.h"
#include "drives/Dev_MP6200A.h"
#include "drives/Dev_RO1420.h"
#include "tests/drives/VendorRecorderFixture.h"

namespace {

using namespace vendortest;

const Bytes kSync = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

Bytes swapped(const Bytes& b)
{
    Bytes s(b);
    for (std::size_t i = 0; i + 1 < s.size(); i += 2)
        std::swap(s[i], s[i + 1]);
    return s;
}

class HostLeadDao : public VendorRecorder {
protected:
    // Lead-in 45 blocks, lead-out 25.
    static std::string scenario(const std::string& set)
    {
        return vendorScenario(set, "ReplyEE=00 2D 00 19\nReplyE2=00 00 00 01 2C 00\n");
    }
    static TrackList dataDisc(std::int32_t length = 1000)
    {
        TrackList list;
        list.append(daoTrack(1, 1, 0, length, 150));
        list.discMode = 1;
        return list;
    }
    std::vector<std::uint32_t> writeCounts(int opcode)
    {
        std::vector<std::uint32_t> counts;
        for (const auto& e : entries(opcode))
            counts.push_back(opcode == 0x0A ? e.cdb[4] : count10(e));
        return counts;
    }
    static std::vector<std::uint32_t> pieces(std::initializer_list<std::pair<std::uint32_t, int>> runs)
    {
        std::vector<std::uint32_t> all;
        for (const auto& [count, times] : runs)
            all.insert(all.end(), std::size_t(times), count);
        return all;
    }
    // A mode-1 sector of its own pattern for every block.
    static Bytes sectors(int n, int seed)
    {
        Bytes b(std::size_t(n) * 2352);
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<std::uint8_t>(i * 31 + i / 2352 + seed);
        return b;
    }
};

TEST_F(HostLeadDao, Ro1420LaysOutLogicalAddressesAndWritesEveryBlockSwapped)
{
    Dev_RO1420* d = attach<Dev_RO1420>(scenario("ro1420"));
    TrackList tracks = dataDisc(30);
    keepDataOut(20 * 2352);
    ASSERT_TRUE(d->prepareDao(&tracks, 0)) << d->getErrorText();
    EXPECT_EQ(d->leadOutLength(), 25u);

    EXPECT_EQ(entries(0xEE).at(0).cdbBytes(), (Bytes{0xEE, 0, 0, 0, 0, 0, 0, 0, 4, 0}));
    const auto select = indicesOf(0x15);
    ASSERT_EQ(select.size(), 1u);
    EXPECT_EQ(bus.logEntry(select[0]).cdbBytes(), (Bytes{0x15, 0x10, 0, 0, 12, 0}));
    EXPECT_EQ(bus.logDataOut(select[0]), (Bytes{0, 0xA8, 0, 8, 0, 0, 0, 0, 0, 0x00, 0x09, 0x30}));
    const auto layout = indicesOf(0xED);
    ASSERT_EQ(layout.size(), 1u);
    EXPECT_EQ(bus.logEntry(layout[0]).cdbBytes(), (Bytes{0xED, 0, 0, 0, 0, 0, 1, 0, 20, 0})) << "the disc mode itself";
    // s = -150 and s + len = -120: the logical addresses, not the block counts.
    EXPECT_EQ(bus.logDataOut(layout[0]),
              (Bytes{0, 20, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x6A, 0xFF, 0xFF, 0xFF, 0x88}));

    EXPECT_EQ(writeCounts(0x0A), pieces({{20, 2}, {5, 1}, {15, 10}}));
    for (const auto& e : entries(0x0A))
        EXPECT_EQ(Bytes(e.cdb, e.cdb + 4), (Bytes{0x0A, 0, 0, 0})) << "no address: the drive writes where it stands";
    // Every lead-in and pregap block arrives with its words swapped, the second lead-in piece's
    // too (the buffer the first one was swapped in is swapped back).
    const Bytes syncSwapped = swapped(kSync);
    ASSERT_EQ(syncSwapped[0], 0xFF);
    ASSERT_EQ(syncSwapped[1], 0x00);
    const auto writes = indicesOf(0x0A);
    for (int w : writes) {
        const Bytes out = dataOut(w, 2 * 2352);
        ASSERT_GE(out.size(), 2u * 2352) << w;
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 12), syncSwapped) << w;
        EXPECT_EQ(Bytes(out.begin() + 2352, out.begin() + 2364), syncSwapped) << w;
    }
    // The first pregap block: time 00:00:00 and mode 1, the form-2 sub-header and its EDC bytes.
    const Bytes pregap = dataOut(writes[3], 2352);
    ASSERT_EQ(pregap.size(), 2352u);
    EXPECT_EQ(swapped(Bytes(pregap.begin() + 12, pregap.begin() + 24)),
              (Bytes{0x00, 0x00, 0x00, 0x01, 0, 0, 0x20, 0, 0, 0, 0x20, 0}));
    EXPECT_EQ(swapped(Bytes(pregap.end() - 4, pregap.end())), (Bytes{0x3F, 0x13, 0xB0, 0xBE}));

    // The program area: 30 blocks in calls of at most 27, swapped on the way out; the drive
    // takes them swapped and keeps the sectors as they were.
    bus.clearLog();
    keepDataOut(27 * 2352);
    const Bytes data = sectors(30, 3);
    std::memcpy(d->getTransferBuffer(), data.data(), data.size());
    ASSERT_EQ(d->writeBlocks(0, 30, 0, 2352), 0) << d->getErrorText();
    EXPECT_EQ(writeCounts(0x0A), (std::vector<std::uint32_t>{27, 3}));
    EXPECT_EQ(dataOut(1, 3 * 2352), swapped(Bytes(data.begin() + 27 * 2352, data.end())));

    bus.clearLog();
    ASSERT_TRUE(d->endDao(&tracks)) << d->getErrorText();
    EXPECT_EQ(writeCounts(0x0A), (std::vector<std::uint32_t>{20, 5}));
    EXPECT_EQ(bus.lastEntry().opcode, 0x35);
    ASSERT_EQ(d->readCdda(10, 20, 0), 0) << d->getErrorText();
    EXPECT_EQ(entries(0xD8).at(0).cdbBytes(), (Bytes{0xD8, 0, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0}));
    EXPECT_EQ(std::memcmp(d->getTransferBuffer(), data.data() + 10 * 2352, 20 * 2352), 0) << "the disc holds the sectors";
}

// The media driver asks for every write to run asynchronously. The drive reads the blocks
// while the command runs, so the RO 1420 must not swap them back (or move the next piece
// into place) under it: a write held until the drive's clock moves shows what it reads.
DWORD movingTheDrivesClock(HANDLE event, DWORD milliseconds)
{
    if (FakeTime::bus())
        FakeTime::bus()->advanceClock(5);
    return WaitForSingleObject(event, milliseconds);
}

TEST_F(HostLeadDao, Ro1420WritesItsBlocksSwappedAlsoWhenAskedToWriteAsynchronously)
{
    Dev_RO1420* d = attach<Dev_RO1420>(scenario("ro1420"));
    const CAspiChannel::EventWait previous = CAspiChannel::setEventWait(movingTheDrivesClock);
    keepDataOut(27 * 2352);
    const Bytes data = sectors(30, 7);
    for (std::int32_t count : {3, 30}) {
        bus.clearLog();
        devtest::FaultSpec held;
        held.opcode = 0x0A;
        held.kind = devtest::FaultKind::Delay;
        held.delayMs = 1;
        held.count = 2;
        ASSERT_TRUE(bus.injectFault(0, 0, held));
        std::memcpy(d->getTransferBuffer(), data.data(), std::size_t(count) * 2352);
        d->requestAsync();
        ASSERT_EQ(d->writeBlocks(0, count, 0, 2352), 0) << d->getErrorText();
        while (d->pollCommand() == 1)
            d->awaitCommand(10);
        EXPECT_EQ(d->lastStatus(), 0) << d->getErrorText();
        const auto writes = indicesOf(0x0A);
        ASSERT_EQ(writes.size(), count > 27 ? 2u : 1u) << count;
        EXPECT_EQ(dataOut(writes[0], std::min(count, 27) * 2352),
                  swapped(Bytes(data.begin(), data.begin() + std::min(count, 27) * 2352)))
            << count << " blocks: the first command's";
        if (count > 27)
            EXPECT_EQ(dataOut(writes[1], 3 * 2352), swapped(Bytes(data.begin() + 27 * 2352, data.end())));
        bus.clearFaults();
    }
    CAspiChannel::setEventWait(previous);
}

TEST_F(HostLeadDao, Ro1420AudioDiscPregapIsSilenceAndLongListsOrEmptyWritesSendNothing)
{
    Dev_RO1420* d = attach<Dev_RO1420>(scenario("ro1420"));
    TrackList audio;
    audio.append(daoTrack(1, 15, 0, 300, 150));
    audio.discMode = 0;
    keepDataOut(15 * 2352);
    ASSERT_TRUE(d->prepareDao(&audio, 0)) << d->getErrorText();
    const auto writes = indicesOf(0x0A);
    ASSERT_EQ(writes.size(), 13u);
    EXPECT_EQ(bus.logDataOut(indicesOf(0xED)[0])[2], 0) << "audio entry";
    // Lead-in blocks carry their time alone; the pregap is silence.
    const Bytes leadIn = dataOut(writes[0], 2352);
    EXPECT_EQ(Bytes(leadIn.begin(), leadIn.begin() + 12), Bytes(12, 0));
    for (std::size_t w = 3; w < writes.size(); ++w)
        EXPECT_EQ(dataOut(writes[w], 15 * 2352), Bytes(15 * 2352, 0)) << w;

    TrackList many;
    for (int i = 0; i < 13; ++i)
        many.append(daoTrack(i + 1, 15, 1000 * i, 900, i ? 0 : 150));
    bus.clearLog();
    EXPECT_FALSE(d->prepareDao(&many, 0));
    EXPECT_NE(std::strstr(d->getErrorText(), "13 tracks"), nullptr) << d->getErrorText();
    EXPECT_EQ(d->writeBlocks(0, 0, 0, 2352), 0);
    EXPECT_EQ(bus.logCount(), 0) << "WRITE(6) would read a count of 0 as 256 blocks";
}

TEST_F(HostLeadDao, Ro1420WriteParametersUsePages31And21WithoutPfAndRetryARefusal)
{
    Dev_RO1420* d = attach<Dev_RO1420>(scenario("ro1420"));
    WriteParameters p{};
    ASSERT_EQ(d->getWriteParameters(0, &p), 0) << d->getErrorText();
    EXPECT_EQ(entries(0x1A).at(0).cdbBytes(), (Bytes{0x1A, 0, 0x31, 0, 16, 0}));
    EXPECT_EQ(p.speedCode, 0) << "nibble 1";
    EXPECT_EQ(p.testWrite, 0);
    EXPECT_EQ(p.blockLength, 2048);

    struct Case {
        std::int16_t speedCode;
        std::uint8_t test;
        std::uint8_t byte15;
        std::int16_t readBack;
    };
    for (const Case& c : {Case{0, 0, 0x10, 0}, Case{1, 1, 0x21, 1}, Case{2, 0, 0x40, 2}, Case{99, 1, 0x41, 2},
                          Case{6, 0, 0x20, 1}}) {
        p.speedCode = c.speedCode;
        p.testWrite = c.test;
        bus.clearLog();
        ASSERT_EQ(d->setWriteParameters(&p, 0), 0) << d->getErrorText();
        const auto select = indicesOf(0x15);
        ASSERT_EQ(select.size(), 1u);
        EXPECT_EQ(bus.logEntry(select[0]).cdbBytes(), (Bytes{0x15, 0, 0, 0, 16, 0}));
        EXPECT_EQ(bus.logDataOut(select[0]), (Bytes{0, 0, 0, 8, 0, 0, 0, 0, 0, 0x00, 0x08, 0x00, 0x31, 2, 0, c.byte15}))
            << c.speedCode;
        WriteParameters back{};
        ASSERT_EQ(d->getWriteParameters(0, &back), 0);
        EXPECT_EQ(back.speedCode, c.readBack) << c.speedCode;
        EXPECT_EQ(back.testWrite, c.test);
    }

    // A track: page 0x31 first, then page 0x21 with the track's block length, then 0xE6.
    p.testWrite = 0;
    bus.clearLog();
    ASSERT_EQ(d->writeTrack(4, 15, 1, 0, 0, 0, 0, 0, 0), 0) << d->getErrorText();
    const auto select = indicesOf(0x15);
    ASSERT_EQ(select.size(), 2u);
    const Bytes page21 = bus.logDataOut(select[1]);
    ASSERT_EQ(page21.size(), 28u);
    EXPECT_EQ(Bytes(page21.begin() + 9, page21.begin() + 16), (Bytes{0x00, 0x09, 0x30, 0x21, 14, 0, 4}));
    EXPECT_EQ(bus.lastEntry().cdbBytes(), (Bytes{0xE6, 0, 0, 0, 0, 0, 4, 0, 0, 0}));

    // Refused once: sent again and accepted; refused twice: the second refusal is the result.
    for (std::uint32_t refusals : {1u, 2u}) {
        bus.clearFaults();
        failWith(0x15, 5, 0x26, refusals);
        bus.clearLog();
        const std::int32_t status = d->setWriteParameters(&p, 0);
        EXPECT_EQ(status == 0, refusals == 1) << refusals;
        EXPECT_EQ(indicesOf(0x15).size(), 2u) << refusals;
    }
    bus.clearFaults();
    failWith(0x15, 5, 0x26, 2);
    bus.clearLog();
    EXPECT_EQ(d->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0), -1) << "page 0x31 refused: no page 0x21";
    EXPECT_EQ(indicesOf(0xE6).size(), 0u);
}

TEST_F(HostLeadDao, Ro1420FixesWithE9UnlessTestWritingAndCountsFreeBlocksFromItsAddress)
{
    Dev_RO1420* d = attach<Dev_RO1420>(scenario("ro1420"));
    EXPECT_EQ(d->getNextWritableAddress(1, 2, 3, 4), 300);
    EXPECT_EQ(bus.lastEntry().cdbBytes(), (Bytes{0xE2, 0, 4, 3, 0, 0, 0, 3, 6, 0}));

    // 00 05 57 2F is block 350,000 (READ CAPACITY with PMI).
    answer(0x25, {0x00, 0x05, 0x57, 0x30, 0, 0, 0x08, 0});
    bus.clearLog();
    EXPECT_EQ(d->getFreeBlocks(), 350000 - 300);
    EXPECT_EQ(entries(0x25).at(0).cdbBytes(), (Bytes{0x25, 0, 0, 0, 0, 0, 0, 0, 2, 0}));
    EXPECT_EQ(entries(0xE2).at(0).cdb[3], 1);

    WriteParameters p{};
    ASSERT_EQ(d->getWriteParameters(0, &p), 0);
    p.testWrite = 1;
    ASSERT_EQ(d->setWriteParameters(&p, 0), 0);
    bus.clearLog();
    EXPECT_EQ(d->fixation(1, 1, 1, 1), 0);
    EXPECT_TRUE(indicesOf(0xE9).empty()) << "a test write is not fixed";
    p.testWrite = 0;
    ASSERT_EQ(d->setWriteParameters(&p, 0), 0);
    for (const auto& [b, c, byte8] : {std::tuple{0, 0, 0}, std::tuple{1, 0, 1}, std::tuple{0, 1, 8}, std::tuple{1, 2, 9}}) {
        bus.clearLog();
        d->fixation(0, static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c), 1);
        EXPECT_EQ(entries(0xE9).at(0).cdbBytes(), (Bytes{0xE9, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(byte8), 0}));
    }
}

TEST_F(HostLeadDao, Mp6200aSendsTwelveBytePacketsAndWritesTheLeadInInTensAndThePregapBlockByBlock)
{
    Dev_MP6200A* d = attach<Dev_MP6200A>(vendorScenario("mp6200a", "ReplyEE=00 0F 00 19\n"));
    TrackList tracks = dataDisc();
    keepDataOut(10 * 2352);
    ASSERT_TRUE(d->prepareDao(&tracks, 0)) << d->getErrorText();
    // The lead-in's 15 blocks, -165 to -151, count their time back from 100 minutes: 99:59:60
    // to 99:59:74, in BCD.
    const auto leadIn = indicesOf(0x2A);
    ASSERT_GE(leadIn.size(), 2u);
    for (int w = 0; w < 2; ++w) {
        const Bytes out = dataOut(leadIn[w], (w == 0 ? 10 : 5) * 2352);
        for (int k = 0; k < (w == 0 ? 10 : 5); ++k) {
            const int frame = 60 + 10 * w + k;
            EXPECT_EQ(Bytes(out.begin() + k * 2352 + 12, out.begin() + k * 2352 + 16),
                      (Bytes{0x99, 0x59, std::uint8_t(frame / 10 << 4 | frame % 10), 0x01}))
                << "block " << -165 + 10 * w + k;
        }
    }
    const auto ee = entries(0xEE);
    ASSERT_EQ(ee.size(), 1u);
    EXPECT_EQ(ee[0].cdbBytes(), (Bytes{0xEE, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0}));
    const auto layout = indicesOf(0xED);
    ASSERT_EQ(layout.size(), 1u);
    EXPECT_EQ(bus.logEntry(layout[0]).cdbBytes(), (Bytes{0xED, 0, 0, 0, 0, 0, 0x11, 0, 20, 0, 0, 0}));
    EXPECT_EQ(bus.logDataOut(layout[0]), (Bytes{0, 20, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0xE8}));
    EXPECT_TRUE(indicesOf(0x15).empty());

    EXPECT_EQ(writeCounts(0x2A), pieces({{10, 1}, {5, 1}, {1, 150}}));
    for (const auto& e : entries(0x2A)) {
        EXPECT_EQ(lbaOf(e), 0) << "the drive places the blocks";
        EXPECT_EQ(e.dataOutLength, count10(e) * 2352);
    }
    // The last pregap block: its own time, 00:01:74.
    const Bytes last = bus.logDataOut(bus.logCount() - 1);
    ASSERT_GE(last.size(), 16u);
    EXPECT_EQ(Bytes(last.begin(), last.begin() + 12), kSync);
    EXPECT_EQ(Bytes(last.begin() + 12, last.begin() + 16), (Bytes{0x00, 0x01, 0x74, 0x01}));

    // The track itself, then the lead-out in pieces of 10; the drive closes the disc.
    const Bytes data = sectors(1000, 5);
    for (int at = 0; at < 1000; at += 20) {
        std::memcpy(d->getTransferBuffer(), data.data() + std::size_t(at) * 2352, 20 * 2352);
        ASSERT_EQ(d->writeBlocks(static_cast<std::uint32_t>(at), 20, 0, 2352), 0) << at;
    }
    bus.clearLog();
    ASSERT_TRUE(d->endDao(&tracks)) << d->getErrorText();
    EXPECT_EQ(writeCounts(0x2A), (std::vector<std::uint32_t>{10, 10, 5}));
    // Whole sectors of 990..999, as stored.
    const std::uint8_t readCd[12] = {0xBE, 0, 0, 0, 0x03, 0xDE, 0, 0, 10, 0xF8, 0, 0};
    ASSERT_EQ(d->executeCdb(12, readCd, 10 * 2352, 0), 0) << d->getErrorText();
    EXPECT_EQ(std::memcmp(d->getTransferBuffer(), data.data() + 990 * 2352, 10 * 2352), 0);
}

TEST_F(HostLeadDao, Mp6200aRefusedLeadLengthsWriteNothingAndTrackWritesFollowTheOpenTrack)
{
    Dev_MP6200A* d = attach<Dev_MP6200A>(vendorScenario("mp6200a", "ReplyEE=00 0F 00 19\n"));
    TrackList tracks = dataDisc();
    failWith(0xEE, 5, 0x20);
    EXPECT_FALSE(d->prepareDao(&tracks, 0));
    EXPECT_EQ(d->leadOutLength(), 0u);
    EXPECT_TRUE(indicesOf(0xED).empty());
    EXPECT_TRUE(indicesOf(0x2A).empty());
    bus.clearFaults();

    // Write parameters: the speed, then the drive's page 5 in a 12-byte MODE SELECT(10).
    WriteParameters p{};
    ASSERT_EQ(d->getWriteParameters(0, &p), 0) << d->getErrorText();
    p.testWrite = 1;
    p.underrunProtection = 1;
    p.blockLength = 2048;
    bus.clearLog();
    ASSERT_EQ(d->setWriteParameters(&p, 0), 0) << d->getErrorText();
    const auto select = indicesOf(0x55);
    ASSERT_EQ(select.size(), 1u);
    ASSERT_FALSE(indicesOf(0xBB).empty());
    EXPECT_LT(indicesOf(0xBB)[0], select[0]) << "the speed first";
    EXPECT_EQ(bus.logEntry(select[0]).cdbBytes(), (Bytes{0x55, 0x10, 0, 0, 0, 0, 0, 0, 60, 0, 0, 0}));
    const Bytes list = bus.logDataOut(select[0]);
    ASSERT_EQ(list.size(), 60u);
    EXPECT_EQ(Bytes(list.begin(), list.begin() + 8), Bytes(8, 0));
    EXPECT_EQ(list[8], 0x05);
    EXPECT_EQ(list[10], 0x51) << "test write and underrun protection";
    EXPECT_EQ(list[12], 0x08) << "the drive's own data block type stays";

    // Track at once: the address field stays 0 and the blocks land where the track stands.
    p.testWrite = 0;
    ASSERT_EQ(d->setWriteParameters(&p, 0), 0);
    ASSERT_EQ(d->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0), 0) << d->getErrorText();
    Bytes first(8 * 2048, 0x11), second(8 * 2048, 0x22);
    bus.clearLog();
    for (const Bytes* b : {&first, &second}) {
        std::memcpy(d->getTransferBuffer(), b->data(), b->size());
        ASSERT_EQ(d->writeBlocks(0, 8, 0, 2048), 0) << d->getErrorText();
    }
    for (const auto& e : entries(0x2A))
        EXPECT_EQ(e.cdbBytes(), (Bytes{0x2A, 0, 0, 0, 0, 0, 0, 0, 8, 0}));
    ASSERT_EQ(d->readBlocks(8, 8, 2048), 0) << d->getErrorText();
    EXPECT_EQ(std::memcmp(d->getTransferBuffer(), second.data(), second.size()), 0);

}

TEST_F(HostLeadDao, Mp6200aErasesTheDiscAndTheLastSessionByPolledBlank)
{
    std::string rewritable = vendorScenario("mp6200a");
    rewritable.replace(rewritable.find("Medium=CD-R"), 11, "Medium=CD-RW");
    Dev_MP6200A* d = attach<Dev_MP6200A>(rewritable);
    EXPECT_TRUE(d->canErase());
    EXPECT_FALSE(d->canEraseQuick());
    for (const auto& [erase, type] : {std::pair{&Dev_MP6200A::eraseDisc, 0}, std::pair{&Dev_MP6200A::eraseQuick, 6}}) {
        bus.clearLog();
        EXPECT_TRUE((d->*erase)()) << d->getErrorText();
        const auto blank = entries(0xA1);
        ASSERT_EQ(blank.size(), 1u);
        EXPECT_EQ(blank[0].cdbBytes(), (Bytes{0xA1, static_cast<std::uint8_t>(type), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_FALSE(FakeTime::sleeps().empty()) << "polled";
    }
}

} // namespace
