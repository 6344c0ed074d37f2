// The recorder classes against virtual drives: the sector codes, the speed rules, the table of
// contents and the next writable address, the write parameters page of a track, the cue sheet
// and first pregap of a disc-at-once write, and a track read into a WAV file.
#include <gtest/gtest.h>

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
#include "drives/ScsiDevice.h"
#include "drives/TrackList.h"
#include "tavu/win32/sleep.h"
#include "tests/device/VirtualBus.h"

namespace {

using devtest::FaultKind;
using devtest::FaultSpec;
using devtest::VirtualBus;
using Bytes = std::vector<std::uint8_t>;

std::vector<std::uint32_t> g_sleeps;
void recordSleep(std::uint32_t ms) { g_sleeps.push_back(ms); }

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
    EncodeMode2Form2Sector(form2, 5);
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

    // An empty source fails before any command.
    InputFile empty(bus.folder.write("empty.bin", ""));
    bus.clearLog();
    EXPECT_EQ(device->writeTrackFromFile(&empty, 2, 2048, 1, 0, 0, 0, nullptr), -1);
    EXPECT_EQ(bus.logCount(), 0);
}

TEST_F(Recorder, VerifyComparesTheTrackWithTheFile)
{
    const std::string bytes = dataBlocks(300);
    bus.folder.write("cd.img", bytes);
    Dev_ATAPIReader* device = attach<Dev_ATAPIReader>(cdScenario("CD-ROM"));
    {
        InputFile same(bus.folder.write("same.bin", bytes.substr(0, 100 * 2048)));
        device->verifyTrack(&same, 1, 2048);
        EXPECT_EQ(device->lastStatus(), 0) << device->getErrorText();
    }
    std::uint32_t compared = 0;
    for (const auto& e : entriesOf(0x28))
        compared += e.cdb[7] << 8 | e.cdb[8];
    EXPECT_EQ(compared, 96u) << "the last four blocks of the file are not compared";

    std::string changed = bytes.substr(0, 100 * 2048);
    changed[50 * 2048 + 7] ^= 1;
    InputFile other(bus.folder.write("other.bin", changed));
    device->verifyTrack(&other, 1, 2048);
    EXPECT_NE(device->lastStatus(), 0);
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

} // namespace
