// The SCSI MMC recorders that keep their write parameters themselves, against multimedia virtual
// drives: no command for the parameters, the disc probed before each track's page and the speed
// of their own table after it, the buffer read after each write, the rest after closing a track,
// closing only after a real write, and the disc-at-once run with its speed and pauses; the HP
// 9200's sheet whose first pregap the drive generates; the 7585 that also asks and tells the
// drive.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "drives/BigEndian.h"
#include "drives/Dev_HP9200.h"
#include "drives/Dev_Panasonic7582.h"
#include "drives/Dev_Panasonic7585.h"
#include "drives/Dev_Toshiba_SDR1002.h"
#include "tests/drives/VendorRecorderFixture.h"

namespace {

using namespace vendortest;

class CachedMmcRecorder : public VendorRecorder {
public:
    template <typename Device>
    Device* open(const std::string& extra = "")
    {
        return attach<Device>(vendorScenario("mmc", "ImmediatePolls=0\n" + extra));
    }

protected:
    Bytes cdbOf(int opcode, std::size_t nth = 0)
    {
        const auto all = entries(opcode);
        return nth < all.size() ? all[nth].cdbBytes() : Bytes{};
    }
    Bytes outOf(int opcode, std::size_t nth = 0)
    {
        const auto at = indicesOf(opcode);
        return nth < at.size() ? bus.logDataOut(at[nth]) : Bytes{};
    }
    std::vector<int> opcodes()
    {
        std::vector<int> all;
        for (const auto& e : entries())
            all.push_back(e.opcode);
        return all;
    }
};

TEST_F(CachedMmcRecorder, ParametersAreKeptWithoutACommand)
{
    Dev_Panasonic7582* d = open<Dev_Panasonic7582>();
    WriteParameters got{};
    EXPECT_EQ(d->getWriteParameters(0, &got), 0);
    EXPECT_EQ(got.testWrite, 1);
    EXPECT_EQ(got.speedCode, 2);
    EXPECT_EQ(got.blockLength, 2048);
    EXPECT_EQ(got.pauseSeconds, 150) << "kept in blocks";
    EXPECT_EQ(got.underrunProtection, 0);

    WriteParameters set{};
    set.testWrite = 0;
    set.speedCode = 6;
    set.blockLength = 2352;
    set.pauseSeconds = 75;
    set.underrunProtection = 1;
    EXPECT_EQ(d->setWriteParameters(&set, 0), 0);
    EXPECT_EQ(d->getWriteParameters(0, &got), 0);
    EXPECT_EQ(got.testWrite, 0);
    EXPECT_EQ(got.speedCode, 6);
    EXPECT_EQ(got.blockLength, 2352);
    EXPECT_EQ(got.pauseSeconds, 75);
    EXPECT_EQ(got.underrunProtection, 1);
    EXPECT_EQ(bus.logCount(), 0);

    // The HP 9200 keeps no underrun protection.
    Dev_HP9200* hp = open<Dev_HP9200>();
    EXPECT_EQ(hp->setWriteParameters(&set, 0), 0);
    EXPECT_EQ(hp->getWriteParameters(0, &got), 0);
    EXPECT_EQ(got.underrunProtection, 0);
    EXPECT_EQ(bus.logCount(), 0);
}

TEST_F(CachedMmcRecorder, WriteTrackProbesTheDiscAndEndsWithTheSpeedOfItsTable)
{
    struct Case {
        std::int16_t speedCode;
        std::uint32_t writeSpeed;
    };
    const Case cases[] = {{0, 177}, {1, 354}, {2, 708}, {6, 1062}, {8, 1416}, {3, 0xFF4F}, {99, 0xFF4F}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speedCode);
        Dev_Panasonic7582* d = open<Dev_Panasonic7582>();
        WriteParameters w{};
        w.speedCode = c.speedCode;
        w.underrunProtection = 1;
        ASSERT_EQ(d->setWriteParameters(&w, 0), 0);
        EXPECT_EQ(d->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(opcodes(), (std::vector<int>{0x51, 0x51, 0x55, 0xBB}));
        EXPECT_EQ(cdbOf(0x51), (Bytes{0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0}));
        const Bytes list = outOf(0x55);
        ASSERT_EQ(list.size(), 60u);
        EXPECT_EQ(Bytes(list.begin() + 8, list.begin() + 13), (Bytes{0x05, 0x32, 0x41, 0x04, 0x08}))
            << "the kept bits: no test write, underrun protection";
        EXPECT_EQ(Be16(list.data() + 8 + 14), 150u) << "no pause kept: 150 blocks";
        const Bytes speed = cdbOf(0xBB);
        ASSERT_EQ(speed.size(), 12u);
        EXPECT_EQ(Be16(speed.data() + 2), 0xFFFFu);
        EXPECT_EQ(Be16(speed.data() + 4), c.writeSpeed);
    }

    // A refused speed is the track's failure.
    Dev_Panasonic7582* d = open<Dev_Panasonic7582>();
    failWith(0xBB, 5, 0x24, 1);
    EXPECT_NE(d->writeTrack(4, 0, 1, 0, 0, 0, 0, 0, 0), 0);
}

TEST_F(CachedMmcRecorder, WritesReadTheBufferClosingRestsAndATestWriteIsNotClosed)
{
    Dev_Panasonic7582* d = open<Dev_Panasonic7582>();
    WriteParameters w{};
    w.speedCode = 2;
    ASSERT_EQ(d->setWriteParameters(&w, 0), 0);
    ASSERT_EQ(d->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0), 0);
    bus.clearLog();
    EXPECT_EQ(d->writeBlocks(0, 16, 0, 2048), 0) << d->getErrorText();
    EXPECT_EQ(opcodes(), (std::vector<int>{0x2A, 0x5C}));
    EXPECT_EQ(cdbOf(0x5C), (Bytes{0x5C, 0, 0, 0, 0, 0, 0, 0, 12, 0}));
    failWith(0x2A, 3, 0x0C, 100, 16);
    EXPECT_NE(d->writeBlocks(16, 16, 0, 2048), 0) << "the write's status, not the buffer read's";
    EXPECT_NE(d->lastStatus(), 0);

    FakeTime::sleeps().clear();
    EXPECT_EQ(d->closeTrack(0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(FakeTime::sleeps(), (std::vector<std::uint32_t>{Dev_Panasonic7582::kCloseRestMs}));
    bus.clearLog();
    EXPECT_EQ(d->fixation(0, 0, 0, 1), 0);
    EXPECT_EQ(cdbOf(0x5B), (Bytes{0x5B, 0, 0x02, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(indicesOf(0x00).empty()) << "not waited for";

    Dev_Panasonic7582* test = open<Dev_Panasonic7582>();
    EXPECT_EQ(test->fixation(0, 0, 0, 1), 0);
    EXPECT_EQ(bus.logCount(), 0) << "a test write (the initial parameters) closes nothing";
    EXPECT_FALSE(test->canErase());
}

// The media driver starts each write asynchronously and sends the same blocks again when the
// drive answers that it is still busy: the buffer read after the write must leave them as the
// caller put them, and its reply lands at the buffer's start.
TEST_F(CachedMmcRecorder, TheBufferReadAfterAWriteLeavesTheBlocksForTheirResend)
{
    Dev_Panasonic7582* d = open<Dev_Panasonic7582>();
    WriteParameters w{};
    ASSERT_EQ(d->setWriteParameters(&w, 0), 0);
    ASSERT_EQ(d->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0), 0);
    Bytes blocks(4 * 2048);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = static_cast<std::uint8_t>(i * 7 + 3);
    std::memcpy(d->getTransferBuffer(), blocks.data(), blocks.size());
    keepDataOut(int(blocks.size()));
    failWith(0x2A, 2, 0x04, 1);
    for (int attempt = 0; attempt < 2; ++attempt) {
        d->requestAsync();
        ASSERT_EQ(d->writeBlocks(0, 4, 0, 2048), 0) << d->getErrorText();
        while (d->pollCommand() == 1)
            d->awaitCommand(10);
        EXPECT_EQ(Bytes(d->getTransferBuffer(), d->getTransferBuffer() + blocks.size()), blocks) << attempt;
    }
    const auto writes = indicesOf(0x2A);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(dataOut(writes[1], int(blocks.size())), blocks) << "the resent blocks";
}

TEST_F(CachedMmcRecorder, DiscAtOnceRunsOfThe7582AndTheHp9200)
{
    TrackList tracks;
    tracks.append(daoTrack(1, 1, 0, 1000, 150));
    tracks.discMode = 1;

    Dev_Panasonic7582* d = open<Dev_Panasonic7582>();
    ASSERT_TRUE(d->prepareDao(&tracks, 0)) << d->getErrorText();
    const std::vector<int> ops = opcodes();
    ASSERT_GE(ops.size(), 7u);
    EXPECT_EQ(std::vector<int>(ops.begin(), ops.begin() + 6), (std::vector<int>{0x51, 0x51, 0x55, 0xBB, 0x52, 0x5D}));
    EXPECT_EQ(Be16(cdbOf(0xBB).data() + 4), 708u);
    EXPECT_EQ(FakeTime::sleeps(), (std::vector<std::uint32_t>{3000, 5000, 5000}));
    const Bytes sheet = outOf(0x5D);
    ASSERT_EQ(sheet.size(), 32u);
    EXPECT_EQ(Bytes(sheet.begin() + 8, sheet.begin() + 16), (Bytes{0x41, 0x01, 0x00, 0x11, 0, 0, 0, 0}));
    EXPECT_EQ(entries(0x2A).size(), 15u);
    EXPECT_EQ(entries(0x5C).size(), 15u);

    struct Case {
        std::int16_t mode;
        Bytes firstIndexZero;
    };
    const Case cases[] = {{1, {0x41, 0x01, 0x00, 0x14, 0, 0, 0, 0}}, {15, {0x01, 0x01, 0x00, 0x01, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TrackList one;
        one.append(daoTrack(1, c.mode, 0, 1000, 150));
        Dev_HP9200* hp = open<Dev_HP9200>();
        ASSERT_TRUE(hp->prepareDao(&one, 0)) << hp->getErrorText();
        const Bytes s = outOf(0x5D);
        ASSERT_EQ(s.size(), 32u);
        EXPECT_EQ(Bytes(s.begin() + 8, s.begin() + 16), c.firstIndexZero);
        EXPECT_TRUE(indicesOf(0x2A).empty()) << "the drive generates the first pregap";
        EXPECT_EQ(entries().back().opcode, 0x5D);
        EXPECT_EQ(FakeTime::sleeps(), (std::vector<std::uint32_t>{3000, 5000, 5000}));
    }
    EXPECT_TRUE(open<Dev_HP9200>()->canErase());
}

// A drive without block descriptors whose page 05 asks for a test write with underrun protection
// and whose page 0x2A holds 8x (1,416 KB/s) as the current write speed of the older layout and 2x
// at the newer one.
std::string drive7585()
{
    std::string page05 = "05 32 50 04 08";
    for (int i = 5; i < 52; ++i)
        page05 += " 00";
    std::string page2A = "2A 1E";
    for (int i = 2; i < 32; ++i)
        page2A += i == 20 ? " 05" : i == 21 ? " 88" : i == 28 ? " 01" : i == 29 ? " 62" : " 00";
    return "BlockDescriptors10=0\nPage05=" + page05 + "\nPage2A=" + page2A + "\n";
}

TEST_F(CachedMmcRecorder, The7585TakesTheDrivesBitsAndSpeedOverItsOwn)
{
    Dev_Panasonic7585* d = open<Dev_Panasonic7585>(drive7585());
    WriteParameters got{};
    EXPECT_EQ(d->getWriteParameters(0, &got), 0);
    EXPECT_EQ(cdbOf(0x5A, 0), (Bytes{0x5A, 0, 0x05, 0, 0, 0, 0, 0, 60, 0}));
    EXPECT_EQ(cdbOf(0x5A, 1), (Bytes{0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 30, 0}));
    EXPECT_EQ(got.testWrite, 1);
    EXPECT_EQ(got.underrunProtection, 1) << "the drive's bit, not the kept 0";
    EXPECT_EQ(got.speedCode, 8) << "from page bytes 20-21, the only speed 30 bytes hold";
    EXPECT_EQ(got.blockLength, 2048) << "kept";
    EXPECT_EQ(got.pauseSeconds, 150) << "kept, in blocks";

    // A refused page keeps what the cache gave.
    failWith(0x5A, 5, 0x24, 1);
    got = WriteParameters{};
    EXPECT_NE(d->getWriteParameters(0, &got), 0);
    EXPECT_EQ(got.speedCode, 2);
    EXPECT_EQ(got.underrunProtection, 0);
}

TEST_F(CachedMmcRecorder, The7585SendsTheSpeedThenAMode1PageAndAnswersThePagesStatus)
{
    Dev_Panasonic7585* d = open<Dev_Panasonic7585>(drive7585());
    WriteParameters w{};
    w.testWrite = 0;
    w.speedCode = 3;  // factor 6
    w.blockLength = 2352;
    w.pauseSeconds = 75;
    w.underrunProtection = 1;
    EXPECT_EQ(d->setWriteParameters(&w, 0), 0);
    EXPECT_EQ(opcodes(), (std::vector<int>{0xBB, 0x55}));
    EXPECT_EQ(cdbOf(0xBB), (Bytes{0xBB, 0, 0xFF, 0xFF, 0x04, 0x26, 0, 0, 0, 0, 0, 0}));
    const Bytes list = outOf(0x55);
    ASSERT_EQ(list.size(), 60u);
    EXPECT_EQ(Bytes(list.begin() + 8, list.begin() + 13), (Bytes{0x05, 0x32, 0x41, 0xC4, 0x08}));
    EXPECT_EQ(Be16(list.data() + 8 + 14), 150u) << "a fixed pause, whatever was kept";

    // The kept values come back beside the drive's bits the page just set.
    bus.clearLog();
    WriteParameters got{};
    ASSERT_EQ(d->getWriteParameters(0, &got), 0);
    EXPECT_EQ(got.testWrite, 0);
    EXPECT_EQ(got.underrunProtection, 1);
    EXPECT_EQ(got.blockLength, 2352);
    EXPECT_EQ(got.pauseSeconds, 75);

    failWith(0xBB, 5, 0x24, 1);
    EXPECT_EQ(d->setWriteParameters(&w, 0), 0) << "a refused speed is not looked at";
    failWith(0x55, 5, 0x26, 1);
    EXPECT_NE(d->setWriteParameters(&w, 0), 0);

    // Its track asks the drive between the disc probes and the speed; writes read no buffer.
    bus.clearLog();
    EXPECT_EQ(d->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(opcodes(), (std::vector<int>{0x51, 0x51, 0x5A, 0x5A, 0x55, 0xBB}));
    EXPECT_EQ(Be16(cdbOf(0xBB).data() + 4), 1416u) << "the drive's 8x through the table";
    bus.clearLog();
    EXPECT_EQ(d->writeBlocks(0, 16, 0, 2048), 0);
    EXPECT_EQ(opcodes(), (std::vector<int>{0x2A}));
    EXPECT_TRUE(d->canErase());
}

// As drive7585, with the older layout's current write speed in KB/s.
std::string driveAtSpeed(std::uint16_t kilobytesPerSecond)
{
    std::string page05 = "05 32 50 04 08";
    for (int i = 5; i < 52; ++i)
        page05 += " 00";
    char hi[4], lo[4];
    std::snprintf(hi, sizeof hi, "%02X", kilobytesPerSecond >> 8);
    std::snprintf(lo, sizeof lo, "%02X", kilobytesPerSecond & 0xFF);
    std::string page2A = "2A 1E";
    for (int i = 2; i < 32; ++i)
        page2A += i == 20 ? std::string(" ") + hi : i == 21 ? std::string(" ") + lo : std::string(" 00");
    return "BlockDescriptors10=0\nPage05=" + page05 + "\nPage2A=" + page2A + "\n";
}

TEST_F(CachedMmcRecorder, TheToshibaCountsAFactorAs177BothWays)
{
    struct Case {
        std::uint16_t driveSpeed;
        std::int16_t readCode;      // of the drive's speed, 177 KB/s a factor
        std::uint32_t trackSpeed;   // SET CD SPEED of the track: the normalized factor x 177
    };
    const Case cases[] = {
        {352, 0, 354},     // 1x by 177 (2x by 176), normalized to 2x
        {1770, 10, 1770},  // 10x, outside the 7582's own table
        {1416, 8, 1416},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driveSpeed);
        Dev_Toshiba_SDR1002* d = open<Dev_Toshiba_SDR1002>(driveAtSpeed(c.driveSpeed));
        WriteParameters got{};
        ASSERT_EQ(d->getWriteParameters(0, &got), 0);
        EXPECT_EQ(got.speedCode, c.readCode);
        bus.clearLog();
        EXPECT_EQ(d->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0), 0) << d->getErrorText();
        const Bytes speed = cdbOf(0xBB);
        ASSERT_EQ(speed.size(), 12u);
        EXPECT_EQ(Be16(speed.data() + 4), c.trackSpeed);
    }
}

} // namespace
