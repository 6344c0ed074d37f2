// Disc-at-once in the Panasonic 7502 and Yamaha 400 line against multimedia virtual drives:
// the Panasonic, Plextor and Yamaha forms of the session-at-once page, the cue sheet and the
// first pregap, a whole run read back, the process-wide test-write flag and the 4416's wait for
// the disc status.
#include <gtest/gtest.h>

#include <functional>

#include "drives/Dev_Panasonic7502.h"
#include "drives/Dev_Plextor412.h"
#include "drives/Dev_Yamaha400.h"
#include "drives/Dev_Yamaha4416.h"
#include "tests/drives/VendorRecorderFixture.h"

namespace {

using namespace vendortest;

// One mode-1 track at block 0 (start 00:00:00), pregap 00:02:00, length 00:13:25.
TrackList oneDataTrack()
{
    TrackList tracks;
    tracks.append(daoTrack(1, 1, 0, 1000, 150));
    tracks.discMode = 1;
    return tracks;
}

// Its sheet; the times are binary minute, second and frame fields.
const Bytes kOneDataTrackSheet = {0x41, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,  //
                                  0x41, 0x01, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00,  //
                                  0x41, 0x01, 0x01, 0x11, 0x00, 0x00, 0x02, 0x00,  //
                                  0x41, 0xAA, 0x01, 0x01, 0x00, 0x00, 15, 25};

class Line7502Dao : public VendorRecorder {
public:
    template <typename Device>
    Device* open(const std::string& extra = "")
    {
        return attach<Device>(vendorScenario("mmc", "ImmediatePolls=0\n" + extra));
    }

protected:
    Bytes sheetSent()
    {
        const auto cue = indicesOf(0x5D);
        EXPECT_EQ(cue.size(), 1u);
        return cue.empty() ? Bytes{} : bus.logDataOut(cue[0]);
    }
    static WriteParameters testWriteParameters(bool testWrite)
    {
        WriteParameters w{};
        w.speedCode = 2;
        w.testWrite = testWrite ? 1 : 0;
        w.blockLength = 2048;
        w.pauseSeconds = 2;
        return w;
    }
};

TEST_F(Line7502Dao, PanasonicFormProbesSelectsSendsTheSheetAndWritesTheFirstPregap)
{
    Dev_Panasonic7502* d = open<Dev_Panasonic7502>();
    TrackList tracks = oneDataTrack();
    ASSERT_TRUE(d->prepareDao(&tracks, 0)) << d->getErrorText();

    const auto rdi = indicesOf(0x51), rti = indicesOf(0x52), select = indicesOf(0x55), cue = indicesOf(0x5D);
    const auto writes = indicesOf(0x2A);
    ASSERT_EQ(rdi.size(), 1u);
    ASSERT_EQ(rti.size(), 1u);
    ASSERT_EQ(select.size(), 1u);
    EXPECT_LT(rti[0], select[0]);
    EXPECT_LT(select[0], cue[0]);
    const Bytes page = bus.logDataOut(select[0]);
    ASSERT_EQ(page.size(), 64u);
    EXPECT_EQ(Bytes(page.begin(), page.begin() + 8), Bytes(8, 0));
    EXPECT_EQ(Bytes(page.begin() + 8, page.begin() + 17), (Bytes{0x05, 0x36, 0x42, 0x00, 0, 0, 0, 0, 0x00}))
        << "session-at-once with the drive's underrun protection, the disc closed";

    EXPECT_EQ(bus.logEntry(cue[0]).cdbBytes(), (Bytes{0x5D, 0, 0, 0, 0, 0, 0, 0, 32, 0}));
    EXPECT_EQ(sheetSent(), kOneDataTrackSheet);
    ASSERT_EQ(writes.size(), 15u);
    for (std::size_t k = 0; k < writes.size(); ++k) {
        const auto e = bus.logEntry(writes[k]);
        EXPECT_LT(cue[0], writes[k]);
        EXPECT_EQ(lbaOf(e), -150 + 10 * std::int32_t(k));
        EXPECT_EQ(count10(e), 10u);
        EXPECT_EQ(e.dataOutLength, 10u * 2352);
        EXPECT_EQ(e.status, 0) << "the drive takes the pregap it was told it generates";
    }
    const Bytes pregap = bus.logDataOut(writes[0]);
    EXPECT_EQ(pregap, Bytes(pregap.size(), 0));
}

TEST_F(Line7502Dao, YamahaFormSendsTheSameSheetAndOneWriteWithoutData)
{
    Dev_Yamaha400* d = open<Dev_Yamaha400>();
    TrackList tracks = oneDataTrack();
    ASSERT_TRUE(d->prepareDao(&tracks, 1)) << d->getErrorText();
    EXPECT_TRUE(indicesOf(0x51).empty());
    EXPECT_TRUE(indicesOf(0x52).empty());
    const auto select = indicesOf(0x55);
    ASSERT_EQ(select.size(), 1u);
    const Bytes page = bus.logDataOut(select[0]);
    ASSERT_EQ(page.size(), 64u);
    EXPECT_EQ(page[11], 0xC0) << "the next session allowed";
    EXPECT_EQ(sheetSent(), kOneDataTrackSheet);

    const auto writes = entries(0xAA);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].cdbBytes(), (Bytes{0xAA, 0, 0xFF, 0xFF, 0xFF, 0x6A, 0, 0, 0, 150, 0, 0}));
    EXPECT_EQ(writes[0].dataOutLength, 0u);
    EXPECT_EQ(writes[0].status, 0) << "the drive generates the pregap the sheet asks for";
    EXPECT_TRUE(indicesOf(0x2A).empty());

    // Its answer does not decide the run.
    failWith(0xAA, 5, 0x21, 1);
    ASSERT_TRUE(open<Dev_Yamaha400>()->prepareDao(&tracks, 0));
}

TEST_F(Line7502Dao, PlextorFormPausesAfterItsPageAndDoesNotCheckThePregap)
{
    Dev_Plextor412* d = open<Dev_Plextor412>();
    failWith(0x2A, 3, 0x0C, 3);
    TrackList tracks = oneDataTrack();
    ASSERT_TRUE(d->prepareDao(&tracks, 0)) << d->getErrorText();
    EXPECT_EQ(bus.logDataOut(indicesOf(0x55)[0]).size(), 60u);
    EXPECT_EQ(FakeTime::sleeps(), (std::vector<std::uint32_t>{Dev_Plextor412::kDaoPageSettleMs}));
    EXPECT_EQ(entries(0x2A).size(), 15u) << "all sent, three of them refused";
    EXPECT_TRUE(d->endDao(&tracks));
    EXPECT_EQ(entries(0x35).size(), 2u);

    // The 7502 stops at the first refused pregap write.
    Dev_Panasonic7502* p = open<Dev_Panasonic7502>();
    failWith(0x2A, 3, 0x0C, 1, -140);
    EXPECT_FALSE(p->prepareDao(&tracks, 0));
    EXPECT_EQ(entries(0x2A).size(), 2u);
}

TEST_F(Line7502Dao, AudioFirstTrackAndALaterPregap)
{
    TrackList tracks;
    tracks.append(daoTrack(1, 15, 0, 1000, 150));
    tracks.append(daoTrack(2, 15, 1225, 500, 225));
    tracks.append(daoTrack(3, 15, 1725, 300, 0));
    tracks.discMode = 0;
    // Block 1225 sits at 00:18:25 (binary 18, 25), 225 blocks earlier is 00:15:25; no pregap
    // gives track 3 no index 0.
    const Bytes later = {0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 15, 25,  //
                         0x01, 0x02, 0x01, 0x00, 0x00, 0x00, 18, 25,  //
                         0x01, 0x03, 0x01, 0x00, 0x00, 0x00, 25, 0,   //
                         0x01, 0xAA, 0x01, 0x01, 0x00, 0x00, 29, 0};
    struct Case {
        const char* name;
        std::function<ScsiDevice*(Line7502Dao&)> make;
        Bytes indexZero;
    };
    const Case cases[] = {
        {"Dev_Panasonic7502", [](Line7502Dao& t) -> ScsiDevice* { return t.open<Dev_Panasonic7502>(); },
         {0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"Dev_Yamaha400", [](Line7502Dao& t) -> ScsiDevice* { return t.open<Dev_Yamaha400>(); },
         {0x01, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        ScsiDevice* d = c.make(*this);
        ASSERT_TRUE(d->prepareDao(&tracks, 0)) << c.name << d->getErrorText();
        const Bytes sheet = sheetSent();
        ASSERT_EQ(sheet.size(), 8u * 7) << c.name;
        EXPECT_EQ(Bytes(sheet.begin(), sheet.begin() + 8), (Bytes{0x01, 0, 0, 0x01, 0, 0, 0, 0})) << c.name;
        EXPECT_EQ(Bytes(sheet.begin() + 8, sheet.begin() + 16), c.indexZero) << c.name;
        EXPECT_EQ(Bytes(sheet.begin() + 16, sheet.begin() + 24), (Bytes{0x01, 0x01, 0x01, 0x00, 0, 0, 2, 0})) << c.name;
        EXPECT_EQ(Bytes(sheet.begin() + 24, sheet.end()), later) << c.name;
    }
}

TEST_F(Line7502Dao, SessionFormatOfTheDiscModeAndTheFirstPregapOfALongerGap)
{
    const std::pair<std::uint16_t, std::uint8_t> formats[] = {{0, 0x00}, {1, 0x00}, {2, 0x20}, {3, 0x20}, {4, 0x10}};
    for (const auto& [mode, format] : formats) {
        Dev_Yamaha400* d = open<Dev_Yamaha400>();
        TrackList tracks;
        tracks.append(daoTrack(1, 2, 75, 1000, 225));  // starts at block 75, 225 blocks of pregap
        tracks.discMode = mode;
        ASSERT_TRUE(d->prepareDao(&tracks, 0)) << d->getErrorText();
        EXPECT_EQ(bus.logDataOut(indicesOf(0x55)[0])[16], format) << "disc mode " << mode;
        const Bytes sheet = sheetSent();
        ASSERT_EQ(sheet.size(), 32u);
        EXPECT_EQ(Bytes(sheet.begin() + 8, sheet.begin() + 16), (Bytes{0x41, 0x01, 0x00, 0x24, 0, 0, 0, 0}));
        EXPECT_EQ(Bytes(sheet.begin() + 16, sheet.begin() + 24), (Bytes{0x41, 0x01, 0x01, 0x21, 0, 0, 3, 0}));
        const auto writes = entries(0xAA);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(lbaOf(writes[0]), -150) << "75 + 150 - 225 blocks of the count";
    }
}

TEST_F(Line7502Dao, RefusedStepsEndTheRunThere)
{
    TrackList none;
    Dev_Panasonic7502* p = open<Dev_Panasonic7502>();
    EXPECT_FALSE(p->prepareDao(&none, 0));
    EXPECT_EQ(bus.logCount(), 0);
    TrackList many;
    for (int i = 0; i < 100; ++i)
        many.append(daoTrack(i + 1, 15, 1000 * i, 1000, i ? 0 : 150));
    EXPECT_FALSE(p->prepareDao(&many, 0)) << "100 tracks do not fit a cue sheet";
    EXPECT_EQ(bus.logCount(), 0);

    struct Case {
        const char* name;
        std::function<ScsiDevice*(Line7502Dao&)> make;
        int refused;
        int writeOpcode;
    };
    const Case cases[] = {
        {"7502 sheet", [](Line7502Dao& t) -> ScsiDevice* { return t.open<Dev_Panasonic7502>(); }, 0x5D, 0x2A},
        {"7502 page", [](Line7502Dao& t) -> ScsiDevice* { return t.open<Dev_Panasonic7502>(); }, 0x55, 0x2A},
        {"7502 probe", [](Line7502Dao& t) -> ScsiDevice* { return t.open<Dev_Panasonic7502>(); }, 0x51, 0x2A},
        {"Yamaha sheet", [](Line7502Dao& t) -> ScsiDevice* { return t.open<Dev_Yamaha400>(); }, 0x5D, 0xAA},
        {"Yamaha page", [](Line7502Dao& t) -> ScsiDevice* { return t.open<Dev_Yamaha400>(); }, 0x55, 0xAA},
        {"Yamaha parameters", [](Line7502Dao& t) -> ScsiDevice* { return t.open<Dev_Yamaha400>(); }, 0x1A, 0xAA},
    };
    TrackList tracks = oneDataTrack();
    for (const Case& c : cases) {
        ScsiDevice* d = c.make(*this);
        failWith(c.refused, 5, 0x26, 1);
        EXPECT_FALSE(d->prepareDao(&tracks, 0)) << c.name;
        EXPECT_TRUE(indicesOf(c.writeOpcode).empty()) << c.name;
    }
}

TEST_F(Line7502Dao, AYamahaRunReadsBack)
{
    Dev_Yamaha400* d = open<Dev_Yamaha400>();
    WriteParameters w = testWriteParameters(false);
    ASSERT_EQ(d->setWriteParameters(&w, 0), 0);
    TrackList tracks;
    tracks.append(daoTrack(1, 1, 0, 20, 150));
    tracks.discMode = 1;
    ASSERT_TRUE(d->prepareDao(&tracks, 0));
    // Raw mode-1 sectors: the user data at byte 16 of each.
    std::uint8_t* buffer = d->getTransferBuffer();
    std::memset(buffer, 0, 20 * 2352);
    for (int b = 0; b < 20; ++b)
        for (int i = 0; i < 2048; ++i)
            buffer[b * 2352 + 16 + i] = static_cast<std::uint8_t>(b * 7 + i);
    ASSERT_EQ(d->writeBlocks(0, 20, 1, 2352), 0) << d->getErrorText();
    ASSERT_TRUE(d->endDao(&tracks)) << d->getErrorText();
    ASSERT_EQ(d->readBlocks(0, 20, 2048), 0) << d->getErrorText();
    for (int b = 0; b < 20; ++b)
        ASSERT_EQ(buffer[b * 2048 + 5], static_cast<std::uint8_t>(b * 7 + 5)) << "block " << b;
    EXPECT_EQ(d->getFreeBlocks(), 0) << "finalized";
}

TEST_F(Line7502Dao, TestWriteFlagIsSharedByEveryYamahaAndThe4416WaitsOnTheDiscStatus)
{
    TrackList tracks = oneDataTrack();
    Dev_Yamaha400* first = open<Dev_Yamaha400>();
    WriteParameters test = testWriteParameters(true);
    ASSERT_EQ(first->setWriteParameters(&test, 0), 0);
    ASSERT_TRUE(first->prepareDao(&tracks, 0));
    EXPECT_TRUE(Dev_Yamaha400::daoTestWriteFlag);

    // Another object of the process reads what the first one left.
    Dev_Yamaha4416 other(&orbx::scsiManager());
    ASSERT_TRUE(other.attach(0, 0, 0));
    bus.clearLog();
    FakeTime::sleeps().clear();
    EXPECT_TRUE(other.endDao(&tracks));
    EXPECT_EQ(FakeTime::slept(), 70000u);
    EXPECT_EQ(bus.logCount(), 0);

    // Without a test write it reads the disc status until the disc is no longer empty.
    Dev_Yamaha4416* d = open<Dev_Yamaha4416>();
    WriteParameters real = testWriteParameters(false);
    ASSERT_EQ(d->setWriteParameters(&real, 0), 0);
    ASSERT_TRUE(d->prepareDao(&tracks, 0));
    EXPECT_FALSE(Dev_Yamaha400::daoTestWriteFlag);
    // Three reads that fail leave the cleared reply (status 0); then the drive's own answer,
    // a disc being written.
    failWith(0x51, 2, 0x04, 3);
    FakeTime::sleeps().clear();
    bus.clearLog();
    EXPECT_TRUE(d->endDao(&tracks)) << d->getErrorText();
    const auto polls = entries(0x51);
    ASSERT_EQ(polls.size(), 4u);
    EXPECT_EQ(polls[0].cdbBytes(), (Bytes{0x51, 0, 0, 0, 0, 0, 0, 0, 32, 0}));
    EXPECT_EQ(FakeTime::slept(), Dev_Yamaha4416::kEndSettleMs + 4 * Dev_Yamaha4416::kDiscStatusPollMs);
    EXPECT_TRUE(indicesOf(0x35).empty());

    // A disc that stays empty ends the wait at its bound, failing.
    bus.clearFaults();
    failWith(0x51, 2, 0x04, 1000000);
    FakeTime::sleeps().clear();
    EXPECT_FALSE(d->endDao(&tracks));
    EXPECT_GE(FakeTime::slept(), Dev_Yamaha4416::kEndSettleMs + Dev_Yamaha4416::kDiscStatusLimitMs);
    EXPECT_LT(FakeTime::slept(),
              Dev_Yamaha4416::kEndSettleMs + Dev_Yamaha4416::kDiscStatusLimitMs + Dev_Yamaha4416::kDiscStatusPollMs);
}

} // namespace
