// The IMS 521/522 and HP 4020/6020 recorders against a virtual drive of their command set:
// the disc layout and the host-written lead-in, pregap and lead-out, writes at the drive's
// position with audio byte-swapped, page 0x23 and the HP all-pages parameters with each model's
// speed positions; the 521's audio reads, session TOC and session table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "drives/Dev_HP4020.h"
#include "drives/Dev_HP6020.h"
#include "drives/Dev_IMS521.h"
#include "drives/Dev_IMS522.h"
#include "tests/drives/VendorRecorderFixture.h"

namespace {

using namespace vendortest;

class ImsLine : public VendorRecorder {
protected:
    static std::string imsScenario() { return vendorScenario("ims", "ReplyEE=00 2D 1A 5E\nReplyE2=00 00 00 01 2C 00\n"); }
    static TrackList dataDisc()
    {
        TrackList list;
        list.append(daoTrack(1, 1, 0, 1000, 150));
        list.setDiscMode(1);
        list.discMode = 1;
        return list;
    }
    static Bytes pattern(std::size_t bytes)
    {
        Bytes b(bytes);
        for (std::size_t i = 0; i < bytes; ++i)
            b[i] = static_cast<std::uint8_t>(i * 7 + i / 2352);
        return b;
    }
};

TEST_F(ImsLine, DiscAtOnceLayoutLeadInAndPregapAtTheDrivesPosition)
{
    Dev_IMS522* d = attach<Dev_IMS522>(imsScenario());
    TrackList tracks = dataDisc();
    ASSERT_TRUE(d->prepareDao(&tracks, 0)) << d->getErrorText();
    EXPECT_EQ(d->leadOutLength(), 0x1A5Eu);

    const auto select = indicesOf(0x15);
    ASSERT_EQ(select.size(), 1u);
    EXPECT_EQ(bus.logEntry(select[0]).cdbBytes(), (Bytes{0x15, 0x10, 0, 0, 0x0C, 0}));
    const Bytes list = bus.logDataOut(select[0]);
    ASSERT_EQ(list.size(), 12u);
    EXPECT_EQ(Bytes(list.begin(), list.begin() + 4), (Bytes{0x00, 0xA8, 0x00, 0x08}));
    EXPECT_EQ(Bytes(list.begin() + 9, list.end()), (Bytes{0x00, 0x09, 0x30}));

    const auto layout = entries(0xED);
    ASSERT_EQ(layout.size(), 1u);
    EXPECT_EQ(layout[0].cdb[6], 0x11);
    EXPECT_EQ(layout[0].cdb[8], 20);
    const Bytes entry = bus.logDataOut(indicesOf(0xED)[0]);
    EXPECT_EQ(entry, (Bytes{0, 20, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0xE8}));

    std::vector<std::uint32_t> counts;
    for (const auto& e : entries(0x2A)) {
        counts.push_back(count10(e));
        EXPECT_EQ(lbaOf(e), 0) << "the drive writes where it stands";
        EXPECT_EQ(e.dataOutLength, count10(e) * 2352);
    }
    std::vector<std::uint32_t> expected = {20, 20, 5};
    expected.insert(expected.end(), 10, 15);
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(d->swapFrom(), INT32_MAX) << "no audio track: nothing is swapped";

    // Program area: data blocks go out unswapped, more than 27 in pieces.
    keepDataOut(27 * 2352);
    bus.clearLog();
    const Bytes data = pattern(30 * 2352);
    std::memcpy(d->getTransferBuffer(), data.data(), data.size());
    ASSERT_EQ(d->writeBlocks(0, 30, 0, 2352), 0) << d->getErrorText();
    const auto writes = entries(0x2A);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(count10(writes[0]), 27u);
    EXPECT_EQ(count10(writes[1]), 3u);
    EXPECT_EQ(bus.logDataOut(0).size(), 4096u) << "the log's own limit below the set one";
    const Bytes first = dataOut(0, 27 * 2352);
    ASSERT_EQ(first.size(), 27u * 2352);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), data.begin()));
    const Bytes second = dataOut(1, 3 * 2352);
    EXPECT_TRUE(std::equal(second.begin(), second.end(), data.begin() + 27 * 2352));

    bus.clearLog();
    ASSERT_TRUE(d->endDao(&tracks)) << d->getErrorText();
    const auto leadOut = entries(0x2A);
    ASSERT_EQ(leadOut.size(), 338u);
    EXPECT_EQ(count10(leadOut.back()), 10u);
    EXPECT_EQ(bus.lastEntry().opcode, 0x35);
}

// The host-written lead-in carries its time in BCD, the 45 blocks before 100:00:00 (99:59:30
// to 99:59:74), and the first pregap its own from 00:00:00.
TEST_F(ImsLine, LeadInHeadersCountUpToHundredMinutes)
{
    Dev_IMS522* d = attach<Dev_IMS522>(imsScenario());
    keepDataOut(20 * 2352);
    TrackList tracks = dataDisc();
    ASSERT_TRUE(d->prepareDao(&tracks, 0)) << d->getErrorText();
    const auto writes = indicesOf(0x2A);
    ASSERT_EQ(writes.size(), 13u);
    auto header = [&](int write, int block) {
        const Bytes sent = dataOut(writes[std::size_t(write)], 20 * 2352);
        const std::size_t at = std::size_t(block) * 2352 + 12;
        return sent.size() >= at + 4 ? Bytes(sent.begin() + at, sent.begin() + at + 4) : Bytes{};
    };
    EXPECT_EQ(header(0, 0), (Bytes{0x99, 0x59, 0x30, 0x01}));
    EXPECT_EQ(header(1, 19), (Bytes{0x99, 0x59, 0x69, 0x01}));
    EXPECT_EQ(header(2, 4), (Bytes{0x99, 0x59, 0x74, 0x01})) << "block -151";
    EXPECT_EQ(header(3, 0), (Bytes{0x00, 0x00, 0x00, 0x01})) << "block -150";
}

TEST_F(ImsLine, AudioIsSwappedFromTheFirstAudioTrackAndALongListIsRefused)
{
    Dev_IMS522* d = attach<Dev_IMS522>(imsScenario());
    TrackList tracks;
    tracks.append(daoTrack(1, 1, 0, 300, 150));
    tracks.append(daoTrack(2, 15, 450, 300, 150));
    ASSERT_TRUE(d->prepareDao(&tracks, 0)) << d->getErrorText();
    EXPECT_EQ(d->swapFrom(), 450);
    keepDataOut(2 * 2352);
    struct Case {
        std::uint32_t lba;
        std::int16_t blockSize;
        bool swapped;
    };
    for (const Case& c : {Case{449, 2352, false}, Case{450, 2352, true}}) {
        const Bytes data = pattern(2 * 2352);
        std::memcpy(d->getTransferBuffer(), data.data(), data.size());
        bus.clearLog();
        ASSERT_EQ(d->writeBlocks(c.lba, 2, 0, c.blockSize), 0) << d->getErrorText();
        const Bytes sent = dataOut(0, 2 * c.blockSize);
        ASSERT_EQ(sent.size(), 2u * c.blockSize);
        EXPECT_EQ(sent[0], c.swapped ? data[1] : data[0]) << c.lba;
        EXPECT_EQ(sent[1], c.swapped ? data[0] : data[1]) << c.lba;
    }

    TrackList many;
    for (int i = 0; i < 13; ++i)
        many.append(daoTrack(i + 1, 15, 1000 * i, 900, i ? 0 : 150));
    bus.clearLog();
    EXPECT_FALSE(d->prepareDao(&many, 0));
    EXPECT_NE(std::strstr(d->getErrorText(), "13 tracks"), nullptr) << d->getErrorText();
    EXPECT_EQ(bus.logCount(), 0);
}

// The media driver starts each write asynchronously, polls it and may send the same blocks
// again. A write that swaps or moves the blocks in the transfer buffer runs to its end and
// gives the caller's blocks back: the drive reads no piece that a later one changed, and a
// resend sends what the first sending sent. A write that changes nothing stays asynchronous.
TEST_F(ImsLine, WritesThatChangeTheBufferEndBeforeTheyReturnAndGiveItsBlocksBack)
{
    Dev_IMS522* d = attach<Dev_IMS522>(imsScenario());
    TrackList tracks;
    tracks.append(daoTrack(1, 1, 0, 300, 150));
    tracks.append(daoTrack(2, 15, 450, 300, 150));
    ASSERT_TRUE(d->prepareDao(&tracks, 0)) << d->getErrorText();
    keepDataOut(27 * 2352);
    const Bytes data = pattern(30 * 2352);
    Bytes swapped = data;
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2)
        std::swap(swapped[i], swapped[i + 1]);
    bus.clearLog();
    for (int sending = 0; sending < 2; ++sending) {
        if (sending == 0)
            std::memcpy(d->getTransferBuffer(), data.data(), data.size());
        d->requestAsync();
        ASSERT_EQ(d->writeBlocks(450, 30, 0, 2352), 0) << d->getErrorText();
        EXPECT_EQ(d->pollCommand(), 0) << "nothing left running";
        EXPECT_TRUE(std::equal(data.begin(), data.end(), d->getTransferBuffer())) << "sending " << sending;
    }
    ASSERT_EQ(entries(0x2A).size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const std::size_t from = i % 2 ? 27 * 2352 : 0;
        const std::size_t bytes = i % 2 ? 3 * 2352 : 27 * 2352;
        const Bytes sent = dataOut(i, static_cast<int>(bytes));
        ASSERT_EQ(sent.size(), bytes) << i;
        EXPECT_TRUE(std::equal(sent.begin(), sent.end(), swapped.begin() + from)) << "write " << i;
    }

    devtest::FaultSpec held;
    held.opcode = 0x2A;
    held.kind = devtest::FaultKind::Delay;
    held.delayMs = 1000;
    ASSERT_TRUE(bus.injectFault(0, 0, held));
    d->requestAsync();
    ASSERT_EQ(d->writeBlocks(100, 8, 0, 2352), 0) << d->getErrorText();  // below swapFrom
    EXPECT_EQ(d->pollCommand(), 1) << "a write that changes nothing is left running";
    bus.advanceClock(1000);
    std::int16_t state = 1;
    for (int i = 0; i < 1000 && state == 1; ++i) {
        ::Sleep(1);
        state = d->pollCommand();
    }
    EXPECT_EQ(state, 0);
}

TEST_F(ImsLine, TrackAtOnceStartsWithPage23AndE6AndClosesWithE9)
{
    Dev_IMS521* d = attach<Dev_IMS521>(imsScenario());
    EXPECT_EQ(d->getNextWritableAddress(0, 1, 0, 0), 300);
    EXPECT_EQ(bus.lastEntry().cdbBytes(), (Bytes{0xE2, 0, 0, 1, 0, 0, 0, 0, 6, 0}));
    bus.clearLog();
    ASSERT_EQ(d->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0), 0) << d->getErrorText();
    const auto sense = entries(0x5A);
    ASSERT_EQ(sense.size(), 1u);
    EXPECT_EQ(sense[0].cdb[2], 0x23);
    const auto select = indicesOf(0x55);
    ASSERT_EQ(select.size(), 1u);
    const Bytes list = bus.logDataOut(select[0]);
    ASSERT_EQ(list.size(), 24u);
    EXPECT_EQ(list[7], 8);
    EXPECT_EQ(Bytes(list.begin() + 13, list.begin() + 16), (Bytes{0x00, 0x08, 0x00}));
    EXPECT_EQ(Bytes(list.begin() + 16, list.begin() + 20), (Bytes{0x23, 6, 2, 0}));
    EXPECT_EQ(bus.lastEntry().cdbBytes(), (Bytes{0xE6, 0, 0, 0, 0, 0, 1, 0, 0, 0}));

    // 2048-byte blocks are never swapped.
    for (int i = 0; i < 8 * 2048; ++i)
        d->getTransferBuffer()[i] = static_cast<std::uint8_t>(i);
    ASSERT_EQ(d->writeBlocks(1234, 8, 0, 2048), 0) << d->getErrorText();
    EXPECT_EQ(lbaOf(bus.lastEntry()), 0);
    const Bytes sent = bus.logDataOut(bus.logCount() - 1);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], 0);
    EXPECT_EQ(sent[1], 1);
    EXPECT_EQ(d->closeTrack(0, 0, 1, 0, 0, 0), 0);
    bus.clearLog();
    EXPECT_EQ(d->fixation(1, 0, 0, 1), 0) << d->getErrorText();
    EXPECT_EQ(entries(0xE9)[0].cdbBytes(), (Bytes{0xE9, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    std::uint8_t cap[8] = {};
    const std::uint8_t cdb[10] = {0x25, 0};
    ASSERT_EQ(d->executeCdb(10, cdb, 8, 0), 0);
    std::memcpy(cap, d->getTransferBuffer(), 8);
    EXPECT_EQ(cap[3], 7) << "eight blocks from 0 on the disc";
}

TEST_F(ImsLine, Hp6020KeepsThePauseAndSendsPage21OnRequest)
{
    Dev_HP6020* d = attach<Dev_HP6020>(imsScenario());
    WriteParameters p{};
    ASSERT_EQ(d->getWriteParameters(0, &p), 0) << d->getErrorText();
    EXPECT_EQ(p.pauseSeconds, 2);
    EXPECT_EQ(entries(0x5A)[0].cdb[2], 0x3F);
    p.pauseSeconds = 5;
    p.speedCode = 6;
    p.trackMode = 2;
    p.vendorBytes[5] = 0x77;
    bus.clearLog();
    ASSERT_EQ(d->setWriteParameters(&p, 1), 0) << d->getErrorText();
    const auto select = indicesOf(0x55);
    ASSERT_EQ(select.size(), 1u);
    EXPECT_EQ(bus.logEntry(select[0]).cdb[8], 40);
    const Bytes list = bus.logDataOut(select[0]);
    ASSERT_EQ(list.size(), 40u);
    EXPECT_EQ(Bytes(list.begin() + 16, list.begin() + 21), (Bytes{0x23, 6, 2, 0, 6}));
    EXPECT_EQ(Bytes(list.begin() + 24, list.begin() + 29), (Bytes{0x21, 14, 0, 2, 0x77}));
    WriteParameters again{};
    ASSERT_EQ(d->getWriteParameters(0, &again), 0);
    EXPECT_EQ(again.pauseSeconds, 5);
    EXPECT_EQ(again.speedCode, 6) << "the selected page came back";
}

// The reading side of the IMS 521: audio comes word-swapped as the drive gives it; the last
// session is read from the session TOC twice, the second time naming the first session; the
// session table has every number and the last session's first track and start, and a TOC read
// that the drive refuses leaves the tables empty and answers 0.
TEST_F(ImsLine, Ims521ReadsAudioSwappedAndTheLastSessionFromTheSessionToc)
{
    Dev_IMS521* d = attach<Dev_IMS521>(vendorScenario(
        "ims", "Status=appendable\nTracks=3\n[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=300\n"
               "[Adapter0.Target0.Track2]\nSession=2\nStart=11700\nSize=300\n"
               "[Adapter0.Target0.Track3]\nSession=2\nStart=12150\nSize=300\n"));
    Bytes audio = pattern(2 * 2352);
    answer(0x28, audio);
    ASSERT_EQ(d->readCdda(12150, 2, 0), 0) << d->getErrorText();
    EXPECT_EQ(bus.lastEntry().cdbBytes(), (Bytes{0x28, 0, 0, 0, 0x2F, 0x76, 0, 0, 2, 0}));
    EXPECT_EQ(bus.lastEntry().transferred, 2u * 2352);
    const std::uint8_t* got = d->getTransferBuffer();
    bool swapped = true;
    for (std::size_t i = 0; i + 1 < audio.size() && swapped; i += 2)
        swapped = got[i] == audio[i + 1] && got[i + 1] == audio[i];
    EXPECT_TRUE(swapped) << "every 16-bit word of both blocks";
    bus.setReply(0, 0, 0x28, nullptr, -1);

    bus.clearLog();
    std::uint32_t lba = 7;
    EXPECT_EQ(d->getLastSessionStart(&lba), 2u) << "the first track of the last session";
    EXPECT_EQ(lba, 11700u);
    const auto tocs = entries(0x43);
    ASSERT_EQ(tocs.size(), 2u);
    EXPECT_EQ(tocs[0].cdbBytes(), (Bytes{0x43, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x40}));
    EXPECT_EQ(tocs[1].cdbBytes(), (Bytes{0x43, 0, 0, 0, 0, 0, 1, 0, 0xFF, 0x40}));

    ASSERT_EQ(d->readToc(0x40, 0), 0);
    const std::uint8_t* table = d->sessionData();
    EXPECT_EQ(table[2], 2);
    EXPECT_EQ(table[3], 3);
    for (int k = 0; k < 100; ++k)
        ASSERT_EQ(table[4 + 8 * k], k + 1) << "entry " << k;
    EXPECT_EQ(table[8 * 2 - 2], 2) << "the last session's first track";
    EXPECT_EQ(Bytes(table + 16, table + 20), (Bytes{0, 0, 0x2D, 0xB4})) << "and its start";
    ASSERT_EQ(d->readToc(0, 0), 0);
    EXPECT_EQ(d->tocData()[3], 3) << "the last track";

    failWith(0x43, 5, 0x24);
    EXPECT_EQ(d->readToc(0x40, 0), 0) << "a refusal still answers 0";
    EXPECT_EQ(d->sessionData()[2], 0);
    EXPECT_EQ(d->readToc(0, 0), 0);
    EXPECT_EQ(d->tocData()[3], 0);
    lba = 7;
    EXPECT_EQ(d->getLastSessionStart(&lba), 0u);
    EXPECT_EQ(lba, 0u);
}

// The HP 4020 puts its speed in byte 18 of page 23h (1x, 2x and 4x for the rest of the codes)
// with byte 20 cleared, and reads it back from byte 106 of its pages.
TEST_F(ImsLine, Hp4020PutsItsSpeedsWhereItsPagesHoldThem)
{
    Dev_HP4020* d = attach<Dev_HP4020>(imsScenario());
    struct Case {
        std::int16_t speed;
        std::uint8_t sent;
        std::int16_t back;
    };
    for (const Case& c : {Case{0, 1, 0}, Case{1, 2, 1}, Case{2, 4, 2}, Case{6, 4, 2}, Case{99, 4, 2}}) {
        WriteParameters p{};
        ASSERT_EQ(d->getWriteParameters(0, &p), 0) << d->getErrorText();
        p.speedCode = c.speed;
        bus.clearLog();
        ASSERT_EQ(d->setWriteParameters(&p, 0), 0) << d->getErrorText();
        const auto select = indicesOf(0x55);
        ASSERT_EQ(select.size(), 1u);
        const Bytes list = bus.logDataOut(select[0]);
        ASSERT_GE(list.size(), 24u);
        EXPECT_EQ(list[16], 0x23);
        EXPECT_EQ(list[18], c.sent) << "speed " << c.speed;
        EXPECT_EQ(list[20], 0) << "speed " << c.speed;
        WriteParameters again{};
        ASSERT_EQ(d->getWriteParameters(0, &again), 0);
        EXPECT_EQ(again.speedCode, c.back) << "speed " << c.speed;
    }
}

} // namespace
