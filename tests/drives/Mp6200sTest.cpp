// The MP 6200S against a virtual drive of its command set: disc at once by the layout of 0xED
// with the host writing lead-in, first pregap and lead-out (the drive checks the addresses
// from the pregap on), page 5 by the 6-byte mode commands, the vendor CD-DA read and erasing.
#include <gtest/gtest.h>

#include <cstring>

#include "drives/Dev_MP6200S.h"
#include "tests/drives/VendorRecorderFixture.h"

namespace {

using namespace vendortest;

const Bytes kSync = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

// Sets the speed factor the class reports, as a former setWriteParameters would have.
class SpeedProbe : public Dev_MP6200S {
public:
    using Dev_MP6200S::Dev_MP6200S;
    void lastSpeed(std::uint16_t factor) { m_Speed = factor; }
};

class Mp6200s : public VendorRecorder {
protected:
    static std::uint32_t Be24(const Bytes& b, std::size_t at) { return std::uint32_t(b[at]) << 16 | b[at + 1] << 8 | b[at + 2]; }
    SpeedProbe* attachDrive(const std::string& leadLengths = "00 0F 00 19")
    {
        return attach<SpeedProbe>(vendorScenario("mp6200s", "ReplyEE=" + leadLengths + "\n"));
    }
    static std::uint32_t count12(const devtest::LogEntry& e)
    {
        return std::uint32_t(e.cdb[6]) << 24 | e.cdb[7] << 16 | e.cdb[8] << 8 | e.cdb[9];
    }
    // Data (300 blocks from block 0) then audio (450 from block 450, a pregap of 150).
    static TrackList mixedDisc()
    {
        TrackList list;
        list.append(daoTrack(1, 1, 0, 300, 150));
        list.append(daoTrack(2, 15, 450, 450, 150));
        list.discMode = 2;
        return list;
    }
};

TEST_F(Mp6200s, DiscAtOnceLaysOutBlocksFromThePregapAndWritesLeadInPregapAndLeadOut)
{
    SpeedProbe* d = attachDrive();
    TrackList tracks = mixedDisc();
    keepDataOut(10 * 2352);
    ASSERT_TRUE(d->prepareDao(&tracks, 0)) << d->getErrorText();
    EXPECT_EQ(d->leadOutLength(), 25u);

    EXPECT_EQ(entries(0xEE).at(0).cdbBytes(), (Bytes{0xEE, 0, 0, 0, 0, 0, 0, 0, 4, 0}));
    const auto select = indicesOf(0x15);
    ASSERT_EQ(select.size(), 1u);
    EXPECT_EQ(bus.logEntry(select[0]).cdbBytes(), (Bytes{0x15, 0x10, 0, 0, 12, 0}));
    EXPECT_EQ(bus.logDataOut(select[0]), (Bytes{0x00, 0xA8, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0x09, 0x30}));
    const auto layout = indicesOf(0xED);
    ASSERT_EQ(layout.size(), 1u);
    EXPECT_EQ(bus.logEntry(layout[0]).cdbBytes(), (Bytes{0xED, 0, 0, 0, 0, 0, 0x12, 0, 40, 0}));
    // s + 150 and s + len + 150: 0..300 and 450..900.
    EXPECT_EQ(bus.logDataOut(layout[0]), (Bytes{0, 0x14, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x2C,  //
                                                0, 0x14, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0xC2, 0, 0, 0x03, 0x84}));

    // A lead-in of 15: 10 then 5, the address field 0; then 150 single blocks from -150.
    const auto writes = entries(0xAA);
    ASSERT_EQ(writes.size(), 152u);
    EXPECT_EQ(count12(writes[0]), 10u);
    EXPECT_EQ(count12(writes[1]), 5u);
    EXPECT_EQ(lbaOf(writes[0]), 0);
    EXPECT_EQ(lbaOf(writes[1]), 0);
    for (std::size_t k = 2; k < writes.size(); ++k) {
        EXPECT_EQ(lbaOf(writes[k]), -150 + std::int32_t(k - 2));
        EXPECT_EQ(count12(writes[k]), 1u);
        EXPECT_EQ(writes[k].dataOutLength, 2352u);
    }
    // Lead-in blocks: sync, their own time, the mode; a pregap block adds the sub-header and EDC.
    const auto writeIndices = indicesOf(0xAA);
    const Bytes second = dataOut(writeIndices[1], 5 * 2352);
    ASSERT_EQ(second.size(), 5u * 2352);
    EXPECT_EQ(Bytes(second.begin(), second.begin() + 12), kSync);
    EXPECT_EQ(second[15], 1);
    const Bytes pregap = dataOut(writeIndices[2], 2352);
    ASSERT_EQ(pregap.size(), 2352u);
    EXPECT_EQ(Bytes(pregap.begin(), pregap.begin() + 12), kSync);
    EXPECT_EQ(Bytes(pregap.begin() + 12, pregap.begin() + 24), (Bytes{0, 0, 0, 1, 0, 0, 0x20, 0, 0, 0, 0x20, 0}));
    EXPECT_EQ(Bytes(pregap.end() - 4, pregap.end()), (Bytes{0x3F, 0x13, 0xB0, 0xBE}));
}

// The drive takes the lead-out only at the block after the last track: 150 blocks earlier it
// would refuse the first piece.
TEST_F(Mp6200s, LeadInAndLeadOutLengthsSetTheirPieces)
{
    struct Case {
        const char* lengths;
        std::vector<std::uint32_t> leadIn;
        std::size_t leadOutPieces;
        std::uint32_t lastPiece;
    };
    for (const Case& c : {Case{"00 00 1A 5E", {}, 675, 10}, Case{"00 14 00 19", {10, 10}, 3, 5}}) {
        SCOPED_TRACE(c.lengths);
        SpeedProbe* d = attachDrive(c.lengths);
        TrackList tracks;
        tracks.append(daoTrack(1, 15, 0, 20, 150));
        ASSERT_TRUE(d->prepareDao(&tracks, 0)) << d->getErrorText();
        std::vector<std::uint32_t> leadIn;
        for (const auto& e : entries(0xAA))
            if (lbaOf(e) == 0 && count12(e) > 1)
                leadIn.push_back(count12(e));
        EXPECT_EQ(leadIn, c.leadIn);
        EXPECT_EQ(lbaOf(entries(0xAA).at(c.leadIn.size())), -150) << "the pregap starts at -150";
        Bytes audio(20 * 2352);
        for (std::size_t i = 0; i < audio.size(); ++i)
            audio[i] = static_cast<std::uint8_t>(i * 5 + i / 2352);
        std::memcpy(d->getTransferBuffer(), audio.data(), audio.size());
        ASSERT_EQ(d->writeBlocks(0, 20, 0, 2352), 0) << d->getErrorText();
        bus.clearLog();
        ASSERT_TRUE(d->endDao(&tracks)) << d->getErrorText();
        const auto leadOut = entries(0xAA);
        ASSERT_EQ(leadOut.size(), c.leadOutPieces);
        EXPECT_EQ(lbaOf(leadOut.front()), 20);
        EXPECT_EQ(count12(leadOut.back()), c.lastPiece);
        EXPECT_EQ(bus.lastEntry().opcode, 0x35);
        ASSERT_EQ(d->readCdda(0, 20, 0), 0) << "the drive closed the disc: " << d->getErrorText();
        EXPECT_EQ(std::memcmp(d->getTransferBuffer(), audio.data(), audio.size()), 0);
    }
}

TEST_F(Mp6200s, RefusedSetupWritesNothingAndARefusedWriteKeepsItsErrorText)
{
    for (int opcode : {0xEE, 0x15, 0xED}) {
        SpeedProbe* d = attachDrive();
        TrackList tracks = mixedDisc();
        failWith(opcode, 5, 0x24);
        EXPECT_FALSE(d->prepareDao(&tracks, 0)) << std::hex << opcode;
        EXPECT_TRUE(indicesOf(0xAA).empty()) << std::hex << opcode;
        bus.clearFaults();
    }
    SpeedProbe* d = attachDrive();
    TrackList tracks = mixedDisc();
    failWith(0xAA, 3, 0x0C, 100, -100);
    failWith(0x35, 2, 0x04);
    EXPECT_FALSE(d->prepareDao(&tracks, 0));
    EXPECT_EQ(lbaOf(entries(0xAA).back()), -100) << "nothing written after the refused block";
    EXPECT_EQ(bus.lastEntry().opcode, 0x35) << "the track is closed after the refused write";
    EXPECT_NE(std::strstr(d->getErrorText(), "aa, 0c"), nullptr) << "the write's text, not the closing command's: "
                                                                  << d->getErrorText();

    TrackList many;
    for (int i = 0; i < 13; ++i)
        many.append(daoTrack(i + 1, 15, 1000 * i, 900, i ? 0 : 150));
    bus.clearLog();
    EXPECT_FALSE(d->prepareDao(&many, 0));
    EXPECT_NE(std::strstr(d->getErrorText(), "13 tracks"), nullptr) << d->getErrorText();
    EXPECT_EQ(bus.logCount(), 0);
}
TEST_F(Mp6200s, WriteParametersSetTheSpeedFirstAndReportTheLastSpeedFactor)
{
    SpeedProbe* d = attachDrive();
    WriteParameters p{};
    struct Case {
        std::uint16_t factor;
        std::int16_t reported;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{4, 2}, Case{12, 12}, Case{3, 77}, Case{99, 77}}) {
        d->lastSpeed(c.factor);
        p.speedCode = 77;
        ASSERT_EQ(d->getWriteParameters(0, &p), 0) << d->getErrorText();
        EXPECT_EQ(p.speedCode, c.reported) << c.factor;
    }
    EXPECT_EQ(entries(0x1A).at(0).cdbBytes(), (Bytes{0x1A, 0, 0x05, 0, 0x40, 0}));

    p.speedCode = 2;  // factor 4
    p.testWrite = 1;
    p.underrunProtection = 1;
    p.blockLength = 2048;
    bus.clearLog();
    ASSERT_EQ(d->setWriteParameters(&p, 0), 0) << d->getErrorText();
    EXPECT_EQ(d->speedFactor(), 4);
    const auto all = entries();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].cdbBytes(), (Bytes{0xBB, 0, 0x02, 0xC4, 0x02, 0xC4, 0, 0, 0, 0, 0, 0}));
    const auto select = indicesOf(0x15);
    ASSERT_EQ(select.size(), 1u);
    EXPECT_EQ(bus.logEntry(select[0]).cdbBytes(), (Bytes{0x15, 0, 0, 0, 0x40, 0})) << "no PF";
    const Bytes list = bus.logDataOut(select[0]);
    ASSERT_EQ(list.size(), 64u);
    EXPECT_EQ(Bytes(list.begin(), list.begin() + 17),
              (Bytes{0, 0, 0, 8, 0, 0, 0, 0, 0, 0x00, 0x08, 0x00, 0x05, 0x32, 0x51, 0x04, 0x00}));
    EXPECT_EQ(list[20], 0);
    EXPECT_EQ(Bytes(list.begin() + 26, list.begin() + 28), (Bytes{0x00, 0x96}));

    failWith(0xBB, 5, 0x24);
    bus.clearLog();
    EXPECT_EQ(d->setWriteParameters(&p, 0), -1);
    EXPECT_TRUE(indicesOf(0x15).empty()) << "the page is not sent without the speed";
}

TEST_F(Mp6200s, TrackPagesFixationFreeSpaceAndTheVendorRead)
{
    SpeedProbe* d = attachDrive();
    struct Case {
        std::uint8_t kind, dataForm, track, leaveOpen;
        std::uint32_t blockLength;
        std::uint8_t trackMode, blockType, sessionFormat;
    };
    for (const Case& c : {Case{4, 0, 1, 0, 2352, 0x00, 0x00, 0x00}, Case{0, 1, 1, 1, 2048, 0xC4, 0x08, 0x00},
                          Case{0, 2, 2, 0, 2048, 0x04, 0x0A, 0x20}, Case{0, 3, 1, 0, 2324, 0x04, 0x0C, 0x20}}) {
        bus.clearLog();
        ASSERT_EQ(d->writeTrack(c.kind, c.dataForm, c.track, 0, 0, 0, 0, 0, c.leaveOpen), 0) << d->getErrorText();
        const auto select = indicesOf(0x15);
        ASSERT_EQ(select.size(), 1u);
        EXPECT_EQ(bus.logEntry(select[0]).cdbBytes(), (Bytes{0x15, 0x10, 0, 0, 0x40, 0}));
        const Bytes list = bus.logDataOut(select[0]);
        ASSERT_EQ(list.size(), 64u);
        EXPECT_EQ(Be24(list, 9), c.blockLength) << int(c.dataForm);
        EXPECT_EQ(list[14], 0x41) << "track at once, the underrun protection the drive reported";
        EXPECT_EQ(list[15], c.trackMode) << int(c.dataForm);
        EXPECT_EQ(list[16], c.blockType) << int(c.dataForm);
        EXPECT_EQ(list[20], c.sessionFormat) << int(c.dataForm);
    }

    // Fixation: the multisession bits by MODE SELECT(6) without PF, then CLOSE SESSION unless
    // test writing.
    for (std::uint8_t test : {0, 1}) {
        WriteParameters p{};
        ASSERT_EQ(d->getWriteParameters(0, &p), 0);
        p.testWrite = test;
        ASSERT_EQ(d->setWriteParameters(&p, 0), 0) << d->getErrorText();
        bus.clearLog();
        d->fixation(0, 1, 1, 1);
        const auto select = indicesOf(0x15);
        ASSERT_EQ(select.size(), 1u);
        EXPECT_EQ(bus.logEntry(select[0]).cdb[1], 0) << "no PF";
        EXPECT_EQ(bus.logDataOut(select[0])[15] & 0xC0, 0xC0);
        EXPECT_EQ(indicesOf(0x5B).size(), test ? 0u : 1u) << int(test);
    }

    // Free space: the whole disc's last block (READ CAPACITY, byte 9 = 0x40) less the next address.
    bus.clearLog();
    const std::int32_t free = d->getFreeBlocks();
    const auto capacity = entries(0x25);
    ASSERT_EQ(capacity.size(), 1u);
    EXPECT_EQ(capacity[0].cdbBytes(), (Bytes{0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}));
    EXPECT_GT(free, 300000);
    failWith(0x25, 5, 0x24);
    EXPECT_EQ(d->getFreeBlocks(), 0);
    bus.clearFaults();

    // The CD-DA read: 12-byte 0xD8, a recovered error counting as read.
    failWith(0xD8, 1, 0x17);
    bus.clearLog();
    EXPECT_EQ(d->readCdda(1000, 3, 0), 0);
    EXPECT_EQ(entries(0xD8).at(0).cdbBytes(), (Bytes{0xD8, 0, 0, 0, 0x03, 0xE8, 0, 0, 0, 3, 0, 0}));
    EXPECT_TRUE(d->canEraseQuick()) << "as canErase";
}

TEST_F(Mp6200s, ErasesTheDiscTheLastSessionAndATrackByBlank)
{
    std::string rewritable = vendorScenario("mp6200s");
    rewritable.replace(rewritable.find("Medium=CD-R"), 11, "Medium=CD-RW");
    SpeedProbe* d = attach<SpeedProbe>(rewritable);
    struct Case {
        bool (Dev_MP6200S::*erase)();
        Bytes cdb;
        bool polled;
        bool done;
    };
    // The blank disc has no track 1: the track blank is refused, and says so.
    for (const Case& c : {Case{&Dev_MP6200S::eraseDisc, {0xA1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true, true},
                          Case{&Dev_MP6200S::eraseQuick, {0xA1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true, true},
                          Case{&Dev_MP6200S::eraseTrack, {0xA1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, false, false}}) {
        bus.clearLog();
        FakeTime::sleeps().clear();
        EXPECT_EQ((d->*c.erase)(), c.done) << d->getErrorText();
        const auto blank = entries(0xA1);
        ASSERT_EQ(blank.size(), 1u);
        EXPECT_EQ(blank[0].cdbBytes(), c.cdb);
        EXPECT_EQ(!FakeTime::sleeps().empty(), c.polled) << int(c.cdb[1]);
    }
}

}  // namespace
