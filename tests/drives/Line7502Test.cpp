// The Panasonic 7502 and Yamaha 400 recorder line against multimedia virtual drives: the two
// forms of SET CD SPEED, the write parameters pages each class reads and sends, the track
// pages, the next writable address and free space, the session numbers of the full TOC, the
// session table, fixation with its wait, CD-DA reads and erasing.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "drives/Dev_Panasonic7502.h"
#include "drives/Dev_Plextor412.h"
#include "drives/Dev_Plextor8220.h"
#include "drives/Dev_Yamaha200.h"
#include "drives/Dev_Yamaha400.h"
#include "drives/Dev_Yamaha4260.h"
#include "drives/Dev_Yamaha4416.h"
#include "tests/drives/VendorRecorderFixture.h"

namespace {

using namespace vendortest;

// Page 0x20 of the 7502 with its speed byte (reply byte 18 of MODE SENSE(10)).
std::string page20(int speed)
{
    char line[64];
    std::snprintf(line, sizeof line, "Page20=20 06 %02X 00 00 00 00 00\n", speed);
    return line;
}

class Line7502 : public VendorRecorder {
public:
    template <typename Device>
    Device* open(const std::string& extra = "", const std::string& product = "OLD WRITER")
    {
        return attach<Device>(vendorScenario("mmc", extra, product));
    }
    template <typename Device>
    Device* openScenario(const std::string& scenario)
    {
        return attach<Device>(scenario);
    }

protected:
    Bytes cdbOf(int opcode, std::size_t nth = 0)
    {
        const auto all = entries(opcode);
        return nth < all.size() ? all[nth].cdbBytes() : Bytes{};
    }
    Bytes lastDataOut(int opcode)
    {
        const auto at = indicesOf(opcode);
        return at.empty() ? Bytes{} : bus.logDataOut(at.back());
    }
    static Bytes replyWithNextAddress(std::int32_t next)
    {
        Bytes r(28, 0);
        PutBe32(r.data() + 12, static_cast<std::uint32_t>(next));
        return r;
    }
    static void PutBe32(std::uint8_t* at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            at[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
};

TEST_F(Line7502, SetCdSpeedFormsOfTheLine)
{
    struct Case {
        const char* name;
        std::function<ScsiDevice*(Line7502&)> make;
        bool sendsTopFactor;
    };
    const Case cases[] = {
        {"Dev_Panasonic7502", [](Line7502& t) -> ScsiDevice* { return t.open<Dev_Panasonic7502>(); }, true},
        {"Dev_Yamaha400", [](Line7502& t) -> ScsiDevice* { return t.open<Dev_Yamaha400>(); }, false},
        {"Dev_Plextor412", [](Line7502& t) -> ScsiDevice* { return t.open<Dev_Plextor412>(); }, false},
    };
    for (const Case& c : cases) {
        ScsiDevice* d = c.make(*this);
        EXPECT_TRUE(d->setSpeed(99)) << c.name;
        EXPECT_TRUE(d->setSpeed(6)) << c.name;
        EXPECT_TRUE(d->setSpeed(65535)) << c.name;
        const auto speeds = entries(0xBB);
        ASSERT_EQ(speeds.size(), c.sendsTopFactor ? 3u : 2u) << c.name;
        EXPECT_EQ(speeds[0].cdbBytes(), (Bytes{0xBB, 0, 0xFF, 0xFF, 0x02, 0xC4, 0, 0, 0, 0, 0, 0})) << c.name;
        EXPECT_EQ(speeds[1].cdbBytes(), (Bytes{0xBB, 0, 0x04, 0x26, 0x04, 0x26, 0, 0, 0, 0, 0, 0})) << c.name;
        if (c.sendsTopFactor) {
            EXPECT_EQ(speeds[2].cdbBytes(), (Bytes{0xBB, 0, 0xFF, 0x4F, 0xFF, 0x4F, 0, 0, 0, 0, 0, 0})) << c.name;
        }
        failWith(0xBB, 5, 0x24, 1);
        EXPECT_FALSE(d->setSpeed(4)) << c.name;
        bus.clearFaults();
    }
}

TEST_F(Line7502, SpeedCodeFromWhatEachClassReads)
{
    // The 7502 maps the speed byte of page 0x20; 0 leaves the code alone.
    const std::pair<int, std::int16_t> bytes[] = {{1, 0}, {3, 1}, {4, 2}, {8, 2}, {0, 77}};
    for (const auto& [b, code] : bytes) {
        Dev_Panasonic7502* p = open<Dev_Panasonic7502>(page20(b));
        WriteParameters w{};
        w.speedCode = 77;
        EXPECT_EQ(p->getWriteParameters(0, &w), 0);
        EXPECT_EQ(w.speedCode, code) << "speed byte " << b;
        EXPECT_EQ(cdbOf(0x5A, 0), (Bytes{0x5A, 0, 0x20, 0, 0, 0, 0, 0, 20, 0}));
        EXPECT_EQ(cdbOf(0x5A, 1), (Bytes{0x5A, 0, 0x05, 0, 0, 0, 0, 0, 72, 0}));
    }
    // The Plextors take the capabilities page's current write speed (8467 KB/s: factor 48),
    // read twice: the 412 as the 7502 maps a factor, the 8220 through SpeedFactorToCode.
    WriteParameters w{};
    EXPECT_EQ(open<Dev_Plextor412>()->getWriteParameters(0, &w), 0);
    EXPECT_EQ(w.speedCode, 2);
    EXPECT_EQ(entries(0x5A).size(), 3u);
    EXPECT_EQ(cdbOf(0x5A, 0), (Bytes{0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 38, 0}));
    EXPECT_EQ(open<Dev_Plextor8220>()->getWriteParameters(0, &w), 0);
    EXPECT_EQ(w.speedCode, 48);

    // The Yamahas report the factor they were last set to.
    Dev_Yamaha400* y = open<Dev_Yamaha400>();
    EXPECT_EQ(y->getWriteParameters(0, &w), 0);
    EXPECT_EQ(w.speedCode, 2) << "m_Speed starts at 4";
    EXPECT_EQ(cdbOf(0x1A), (Bytes{0x1A, 0, 0x05, 0, 0xFF, 0}));
    w.speedCode = 99;
    ASSERT_EQ(y->setWriteParameters(&w, 0), 0);
    EXPECT_EQ(y->speedFactor(), 99);
    EXPECT_EQ(y->getWriteParameters(0, &w), 0);
    EXPECT_EQ(w.speedCode, 99);
    EXPECT_EQ(open<Dev_Yamaha200>()->speedFactor(), 2);
}

TEST_F(Line7502, PageFiveFieldsAndAUnitAttentionCountAsRead)
{
    struct Case {
        const char* name;
        std::function<ScsiDevice*(Line7502&)> make;
        int opcode;
    };
    const Case cases[] = {
        {"Dev_Panasonic7502", [](Line7502& t) -> ScsiDevice* { return t.open<Dev_Panasonic7502>(page20(2)); }, 0x5A},
        {"Dev_Yamaha400", [](Line7502& t) -> ScsiDevice* { return t.open<Dev_Yamaha400>(); }, 0x1A},
    };
    for (const Case& c : cases) {
        ScsiDevice* d = c.make(*this);
        // The drive's page: buffer underrun protection on, no test write, 150 blocks of pause.
        WriteParameters w{};
        ASSERT_EQ(d->getWriteParameters(0, &w), 0) << c.name;
        EXPECT_EQ(w.pauseSeconds, 2) << c.name << ": 00 96 is two seconds";
        EXPECT_EQ(w.underrunProtection, 1) << c.name;
        EXPECT_EQ(w.testWrite, 0) << c.name;
        EXPECT_EQ(w.blockLength, 2048) << c.name;

        failWith(c.opcode, 6, 0x29, 2);
        EXPECT_EQ(d->getWriteParameters(0, &w), 0) << c.name << ": unit attention";
        bus.clearFaults();
        failWith(c.opcode, 5, 0x24, 2);
        EXPECT_NE(d->getWriteParameters(0, &w), 0) << c.name;
        bus.clearFaults();
    }
}

TEST_F(Line7502, WriteParametersListsAsEachClassSendsThem)
{
    WriteParameters w{};
    w.speedCode = 1;
    w.testWrite = 1;
    w.underrunProtection = 1;
    w.blockLength = 2352;
    w.pauseSeconds = 3;

    // The 7502 and the Plextors: page 5 from zero after an 8-byte header, 64 and 60 bytes.
    struct Case {
        const char* name;
        std::function<ScsiDevice*(Line7502&)> make;
        std::uint8_t pageLength;
    };
    const Case cases[] = {
        {"Dev_Panasonic7502", [](Line7502& t) -> ScsiDevice* { return t.open<Dev_Panasonic7502>(page20(2)); }, 0x36},
        {"Dev_Plextor412", [](Line7502& t) -> ScsiDevice* { return t.open<Dev_Plextor412>(); }, 0x32},
    };
    for (const Case& c : cases) {
        ScsiDevice* d = c.make(*this);
        ASSERT_EQ(d->setWriteParameters(&w, 0), 0) << c.name << d->getErrorText();
        const std::uint8_t bytes = static_cast<std::uint8_t>(8 + 2 + c.pageLength);
        EXPECT_EQ(cdbOf(0x55), (Bytes{0x55, 0x10, 0, 0, 0, 0, 0, 0, bytes, 0})) << c.name;
        Bytes expected(bytes, 0);
        expected[8] = 0x05;
        expected[9] = c.pageLength;
        expected[10] = 0x51;
        expected[22] = 0x00;
        expected[23] = 0xE1;
        EXPECT_EQ(lastDataOut(0x55), expected) << c.name;
        // Then the speed: code 1 is factor 2.
        EXPECT_EQ(cdbOf(0xBB), (Bytes{0xBB, 0, 0x01, 0x62, 0x01, 0x62, 0, 0, 0, 0, 0, 0})) << c.name;
        EXPECT_LT(indicesOf(0x55)[0], indicesOf(0xBB)[0]) << c.name;
    }

    // The Yamaha edits the drive's own MODE SENSE(6) reply: what it does not name stays.
    Dev_Yamaha400* y = open<Dev_Yamaha400>();
    ASSERT_EQ(y->setWriteParameters(&w, 0), 0) << y->getErrorText();
    EXPECT_EQ(cdbOf(0x15), (Bytes{0x15, 0x10, 0, 0, 0x44, 0}));
    const Bytes list = lastDataOut(0x15);
    ASSERT_EQ(list.size(), 68u);
    EXPECT_EQ(Bytes(list.begin(), list.begin() + 12), (Bytes{0, 0, 0, 8, 0, 0, 0, 0, 0, 0x00, 0x09, 0x30}));
    EXPECT_EQ(list[12], 0x05);
    EXPECT_EQ(list[14], 0x51);
    EXPECT_EQ(list[15], 0x04) << "the drive's track mode";
    EXPECT_EQ(list[16], 0x08) << "the drive's data block type";
    EXPECT_EQ(list[26], 0x00);
    EXPECT_EQ(list[27], 0xE1);
    EXPECT_EQ(y->speedFactor(), 2);

    // A refused speed is -1 after the page was sent; a refused page is its status.
    failWith(0xBB, 5, 0x24, 1);
    EXPECT_EQ(y->setWriteParameters(&w, 0), -1);
    EXPECT_EQ(indicesOf(0x15).size(), 2u);
    failWith(0x15, 5, 0x26, 1);
    const auto speedsBefore = indicesOf(0xBB).size();
    EXPECT_GT(y->setWriteParameters(&w, 0), 0);
    EXPECT_EQ(indicesOf(0xBB).size(), speedsBefore);
}

TEST_F(Line7502, TrackPagesByKindAndDataForm)
{
    struct Case {
        std::uint8_t kind, dataForm, track, leaveOpen;
        std::uint8_t trackMode, blockType;
        int sessionFormat;  // -1: the drive's
        std::uint32_t yamahaBlockLength;
    };
    const Case cases[] = {
        {4, 0, 1, 0, 0x00, 0x00, 0x00, 2352},
        {4, 0, 2, 1, 0xC0, 0x00, -1, 2352},
        {0, 1, 1, 0, 0x04, 0x08, 0x00, 2048},
        {0, 2, 2, 1, 0xC4, 0x0A, 0x20, 2048},
        {0, 3, 1, 0, 0x04, 0x0C, 0x20, 2324},
        {0, 3, 2, 0, 0x04, 0x0C, -1, 2324},
    };
    // The drive's session format, so that "kept" can be told from "set to 0".
    std::string padded = "Page05=05 36 41 04 08 00 00 00 10 00 00 00 00 00 00 96";
    for (int i = 0; i < 40; ++i)
        padded += " 00";
    padded += "\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " form " << int(c.dataForm) << " track "
                                        << int(c.track));
        Dev_Panasonic7502* p = open<Dev_Panasonic7502>(page20(2) + padded);
        ASSERT_EQ(p->writeTrack(c.kind, c.dataForm, c.track, 0, 0, 0, 0, 0, c.leaveOpen), 0) << p->getErrorText();
        EXPECT_EQ(cdbOf(0x51), (Bytes{0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0}));
        EXPECT_EQ(cdbOf(0x52), (Bytes{0x52, 1, 0, 0, 0, 0xFF, 0, 0, 28, 0}));
        const Bytes page = lastDataOut(0x55);
        ASSERT_EQ(page.size(), 64u);
        EXPECT_EQ(page[8 + 2], 0x41);
        EXPECT_EQ(page[8 + 3], c.trackMode);
        EXPECT_EQ(page[8 + 4], c.blockType);
        EXPECT_EQ(page[8 + 8], c.sessionFormat < 0 ? 0 : c.sessionFormat) << "the page starts from zero";
        EXPECT_EQ(page[8 + 15], 150);

        Dev_Yamaha400* y = open<Dev_Yamaha400>(padded);
        ASSERT_EQ(y->writeTrack(c.kind, c.dataForm, c.track, 0, 0, 0, 0, 0, c.leaveOpen), 0) << y->getErrorText();
        const Bytes list = lastDataOut(0x15);
        ASSERT_EQ(list.size(), 68u);
        EXPECT_EQ(std::uint32_t(list[9]) << 16 | list[10] << 8 | list[11], c.yamahaBlockLength);
        EXPECT_EQ(list[12 + 3], c.trackMode);
        EXPECT_EQ(list[12 + 4], c.blockType);
        EXPECT_EQ(list[12 + 8], c.sessionFormat < 0 ? 0x10 : c.sessionFormat);
    }
    // A failed probe ends the track before any page goes out.
    Dev_Panasonic7502* p = open<Dev_Panasonic7502>(page20(2));
    failWith(0x52, 5, 0x24, 1);
    EXPECT_NE(p->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_TRUE(indicesOf(0x55).empty());
}

TEST_F(Line7502, TrackAtOnceRunReadsBack)
{
    // The pages each class sends make a mode-1 track of 2048-byte blocks the drive keeps.
    struct Case {
        const char* name;
        std::function<ScsiDevice*(Line7502&)> make;
    };
    const Case cases[] = {
        {"Dev_Panasonic7502", [](Line7502& t) -> ScsiDevice* { return t.open<Dev_Panasonic7502>(page20(2)); }},
        {"Dev_Plextor412", [](Line7502& t) -> ScsiDevice* { return t.open<Dev_Plextor412>(); }},
        {"Dev_Yamaha400", [](Line7502& t) -> ScsiDevice* { return t.open<Dev_Yamaha400>(); }},
    };
    for (const Case& c : cases) {
        ScsiDevice* d = c.make(*this);
        WriteParameters w{};
        w.speedCode = 2;
        w.blockLength = 2048;
        w.pauseSeconds = 2;
        ASSERT_EQ(d->setWriteParameters(&w, 0), 0) << c.name << d->getErrorText();
        ASSERT_EQ(d->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0), 0) << c.name << d->getErrorText();
        const std::int32_t at = d->getNextWritableAddress(0, 0, 0, 0);
        ASSERT_EQ(at, 0) << c.name;
        std::uint8_t* buffer = d->getTransferBuffer();
        for (int i = 0; i < 16 * 2048; ++i)
            buffer[i] = static_cast<std::uint8_t>(i / 2048 * 31 + i);
        ASSERT_EQ(d->writeBlocks(0, 16, 1, 2048), 0) << c.name << d->getErrorText();
        ASSERT_EQ(d->closeTrack(0, 0, 1, 0, 1, 0), 0) << c.name << d->getErrorText();
        ASSERT_EQ(d->fixation(0, 1, 0, 1), 0) << c.name << d->getErrorText();
        std::memset(buffer, 0, 16 * 2048);
        ASSERT_EQ(d->readBlocks(0, 16, 2048), 0) << c.name << d->getErrorText();
        for (int b = 0; b < 16; ++b)
            ASSERT_EQ(buffer[b * 2048 + 9], static_cast<std::uint8_t>(b * 31 + b * 2048 + 9)) << c.name << " block " << b;
        EXPECT_EQ(d->getFreeBlocks(), 0) << c.name << ": finalized";
    }
}

TEST_F(Line7502, NextWritableAddressAndFreeBlocks)
{
    // The drive reports -150 for a blank disc: the 7502 passes it on, the Plextors make it 0.
    Dev_Panasonic7502* p = open<Dev_Panasonic7502>();
    answer(0x52, replyWithNextAddress(-150));
    EXPECT_EQ(p->getNextWritableAddress(0, 0, 0, 0), -150);
    EXPECT_EQ(cdbOf(0x52), (Bytes{0x52, 1, 0, 0, 0, 0xFF, 0, 0, 28, 0}));
    Dev_Plextor412* x = open<Dev_Plextor412>();
    answer(0x52, replyWithNextAddress(-150));
    EXPECT_EQ(x->getNextWritableAddress(0, 0, 0, 0), 0);
    answer(0x52, replyWithNextAddress(4000));
    EXPECT_EQ(x->getNextWritableAddress(0, 0, 0, 0), 4000);

    // Additional sense code 0x64 reads as 0, another refusal or a drive not ready as -1.
    Dev_Yamaha400* y = open<Dev_Yamaha400>();
    failWith(0x52, 5, 0x64, 1);
    EXPECT_EQ(y->getNextWritableAddress(0, 0, 0, 0), 0);
    failWith(0x52, 5, 0x24, 1);
    EXPECT_EQ(y->getNextWritableAddress(0, 0, 0, 0), -1);
    failWith(0x00, 2, 0x04, 1);
    EXPECT_EQ(y->getNextWritableAddress(0, 0, 0, 0), -1);

    // Free space: the last possible lead-out of the disc less the next writable address.
    Dev_Yamaha400* blank = attach<Dev_Yamaha400>(vendorScenario("mmc", "Capacity=333000\n"));
    EXPECT_EQ(blank->getFreeBlocks(), 333000);
    EXPECT_EQ(cdbOf(0x51), (Bytes{0x51, 0, 0, 0, 0, 0, 0, 0, 32, 0}));
    answer(0x52, replyWithNextAddress(1000));
    EXPECT_EQ(blank->getFreeBlocks(), 332000);

    // A finalized disc has none, and its next address is not asked for.
    std::string done = vendorScenario("mmc", "Tracks=1\n[Adapter0.Target0.Track1]\nStart=0\nSize=300\n");
    done.replace(done.find("Status=blank"), 12, "Status=complete");
    Dev_Panasonic7502* full = attach<Dev_Panasonic7502>(done);
    EXPECT_EQ(full->getFreeBlocks(), 0);
    EXPECT_TRUE(indicesOf(0x52).empty());
}

TEST_F(Line7502, TrackRecordFromTrackInformation)
{
    std::string disc = vendorScenario("mmc", "Tracks=2\n[Adapter0.Target0.Track1]\nStart=0\nSize=300\n"
                                             "[Adapter0.Target0.Track2]\nStart=300\nSize=200\nWritten=200\nType=audio\n"
                                             "BlockSize=2352\n");
    disc.replace(disc.find("Status=blank"), 12, "Status=complete");
    Dev_Yamaha4416* d = attach<Dev_Yamaha4416>(disc);
    ASSERT_EQ(d->readTocEntry(1), 0);
    EXPECT_EQ(cdbOf(0x52), (Bytes{0x52, 1, 0, 0, 0, 1, 0, 0, 28, 0}));
    const TocEntryRecord& r = d->trackRecord();
    EXPECT_EQ(r.lastTrackNumber, 1);
    EXPECT_EQ(r.trackKind, 1) << "data mode 1";
    const auto* size = reinterpret_cast<const std::uint8_t*>(&r.trackSizeBe);
    EXPECT_EQ(Bytes(size, size + 4), (Bytes{0, 0, 0x01, 0x2C})) << "kept as the drive sent it";
    ASSERT_EQ(d->readTocEntry(2), 0);
    const auto* start = reinterpret_cast<const std::uint8_t*>(&d->trackRecord().trackStartBe);
    EXPECT_EQ(Bytes(start, start + 4), (Bytes{0, 0, 0x01, 0x2C}));
    EXPECT_EQ(d->trackRecord().trackKind, 0x0F) << "audio";

    failWith(0x52, 5, 0x64, 1);
    EXPECT_EQ(d->readTocEntry(3), 0) << "0x64 counts as read";
    failWith(0x52, 5, 0x24, 1);
    EXPECT_NE(d->readTocEntry(3), 0);
}

TEST_F(Line7502, SessionNumbersFromTheFullToc)
{
    std::string disc = vendorScenario("mmc", "Tracks=3\n[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=300\n"
                                             "[Adapter0.Target0.Track2]\nSession=1\nStart=300\nSize=300\n"
                                             "[Adapter0.Target0.Track3]\nSession=2\nStart=11850\nSize=300\n");
    disc.replace(disc.find("Status=blank"), 12, "Status=complete");
    Dev_Panasonic7502* d = attach<Dev_Panasonic7502>(disc);
    // The list as read from the disc, sessions unknown; entry 3 is past its count.
    TrackList list;
    for (int i = 0; i < 3; ++i)
        list.append(daoTrack(i + 1, 1, 300 * i, 300, 150));
    for (int i = 0; i < 4; ++i)
        list.entries[i].session = 0;
    EXPECT_TRUE(d->readTocRaw(&list));
    EXPECT_EQ(list.entries[0].session, 1);
    EXPECT_EQ(list.entries[1].session, 1);
    EXPECT_EQ(list.entries[2].session, 2);
    EXPECT_EQ(list.entries[3].session, 0);
    EXPECT_EQ(cdbOf(0x43, 1), (Bytes{0x43, 0, 0x02, 0, 0, 0, 0, 0x01, 0x90, 0}));

    // A TOC that cannot be read leaves the list as it was, and still succeeds.
    failWith(0x43, 5, 0x24, 10);
    for (int i = 0; i < 3; ++i)
        list.entries[i].session = 7;
    EXPECT_TRUE(d->readTocRaw(&list));
    EXPECT_EQ(list.entries[2].session, 7);
}

TEST_F(Line7502, SessionTableRebuiltOnlyForSessionCountsItHolds)
{
    Dev_Yamaha400* y = open<Dev_Yamaha400>();
    const auto sessions = [&](std::uint8_t last) {
        Bytes r(12, 0);
        r[1] = 10;
        r[2] = 1;
        r[3] = last;
        r[6] = 5;  // first track of the last session
        r[8] = 0x00, r[9] = 0x00, r[10] = 0x2E, r[11] = 0x4A;
        return r;
    };
    answer(0x43, sessions(2));
    EXPECT_EQ(y->readToc(0x40, 0), 0);
    EXPECT_EQ(cdbOf(0x43), (Bytes{0x43, 0, 0x01, 0, 0, 0, 0, 0x03, 0x1C, 0}));
    const std::uint8_t* s = y->sessionData();
    EXPECT_EQ(s[2], 2);
    EXPECT_EQ(s[3], 3);
    EXPECT_EQ(s[4], 1);
    EXPECT_EQ(s[12], 2);
    EXPECT_EQ(s[14], 5);
    EXPECT_EQ(Bytes(s + 16, s + 20), (Bytes{0x00, 0x00, 0x2E, 0x4A}));
    EXPECT_EQ(s[4 + 8 * 99], 100);

    for (std::uint8_t last : {std::uint8_t(0), std::uint8_t(100), std::uint8_t(255)}) {
        answer(0x43, sessions(last));
        EXPECT_EQ(y->readToc(0x40, 0), 0) << int(last);
        EXPECT_EQ(Bytes(s, s + 6), (Bytes{0, 0, 0, 1, 1, 0})) << int(last) << ": left as cleared";
    }
    failWith(0x43, 5, 0x24, 1);
    EXPECT_EQ(y->readToc(0, 0), 0);
    EXPECT_EQ(y->lastStatus(), 0);
}

TEST_F(Line7502, FixationWaitsForTheDriveAndReportsARefusedClose)
{
    struct Case {
        const char* name;
        std::function<ScsiDevice*(Line7502&)> make;
    };
    const Case cases[] = {
        {"Dev_Panasonic7502", [](Line7502& t) -> ScsiDevice* { return t.open<Dev_Panasonic7502>(); }},
        {"Dev_Plextor412", [](Line7502& t) -> ScsiDevice* { return t.open<Dev_Plextor412>(); }},
    };
    for (const Case& c : cases) {
        ScsiDevice* d = c.make(*this);
        answer(0x5B, {});
        failWith(0x00, 2, 0x04, 2);
        EXPECT_EQ(d->fixation(0, 1, 0, 1), 0) << c.name;
        EXPECT_EQ(cdbOf(0x5B), (Bytes{0x5B, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0})) << c.name;
        EXPECT_EQ(entries(0x00).size(), 3u) << c.name;
        EXPECT_EQ(FakeTime::slept(), 3u * Dev_Panasonic7502::kFixationPollMs) << c.name;

        bus.clearFaults();
        bus.clearLog();
        failWith(0x5B, 5, 0x2C, 1);
        const std::int32_t refused = d->fixation(0, 1, 0, 1);
        EXPECT_NE(refused, 0) << c.name << ": a refused close is not a fixation";
        EXPECT_EQ(refused, d->lastStatus()) << c.name;
        EXPECT_NE(std::string(d->getErrorText()).find("(support info: 5b, 2c"), std::string::npos)
            << c.name << ": the close's text, not the wait's: " << d->getErrorText();
        EXPECT_EQ(entries(0x00).size(), 1u) << c.name << ": the drive is still waited for";

        bus.clearFaults();
        FakeTime::sleeps().clear();
        failWith(0x00, 2, 0x04, 1000000);
        EXPECT_NE(d->fixation(0, 1, 0, 1), 0) << c.name;
        EXPECT_GE(FakeTime::slept(), 720000u) << c.name;
        EXPECT_LT(FakeTime::slept(), 720000u + 2 * Dev_Panasonic7502::kFixationPollMs) << c.name;
        bus.clearFaults();
    }
}

TEST_F(Line7502, YamahaFixationSetsTheNextSessionAndSkipsTheCloseOfATestWrite)
{
    WriteParameters test{};
    test.testWrite = 1;
    test.blockLength = 2048;
    test.pauseSeconds = 2;
    struct Case {
        const char* name;
        std::function<ScsiDevice*(Line7502&)> make;
        bool closesTestWrite;
    };
    const Case cases[] = {
        {"Dev_Yamaha400", [](Line7502& t) -> ScsiDevice* { return t.open<Dev_Yamaha400>(); }, false},
        {"Dev_Yamaha200", [](Line7502& t) -> ScsiDevice* { return t.open<Dev_Yamaha200>(); }, true},
    };
    for (const Case& c : cases) {
        ScsiDevice* d = c.make(*this);
        answer(0x5B, {});
        ASSERT_EQ(d->fixation(0, 1, 1, 1), 0) << c.name;
        EXPECT_EQ(lastDataOut(0x15)[15] & 0xC0, 0xC0) << c.name << ": the disc stays open";
        EXPECT_EQ(cdbOf(0x5B), (Bytes{0x5B, 0, 0x02, 0, 0, 0, 0, 0, 0, 0})) << c.name;
        ASSERT_EQ(d->setWriteParameters(&test, 0), 0) << c.name;
        bus.clearLog();
        ASSERT_EQ(d->fixation(0, 1, 0, 1), 0) << c.name;
        EXPECT_EQ(lastDataOut(0x15)[15] & 0xC0, 0) << c.name;
        EXPECT_EQ(indicesOf(0x5B).size(), c.closesTestWrite ? 1u : 0u) << c.name;
    }
}

TEST_F(Line7502, CloseTrackAndWritesOfEachClass)
{
    Dev_Panasonic7502* p = open<Dev_Panasonic7502>();
    failWith(0x35, 3, 0x0C, 1);
    EXPECT_NE(p->closeTrack(0, 0, 1, 0, 0, 0), 0);
    EXPECT_EQ(p->writeBlocks(0, 2, 0, 2048), 0);
    EXPECT_EQ(cdbOf(0x2A), (Bytes{0x2A, 0, 0, 0, 0, 0, 0, 0, 2, 0}));
    EXPECT_NE(p->writeBlocks(0, 200, 0, 2352), 0) << "more than the transfer buffer";
    EXPECT_EQ(entries(0x2A).size(), 1u);

    Dev_Plextor412* x = open<Dev_Plextor412>();
    failWith(0x35, 3, 0x0C, 2);
    EXPECT_EQ(x->closeTrack(0, 0, 1, 0, 0, 0), 0);
    EXPECT_EQ(entries(0x35).size(), 2u);

    // The Yamaha writes WRITE(12), sent again while the drive is becoming ready.
    Dev_Yamaha400* y = open<Dev_Yamaha400>();
    devtest::FaultSpec becoming{};
    becoming.opcode = 0xAA;
    becoming.kind = devtest::FaultKind::Sense;
    becoming.key = 2;
    becoming.asc = 0x04;
    becoming.ascq = 0x01;
    becoming.count = 2;
    ASSERT_TRUE(bus.injectFault(0, 0, becoming));
    EXPECT_EQ(y->writeBlocks(0, 3, 0, 2048), 0) << y->getErrorText();
    const auto writes = entries(0xAA);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[2].cdbBytes(), (Bytes{0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0}));
    EXPECT_EQ(writes[2].dataOutLength, 3u * 2048);
    failWith(0x35, 3, 0x0C, 1);
    EXPECT_NE(y->closeTrack(0, 0, 1, 0, 0, 0), 0);
    EXPECT_EQ(y->ejectTray(), 0);
    EXPECT_EQ(cdbOf(0x1B), (Bytes{0x1B, 0, 0, 0, 2, 0}));
}

TEST_F(Line7502, CddaReadsCountRecoveredErrorsAsRead)
{
    struct Case {
        const char* name;
        std::function<ScsiDevice*(Line7502&)> make;
        std::uint8_t flags;
    };
    const Case cases[] = {
        {"Dev_Yamaha400", [](Line7502& t) -> ScsiDevice* { return t.open<Dev_Yamaha400>(); }, 0x00},
        {"Dev_Yamaha4416", [](Line7502& t) -> ScsiDevice* { return t.open<Dev_Yamaha4416>(); }, 0x10},
        {"Dev_Panasonic7502", [](Line7502& t) -> ScsiDevice* { return t.open<Dev_Panasonic7502>(); }, 0x00},
    };
    for (const Case& c : cases) {
        ScsiDevice* d = c.make(*this);
        failWith(0xBE, 1, 0x17, 1);
        EXPECT_EQ(d->readCdda(300, 2, 0), 0) << c.name;
        EXPECT_EQ(cdbOf(0xBE), (Bytes{0xBE, 0, 0, 0, 0x01, 0x2C, 0, 0, 2, c.flags, 0, 0})) << c.name;
        failWith(0xBE, 3, 0x11, 1);
        EXPECT_NE(d->readCdda(300, 2, 0), 0) << c.name;
    }
}

TEST_F(Line7502, TrayAndFlagsOfTheLine)
{
    EXPECT_TRUE(open<Dev_Yamaha400>("", "CDR400t")->canLoadTray()) << "seventh product character 't'";
    EXPECT_FALSE(open<Dev_Yamaha400>("", "CDR400")->canLoadTray());
    EXPECT_TRUE(open<Dev_Yamaha4260>("", "CDR400")->canLoadTray());
    Dev_Panasonic7502* p = open<Dev_Panasonic7502>();
    EXPECT_TRUE(p->canLoadTray());
    EXPECT_TRUE(p->queryFlag47());
    EXPECT_TRUE(p->supportsDao());
    EXPECT_EQ(p->getDataBlockSize(), 2352u);
    EXPECT_EQ(p->getMode2BlockSize(), 2352u);
    EXPECT_FALSE(p->canErase());
    EXPECT_TRUE(p->reserveTrack(500));
    EXPECT_EQ(cdbOf(0x53), (Bytes{0x53, 0, 0, 0, 0, 0, 0, 0x01, 0xF4, 0}));
}

// A reservation is the drive's: the track it reserved has the blocks asked for, the next one
// starts behind it and the free blocks shrink by as many; a reservation of nothing or of more
// than is free answers false and changes nothing.
TEST_F(Line7502, AReservedTrackTakesItsBlocksAndARefusedOneAnswersFalse)
{
    auto be32 = [](std::uint32_t v) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(&v);
        return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
    };
    Dev_Panasonic7502* p = open<Dev_Panasonic7502>();
    const std::int32_t free = p->getFreeBlocks();
    ASSERT_GT(free, 1000);
    for (const std::uint32_t refused : {0u, std::uint32_t(free) + 1}) {
        EXPECT_FALSE(p->reserveTrack(refused)) << refused;
        EXPECT_EQ(p->getFreeBlocks(), free) << refused;
    }
    ASSERT_TRUE(p->reserveTrack(500)) << p->getErrorText();
    ASSERT_EQ(p->readTocEntry(1), 0) << p->getErrorText();
    EXPECT_EQ(be32(p->trackRecord().trackStartBe), 0u);
    EXPECT_EQ(be32(p->trackRecord().trackSizeBe), 500u);
    ASSERT_EQ(p->readTocEntry(2), 0) << p->getErrorText();
    EXPECT_EQ(be32(p->trackRecord().trackStartBe), 500u) << "the next track behind the reserved one";
    EXPECT_EQ(p->getFreeBlocks(), free - 500);
}

TEST_F(Line7502, ErasingASessionOrTheLastTrack)
{
    // Two sessions on a CD-RW: the session blank leaves the first.
    const std::string disc =
        "Capacity=100000\nTracks=3\n[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=300\n"
        "[Adapter0.Target0.Track2]\nSession=1\nStart=300\nSize=300\n"
        "[Adapter0.Target0.Track3]\nSession=2\nStart=11850\nSize=300\n";
    std::string rw = vendorScenario("mmc", disc);
    rw.replace(rw.find("Medium=CD-R"), 11, "Medium=CD-RW");
    rw.replace(rw.find("Status=blank"), 12, "Status=appendable");
    struct Case {
        const char* name;
        std::function<ScsiDevice*(Line7502&, const std::string&)> make;
    };
    const Case cases[] = {
        {"Dev_Yamaha4260",
         [](Line7502& t, const std::string& s) -> ScsiDevice* { return t.openScenario<Dev_Yamaha4260>(s); }},
        {"Dev_Plextor8220",
         [](Line7502& t, const std::string& s) -> ScsiDevice* { return t.openScenario<Dev_Plextor8220>(s); }},
    };
    for (const Case& c : cases) {
        ScsiDevice* d = c.make(*this, rw);
        EXPECT_TRUE(d->canErase()) << c.name;
        EXPECT_FALSE(d->canEraseQuick()) << c.name;
        ASSERT_TRUE(d->eraseQuick()) << c.name << d->getErrorText();
        EXPECT_EQ(cdbOf(0xA1), (Bytes{0xA1, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})) << c.name;
        EXPECT_EQ(FakeTime::sleeps().front(), 10000u) << c.name;
        EXPECT_EQ(d->getSessionCount(), 1u) << c.name;
        EXPECT_EQ(d->getLastTrack(), 2u) << c.name;
    }
    // The track blank names track 1: refused while it is not the disc's last track.
    Dev_Yamaha4260* y = attach<Dev_Yamaha4260>(rw);
    EXPECT_FALSE(y->eraseTrack());
    EXPECT_EQ(cdbOf(0xA1), (Bytes{0xA1, 0x02, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(y->getLastTrack(), 3u);
    std::string one = vendorScenario("mmc", "Tracks=1\n[Adapter0.Target0.Track1]\nStart=0\nSize=300\n");
    one.replace(one.find("Medium=CD-R"), 11, "Medium=CD-RW");
    one.replace(one.find("Status=blank"), 12, "Status=appendable");
    y = attach<Dev_Yamaha4260>(one);
    EXPECT_TRUE(y->eraseTrack()) << y->getErrorText();
    EXPECT_EQ(y->getNextWritableAddress(0, 0, 0, 0), 0) << "the disc is blank again";
    EXPECT_FALSE(attach<Dev_Plextor8220>(rw)->eraseTrack()) << "not supported";
}

} // namespace
