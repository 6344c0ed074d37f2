// The recorder classes against virtual drives: the sector codes, the speed rules, the table of
// contents and the next writable address, the write parameters page of a track, the cue sheet
// and first pregap of a disc-at-once write, and a track read into a WAV file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/Win32.h"
#include "device/SectorCodes.h"
#include "drives/Dev_ATAPIReader.h"
#include "drives/Dev_ATAPIRecorder.h"
#include "drives/Dev_Teac_CD_512EB.h"
#include "drives/ScsiCDRom.h"
#include "drives/ScsiDevice.h"
#include "drives/TrackList.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"
#include "tests/device/VirtualBus.h"

namespace {

using devtest::FaultKind;
using devtest::FaultSpec;
using devtest::VirtualBus;
using Bytes = std::vector<std::uint8_t>;

std::vector<std::uint32_t> g_sleeps;
// When set, the module's clock follows the sleeps, so that delayed commands end.
VirtualBus* g_sleepingBus = nullptr;
void recordSleep(std::uint32_t ms)
{
    g_sleeps.push_back(ms);
    if (g_sleepingBus)
        g_sleepingBus->advanceClock(ms);
}

std::vector<std::uint32_t> listOf(const std::uint32_t* list)
{
    std::vector<std::uint32_t> all;
    for (; list && *list; ++list)
        all.push_back(*list);
    return all;
}

TEST(SectorCodes, EdcIsTheCrcOfTheCdStandard)
{
    const std::uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(ComputeSectorEdc(abc, 3), 0x911614F3u);  // as python3-crcmod's 0x1D8018001, LSB first, no xor
    EXPECT_EQ(ComputeSectorEdc(abc, 0), 0u);
}

TEST(SectorCodes, ZeroSectorAtBlockZeroAndScramblingThatUndoesItself)
{
    Dev_ATAPIRecorder device{&orbx::scsiManager()};
    std::uint8_t sector[kRawSectorBytes] = {};
    TrackEntry mode1;
    mode1.mode = 1;
    device.encodeSector(&mode1, 0, sector);
    ScrambleSector(sector);
    const Bytes sync = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_EQ(Bytes(sector, sector + 12), sync);
    EXPECT_EQ(Bytes(sector + 12, sector + 16), (Bytes{0x00, 0x02, 0x00, 0x01}));

    // Audio is left as it is; a mode-2 form-2 sector gets its EDC and keeps its data.
    std::uint8_t audio[kRawSectorBytes];
    std::memset(audio, 0x5A, sizeof audio);
    TrackEntry cdda;
    cdda.mode = 15;
    device.encodeSector(&cdda, 10, audio);
    EXPECT_EQ(Bytes(audio, audio + sizeof audio), Bytes(sizeof audio, 0x5A));
    std::uint8_t form2[kRawSectorBytes];
    std::memset(form2, 0x33, sizeof form2);
    form2[18] = 0x20;
    WriteSectorHeader(form2, 5, 2);
    EncodeMode2Form2Sector(form2);
    EXPECT_EQ(Bytes(form2 + 2076, form2 + 2348), Bytes(2348 - 2076, 0x33));
    const std::uint32_t edc = ComputeSectorEdc(form2 + 16, 2332);
    EXPECT_EQ(form2[2348] | form2[2349] << 8 | form2[2350] << 16 | std::uint32_t(form2[2351]) << 24, edc);
}

TEST(SpeedRules, FactorsCodesAndTheRegistryLists)
{
    struct Case {
        std::int32_t value, code, normalized;
    };
    for (const Case& c : {Case{-1, -1, -1}, Case{65535, -1, -1}, Case{0, 99, 2}, Case{1, 0, 2}, Case{2, 1, 4},
                          Case{4, 2, 6}, Case{6, 6, 6}, Case{8, 8, 8}, Case{80, 80, 80}, Case{82, 2, 6},
                          Case{7, 2, 6}, Case{99, 99, 99}}) {
        EXPECT_EQ(SpeedFactorToCode(c.value), c.code) << c.value;
        EXPECT_EQ(NormalizeSpeedFactor(c.value), c.normalized) << c.value;
    }
    using L = std::vector<std::uint32_t>;
    EXPECT_EQ(listOf(WriteSpeedListFor(12)), (L{1, 2, 4, 6, 8, 10, 12}));
    for (int n : {6, 7, 100, -4})
        EXPECT_EQ(listOf(WriteSpeedListFor(n)), (L{1, 2, 4, 6})) << n;
    EXPECT_EQ(listOf(WriteSpeedListFor(0)), L{});
    EXPECT_EQ(listOf(WriteSpeedListFor(4)), (L{1, 2, 4}));
}

class Recorder : public ::testing::Test {
protected:
    void SetUp() override { previousSleep = tavu::win32::setSleepFunction(recordSleep); }
    void TearDown() override
    {
        tavu::win32::setSleepFunction(previousSleep);
        for (int opcode : answered)
            bus.setReply(0, 0, opcode, nullptr, -1);
        bus.clearFaults();
    }
    template <typename Device>
    Device* attach(const std::string& scenario)
    {
        EXPECT_TRUE(bus.load(scenario));
        auto made = std::make_unique<Device>(&orbx::scsiManager());
        Device* device = made.get();
        EXPECT_TRUE(device->attach(0, 0, 0)) << device->getErrorText();
        drive = std::move(made);
        bus.clearLog();
        g_sleeps.clear();
        return device;
    }
    void answer(int opcode, const Bytes& reply)
    {
        answered.push_back(opcode);
        bus.setReply(0, 0, opcode, reply.data(), static_cast<int>(reply.size()));
    }
    void failWith(int opcode, std::uint8_t key, std::uint8_t asc, std::uint32_t count = 100)
    {
        FaultSpec f;
        f.opcode = static_cast<std::uint32_t>(opcode);
        f.kind = FaultKind::Sense;
        f.key = key;
        f.asc = asc;
        f.count = count;
        ASSERT_TRUE(bus.injectFault(0, 0, f));
    }
    std::vector<devtest::LogEntry> entriesOf(int opcode)
    {
        std::vector<devtest::LogEntry> all;
        for (int i = 0; i < bus.logCount(); ++i)
            if (bus.logEntry(i).opcode == opcode)
                all.push_back(bus.logEntry(i));
        return all;
    }
    int lastIndexOf(int opcode)
    {
        int found = -1;
        for (int i = 0; i < bus.logCount(); ++i)
            if (bus.logEntry(i).opcode == opcode)
                found = i;
        return found;
    }

    VirtualBus bus;
    std::unique_ptr<ScsiDevice> drive;
    std::vector<int> answered;
    tavu::win32::SleepFunction previousSleep = nullptr;
};

std::string cdScenario(const std::string& medium, const std::string& extra = "", const std::string& product = "VIRTUAL CD",
                       const std::string& image = "cd.img")
{
    return "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nVendor=EMUDRV\nProduct=" + product +
           "\nMedium=" + medium + "\nImage=" + image + "\n" + extra;
}

// A TOC of one data track from block 0 to the lead-out at `leadOut`.
Bytes oneTrackToc(std::uint32_t leadOut)
{
    Bytes toc = {0, 18, 1, 1, 0, 0x14, 1, 0, 0, 0, 0, 0, 0, 0x14, 0xAA, 0};
    toc.push_back(static_cast<std::uint8_t>(leadOut >> 24));
    toc.push_back(static_cast<std::uint8_t>(leadOut >> 16));
    toc.push_back(static_cast<std::uint8_t>(leadOut >> 8));
    toc.push_back(static_cast<std::uint8_t>(leadOut));
    return toc;
}

TEST_F(Recorder, NextWritableAddressAfterAClosedSessionAndTheFreeBlocks)
{
    ScsiDevice* device = attach<ScsiDevice>(cdScenario("CD-ROM"));
    answer(0x43, oneTrackToc(300000));
    EXPECT_EQ(device->getNextWritableAddress(0, 1, 0, 0), 311250);
    EXPECT_EQ(device->getFreeBlocks(), 21750);
    EXPECT_EQ(device->trackRecord().lastTrackNumber, 1);
    EXPECT_EQ(device->trackRecord().trackKind, 3);  // data

    // A blank disc is no error for the TOC entry and starts at -150.
    bus.setReply(0, 0, 0x43, nullptr, -1);
    failWith(0x43, 8, 0x64);
    EXPECT_EQ(device->readTocEntry(1), 0);
    EXPECT_EQ(device->getNextWritableAddress(0, 1, 0, 0), -150);
}

// 2324-byte blocks are read as 2336 and their user data moved together; a count whose
// blocks do not fit the transfer buffer, in 64 bits, is refused before the drive is asked.
TEST_F(Recorder, BlockReadsOfMode2UserDataAndCountsThatDoNotFit)
{
    ScsiDevice* device = attach<ScsiDevice>(cdScenario("CD-ROM"));
    Bytes raw(3 * 2336);
    for (std::size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<std::uint8_t>(i % 2336 < 8 ? 0xEE : i * 7 + i / 2336);
    answer(0x28, raw);
    ASSERT_EQ(device->readBlocks(40, 3, 2324), 0) << device->getErrorText();
    ASSERT_EQ(bus.logCount(), 1);
    EXPECT_EQ(bus.lastEntry().cdbBytes(), (Bytes{0x28, 0, 0, 0, 0, 40, 0, 0, 3, 0}));
    EXPECT_EQ(bus.lastEntry().transferred, 7008u);
    const std::uint8_t* data = device->getTransferBuffer();
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(Bytes(data + b * 2324, data + (b + 1) * 2324), Bytes(raw.begin() + b * 2336 + 8, raw.begin() + b * 2336 + 8 + 2324))
            << "block " << b;

    // 1,838,600 blocks of 2336 bytes wrap to 2304 bytes in 32 bits.
    const struct {
        std::int32_t count;
        std::uint16_t blockSize;
    } refused[] = {{133, 2324}, {1838600, 2324}, {-1, 2048}, {70000, 4}};
    bus.clearLog();
    for (const auto& r : refused) {
        EXPECT_EQ(device->readBlocks(0, r.count, r.blockSize), 0xFFFF) << r.count;
        EXPECT_EQ(device->lastStatus(), 0xFFFF);
    }
    EXPECT_EQ(bus.logCount(), 0);
}

// The base writes blocks only for drive class 16 and starts tracks only for a drive it did not
// identify; the others refuse unsent.
TEST_F(Recorder, BaseWritesAndTracksOnlyForTheirDriveClasses)
{
    ScsiDevice* yamaha = attach<ScsiDevice>("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\n"
                                            "Vendor=YAMAHA\nProduct=CDR400\nMedium=CD-R\nStatus=blank\nImage=cd.img\n");
    ASSERT_EQ(yamaha->driveClassIndex(), 16);
    answer(0x2A, Bytes{0});  // taken, so that no refusal is retried
    EXPECT_EQ(yamaha->writeBlocks(100, 2, 0, 2048), 0);
    ASSERT_GE(bus.logCount(), 1);
    EXPECT_EQ(bus.logEntry(0).cdbBytes(), (Bytes{0x2A, 0, 0, 0, 0, 100, 0, 0, 2, 0}));
    EXPECT_EQ(bus.logEntry(0).dataOutLength, 4096u);
    bus.clearLog();
    EXPECT_EQ(yamaha->writeTrack(4, 1, 1, 0, 0, 100, 0, 0, 1), -1);
    EXPECT_EQ(yamaha->lastStatus(), 0xFFFF);
    EXPECT_EQ(bus.logCount(), 0);

    ScsiDevice* unknown = attach<ScsiDevice>(cdScenario("CD-R", "Status=blank\n"));
    ASSERT_EQ(unknown->driveClassIndex(), 999);
    EXPECT_EQ(unknown->writeBlocks(100, 2, 0, 2048), -1);
    EXPECT_EQ(unknown->lastStatus(), 0xFFFF);
    EXPECT_EQ(bus.logCount(), 0);
    // Mode 3 goes as 2, with the form and b in byte 6 and a in byte 9.
    unknown->writeTrack(4, 3, 1, 7, 0x10, 100, 0, 0, 1);
    ASSERT_EQ(bus.logCount(), 1);
    EXPECT_EQ(bus.logEntry(0).cdbBytes(), (Bytes{0xE6, 0, 0, 0, 0, 0, 0x16, 0, 0, 7}));
}

TEST_F(Recorder, SessionTableRebuiltOnlyForSessionCountsThatFitIt)
{
    // Drive class 999 rebuilds the session table of a format-0x40 read.
    ScsiDevice* device = attach<ScsiDevice>(cdScenario("CD-ROM"));
    ASSERT_EQ(device->driveClassIndex(), 999);
    for (std::uint8_t last : {0, 1, 99, 100, 255}) {
        Bytes reply = {0, 10, 1, last, 0, 0x14, 7, 0, 0, 0, 0x12, 0x34};
        answer(0x43, reply);
        EXPECT_EQ(device->readToc(0x40, 0), 0);
        const std::uint8_t* s = device->sessionData();
        if (last >= 1 && last <= 99) {
            EXPECT_EQ(s[2], last);
            EXPECT_EQ(s[3], last + 1);
            EXPECT_EQ(s[8 * last - 2], 7);
            EXPECT_EQ(Bytes(s + 8 * last, s + 8 * last + 4), (Bytes{0, 0, 0x12, 0x34}));
        } else {
            EXPECT_EQ(s[3], last) << "kept as read";
        }
    }
}

TEST_F(Recorder, WriteSpeedsFromTheDriveKeyOfTheRegistry)
{
    ScsiDevice* device = attach<ScsiDevice>(cdScenario("CD-ROM", "", "SPEED TEST"));
    const char* path = "SOFTWARE\\Vortanix\\DRIVER1\\EMUDRV  SPEED TEST";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    using L = std::vector<std::uint32_t>;
    struct Case {
        const char* value;
        L speeds;
    };
    for (const Case& c : {Case{"12", {1, 2, 4, 6, 8, 10, 12}}, Case{"6", {1, 2, 4, 6}}, Case{"7", {1, 2, 4, 6}},
                          Case{"100", {1, 2, 4, 6}}, Case{"0", {}}}) {
        RegSetValueExA(key, "WriteSpeed", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.value),
                       static_cast<DWORD>(std::strlen(c.value) + 1));
        EXPECT_EQ(listOf(device->getWriteSpeeds()), c.speeds) << c.value;
    }
    RegCloseKey(key);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, path);
    EXPECT_EQ(listOf(device->getWriteSpeeds()), L{}) << "no key: the empty list";
}

TEST_F(Recorder, AtapiRecorderAddressRefusedWithAsc64IsZero)
{
    Dev_ATAPIRecorder* device = attach<Dev_ATAPIRecorder>(cdScenario("CD-R", "Status=blank\n"));
    const std::int32_t blank = device->getNextWritableAddress(0, 0, 0, 0);
    EXPECT_EQ(blank, 0);
    const auto reads = entriesOf(0x52);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].cdbBytes(), (Bytes{0x52, 1, 0, 0, 0, 0xFF, 0, 0, 28, 0}));
    failWith(0x52, 5, 0x64);
    EXPECT_EQ(device->getNextWritableAddress(0, 0, 0, 0), 0);
    bus.clearFaults();
    failWith(0x52, 5, 0x24);
    EXPECT_EQ(device->getNextWritableAddress(0, 0, 0, 0), -1);
}

// The ATAPI classes' reads and writes refuse, unsent, counts whose bytes pass the transfer
// buffer, also those whose 32-bit product wraps to a small number.
TEST_F(Recorder, AtapiTransfersThatDoNotFitTheBufferAreRefusedUnsent)
{
    Dev_ATAPIRecorder* device = attach<Dev_ATAPIRecorder>(cdScenario("CD-R", "Status=blank\n"));
    // 1,826,092 x 2352 and 2,097,152 x 2048 wrap to 1088 and 0 bytes.
    EXPECT_EQ(device->readBlocks(0, 1826092, 2352), 0xFFFF);
    EXPECT_EQ(device->readBlocks(0, 132, 2352), 0xFFFF);
    EXPECT_EQ(device->readCdda(0, 1826092, 0), 0xFFFF);
    EXPECT_EQ(device->readCdda(0, 132, 0), 0xFFFF);
    EXPECT_EQ(device->writeBlocks(0, 2097152, 0, 2048), 0xFFFF);
    EXPECT_EQ(device->writeBlocks(0, 152, 0, 2048), 0xFFFF);
    EXPECT_EQ(device->lastStatus(), 0xFFFF);
    EXPECT_EQ(bus.logCount(), 0);
}

TEST_F(Recorder, AtapiRecorderTrackPageCarriesModeBlockTypeAndSessionBits)
{
    Dev_ATAPIRecorder* device = attach<Dev_ATAPIRecorder>(cdScenario("CD-R", "Status=blank\n"));
    struct Case {
        std::uint8_t form, mode, track, leaveOpen;
        std::uint8_t byte3, byte4, byte8;
    };
    for (const Case& c : {Case{4, 0, 1, 0, 0x00, 0, 0x00}, Case{0, 2, 1, 1, 0xC4, 10, 0x20},
                          Case{0, 1, 2, 0, 0x04, 8, 0x00}}) {
        bus.clearLog();
        ASSERT_EQ(device->writeTrack(c.form, c.mode, c.track, 0, 0, 100, 0, 0, c.leaveOpen), 0)
            << device->getErrorText();
        const int select = lastIndexOf(0x55);
        ASSERT_GE(select, 0);
        EXPECT_EQ(bus.logEntry(select).cdbBytes(), (Bytes{0x55, 0x10, 0, 0, 0, 0, 0, 0, 60, 0}));
        const Bytes list = bus.logDataOut(select);
        ASSERT_EQ(list.size(), 60u);
        const std::uint8_t* page = list.data() + 8;
        EXPECT_EQ(page[0], 0x05);
        EXPECT_EQ(page[3], c.byte3) << int(c.mode);
        EXPECT_EQ(page[4], c.byte4);
        EXPECT_EQ(page[8], c.byte8);
        EXPECT_EQ(page[14] << 8 | page[15], 150);
        // The findModePage10 reads: page 0x2A in 30 bytes, page 5 in 60.
        bool asked2A = false, asked05 = false;
        for (const auto& e : entriesOf(0x5A)) {
            asked2A |= e.cdb[2] == 0x2A && (e.cdb[7] << 8 | e.cdb[8]) == 30;
            asked05 |= e.cdb[2] == 0x05 && (e.cdb[7] << 8 | e.cdb[8]) == 60;
        }
        EXPECT_TRUE(asked2A && asked05);
    }
}

TEST_F(Recorder, AtapiReaderSpeedFieldsAndRecorderCloseTrack)
{
    Dev_ATAPIReader* reader = attach<Dev_ATAPIReader>(cdScenario("CD-ROM"));
    ASSERT_TRUE(reader->setSpeed(8));
    const auto speeds = entriesOf(0xBB);
    ASSERT_EQ(speeds.size(), 1u);
    EXPECT_EQ(speeds[0].cdb[2] << 8 | speeds[0].cdb[3], 1408);
    EXPECT_EQ(speeds[0].cdb[4] << 8 | speeds[0].cdb[5], 704);

    Dev_ATAPIRecorder* recorder = attach<Dev_ATAPIRecorder>(cdScenario("CD-R", "Status=blank\n"));
    EXPECT_EQ(recorder->closeTrack(1, 1, 1, 0, 0, 0), 0);
    EXPECT_EQ(entriesOf(0x35).size(), 2u);
}

TEST_F(Recorder, CloseSessionWaitsAreBounded)
{
    Dev_ATAPIRecorder* device = attach<Dev_ATAPIRecorder>(cdScenario("CD-R", "Status=blank\n"));
    failWith(0x00, 2, 0x04, 100000);  // never ready
    EXPECT_NE(device->fixation(0, 0, 0, 1), 0);
    EXPECT_TRUE(entriesOf(0x5B).empty()) << "no CLOSE SESSION to a drive that never became ready";
    std::uint64_t slept = 0;
    for (std::uint32_t ms : g_sleeps)
        slept += ms;
    EXPECT_EQ(slept, 720000u);

    bus.clearFaults();
    g_sleeps.clear();
    Dev_Teac_CD_512EB* teac = attach<Dev_Teac_CD_512EB>(cdScenario("CD-R", "Status=blank\n"));
    failWith(0x00, 2, 0x04, 100000);
    EXPECT_NE(teac->fixation(0, 0, 0, 1), 0);
    EXPECT_TRUE(entriesOf(0x5B).empty());
}

TEST_F(Recorder, TeacDiscAtOnceCueSheetAndHostWrittenFirstPregap)
{
    Dev_Teac_CD_512EB* device = attach<Dev_Teac_CD_512EB>(cdScenario("CD-R", "Status=blank\n"));
    TrackList tracks;
    TrackEntry track;
    track.number = 1;
    track.mode = 1;
    track.start = Msf(0, 0, 0);
    track.pregap = Msf(0, 2, 0);
    track.length = Msf(0, 13, 25);
    ASSERT_TRUE(tracks.append(track));
    ASSERT_TRUE(device->prepareDao(&tracks, 0)) << device->getErrorText();

    const int cue = lastIndexOf(0x5D);
    ASSERT_GE(cue, 0);
    const Bytes sheet = bus.logDataOut(cue);
    EXPECT_EQ(bus.logEntry(cue).cdbBytes(), (Bytes{0x5D, 0, 0, 0, 0, 0, 0, 0, 32, 0}));
    ASSERT_EQ(sheet.size(), 32u);
    EXPECT_EQ(Bytes(sheet.begin(), sheet.begin() + 8), (Bytes{0x41, 0, 0, 0x01, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(sheet.begin() + 8, sheet.begin() + 16), (Bytes{0x41, 0x01, 0x00, 0x11, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(sheet.begin() + 16, sheet.begin() + 24), (Bytes{0x41, 0x01, 0x01, 0x11, 0, 0, 2, 0}));
    EXPECT_EQ(Bytes(sheet.begin() + 24, sheet.end()), (Bytes{0x41, 0xAA, 0x01, 0x01, 0, 0, 15, 25}));
    EXPECT_EQ(g_sleeps, std::vector<std::uint32_t>{5000});

    std::vector<std::int32_t> addresses;
    for (int i = cue + 1; i < bus.logCount(); ++i) {
        const auto e = bus.logEntry(i);
        ASSERT_EQ(e.opcode, 0xAA);
        EXPECT_EQ(e.cdb[6] << 24 | e.cdb[7] << 16 | e.cdb[8] << 8 | e.cdb[9], 10);
        EXPECT_EQ(e.dataOutLength, 10u * 2352);
        EXPECT_EQ(e.status, 0);
        addresses.push_back(static_cast<std::int32_t>(std::uint32_t(e.cdb[2]) << 24 | e.cdb[3] << 16 | e.cdb[4] << 8 |
                                                      e.cdb[5]));
    }
    std::vector<std::int32_t> expected;
    for (std::int32_t a = -150; a < 0; a += 10)
        expected.push_back(a);
    EXPECT_EQ(addresses, expected);

    // The session ends with SYNCHRONIZE CACHE; a refused one is a failed end.
    EXPECT_TRUE(device->endDao(0));
    failWith(0x35, 3, 0x0C);
    EXPECT_FALSE(device->endDao(0));
    TrackList empty;
    bus.clearLog();
    EXPECT_FALSE(device->prepareDao(&empty, 0));
    EXPECT_EQ(bus.logCount(), 0);
}

TEST_F(Recorder, TeacDefaultsAndItsTrackPage)
{
    Dev_Teac_CD_512EB* device = attach<Dev_Teac_CD_512EB>(cdScenario("CD-R", "Status=blank\n", "TEAC DEFAULTS"));
    EXPECT_EQ(listOf(device->getWriteSpeeds()), (std::vector<std::uint32_t>{1, 2, 4, 6, 8, 10, 12}));
    EXPECT_TRUE(device->supportsDao());
    EXPECT_EQ(device->getDataBlockSize(), 2352u);
    ASSERT_EQ(device->writeTrack(0, 2, 1, 0, 0, 0, 0, 0, 0), 0) << device->getErrorText();
    const int select = lastIndexOf(0x55);
    const Bytes list = bus.logDataOut(select);
    ASSERT_EQ(list.size(), 60u);
    EXPECT_EQ(bus.logEntry(select).cdbLength, 12);
    EXPECT_EQ(list[8 + 3], 0x04) << "multisession 0: the session bits cleared";
    EXPECT_EQ(list[8 + 4], 0x0A);
    EXPECT_EQ(list[8 + 8], 0x20);
}

// A file the test opens itself: no operation of the library gives a DC_File a handle.
class OutputFile : public DC_File {
public:
    explicit OutputFile(const std::string& path)
    {
        useHandle(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr),
                  path.c_str(), 65536);
    }
};

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(Recorder, AudioTrackReadIntoAWavFile)
{
    // Track 2 is the last: 10,002 TOC blocks, of which the last two are the run-out.
    constexpr std::uint32_t kBlocks = 10002;
    std::string image(kBlocks * 2352, '\0');
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>((i * 13 + i / 2352) & 0xFF);
    bus.folder.write("audio.img", std::string(300 * 2048, '\0') + image);
    const std::string scenario = cdScenario("CD-ROM", "Tracks=2\n"
                                                      "[Adapter0.Target0.Track1]\nStart=0\nSize=300\nType=data\n"
                                                      "[Adapter0.Target0.Track2]\nStart=300\nSize=10002\nType=audio\n"
                                                      "BlockSize=2352\n",
                                            "AUDIO CD", "audio.img");
    Dev_ATAPIReader* device = attach<Dev_ATAPIReader>(scenario);
    const char* out = std::getenv("ORBX_TRACK_WAV_OUT");
    const std::string path = out ? out : bus.folder.file("track2.wav");
    {
        OutputFile file(path);
        ASSERT_TRUE(file.isOpen());
        device->readTrackToFile(&file, 2, 2352);
        EXPECT_EQ(device->lastStatus(), 0) << device->getErrorText();
        file.close();
    }
    const std::string wav = readAll(path);
    ASSERT_EQ(wav.size(), 44u + 10000u * 2352);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_TRUE(wav.compare(44, std::string::npos, image, 0, 10000u * 2352) == 0) << "the data equals the image";
    for (const auto& e : entriesOf(0xBE))
        EXPECT_LE(e.cdb[8], 27);
}

// A data file the test opens for reading: every block of it differs.
class InputFile : public DC_File {
public:
    explicit InputFile(const std::string& path)
    {
        useHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr),
                  path.c_str(), 65536);
    }
};

std::string dataBlocks(std::uint32_t blocks)
{
    std::string bytes(blocks * 2048, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 3 + i / 2048) & 0xFF);
    return bytes;
}

TEST_F(Recorder, TrackFromAFileGoesOutInChunksOf27BlocksAndIsClosed)
{
    Dev_ATAPIRecorder* device = attach<Dev_ATAPIRecorder>(cdScenario("CD-R", "Status=blank\n"));
    const std::string bytes = dataBlocks(100);
    InputFile source(bus.folder.write("source.bin", bytes));
    ASSERT_TRUE(source.isOpen());
    std::vector<std::int32_t> levels;
    static std::vector<std::int32_t>* seen;
    seen = &levels;
    EXPECT_EQ(device->writeTrackFromFile(&source, 1, 2048, 1, 0, 0, 0, [](std::int32_t l) { seen->push_back(l); }), 0)
        << device->getErrorText();
    std::uint32_t next = 0, total = 0;
    for (int i = 0; i < bus.logCount(); ++i) {
        const auto e = bus.logEntry(i);
        if (e.opcode != 0xAA)
            continue;
        const std::uint32_t lba = std::uint32_t(e.cdb[2]) << 24 | e.cdb[3] << 16 | e.cdb[4] << 8 | e.cdb[5];
        const std::uint32_t count = std::uint32_t(e.cdb[6]) << 24 | e.cdb[7] << 16 | e.cdb[8] << 8 | e.cdb[9];
        EXPECT_EQ(lba, next);
        EXPECT_LE(count, 27u);
        const Bytes out = bus.logDataOut(i);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(std::memcmp(out.data(), bytes.data() + lba * 2048, out.size()), 0) << lba;
        next += count;
        total += count;
    }
    EXPECT_EQ(total, 100u);
    EXPECT_EQ(entriesOf(0x35).size(), 2u) << "the track is closed";
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.back(), 0);

    // A source with no whole block to give fails before any command: an empty one, one
    // shorter than a block, and one that cannot tell its position (tell -1).
    InputFile empty(bus.folder.write("empty.bin", ""));
    InputFile short1000(bus.folder.write("short.bin", std::string(1000, 'x')));
    DC_File closed;
    for (DC_File* source : {static_cast<DC_File*>(&empty), static_cast<DC_File*>(&short1000), &closed}) {
        bus.clearLog();
        EXPECT_EQ(device->writeTrackFromFile(source, 2, 2048, 1, 0, 0, 0, nullptr), -1) << source->getPath();
        EXPECT_EQ(device->lastStatus(), 0xFFFF);
        EXPECT_EQ(bus.logCount(), 0) << source->getPath();
    }
}

TEST_F(Recorder, VerifyComparesTheTrackWithTheFile)
{
    const std::string bytes = dataBlocks(300);
    bus.folder.write("cd.img", bytes);
    Dev_ATAPIReader* device = attach<Dev_ATAPIReader>(cdScenario("CD-ROM"));
    InputFile same(bus.folder.write("same.bin", bytes.substr(0, 100 * 2048)));
    device->verifyTrack(&same, 1, 2048);
    EXPECT_EQ(device->lastStatus(), 0) << device->getErrorText();
    std::uint32_t compared = 0;
    for (const auto& e : entriesOf(0x28))
        compared += e.cdb[7] << 8 | e.cdb[8];
    EXPECT_EQ(compared, 96u) << "the last four blocks of the file are not compared";

    std::string changed = bytes.substr(0, 100 * 2048);
    changed[50 * 2048 + 7] ^= 1;
    InputFile other(bus.folder.write("other.bin", changed));
    device->verifyTrack(&other, 1, 2048);
    EXPECT_NE(device->lastStatus(), 0);

    // A track the disc does not have, or whose TOC cannot be read, is not compared with the
    // blocks of another: the file equals track 1.
    for (const bool tocRefused : {false, true}) {
        same.rewind();
        device->verifyTrack(&same, 1, 2048);
        ASSERT_EQ(device->lastStatus(), 0) << device->getErrorText();
        if (tocRefused)
            failWith(0x43, 5, 0x24, 1);
        same.rewind();
        device->verifyTrack(&same, tocRefused ? 1 : 5, 2048);
        EXPECT_EQ(device->lastStatus(), 0xFFFF) << (tocRefused ? "TOC refused" : "track 5");
        OutputFile out(bus.folder.file("track.bin"));
        if (tocRefused)
            failWith(0x43, 5, 0x24, 1);
        device->readTrackToFile(&out, tocRefused ? 1 : 5, 2048);
        EXPECT_EQ(device->lastStatus(), 0xFFFF) << (tocRefused ? "TOC refused" : "track 5");
    }
}

TEST_F(Recorder, EncodedMode1SectorsEqualTheRawSectorsOfTheDrive)
{
    const std::string bytes = dataBlocks(40);
    bus.folder.write("cd.img", bytes);
    Dev_ATAPIReader* device = attach<Dev_ATAPIReader>(cdScenario("CD-ROM"));
    TrackEntry mode1;
    mode1.mode = 1;
    for (std::uint32_t lba = 0; lba < 40; ++lba) {
        // READ CD of any sector type: sync, header, user data, EDC and ECC.
        const std::uint8_t cdb[12] = {0xBE, 0, 0, 0, 0, static_cast<std::uint8_t>(lba), 0, 0, 1, 0xF8};
        ASSERT_EQ(device->executeCdb(12, cdb, kRawSectorBytes, 0), 0) << lba;
        std::uint8_t sector[kRawSectorBytes] = {};
        std::memcpy(sector + 16, bytes.data() + lba * 2048, 2048);
        device->encodeSector(&mode1, static_cast<std::int32_t>(lba), sector);
        ScrambleSector(sector);  // the drive hands sectors out unscrambled
        EXPECT_EQ(std::memcmp(sector, device->getTransferBuffer(), kRawSectorBytes), 0) << lba;
    }
}

TEST_F(Recorder, AtapiReaderFullTocGivesTheSessionsOfItsTracks)
{
    Dev_ATAPIReader* device = attach<Dev_ATAPIReader>(cdScenario("CD-ROM"));
    auto descriptor = [](std::uint8_t session, std::uint8_t adrControl, std::uint8_t tno, std::uint8_t point,
                         std::uint8_t pmin) { return Bytes{session, adrControl, tno, point, 0, 0, 0, 0, pmin, 0, 0}; };
    // Sessions 1 and 2 of a full TOC: tracks 1-2, then track 3. The reply answers every READ
    // TOC; its first descriptor (a TNO other than 0, passed over) makes byte 6 non-zero, so
    // that the session count is byte 3. Descriptors of another ADR or TNO count for nothing.
    Bytes toc = {0, 0, 1, 2};
    for (const Bytes& d : {descriptor(2, 0x14, 1, 0xA0, 4), descriptor(1, 0x14, 0, 0xA0, 1),
                           descriptor(1, 0x14, 0, 0xA1, 2), descriptor(1, 0x14, 0, 0x01, 0),
                           descriptor(2, 0x54, 0, 0xA1, 4), descriptor(2, 0x14, 0, 0xA0, 3),
                           descriptor(2, 0x14, 0, 0xA1, 3)})
        toc.insert(toc.end(), d.begin(), d.end());
    toc[1] = static_cast<std::uint8_t>(toc.size() - 2);
    answer(0x43, toc);
    TrackList list;
    for (std::uint16_t n = 1; n <= 4; ++n) {
        TrackEntry e;
        e.number = n;
        e.session = 9;
        ASSERT_TRUE(list.append(e));
    }
    ASSERT_TRUE(device->readTocRaw(&list));
    EXPECT_EQ(entriesOf(0x43).front().cdbBytes(), (Bytes{0x43, 0, 0xC0, 0, 0, 0, 0, 0x01, 0x90, 0}));
    std::vector<std::uint16_t> sessions;
    for (int i = 0; i < list.count; ++i)
        sessions.push_back(list.entries[i].session);
    EXPECT_EQ(sessions, (std::vector<std::uint16_t>{1, 1, 2, 9}));

    // A drive that refuses the first form is asked for the full TOC by its format number.
    FaultSpec refuse;
    refuse.opcode = 0x43;
    refuse.kind = FaultKind::Refuse;
    refuse.count = 1;
    ASSERT_TRUE(bus.injectFault(0, 0, refuse));
    bus.clearLog();
    ASSERT_TRUE(device->readTocRaw(&list));
    const auto reads = entriesOf(0x43);
    ASSERT_GE(reads.size(), 2u);
    EXPECT_EQ(reads[1].cdbBytes(), (Bytes{0x43, 0, 0x02, 0, 0, 0, 0, 0x01, 0x90, 0}));
    refuse.count = 2;
    ASSERT_TRUE(bus.injectFault(0, 0, refuse));
    EXPECT_FALSE(device->readTocRaw(&list));
}

TEST_F(Recorder, AtapiReaderReadsWholeSectorsAndMode2BlocksWithReadCd)
{
    std::string mode2(20 * 2336, '\0');
    for (std::size_t i = 0; i < mode2.size(); ++i)
        mode2[i] = static_cast<char>((i * 5 + i / 2336) & 0xFF);
    const std::string mode1 = dataBlocks(20);
    bus.folder.write("mode1.img", mode1);
    bus.folder.write("mode2.img", mode2);
    const Bytes sync = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    struct Case {
        const char* type;
        std::uint16_t blockSize;
        std::uint8_t selection;  // CDB byte 9
        std::uint32_t userOffset, userBytes, imageBlockBytes;
        std::uint8_t mode;  // of the header; 0 without one
    };
    for (const Case& c : {Case{"data", 2352, 0xF8, 16, 2048, 2048, 1}, Case{"mode2", 2352, 0xF8, 16, 2336, 2336, 2},
                          Case{"mode2", 2336, 0x58, 0, 2336, 2336, 0}}) {
        Dev_ATAPIReader* device = attach<Dev_ATAPIReader>(
            cdScenario("CD-ROM", std::string("Tracks=1\n[Adapter0.Target0.Track1]\nStart=0\nSize=20\nType=") + c.type +
                                     "\nBlockSize=" + std::to_string(c.imageBlockBytes) + "\n",
                       "VIRTUAL CD", c.mode == 1 ? "mode1.img" : "mode2.img"));
        const std::string& bytes = c.mode == 1 ? mode1 : mode2;
        ASSERT_EQ(device->readBlocks(5, 3, c.blockSize), 0) << c.type << " " << c.blockSize << ": " << device->getErrorText();
        const auto reads = entriesOf(0xBE);
        ASSERT_EQ(reads.size(), 1u);
        // Any sector type: the drive is not asked to check one (byte 1 = 0).
        EXPECT_EQ(reads[0].cdbBytes(), (Bytes{0xBE, 0, 0, 0, 0, 5, 0, 0, 3, c.selection, 0, 0}));
        EXPECT_EQ(reads[0].transferred, 3u * c.blockSize);
        const std::uint8_t* data = device->getTransferBuffer();
        for (std::uint32_t k = 0; k < 3; ++k) {
            const std::uint8_t* block = data + k * c.blockSize;
            if (c.mode) {
                EXPECT_EQ(Bytes(block, block + 12), sync) << k;
                EXPECT_EQ(Bytes(block + 12, block + 16), (Bytes{0x00, 0x02, static_cast<std::uint8_t>(5 + k), c.mode}))
                    << k;
            }
            EXPECT_EQ(std::memcmp(block + c.userOffset, bytes.data() + (5 + k) * c.imageBlockBytes, c.userBytes), 0)
                << c.type << " " << c.blockSize << " block " << k;
        }
    }

    // 2324-byte blocks (the user data of form-2 sectors) are asked for as they are and left
    // in the buffer as the drive sent them.
    Dev_ATAPIReader* device = attach<Dev_ATAPIReader>(cdScenario("CD-ROM"));
    Bytes form2(2 * 2324);
    for (std::size_t i = 0; i < form2.size(); ++i)
        form2[i] = static_cast<std::uint8_t>(i * 11);
    answer(0xBE, form2);
    ASSERT_EQ(device->readBlocks(7, 2, 2324), 0);
    const auto reads = entriesOf(0xBE);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].cdbBytes(), (Bytes{0xBE, 0, 0, 0, 0, 7, 0, 0, 2, 0x10, 0, 0}));
    EXPECT_EQ(Bytes(device->getTransferBuffer(), device->getTransferBuffer() + form2.size()), form2);
}

// A page 0x2A of 22 bytes with the medium byte 2, the speed bytes 14-15 and the current
// write speed (bytes 20-21).
std::string capabilitiesPage(std::uint8_t media, std::uint16_t at14, std::uint16_t write)
{
    Bytes page(22, 0);
    page[0] = 0x2A;
    page[1] = 20;
    page[2] = media;
    page[14] = static_cast<std::uint8_t>(at14 >> 8);
    page[15] = static_cast<std::uint8_t>(at14);
    page[20] = static_cast<std::uint8_t>(write >> 8);
    page[21] = static_cast<std::uint8_t>(write);
    std::string text;
    char hex[4];
    for (std::uint8_t b : page) {
        std::snprintf(hex, sizeof hex, "%02X ", b);
        text += hex;
    }
    return text;
}

TEST_F(Recorder, AtapiWriteParametersFromTheCapabilitiesAndWritePages)
{
    struct Case {
        std::uint8_t media;
        std::uint8_t readerFlags[4], readerTrackMode;    // flags 1 to 4
        std::uint8_t recorderFlags[4], recorderTrackMode;
    };
    // Page 5 with test write and underrun protection (byte 2 = 0x52).
    std::string writePage = "05 32 52";
    for (int i = 3; i < 52; ++i)
        writePage += i == 15 ? " 96" : " 00";
    // The reader reads page 0x2A byte 2 as a signed number, the recorder only its low nibble.
    for (const Case& c : {Case{0x02, {1, 1, 1, 1}, 1, {1, 1, 1, 1}, 1}, Case{0x08, {1, 0, 0, 1}, 2, {1, 0, 0, 1}, 2},
                          Case{0x0A, {0, 1, 0, 1}, 0, {0, 1, 0, 1}, 0}, Case{0x84, {1, 0, 1, 1}, 0, {1, 0, 1, 1}, 2}}) {
        // Bytes 14-15: 4 x 176 (speed code 2 for the reader); bytes 20-21: 8 x 176 (code 8).
        const std::string extra = "Status=blank\nPage2A=" + capabilitiesPage(c.media, 4 * 176, 8 * 176) +
                                  "\nPage05=" + writePage + "\n";
        Dev_ATAPIReader* reader = attach<Dev_ATAPIReader>(cdScenario("CD-R", extra));
        WriteParameters p{};
        p.testWrite = 7;  // left as it was by the reader
        ASSERT_EQ(reader->getWriteParameters(0, &p), 0) << int(c.media);
        EXPECT_EQ(Bytes(p.mediumFlags + 1, p.mediumFlags + 5), Bytes(c.readerFlags, c.readerFlags + 4)) << int(c.media);
        EXPECT_EQ(p.trackMode, c.readerTrackMode) << int(c.media);
        EXPECT_EQ(p.blockLength, 2048);
        EXPECT_EQ(p.pauseSeconds, 2);
        EXPECT_EQ(p.speedCode, 2);
        EXPECT_EQ(p.testWrite, 7);

        Dev_ATAPIRecorder* recorder = attach<Dev_ATAPIRecorder>(cdScenario("CD-R", extra));
        WriteParameters q{};
        ASSERT_EQ(recorder->getWriteParameters(0, &q), 0) << int(c.media);
        EXPECT_EQ(Bytes(q.mediumFlags + 1, q.mediumFlags + 5), Bytes(c.recorderFlags, c.recorderFlags + 4))
            << int(c.media);
        EXPECT_EQ(q.trackMode, c.recorderTrackMode) << int(c.media);
        EXPECT_EQ(q.speedCode, 8);
        EXPECT_EQ(q.testWrite, 1);  // page 5 byte 2 = 0x52: test write and underrun protection
        EXPECT_EQ(q.underrunProtection, 1);
    }
    // Without page 0x2A neither has parameters.
    Dev_ATAPIRecorder* recorder = attach<Dev_ATAPIRecorder>(cdScenario("CD-R", "Status=blank\n"));
    failWith(0x5A, 5, 0x24);
    WriteParameters none{};
    EXPECT_EQ(recorder->getWriteParameters(0, &none), -1);
}

// The current-position answer of READ SUB-CHANNEL: absolute block address and index.
Bytes subChannelPosition(std::uint32_t address, std::uint8_t index)
{
    Bytes reply(48, 0);
    reply[3] = 12;
    reply[4] = 0x01;
    reply[5] = 0x10;
    reply[6] = 2;
    reply[7] = index;
    reply[8] = static_cast<std::uint8_t>(address >> 24);
    reply[9] = static_cast<std::uint8_t>(address >> 16);
    reply[10] = static_cast<std::uint8_t>(address >> 8);
    reply[11] = static_cast<std::uint8_t>(address);
    return reply;
}

TEST_F(Recorder, PregapMeasuredOnTheSubChannelWhilePlaying)
{
    struct Case {
        std::uint32_t position;
        std::uint8_t index;
        std::uint32_t blocks;
        std::size_t polls;
    };
    // In the pregap (index 0) it is measured at once; a position at or past the track gives 0;
    // a drive that never shows the pregap is asked 2000 times, 1 ms apart.
    for (const Case& c : {Case{990, 0, 11, 1}, Case{1000, 0, 0, 1}, Case{990, 1, 0, 2000}}) {
        for (int cls = 0; cls < 2; ++cls) {
            std::uint32_t blocks = 77;
            std::unique_ptr<ScsiCDRom> reader;
            if (cls == 0) {
                ScsiDevice* recorder = attach<ScsiDevice>(cdScenario("CD-ROM"));
                answer(0x42, subChannelPosition(c.position, c.index));
                EXPECT_TRUE(recorder->getPregapLength(1000, &blocks));
            } else {
                attach<ScsiDevice>(cdScenario("CD-ROM"));
                reader = std::make_unique<ScsiCDRom>(&orbx::scsiManager());
                ASSERT_TRUE(reader->attach(0, 0, 0));
                bus.clearLog();
                answer(0x42, subChannelPosition(c.position, c.index));
                EXPECT_TRUE(reader->getPregapLength(1000, &blocks));
            }
            const std::string what = (cls ? "reader, position " : "recorder, position ") + std::to_string(c.position);
            EXPECT_EQ(blocks, c.blocks) << what;
            const auto plays = entriesOf(0x45);
            ASSERT_EQ(plays.size(), 1u) << what;
            EXPECT_EQ(plays[0].cdbBytes(), (Bytes{0x45, 0, 0, 0, 0x02, 0xEE, 0, 0x01, 0x2C, 0})) << what;
            const auto polls = entriesOf(0x42);
            ASSERT_EQ(polls.size(), c.polls) << what;
            // Block addresses (MSF clear), sub-channel Q, the current position.
            EXPECT_EQ(polls[0].cdbBytes(), (Bytes{0x42, 0, 0x40, 0x01, 0, 0, 0, 0, 48, 0})) << what;
            EXPECT_EQ(entriesOf(0x4B).size(), 1u) << what;
            EXPECT_EQ(g_sleeps.size(), c.polls == 2000 ? 2000u : 0u) << what;
        }
    }
    // The track at block 0 has the 150 blocks before it, without asking the drive.
    ScsiDevice* recorder = attach<ScsiDevice>(cdScenario("CD-ROM"));
    std::uint32_t blocks = 0;
    EXPECT_TRUE(recorder->getPregapLength(0, &blocks));
    EXPECT_EQ(blocks, 150u);
    EXPECT_EQ(bus.logCount(), 0);
    // A drive that cannot play has no measurement.
    answer(0x42, subChannelPosition(990, 0));
    failWith(0x45, 5, 0x24);
    EXPECT_TRUE(recorder->getPregapLength(1000, &blocks));
    EXPECT_EQ(blocks, 0u);
    EXPECT_TRUE(entriesOf(0x42).empty());
}

// A track read into a file that stops at a refused read fails, however well the medium's
// unlocking after it went; and a pregap measured longer than the track is not taken off it.
TEST_F(Recorder, TrackReadIntoAFileFailsAtARefusedReadAndKeepsItsLength)
{
    const std::string bytes = dataBlocks(300);
    bus.folder.write("data.img", bytes);
    Dev_ATAPIReader* device = attach<Dev_ATAPIReader>(cdScenario("CD-ROM", "", "DATA CD", "data.img"));
    FaultSpec refused;
    refused.opcode = 0x28;
    refused.lbaFirst = refused.lbaLast = 108;
    refused.key = 5;
    refused.asc = 0x21;
    ASSERT_TRUE(bus.injectFault(0, 0, refused));
    const std::string path = bus.folder.file("data.bin");
    {
        OutputFile file(path);
        device->readTrackToFile(&file, 1, 2048);
        EXPECT_EQ(device->lastStatus(), 0xFFFF) << "the read at 108 was refused";
        EXPECT_NE(std::string(device->getErrorText()).find("support info: 28, 21"), std::string::npos)
            << device->getErrorText();
        EXPECT_EQ(entriesOf(0x1E).size(), 1u) << "the medium is unlocked all the same";
    }
    EXPECT_EQ(readAll(path), bytes.substr(0, 108 * 2048));

    // Track 1 of 302 TOC blocks is read for 300; a position 0 in the pregap measures 301.
    std::string audio(302 * 2352, '\0');
    for (std::size_t i = 0; i < audio.size(); ++i)
        audio[i] = static_cast<char>(i * 5 + i / 2352);
    bus.folder.write("audio.img", audio);
    device = attach<Dev_ATAPIReader>(cdScenario("CD-ROM", "Tracks=1\n[Adapter0.Target0.Track1]\nStart=0\nSize=302\n"
                                                          "Type=audio\nBlockSize=2352\n",
                                                "AUDIO CD", "audio.img"));
    answer(0x42, subChannelPosition(0, 0));
    const std::string wav = bus.folder.file("track.wav");
    {
        OutputFile file(wav);
        device->readTrackToFile(&file, 1, 2352);
        EXPECT_EQ(device->lastStatus(), 0) << device->getErrorText();
    }
    const std::string written = readAll(wav);
    ASSERT_EQ(written.size(), 44u + 300 * 2352);
    EXPECT_EQ(std::uint32_t(std::uint8_t(written[40])) | std::uint8_t(written[41]) << 8 |
                  std::uint8_t(written[42]) << 16 | std::uint32_t(std::uint8_t(written[43])) << 24,
              300u * 2352);
    EXPECT_TRUE(written.compare(44, std::string::npos, audio, 0, 300 * 2352) == 0);
}

TEST_F(Recorder, AtapiRecorderFreeBlocksFromTheDiscInformation)
{
    struct Case {
        const char* status;
        std::int32_t free;
    };
    // A blank disc of 300,000 blocks starts at 0; a complete one has no room.
    for (const Case& c : {Case{"blank", 300000}, Case{"complete", 0}}) {
        Dev_ATAPIRecorder* device = attach<Dev_ATAPIRecorder>(
            cdScenario("CD-R", std::string("Status=") + c.status + "\nCapacity=300000\n"));
        EXPECT_EQ(device->getFreeBlocks(), c.free) << c.status;
        const auto info = entriesOf(0x51);
        ASSERT_EQ(info.size(), 1u);
        EXPECT_EQ(info[0].cdbBytes(), (Bytes{0x51, 0, 0, 0, 0, 0, 0, 0, 32, 0}));
    }
    // Neither a refused READ DISC INFORMATION nor a disc without a next writable address
    // gives room.
    Dev_ATAPIRecorder* device = attach<Dev_ATAPIRecorder>(cdScenario("CD-R", "Status=blank\nCapacity=300000\n"));
    failWith(0x51, 5, 0x24, 1);
    EXPECT_EQ(device->getFreeBlocks(), 0);
    failWith(0x52, 5, 0x24, 1);
    EXPECT_EQ(device->getFreeBlocks(), 0);
    EXPECT_EQ(device->getFreeBlocks(), 300000);
}

// The test's clock: the sleeps and, once the drive has a CLOSE TRACK/SESSION, the time it
// took to answer.
VirtualBus* g_clockBus = nullptr;
std::int64_t g_closeAnswerMs = 0;
std::int64_t closeClock()
{
    std::int64_t ms = 0;
    for (std::uint32_t slept : g_sleeps)
        ms += slept;
    for (int i = 0; g_clockBus && i < g_clockBus->logCount(); ++i)
        if (g_clockBus->logEntry(i).opcode == 0x5B) {
            ms += g_closeAnswerMs;
            break;
        }
    return (std::int64_t(1000000) + ms) * 1000;
}

TEST_F(Recorder, AtapiRecorderClosesTheSessionAndWaitsOut190Seconds)
{
    struct Case {
        std::int64_t answerMs;
        std::vector<std::uint32_t> sleeps;
    };
    // Ready at once: 5 s before the first TEST UNIT READY; after CLOSE TRACK/SESSION the rest
    // of 190 s, then 20 s before the next one. A drive that took longer is polled at once.
    g_clockBus = &bus;
    const tavu::win32::ClockFunction previousClock = tavu::win32::setClockFunction(closeClock);
    for (const Case& c : {Case{30000, {5000, 160000, 20000}}, Case{0, {5000, 190000, 20000}},
                          Case{200000, {5000, 20000}}}) {
        Dev_ATAPIRecorder* device = attach<Dev_ATAPIRecorder>(cdScenario("CD-R", "Status=blank\n"));
        answer(0x5B, Bytes{0});  // the blank disc has no track to close: the drive takes it all the same
        g_closeAnswerMs = c.answerMs;
        EXPECT_EQ(device->fixation(0, 0, 0, 3), 0) << device->getErrorText();
        EXPECT_EQ(g_sleeps, c.sleeps) << c.answerMs;
        const auto closes = entriesOf(0x5B);
        ASSERT_EQ(closes.size(), 1u);
        EXPECT_EQ(closes[0].cdbBytes(), (Bytes{0x5B, 0, 0x02, 0, 0, 3, 0, 0, 0, 0}));
        EXPECT_EQ(entriesOf(0x00).size(), 2u);
    }
    tavu::win32::setClockFunction(previousClock);
    g_clockBus = nullptr;
}

TEST_F(Recorder, TeacErasesTheDiscAndTheSessionPolledEvery10Seconds)
{
    constexpr FaultKind kNoFault = FaultKind(0);
    struct Case {
        bool quick;
        FaultKind fault;
        std::uint8_t key, asc;
        std::uint32_t delayMs;
        const char* status;  // of the disc when the BLANK fails
        bool senseless;      // the failure carries no sense data at all
        bool erased;
        std::size_t polls;   // at least
    };
    // The full blank takes a failure without additional sense, of any key, as done only when
    // the disc then reads empty; a failure without sense data, and every failure of the
    // session blank, are failures.
    const Case cases[] = {
        {false, kNoFault, 0, 0, 0, "complete", false, true, 1},
        {false, FaultKind::Delay, 0, 0, 25000, "complete", false, true, 3},
        {false, FaultKind::Sense, 3, 0x00, 0, "blank", false, true, 1},
        {false, FaultKind::Sense, 5, 0x00, 0, "blank", false, true, 1},
        {false, FaultKind::Sense, 3, 0x00, 0, "complete", false, false, 1},
        {false, FaultKind::Sense, 2, 0x00, 0, "complete", false, false, 1},
        {false, FaultKind::Sense, 3, 0x31, 0, "blank", false, false, 1},
        {false, kNoFault, 0, 0, 0, "blank", true, false, 1},
        {true, kNoFault, 0, 0, 0, "complete", false, true, 1},
        {true, FaultKind::Delay, 0, 0, 15000, "complete", false, true, 2},
        {true, FaultKind::Sense, 3, 0x00, 0, "blank", false, false, 1},
    };
    g_sleepingBus = &bus;
    for (const Case& c : cases) {
        Dev_Teac_CD_512EB* device =
            attach<Dev_Teac_CD_512EB>(cdScenario("CD-RW", std::string("Status=") + c.status + "\n"));
        ASSERT_TRUE(device->canErase());
        ASSERT_FALSE(device->canEraseQuick());
        if (c.fault != kNoFault) {
            FaultSpec f;
            f.opcode = 0xA1;
            f.kind = c.fault;
            f.key = c.key;
            f.asc = c.asc;
            f.delayMs = c.delayMs;
            ASSERT_TRUE(bus.injectFault(0, 0, f));
        }
        const Bytes noSense(18, 0);
        if (c.senseless) {
            ASSERT_TRUE(bus.setSense(0, 0, 0xA1, noSense.data(), static_cast<int>(noSense.size())));
        }
        const std::string what = std::string(c.quick ? "session" : "full") + " blank, fault " +
                                 std::to_string(static_cast<int>(c.fault)) + " key " + std::to_string(c.key) +
                                 " asc " + std::to_string(c.asc) + ", disc " + c.status +
                                 (c.senseless ? ", no sense" : "");
        EXPECT_EQ(c.quick ? device->eraseQuick() : device->eraseDisc(), c.erased) << what;
        if (c.erased) {
            EXPECT_EQ(device->lastStatus(), 0) << what;
        } else {
            EXPECT_NE(device->lastStatus(), 0) << what;
            // The BLANK's failure stays for the report, not that of a read after it.
            if (c.fault == FaultKind::Sense) {
                EXPECT_EQ(device->getSenseBuffer()[2] & 0x0F, c.key) << what;
                EXPECT_EQ(device->getSenseBuffer()[12], c.asc) << what;
            }
        }
        const auto blanks = entriesOf(0xA1);
        ASSERT_EQ(blanks.size(), 1u) << what;
        EXPECT_EQ(blanks[0].cdbBytes(), (Bytes{0xA1, static_cast<std::uint8_t>(c.quick ? 6 : 0), 0, 0, 0, 0, 0, 0, 0,
                                               0, 0, 0}))
            << what;
        // The disc is asked only after a full blank's failure without a cause.
        const auto discInformation = entriesOf(0x51);
        const bool asked = !c.quick && c.fault == FaultKind::Sense && c.asc == 0;
        ASSERT_EQ(discInformation.size(), asked ? 1u : 0u) << what;
        if (asked) {
            EXPECT_EQ(discInformation[0].cdbBytes(), (Bytes{0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0})) << what;
        }
        // Polled in steps of 10 s, and not done before the drive is: the module answers on
        // its own thread, so a poll may come before it has.
        EXPECT_GE(g_sleeps.size(), c.polls) << what;
        EXPECT_EQ(g_sleeps, std::vector<std::uint32_t>(g_sleeps.size(), 10000)) << what;
        bus.clearFaults();
        bus.setSense(0, 0, 0xA1, nullptr, -1);
    }
    g_sleepingBus = nullptr;
}

} // namespace
