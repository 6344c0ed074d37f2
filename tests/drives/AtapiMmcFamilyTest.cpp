// The ATAPI MMC recorder family against a virtual multimedia drive: the class each index makes
// with its speeds and page command, the speed tables, the track pages, the closing forms and
// their bounded waits, and the disc-at-once forms with their cue sheets and first pregaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "drives/AtapiMmcRecorder.h"
#include "drives/Dev_HP8100.h"
#include "drives/Dev_LG8042B.h"
#include "drives/Dev_LG8120B.h"
#include "drives/Dev_Phi_Pca460.h"
#include "drives/Dev_SonyCRX100.h"
#include "drives/Dev_SonyCRX145E.h"
#include "drives/Dev_Teac_CD_512EB.h"
#include "drives/Dev_Waitec_WT3284.h"
#include "drives/Dev_YAMAHA_CRW2100E.h"
#include "drives/Dev_Yamaha401.h"
#include "drives/Dev_Yamaha4001.h"
#include "drives/RecorderFactory.h"
#include "tests/drives/VendorRecorderFixture.h"

namespace {

using namespace vendortest;
using Speeds = std::vector<std::uint32_t>;

Speeds listOf(const std::uint32_t* list)
{
    Speeds all;
    for (; list && *list; ++list)
        all.push_back(*list);
    return all;
}

std::string mmcScenario(const std::string& extra = "", const std::string& product = "OLD WRITER")
{
    return vendorScenario("mmc", extra, product);
}

// A capabilities page whose current write speed is `write` KB/s.
std::string page2A(std::uint16_t write)
{
    std::string text = "Page2A=2A 14";
    for (int i = 2; i < 22; ++i) {
        const int b = i == 20 ? write >> 8 : i == 21 ? write & 0xFF : 0;
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", b);
        text += hex;
    }
    return text + "\n";
}

WriteParameters params(std::int16_t speedCode, bool testWrite = false)
{
    WriteParameters p{};
    p.speedCode = speedCode;
    p.testWrite = testWrite;
    p.blockLength = 2048;
    return p;
}

Bytes cueEntry(const Bytes& sheet, std::size_t n)
{
    return n * 8 + 8 <= sheet.size() ? Bytes(sheet.begin() + 8 * n, sheet.begin() + 8 * n + 8) : Bytes{};
}

class AtapiMmcFamily : public VendorRecorder {
protected:
    void TearDown() override
    {
        bus.setReply(0, 0, 0x5B, nullptr, -1);
        VendorRecorder::TearDown();
    }
    // The blank disc has no track to close: the drive takes the close all the same.
    void takeClose() { answer(0x5B, Bytes{0}); }
    AtapiMmcRecorder* make(std::int32_t index, const std::string& scenario = mmcScenario())
    {
        EXPECT_TRUE(bus.load(scenario));
        drive.reset(CreateRecorder(&orbx::scsiManager(), index, 0));
        auto* r = dynamic_cast<AtapiMmcRecorder*>(drive.get());
        EXPECT_TRUE(r) << index;
        if (!r)
            return nullptr;
        EXPECT_TRUE(r->attach(0, 0, 0)) << r->getErrorText();
        bus.clearLog();
        FakeTime::sleeps().clear();
        return r;
    }
    // The page 5 list and CDB of the last MODE SELECT(10).
    Bytes lastList()
    {
        const auto at = indicesOf(0x55);
        return at.empty() ? Bytes{} : bus.logDataOut(at.back());
    }
    Bytes lastCdb(int opcode)
    {
        const auto all = entries(opcode);
        return all.empty() ? Bytes{} : all.back().cdbBytes();
    }
    Bytes cueSheet()
    {
        const auto at = indicesOf(0x5D);
        return at.empty() ? Bytes{} : bus.logDataOut(at.back());
    }
    std::vector<std::int32_t> writesAfterCueSheet(std::uint32_t* blocks = nullptr)
    {
        std::vector<std::int32_t> at;
        const auto cue = indicesOf(0x5D);
        for (int i = cue.empty() ? 0 : cue.back() + 1; i < bus.logCount(); ++i) {
            const auto e = bus.logEntry(i);
            if (e.opcode != 0xAA)
                continue;
            at.push_back(lbaOf(e));
            if (blocks)
                *blocks = std::uint32_t(e.cdb[6]) << 24 | e.cdb[7] << 16 | e.cdb[8] << 8 | e.cdb[9];
        }
        return at;
    }
};

std::vector<std::int32_t> runs(std::int32_t from, int count, int step)
{
    std::vector<std::int32_t> all;
    for (int i = 0; i < count; ++i)
        all.push_back(from + i * step);
    return all;
}

TEST_F(AtapiMmcFamily, EachIndexMakesItsClassWithItsSpeedsAndItsPageCommand)
{
    struct Case {
        std::int32_t index;
        const char* className;
        Speeds speeds;
        std::uint8_t selectByte1;
        std::uint8_t listLength;
    };
    const Speeds to4 = {1, 2, 4}, to8 = {1, 2, 4, 6, 8}, to10 = {1, 2, 4, 6, 8, 10}, to12 = {1, 2, 4, 6, 8, 10, 12},
                 to16 = {1, 2, 4, 6, 8, 10, 12, 14, 16};
    const Case cases[] = {
        {26, "Dev_Yamaha401", to4, 0x10, 0x40},         {27, "Dev_Yamaha4001", to4, 0x10, 0x40},
        {36, "Dev_HP8100", to4, 0x10, 0x3C},            {42, "Dev_SonyCRX100", to4, 0x10, 0x3C},
        {46, "Dev_MP7040A", to4, 0x10, 0x3C},           {47, "Dev_Phi_Pca460", to4, 0x12, 0x3C},
        {49, "Dev_SonyCRX140E", to8, 0x10, 0x3C},       {52, "Dev_LG8042B", to4, 0x10, 0x3C},
        {56, "Dev_Teac_CD_512EB", to12, 0x10, 0x3C},    {58, "Dev_YAMAHA_CRW2100E", to16, 0x10, 0x3C},
        {61, "Dev_Waitec_WT3284", to8, 0x10, 0x3C},     {63, "Dev_SonyCRX160E", to12, 0x10, 0x3C},
        {64, "Dev_Generic_CRD_BP1400P", to16, 0x10, 0x3C}, {65, "Dev_LiteOn_Ltr_12101B", to12, 0x10, 0x3C},
        {66, "Dev_Samsung_SW408B", to8, 0x10, 0x3C},    {68, "Dev_TDK_CDRW161040X", to16, 0x10, 0x3C},
        {69, "Dev_SonyCRX145E", to10, 0x10, 0x3C},      {70, "Dev_LG8120B", to12, 0x10, 0x3C},
        {72, "Dev_NEC_NR7500A", to8, 0x10, 0x3C},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(HasOwnRecorderClass(c.index)) << c.index;
        AtapiMmcRecorder* r = make(c.index);
        ASSERT_TRUE(r) << c.index;
        EXPECT_NE(std::string(typeid(*r).name()).find(c.className), std::string::npos) << c.index;
        EXPECT_EQ(listOf(r->getWriteSpeeds()), c.speeds) << c.className;
        EXPECT_TRUE(r->supportsDao());
        EXPECT_EQ(r->getDataBlockSize(), 2352u);
        const WriteParameters in = params(3, true);
        ASSERT_EQ(r->setWriteParameters(&in, 0), 0) << c.className << ": " << r->getErrorText();
        EXPECT_EQ(lastCdb(0x55), (Bytes{0x55, c.selectByte1, 0, 0, 0, 0, 0, 0, c.listLength, 0, 0, 0})) << c.className;
        const Bytes list = lastList();
        ASSERT_EQ(list.size(), c.listLength) << c.className;
        EXPECT_EQ(list[8] & 0x3F, 0x05);
        EXPECT_EQ(list[8 + 2], 0x11) << c.className << ": track-at-once with test write";
        // Code 3 is 6x in every table: 1,062 KB/s in both fields.
        EXPECT_EQ(lastCdb(0xBB), (Bytes{0xBB, 0, 0x04, 0x26, 0x04, 0x26, 0, 0, 0, 0, 0, 0})) << c.className;
    }
}

TEST_F(AtapiMmcFamily, SpeedCodesByTheCommonRuleOrTheOwnTable)
{
    struct Case {
        std::int32_t index;
        std::int16_t code;
        std::uint16_t kbPerSecond;  // 0: no SET CD SPEED
    };
    const Case cases[] = {
        {36, -1, 0},      {36, 0, 2 * 177}, {36, 40, 40 * 177}, {36, 64, 64 * 177}, {56, -1, 0},
        {26, -1, 1062},   {27, -1, 1062},   {70, -1, 1062},     {70, 99, 1062},     {70, 40, 40 * 177},
        {70, 42, 1062},   {70, 9, 1062},    {26, 1, 2 * 177},   {52, -1, 0},
    };
    for (const Case& c : cases) {
        AtapiMmcRecorder* r = make(c.index);
        ASSERT_TRUE(r);
        WriteParameters in = params(c.code);
        if (c.code == -1)
            in.speedCode = static_cast<std::int16_t>(65535);
        EXPECT_EQ(r->setWriteParameters(&in, 0), 0) << c.index << " code " << c.code;
        const auto speeds = entries(0xBB);
        if (c.kbPerSecond == 0) {
            EXPECT_TRUE(speeds.empty()) << c.index << " code " << c.code;
            continue;
        }
        ASSERT_EQ(speeds.size(), 1u) << c.index << " code " << c.code;
        EXPECT_EQ(speeds[0].cdb[2] << 8 | speeds[0].cdb[3], c.kbPerSecond) << c.index << " code " << c.code;
        EXPECT_EQ(speeds[0].cdb[4] << 8 | speeds[0].cdb[5], c.kbPerSecond) << c.index << " code " << c.code;
    }

    // A refused speed ends the step without a page.
    AtapiMmcRecorder* r = make(36);
    failWith(0xBB, 5, 0x24);
    const WriteParameters in = params(2);
    EXPECT_EQ(r->setWriteParameters(&in, 0), -1);
    EXPECT_TRUE(entries(0x55).empty());
}

TEST_F(AtapiMmcFamily, TrackPagesByKindFormTrackAndMultisession)
{
    struct Case {
        std::int32_t index;
        std::uint8_t kind, dataForm, track, multisession;
        std::uint8_t byte3, byte4, sessionFormat;
    };
    const Case cases[] = {
        {36, 0, 1, 1, 0, 0x04, 0x08, 0x00}, {36, 0, 1, 1, 1, 0xC4, 0x08, 0x00}, {36, 0, 2, 1, 0, 0x04, 0x0A, 0x20},
        {36, 0, 3, 1, 0, 0x04, 0x0C, 0x20}, {36, 0, 3, 2, 0, 0x04, 0x0C, 0x00}, {36, 4, 0, 1, 1, 0xC0, 0x00, 0x00},
        {36, 9, 9, 1, 0, 0x00, 0x00, 0x00},
        // The LG drives keep the bits of the kind: data open, audio closed.
        {52, 0, 1, 1, 0, 0xC4, 0x08, 0x00}, {52, 4, 0, 1, 1, 0x00, 0x00, 0x00}, {70, 0, 2, 1, 0, 0xC4, 0x0A, 0x20},
    };
    for (const Case& c : cases) {
        AtapiMmcRecorder* r = make(c.index);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->writeTrack(c.kind, c.dataForm, c.track, 0, 0, 0, 0, 0, c.multisession), 0) << r->getErrorText();
        const Bytes list = lastList();
        ASSERT_EQ(list.size(), 60u);
        EXPECT_EQ(lastCdb(0x55).size(), 12u);
        const std::string at = std::to_string(c.index) + " kind " + std::to_string(c.kind) + " form " +
                               std::to_string(c.dataForm) + " track " + std::to_string(c.track);
        EXPECT_EQ(list[8 + 3], c.byte3) << at;
        EXPECT_EQ(list[8 + 4], c.byte4) << at;
        EXPECT_EQ(list[8 + 8], c.sessionFormat) << at;
        EXPECT_EQ(list[8 + 14] << 8 | list[8 + 15], 150) << at;
    }
}

TEST_F(AtapiMmcFamily, CachedPageClassesEditTheDrivesPageAndErase)
{
    Dev_Yamaha401* yamaha = attach<Dev_Yamaha401>(mmcScenario());
    ASSERT_EQ(yamaha->writeTrack(0, 2, 1, 0, 0, 0, 0, 0, 8), 0) << yamaha->getErrorText();
    const Bytes list = lastList();
    ASSERT_EQ(list.size(), 64u);
    EXPECT_EQ(lastCdb(0x55)[8], 0x40);
    EXPECT_EQ(list[8 + 1], 0x36) << "the drive's own page length stands";
    EXPECT_EQ(list[8 + 3], 0xC4);
    EXPECT_EQ(list[8 + 4], 0x0A);

    // A drive without page 5 gets no page at all.
    bus.clearLog();
    failWith(0x5A, 5, 0x24, 3);
    EXPECT_EQ(yamaha->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0), -1);
    bus.clearFaults();
    EXPECT_TRUE(entries(0x55).empty());

    bus.clearLog();
    EXPECT_FALSE(yamaha->canErase());
    EXPECT_FALSE(yamaha->eraseDisc());
    EXPECT_FALSE(yamaha->eraseQuick());
    EXPECT_EQ(bus.logCount(), 0) << "the 401 erases nothing";
    Dev_Yamaha4001* y4001 = attach<Dev_Yamaha4001>(mmcScenario());
    EXPECT_TRUE(y4001->canErase());
    EXPECT_FALSE(y4001->eraseQuick());
    EXPECT_EQ(bus.logCount(), 0) << "no session blank on the 4001";
    EXPECT_TRUE(y4001->canLoadTray());
}

TEST_F(AtapiMmcFamily, TrayByTheSeventhLetterOfTheProductForThreeClasses)
{
    for (std::int32_t index : {26, 36, 47}) {
        EXPECT_TRUE(make(index, mmcScenario("", "CDRW40t"))->canLoadTray()) << index;
        EXPECT_FALSE(make(index, mmcScenario("", "CDRW40c"))->canLoadTray()) << index;
    }
    EXPECT_TRUE(make(56, mmcScenario("", "CDRW40c"))->canLoadTray());
}

TEST_F(AtapiMmcFamily, FixationFormsInATestWriteAndAReadyDrive)
{
    struct Case {
        std::int32_t index;
        bool testWrite;
        std::size_t pages;   // MODE SELECT before the close
        int closeLength;     // 0: no CLOSE TRACK/SESSION
        bool waits;          // ready polls after the close
    };
    const Case cases[] = {
        {36, true, 1, 0, false},  {36, false, 1, 12, true}, {42, false, 1, 12, false}, {42, true, 1, 0, false},
        {56, true, 0, 10, true},  {72, false, 0, 10, true}, {26, false, 1, 12, true},  {52, true, 1, 0, false},
    };
    for (const Case& c : cases) {
        AtapiMmcRecorder* r = make(c.index);
        ASSERT_TRUE(r);
        const WriteParameters in = params(2, c.testWrite);
        ASSERT_EQ(r->setWriteParameters(&in, 0), 0);
        takeClose();
        bus.clearLog();
        FakeTime::sleeps().clear();
        EXPECT_EQ(r->fixation(0, 0, 8, 3), 0) << c.index << ": " << r->getErrorText();
        EXPECT_EQ(entries(0x55).size(), c.pages) << c.index;
        const auto close = entries(0x5B);
        if (c.closeLength == 0) {
            EXPECT_TRUE(close.empty()) << c.index;
            continue;
        }
        ASSERT_EQ(close.size(), 1u) << c.index;
        EXPECT_EQ(close[0].cdbLength, c.closeLength) << c.index;
        EXPECT_EQ(close[0].cdb[2], 0x02);
        EXPECT_EQ(close[0].cdb[5], c.closeLength == 10 ? 3 : 0) << c.index;
        if (c.pages) {
            const Bytes list = lastList();
            EXPECT_EQ(list[8 + 3] & 0xC0, 0xC0) << c.index << ": a multisession value of 8 leaves the disc open";
            // The closing page of the classes that build it: write type, flags and the next
            // session, nothing else (no audio pause).
            if (c.index != 26)
                EXPECT_EQ(Bytes(list.begin() + 8 + 4, list.begin() + 8 + 52), Bytes(48, 0)) << c.index;
        }
        const bool polled = !FakeTime::sleeps().empty() && FakeTime::sleeps().back() == 20000;
        EXPECT_EQ(polled, c.waits) << c.index;
    }
}

TEST_F(AtapiMmcFamily, FixationWaitsEndAtTheLimitWithAFailure)
{
    for (std::int32_t index : {36, 26, 56}) {
        AtapiMmcRecorder* r = make(index);
        ASSERT_TRUE(r);
        takeClose();
        failWith(0x00, 2, 0x04, 100000);  // never ready again
        EXPECT_NE(r->fixation(0, 0, 0, 1), 0) << index;
        EXPECT_GE(FakeTime::slept(), 720000u) << index;
        EXPECT_LE(FakeTime::slept(), 720000u + 20000u) << index;
        bus.clearFaults();
    }
}

TEST_F(AtapiMmcFamily, WriteBlocksReportsTheDrivesStatus)
{
    AtapiMmcRecorder* r = make(58);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->writeBlocks(0, 2, 0, 2048), 0);
    EXPECT_EQ(lastCdb(0xAA), (Bytes{0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0}));
    failWith(0xAA, 3, 0x0C);
    EXPECT_NE(r->writeBlocks(2, 2, 0, 2048), 0) << "a refused write is not lost";
    EXPECT_NE(r->getErrorText()[0], '\0');
}

TrackList oneTrack(std::int16_t mode, std::int32_t pregap = 150)
{
    TrackList list;
    list.append(daoTrack(1, mode, 0, 13 * 75 + 25, pregap));
    return list;
}

TEST_F(AtapiMmcFamily, CommonCueSheetsOfADataAndAnAudioTrack)
{
    struct Case {
        std::int32_t index;
        std::int16_t mode;
        Bytes e0, e1, e2, e3;
    };
    const Case cases[] = {
        {36, 1, {0x41, 0, 0, 0x01, 0, 0, 0, 0}, {0x41, 1, 0, 0x14, 0, 0, 0, 0}, {0x41, 1, 1, 0x11, 0, 0, 2, 0},
         {0x41, 0xAA, 1, 0x01, 0, 0, 15, 25}},
        {36, 15, {0x01, 0, 0, 0x01, 0, 0, 0, 0}, {0x01, 1, 0, 0x01, 0, 0, 0, 0}, {0x01, 1, 1, 0x00, 0, 0, 2, 0},
         {0x01, 0xAA, 1, 0x01, 0, 0, 15, 25}},
        {36, 2, {0x41, 0, 0, 0x01, 0, 0, 0, 0}, {0x41, 1, 0, 0x24, 0, 0, 0, 0}, {0x41, 1, 1, 0x21, 0, 0, 2, 0},
         {0x41, 0xAA, 1, 0x01, 0, 0, 15, 25}},
        // The Sony lead-in is audio whatever the first track is; the 145E's first pregap too.
        {42, 1, {0x01, 0, 0, 0x01, 0, 0, 0, 0}, {0x41, 1, 0, 0x14, 0, 0, 0, 0}, {0x41, 1, 1, 0x11, 0, 0, 2, 0},
         {0x01, 0xAA, 1, 0x01, 0, 0, 15, 25}},
        {69, 1, {0x01, 0, 0, 0x01, 0, 0, 0, 0}, {0x01, 1, 0, 0x14, 0, 0, 0, 0}, {0x41, 1, 1, 0x11, 0, 0, 2, 0},
         {0x01, 0xAA, 1, 0x01, 0, 0, 15, 25}},
        // The host-written pregap is sent as the track's own blocks.
        {56, 1, {0x41, 0, 0, 0x01, 0, 0, 0, 0}, {0x41, 1, 0, 0x11, 0, 0, 0, 0}, {0x41, 1, 1, 0x11, 0, 0, 2, 0},
         {0x41, 0xAA, 1, 0x01, 0, 0, 15, 25}},
        {52, 15, {0x01, 0, 0, 0x01, 0, 0, 0, 0}, {0x01, 1, 0, 0x00, 0, 0, 0, 0}, {0x01, 1, 1, 0x00, 0, 0, 2, 0},
         {0x01, 0xAA, 1, 0x01, 0, 0, 15, 25}},
    };
    for (const Case& c : cases) {
        AtapiMmcRecorder* r = make(c.index);
        ASSERT_TRUE(r);
        TrackList list = oneTrack(c.mode);
        ASSERT_TRUE(r->prepareDao(&list, 0)) << c.index << ": " << r->getErrorText();
        EXPECT_EQ(lastCdb(0x5D), (Bytes{0x5D, 0, 0, 0, 0, 0, 0, 0, 32, 0})) << c.index;
        const Bytes sheet = cueSheet();
        EXPECT_EQ(cueEntry(sheet, 0), c.e0) << c.index << " mode " << c.mode;
        EXPECT_EQ(cueEntry(sheet, 1), c.e1) << c.index << " mode " << c.mode;
        EXPECT_EQ(cueEntry(sheet, 2), c.e2) << c.index << " mode " << c.mode;
        EXPECT_EQ(cueEntry(sheet, 3), c.e3) << c.index << " mode " << c.mode;
        const Bytes list5 = bus.logDataOut(indicesOf(0x55).back());
        EXPECT_EQ(list5[8 + 2] & 0x0F, 0x02) << "session-at-once";
        EXPECT_EQ(list5[8 + 15], 0) << "no audio pause in the cue-sheet page";
    }
}

TEST_F(AtapiMmcFamily, LaterTracksGetAnIndexZeroEntryOnlyWithAPregap)
{
    AtapiMmcRecorder* r = make(36);
    TrackList list = oneTrack(1);
    list.append(daoTrack(2, 1, 1150, 300, 150));
    list.append(daoTrack(3, 1, 1450, 75, 0));
    ASSERT_TRUE(r->prepareDao(&list, 1));
    const Bytes sheet = cueSheet();
    ASSERT_EQ(sheet.size(), 8u * 7);
    EXPECT_EQ(cueEntry(sheet, 3), (Bytes{0x41, 2, 0, 0x11, 0, 0, 15, 25}));
    EXPECT_EQ(cueEntry(sheet, 4), (Bytes{0x41, 2, 1, 0x11, 0, 0, 17, 25}));
    EXPECT_EQ(cueEntry(sheet, 5), (Bytes{0x41, 3, 1, 0x11, 0, 0, 21, 25}));
    EXPECT_EQ(cueEntry(sheet, 6), (Bytes{0x41, 0xAA, 1, 0x01, 0, 0, 22, 25}));
    EXPECT_EQ(bus.logDataOut(indicesOf(0x55).back())[8 + 3], 0xC0) << "the next session announced";

    // A first track without a pregap still gets its index-0 entry.
    r = make(36);
    TrackList bare = oneTrack(1, 0);
    ASSERT_TRUE(r->prepareDao(&bare, 0));
    EXPECT_EQ(cueEntry(cueSheet(), 1), (Bytes{0x41, 1, 0, 0x14, 0, 0, 2, 0}));

    // An empty list sends nothing.
    TrackList empty;
    bus.clearLog();
    EXPECT_FALSE(r->prepareDao(&empty, 0));
    EXPECT_EQ(bus.logCount(), 0);
}

TEST_F(AtapiMmcFamily, FirstPregapFormsAfterTheCueSheet)
{
    struct Case {
        std::int32_t index;
        std::vector<std::int32_t> writes;
        std::uint32_t blocks;      // of each write
        std::uint32_t pause;       // the sleep after the cue sheet
    };
    const Case cases[] = {
        {36, {}, 0, 5000},
        {56, runs(-150, 15, 10), 10, 5000},
        {47, runs(-150, 15, 10), 10, 5000},
        {52, runs(-150, 6, 25), 25, 5000},
        {70, runs(-150, 6, 25), 25, 5000},
        {61, runs(-150, 6, 25), 25, 5000},
        // The cached-page drives start their own pregap with a data-less write of 150 blocks.
        {26, {-150}, 150, 0},
    };
    for (const Case& c : cases) {
        AtapiMmcRecorder* r = make(c.index);
        ASSERT_TRUE(r);
        TrackList list = oneTrack(1);
        ASSERT_TRUE(r->prepareDao(&list, 0)) << c.index << ": " << r->getErrorText();
        // The asynchronous writes run on the module's worker; the last one ends after the others.
        for (int turn = 0; turn < 5000 && r->pollCommand() == 1; ++turn)
            ::Sleep(1);
        std::uint32_t blocks = 0;
        EXPECT_EQ(writesAfterCueSheet(&blocks), c.writes) << c.index;
        EXPECT_EQ(blocks, c.blocks) << c.index;
        if (c.pause)
            EXPECT_EQ(FakeTime::sleeps().front(), c.pause) << c.index;
        else
            EXPECT_TRUE(FakeTime::sleeps().empty()) << c.index;
        for (const auto& w : entries(0xAA))
            EXPECT_EQ(w.dataOutLength, c.index == 26 ? 0u : c.blocks * 2352) << c.index;
    }
}

// The Waitec starts its first-pregap writes asynchronously; the caller fills the transfer buffer
// with the program area once prepareDao has returned, so every one of them must have read its
// zero blocks by then. Writes held until the drive's clock moves show what they read.
TEST_F(AtapiMmcFamily, TheAsynchronousFirstPregapIsWrittenBeforeTheCallerRefillsTheBuffer)
{
    AtapiMmcRecorder* r = make(61);
    ASSERT_TRUE(r);
    keepDataOut(25 * 2352);
    devtest::FaultSpec held;
    held.opcode = 0xAA;
    held.kind = devtest::FaultKind::Delay;
    held.delayMs = 1;
    held.count = 6;
    ASSERT_TRUE(bus.injectFault(0, 0, held));
    TrackList list = oneTrack(1);
    ASSERT_TRUE(r->prepareDao(&list, 0)) << r->getErrorText();
    std::memset(r->getTransferBuffer(), 0x5A, 25 * 2352);
    bus.advanceClock(10);
    for (int turn = 0; turn < 5000 && r->pollCommand() == 1; ++turn)
        ::Sleep(1);
    const auto writes = indicesOf(0xAA);
    ASSERT_EQ(writes.size(), 6u);
    for (int w : writes) {
        const Bytes out = dataOut(w, 25 * 2352);
        ASSERT_EQ(out.size(), 25u * 2352) << w;
        EXPECT_EQ(std::count(out.begin(), out.end(), 0), std::ptrdiff_t(out.size())) << "write " << w << " read the next data";
    }

    // A write the drive never ends is given up at its command's time-out; the others follow.
    AtapiMmcRecorder* again = make(61);
    again->setCommandTimeout(0xAA, 2);
    held.delayMs = 3600000;
    held.count = 1;
    ASSERT_TRUE(bus.injectFault(0, 0, held));
    ASSERT_TRUE(again->prepareDao(&list, 0)) << again->getErrorText();
    EXPECT_GE(FakeTime::slept(), 5000u + 2000u);
    EXPECT_LT(FakeTime::slept(), 5000u + 3000u);
    EXPECT_EQ(entries(0xAA).size(), 5u) << "the held write never ran";
}

TEST_F(AtapiMmcFamily, PregapWriteFailuresAndThePca460sSpeedAgain)
{
    // The host-written forms stop at the first refused pregap write.
    for (std::int32_t index : {56, 52}) {
        AtapiMmcRecorder* r = make(index);
        failWith(0xAA, 3, 0x0C, 1000);
        TrackList list = oneTrack(1);
        EXPECT_FALSE(r->prepareDao(&list, 0)) << index;
        EXPECT_EQ(entries(0xAA).size(), 1u) << index;
        bus.clearFaults();
    }

    // The Pca460 sets its kept speed again right after the cue-sheet page.
    AtapiMmcRecorder* phi = make(47);
    const WriteParameters in = params(8);
    ASSERT_EQ(phi->setWriteParameters(&in, 0), 0);
    EXPECT_EQ(phi->currentSpeed(), 8);
    bus.clearLog();
    TrackList list = oneTrack(1);
    ASSERT_TRUE(phi->prepareDao(&list, 0));
    const auto select = indicesOf(0x55);
    ASSERT_EQ(select.size(), 1u);
    const auto speed = bus.logEntry(select[0] + 1);
    EXPECT_EQ(speed.opcode, 0xBB);
    EXPECT_EQ(speed.cdb[2] << 8 | speed.cdb[3], 8 * 177);
    EXPECT_EQ(bus.logEntry(select[0]).cdb[1], 0x12);
}

TEST_F(AtapiMmcFamily, EndOfDiscAtOnceByFlushOrTimedWait)
{
    // A refused flush is a failed end, in the one-flush and the two-flush forms.
    for (std::int32_t index : {36, 26, 61}) {
        AtapiMmcRecorder* r = make(index);
        EXPECT_TRUE(r->endDao(nullptr)) << index;
        EXPECT_EQ(entries(0x35).size(), index == 61 ? 2u : 1u) << index;
        failWith(0x35, 3, 0x0C);
        EXPECT_FALSE(r->endDao(nullptr)) << index;
        bus.clearFaults();
    }

    // The LG drives wait by the speed: 1x 130 s of TEST UNIT READY every second.
    struct Case {
        std::uint16_t kbPerSecond;
        std::size_t polls;
    };
    for (const Case& c : {Case{176, 131}, Case{2 * 176, 71}, Case{4 * 176, 41}, Case{8 * 176, 71}}) {
        for (std::int32_t index : {52, 70}) {
            AtapiMmcRecorder* r = make(index, mmcScenario(page2A(c.kbPerSecond)));
            EXPECT_TRUE(r->endDao(nullptr));
            EXPECT_EQ(entries(0x00).size(), c.polls) << index << " at " << c.kbPerSecond;
            EXPECT_EQ(FakeTime::slept(), c.polls * 1000) << index;
        }
    }
    // Without the write parameters there is nothing to wait for, and no success to report.
    AtapiMmcRecorder* lg = make(52);
    failWith(0x5A, 5, 0x24, 10);
    EXPECT_FALSE(lg->endDao(nullptr));
    EXPECT_TRUE(entries(0x00).empty());
}

} // namespace
