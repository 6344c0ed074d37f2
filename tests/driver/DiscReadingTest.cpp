// Reading discs at the driver level against the virtual drives: the disc structure, the
// sector reader with its transfer sizes and fallbacks, the reader capabilities, and the
// pair that writes an ISO image's sectors for cmp and a raw dump for bchunk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "orbx/IProperties.h"
#include "orbx/OrbxExports.h"
#include "device/MmcConfiguration.h"
#include "device/MmcDiscInfo.h"
#include "device/SectorCodes.h"
#include "orbx/ICDInfo.h"
#include "driver/BusScan.h"
#include "driver/DiscStructure.h"
#include "driver/ReadMediaOps.h"
#include "orbx/ReaderCaps.h"
#include "driver/TrackState.h"
#include "tavu/win32/sleep.h"
#include "tests/device/MmcDriveFixture.h"

namespace {

using devtest::Bytes;
using devtest::FaultKind;

constexpr std::uint32_t kStructureAll = 0x13E;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string windowsPath(std::string path)
{
    if (!path.empty() && path[0] == '/')
        path = "Z:" + path;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

std::uint32_t be32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

std::vector<std::uint32_t> g_sleeps;
void recordSleep(std::uint32_t ms) { g_sleeps.push_back(ms); }

class DiscReading : public devtest::MmcDriveTest {
protected:
    void SetUp() override
    {
        MmcDriveTest::SetUp();
        previousSleep = tavu::win32::setSleepFunction(recordSleep);
        g_sleeps.clear();
    }
    void TearDown() override
    {
        tavu::win32::setSleepFunction(previousSleep);
        releaseProperties();
        MmcDriveTest::TearDown();
    }
    void releaseProperties()
    {
        for (auto& drive : drives)
            for (MediaObject* m : drive->context.mediaObjects)
                if (m->properties) {
                    m->properties->Release();
                    m->properties = nullptr;
                }
    }
    // One drive at target 0 from a target section of the test's own (its Image key first).
    ::testing::AssertionResult loadDrive(const std::string& section, const MediaDriver* driver = &kMmcWriterDriver)
    {
        targets = 1;
        auto loaded = bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\nMaxTransfer=65536\n"
                               "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=VIRTUAL RW\n" + section);
        if (!loaded)
            return loaded;
        drives.clear();
        releaseProperties();
        drives.push_back(std::make_unique<devtest::BoundDrive>(0, manager, status));
        if (!drives.back()->ok)
            return ::testing::AssertionFailure() << drives.back()->drive.getErrorText();
        BindDriverContext(context(), driver);
        // Open gives every media object its properties; the transfer limit is kept there.
        for (MediaObject* m : context()->mediaObjects)
            m->properties = ORBX_CreateProperties();
        bus.clearLog();
        messages.clear();
        return ::testing::AssertionSuccess();
    }
    orbx::ICDInfo* structure(std::uint32_t flags = kStructureAll)
    {
        return context()->driver->readCdStructure(context(), flags);
    }
    bool read(int discType, void* out, std::uint32_t size, const ReadRequest& r, std::uint32_t* got,
              std::uint32_t* bps)
    {
        MediaObject* m = media(discType);
        return m->table->read(m, out, size, &r, got, bps);
    }
    // The sector counts of the logged reads (READ(10) bytes 7-8, READ CD bytes 6-8).
    std::vector<std::uint32_t> readCounts(int opcode)
    {
        std::vector<std::uint32_t> counts;
        for (const Bytes& cdb : cdbsOf(opcode))
            counts.push_back(opcode == 0x28 ? (cdb[7] << 8 | cdb[8]) : (cdb[6] << 16 | cdb[7] << 8 | cdb[8]));
        return counts;
    }

    tavu::win32::SleepFunction previousSleep = nullptr;
};

TEST(ReadCdBytesPerBlock, BytesBySectorTypeAndSelection)
{
    struct Case {
        std::int32_t type;
        std::uint32_t flags;
        std::int32_t bytes;
    };
    for (const Case& c : {Case{8, 0x10, 2048}, Case{8, 0xF8, 2352}, Case{11, 0x50, 2056}, Case{10, 0xF8, 2352},
                          Case{11, 0xF8, 2352}, Case{12, 0x58, 2336}, Case{0, 0x12, 2646}, Case{-3, 0, 2352},
                          Case{0, 0x14, 2648}, Case{1, 0x10, 2368}, Case{1, 0, 0}, Case{2, 0x10, 2448},
                          Case{9, 0xB0, 2352}, Case{13, 0x10, 2336}, Case{10, 0x58, 2336}, Case{12, 0x10, 2328},
                          Case{8, 0x1F8, 2352}, Case{-1, 0x40, 0}, Case{12, 0x14, 2624}, Case{9, 0x30, 2340},
                          Case{-1, 0x110, 2048}, Case{2, 0x110, 2448}, Case{14, 0x92, 2642}, Case{3, 0x00, 0}}) {
        ReadRequest r;
        r.sectorType = c.type;
        r.readCdFlags = c.flags;
        EXPECT_EQ(ReadCdBytesPerBlock(&r), c.bytes) << c.type << " " << c.flags;
    }
}

// A medium swapped while a readiness probe of the device takes the unit attention: nothing in
// the driver learns of it, and the next structure read still makes the features of the drive be
// asked again, so that the profile list names the new medium as the current one.
TEST_F(DiscReading, AStructureReadAsksForTheFeaturesAgainAfterASwapWhoseAttentionWentElsewhere)
{
    auto currentProfile = [&] {
        std::uint8_t* list = nullptr;
        if (!MMCGetFeature(context(), 0x0000, &list, 8))
            return -1;
        const int profile = list[6] << 8 | list[7];
        FreeReply(list);
        return profile;
    };
    ASSERT_TRUE(loadDrive("Medium=DVD-R\nImage=first.img\n"));
    orbx::ICDInfo* before = structure();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->GetDiscTypeIndex(), kDvdMinusR);
    before->Release();
    ASSERT_EQ(currentProfile(), 0x0011);

    const std::string swapped = bus.folder.write(
        "swapped.ini", "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\nMaxTransfer=65536\n[Adapter0.Target0]\n"
                       "Vendor=EMUDRV\nProduct=VIRTUAL RW\nMedium=DVD+R\nImage=second.img\n");
    using Load = int(__cdecl*)(const char*);
    auto load = reinterpret_cast<Load>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"vor_spti.dll"), "VorSpti_LoadScenario")));
    ASSERT_NE(load, nullptr);
    ASSERT_EQ(load(swapped.c_str()), 1);
    fail(0x00, FaultKind::Sense, 6, 0x28, 0, 1);
    EXPECT_EQ(context()->recorder->testUnitReady(), 0) << "the probe takes the attention and is sent again";
    EXPECT_EQ(currentProfile(), 0x0011) << "no command of the driver saw it";

    orbx::ICDInfo* after = structure();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetDiscTypeIndex(), kDvdPlusR);
    after->Release();
    bus.clearLog();
    EXPECT_EQ(currentProfile(), 0x001B);
    const std::vector<Bytes> asked = cdbsOf(0x46);
    EXPECT_FALSE(asked.empty()) << "the profile list asked of the drive again";
    for (const Bytes& cdb : asked)
        EXPECT_EQ(cdb[2] << 8 | cdb[3], 0x0000);
}

TEST_F(DiscReading, NoDestinationAndNoCheckSendsNothingButTheSize)
{
    ASSERT_TRUE(loadDrive("Medium=CD-ROM\nImage=cd.img\n"));
    ReadRequest r;
    r.count = 10;
    r.sectorType = 11;
    r.readCdFlags = 0x50;
    std::uint32_t got = 7, bps = 0;
    EXPECT_TRUE(read(kCdRom, nullptr, 0, r, &got, &bps));
    EXPECT_EQ(bps, 2056u);
    EXPECT_TRUE(log().empty());
}

TEST_F(DiscReading, ExactReadBufferSizeIsLearnedOnceAndCutsToTheBlockingFactor)
{
    ASSERT_TRUE(loadDrive("AcceptOversizedRead=0\nMedium=CD-ROM\nImage=cd.img\n"));
    context()->exactReadBufferSize = 0;
    std::vector<std::uint8_t> out(100 * 2048);
    ReadRequest r;
    r.count = 100;
    r.sectorType = 8;
    r.readCdFlags = 0x10;
    std::uint32_t got = 0, bps = 0;
    ASSERT_TRUE(read(kCdRom, out.data(), static_cast<std::uint32_t>(out.size()), r, &got, &bps));
    EXPECT_EQ(got, 27u * 2048) << "65536 bytes at 2352 a sector";
    std::vector<devtest::LogEntry> first = log();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].cdbBytes(), first[1].cdbBytes()) << "the same command again";
    EXPECT_EQ(first[0].senseKey, 5);
    EXPECT_EQ(first[0].asc, 0x24);
    EXPECT_EQ(first[1].status, 0);
    EXPECT_EQ(context()->exactReadBufferSize, 1);
    bus.clearLog();
    r.lba = 27;
    ASSERT_TRUE(read(kCdRom, out.data(), static_cast<std::uint32_t>(out.size()), r, &got, &bps));
    EXPECT_EQ(got, 32u * 2048);
    EXPECT_EQ(readCounts(0x28), (std::vector<std::uint32_t>{32})) << "every later read goes out once";
    for (const std::string& text : messages.texts)
        EXPECT_EQ(text.find("SCSI_ERROR"), std::string::npos) << "a refused first try is no read failure";
}

TEST_F(DiscReading, DvdReadsGoOutInWholeBlockingFactors)
{
    ASSERT_TRUE(loadDrive("AcceptOversizedRead=0\nMedium=DVD-ROM\nImage=dvd.img\n"));
    context()->exactReadBufferSize = 0;
    std::vector<std::uint8_t> out(100 * 2048);
    ReadRequest r;
    r.count = 100;
    r.sectorType = 8;
    r.readCdFlags = 0x10;
    std::uint32_t got = 0, bps = 0;
    ASSERT_TRUE(read(kDvdRom, out.data(), static_cast<std::uint32_t>(out.size()), r, &got, &bps));
    EXPECT_EQ(got, 16u * 2048) << "27 cut to the blocking factor";
    ASSERT_TRUE(read(kDvdRom, out.data(), static_cast<std::uint32_t>(out.size()), r, &got, &bps));
    EXPECT_EQ(got, 32u * 2048);
    EXPECT_EQ(readCounts(0x28), (std::vector<std::uint32_t>{16, 16, 32}));
    std::int32_t stored = 0;
    ASSERT_TRUE(media(kDvdRom)->properties->GetIntA("MaxTransferLength", &stored));
    EXPECT_EQ(stored, 65536);
}

TEST_F(DiscReading, ReadCdSelectionAndTheExpectedSectorType)
{
    ASSERT_TRUE(loadDrive("Medium=CD-ROM\nImage=cd.img\n"));
    std::vector<std::uint8_t> out(4 * 2352);
    struct Case {
        std::int32_t type;
        std::uint32_t flags;
        std::uint8_t check, byte1, byte9, byte10;
    };
    for (const Case& c : {Case{0, 0, 0, 0x00, 0xF8, 0}, Case{0, 0x02, 0, 0x00, 0xFA, 0}, Case{1, 0x10, 0, 0, 0xF8, 2},
                          Case{8, 0xF8, 1, 0x08, 0x10, 0}, Case{-3, 0, 1, 0x04, 0x10, 0},
                          Case{11, 0x50, 0, 0, 0x50, 0}, Case{13, 0x10, 0, 0, 0x58, 0}}) {
        bus.clearLog();
        ReadRequest r;
        r.count = 1;
        r.sectorType = c.type;
        r.readCdFlags = c.flags;
        r.checkSectorType = c.check;
        std::uint32_t got = 0, bps = 0;
        read(kCdRom, out.data(), static_cast<std::uint32_t>(out.size()), r, &got, &bps);
        const std::vector<Bytes> sent = cdbsOf(0xBE);
        ASSERT_FALSE(sent.empty()) << c.type;
        EXPECT_EQ(sent[0].size(), 12u);
        EXPECT_EQ(sent[0][1], c.byte1) << c.type;
        EXPECT_EQ(sent[0][9], c.byte9) << c.type;
        EXPECT_EQ(sent[0][10], c.byte10) << c.type;
    }
}

std::int32_t acceptAfterThird(const ReadRequest* request, std::int32_t attempt, std::uint64_t, std::uint32_t,
                              std::uint32_t, void* buffer)
{
    auto* calls = static_cast<std::vector<std::int32_t>*>(request->callbackContext);
    calls->push_back(attempt);
    if (attempt < 3)
        return 0;
    std::memset(buffer, 0xEE, 2048);
    return 1;
}

TEST_F(DiscReading, ASectorThatFailsThreeTimesIsTakenFromTheErrorHandler)
{
    ASSERT_TRUE(loadDrive("Medium=CD-ROM\nImage=cd.img\n"));
    devtest::FaultSpec f;
    f.opcode = 0x28;
    f.lbaFirst = 5;
    f.lbaLast = 5;
    f.kind = FaultKind::Sense;
    f.key = 3;
    f.asc = 0x11;
    f.count = 1000;
    ASSERT_TRUE(bus.injectFault(0, 0, f));
    std::vector<std::int32_t> calls;
    std::vector<std::uint8_t> out(8 * 2048, 0x11);
    ReadRequest r;
    r.lba = 5;
    r.count = 3;
    r.sectorType = 8;
    r.readCdFlags = 0x10;
    r.errorHandler = acceptAfterThird;
    r.callbackContext = &calls;
    std::uint32_t got = 0, bps = 0;
    ASSERT_TRUE(read(kCdRom, out.data(), static_cast<std::uint32_t>(out.size()), r, &got, &bps));
    EXPECT_EQ(got, 3u * 2048);
    EXPECT_EQ(calls, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(out[2048], 0) << "the sectors after it are the drive's";
    EXPECT_EQ(readCounts(0x28), (std::vector<std::uint32_t>{3, 1, 1, 1, 1, 1}));

    // Without a handler the same read fails, bytesRead 0, reported once at the end.
    r.errorHandler = nullptr;
    messages.clear();
    got = 99;
    EXPECT_FALSE(read(kCdRom, out.data(), static_cast<std::uint32_t>(out.size()), r, &got, &bps));
    EXPECT_EQ(got, 0u);
    ASSERT_FALSE(messages.texts.empty());
    EXPECT_NE(messages.texts.back().find("SCSI_ERROR"), std::string::npos);
}

TEST_F(DiscReading, ADestinationSmallerThanOneSectorIsRefused)
{
    ASSERT_TRUE(loadDrive("Medium=CD-ROM\nImage=cd.img\n"));
    std::uint8_t small[100];
    ReadRequest r;
    r.count = 1;
    r.sectorType = 8;
    r.readCdFlags = 0x10;
    std::uint32_t got = 5, bps = 0;
    EXPECT_FALSE(read(kCdRom, small, sizeof small, r, &got, &bps));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(log().empty());
}

TEST_F(DiscReading, WaitReaderReadyPollsAtItsQuarters)
{
    ASSERT_TRUE(loadDrive("Medium=CD-ROM\nImage=cd.img\n"));
    fail(0x00, FaultKind::Sense, 2, 0x04, 0x01, 4);
    EXPECT_FALSE(WaitReaderReady(context(), 600));
    EXPECT_EQ(cdbsOf(0x00).size(), 4u);
    EXPECT_EQ(g_sleeps, (std::vector<std::uint32_t>{150, 150, 150})) << "tests at 0, 0, 150, 300; false at 450";
    bus.clearFaults();
    bus.clearLog();
    g_sleeps.clear();
    fail(0x00, FaultKind::Sense, 2, 0x04, 0x01, 2);
    EXPECT_TRUE(WaitReaderReady(context(), 600));
    EXPECT_EQ(g_sleeps, (std::vector<std::uint32_t>{150}));
}

TEST_F(DiscReading, ScsiReaderReadsThroughTheReaderClass)
{
    ASSERT_TRUE(loadDrive("Medium=CD-ROM\nImage=cd.img\n", &kScsiReaderDriver));
    std::vector<std::uint8_t> out(4 * 2048, 0x55);
    ReadRequest r;
    r.lba = 2;
    r.count = 4;
    r.sectorType = 8;
    r.readCdFlags = 0x10;
    std::uint32_t got = 0, bps = 0;
    ASSERT_TRUE(read(kCdRom, out.data(), static_cast<std::uint32_t>(out.size()), r, &got, &bps));
    EXPECT_EQ(got, 4u * 2048);
    EXPECT_EQ(out[0], 0);
    ASSERT_FALSE(cdbsOf(0x00).empty()) << "the reader is asked whether it is ready";
    EXPECT_EQ(readCounts(0x28), (std::vector<std::uint32_t>{4}));
}

TEST_F(DiscReading, CdDaCommandsAreTriedInTheirOrder)
{
    ASSERT_TRUE(loadDrive("Medium=CD-ROM\nTracks=1\nImage=audio.img\n[Adapter0.Target0.Track1]\nStart=0\n"
                          "Size=300\nType=audio\nBlockSize=2352\n",
                          &kScsiReaderDriver));
    // READ(10) would read the audio blocks at the 2352-byte block size: refused here, so that
    // every command of the list is tried.
    fail(0x28, FaultKind::Refuse);
    ReadRequest r;
    r.count = 2;
    r.sectorType = -3;
    std::vector<std::uint8_t> out(2 * 2352);
    std::uint32_t got = 0, bps = 0;
    ASSERT_TRUE(read(kCdRom, out.data(), static_cast<std::uint32_t>(out.size()), r, &got, &bps));
    EXPECT_EQ(bps, 2352u);
    // Every command but READ CD is refused; READ CD reads the probe block and then the two.
    std::vector<std::uint8_t> tried;
    for (const devtest::LogEntry& e : log())
        if (e.opcode == 0x40 || e.opcode == 0x08 || e.opcode == 0x28 || e.opcode == 0xD4 || e.opcode == 0xD8 ||
            e.opcode == 0xBE)
            tried.push_back(e.opcode);
    ASSERT_GE(tried.size(), 8u);
    EXPECT_EQ(tried, (Bytes{0x40, 0x08, 0x28, 0xD4, 0xD8, 0xD4, 0x28, 0xBE, 0xBE}));
    EXPECT_EQ(drives[0]->drive.reader.getCddaOpcode(), 0xBE) << "the command that read stays configured";
}

TEST_F(DiscReading, ReaderCapsFromThePageAndTheProperties)
{
    struct Case {
        const char* kbps;
        std::int32_t factor;
    };
    for (const Case& c : {Case{"1B 90", 40}, Case{"29 40", 52}}) {
        ASSERT_TRUE(loadDrive(std::string("Page2A=2A 1E 3F 37 F1 73 29 23 ") + c.kbps +
                              " 01 00 08 00 1B 90 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
                              "Medium=CD-ROM\nImage=cd.img\n"));
        ReaderCaps caps{};
        MediaObject* m = media(kCdRom);
        ASSERT_TRUE(m->table->getReaderCaps(m, &caps));
        EXPECT_EQ(caps.maxSpeedSetting, c.factor);
        ASSERT_NE(caps.speedSteps, nullptr);
        std::int32_t last = 0;
        for (const std::int32_t* s = caps.speedSteps; *s; ++s)
            last = *s;
        EXPECT_EQ(last, c.factor);
        EXPECT_EQ(caps.read, 1);
        EXPECT_EQ(caps.readAudio, 1);
        EXPECT_EQ(caps.readAudioAccurate, 1);
        EXPECT_EQ(caps.jitterOverlap, 0);
        EXPECT_DOUBLE_EQ(caps.baseRate, 176.0);
        EXPECT_EQ(caps.maxTransferLength, 65536u);
    }
    media(kCdRom)->properties->SetFloat("Caps_ReadMaxSpeed", 0x41000000);  // 8.0f
    media(kCdRom)->properties->SetFloat("Caps_ReadAudioCorrect", 0);
    ReaderCaps caps{};
    caps.queryFlags = 1;
    ASSERT_TRUE(media(kCdRom)->table->getReaderCaps(media(kCdRom), &caps));
    EXPECT_EQ(caps.maxSpeedSetting, 8);
    EXPECT_DOUBLE_EQ(caps.maxSpeed, 8.0);
    EXPECT_EQ(caps.readAudioAccurate, 0);
    EXPECT_EQ(caps.jitterOverlap, 4);
    EXPECT_EQ(caps.queryFlags, 1u);
}

TEST_F(DiscReading, PlaybackCommands)
{
    ASSERT_TRUE(loadDrive("Medium=CD-ROM\nImage=cd.img\n"));
    MediaObject* m = media(kCdRom);
    EXPECT_TRUE(m->table->playAudio(m, 0x01020304, 0x0506));
    EXPECT_TRUE(m->table->stopAudio(m));
    EXPECT_TRUE(m->table->pauseResumeAudio(m, false));
    EXPECT_TRUE(m->table->pauseResumeAudio(m, true));
    const std::vector<Bytes> sent = cdbs();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], (Bytes{0x45, 0, 1, 2, 3, 4, 0, 5, 6, 0}));
    EXPECT_EQ(sent[1], (Bytes{0x45, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sent[2][0], 0x4B);
    EXPECT_EQ(sent[2][8], 0);
    EXPECT_EQ(sent[3][8], 1);
}

TEST_F(DiscReading, AnIsoImageOnACdRomIsOneSessionOfOneTrack)
{
    bus.folder.write("iso.img", std::string(1000 * 2048, '\x07'));
    ASSERT_TRUE(loadDrive("Medium=CD-ROM\nImage=iso.img\n"));
    orbx::ICDInfo* info = structure();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetDiscTypeIndex(), 0);
    EXPECT_EQ(info->GetCategory(), 0);
    const std::uint8_t* di = info->GetDiscInformation();
    EXPECT_EQ(di[4], 1) << "one session";
    ASSERT_EQ(info->GetTrackCount(), 3u) << "the track, the lead-out's empty entry, the extra entry";
    const std::uint8_t* t = info->GetTrackInformation();
    EXPECT_EQ(t[2], 1);
    EXPECT_EQ(be32(t + 8), 0u);
    EXPECT_EQ(be32(t + 24), 1000u);
    EXPECT_EQ(t[6] & 0x0F, 1) << "mode 1 as the drive says";
    EXPECT_EQ(info->GetTocCount(), 2u);
    EXPECT_EQ(info->GetLayerCount(), 0u) << "no layers asked for";
    info->Release();
    ASSERT_FALSE(messages.ids.empty());
    EXPECT_EQ(messages.ids.front(), 6);
    EXPECT_EQ(messages.ids.back(), 7);
    EXPECT_EQ(messages.pairs.back(), (std::pair<std::int32_t, std::int32_t>{0, 0}));
    // The tray is locked after the readiness test and unlocked before the result.
    const std::vector<Bytes> prevent = cdbsOf(0x1E);
    ASSERT_EQ(prevent.size(), 2u);
    EXPECT_EQ(prevent[0][4], 1);
    EXPECT_EQ(prevent[1][4], 0);
    EXPECT_EQ(log().front().opcode, 0x00);
    EXPECT_EQ(log().back().opcode, 0x1E);
}

TEST_F(DiscReading, SessionTwoStartsElevenThousandTwoHundredFiftyBlocksAfterSessionOne)
{
    ASSERT_TRUE(loadDrive("Medium=CD-R\nStatus=complete\nImage=ms.img\nTracks=2\n"
                          "[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=2000\n"
                          "[Adapter0.Target0.Track2]\nSession=2\nStart=12000\nSize=300\n"));
    orbx::ICDInfo* info = structure();
    ASSERT_NE(info, nullptr);
    ASSERT_GE(info->GetTrackCount(), 2u);
    const std::uint8_t* t = info->GetTrackInformation();
    EXPECT_EQ(be32(t + 8) + be32(t + 24), 12000u - 11250u);
    EXPECT_EQ(be32(t + 34 + 8), 12000u);
    EXPECT_EQ(be32(t + 34 + 24), 300u) << "the last track keeps its size";
    EXPECT_EQ(info->GetDiscTypeIndex(), 1);
    info->Release();
}

TEST_F(DiscReading, APressedCdWithoutSessionsFails)
{
    ASSERT_TRUE(loadDrive("Medium=CD-ROM\nImage=cd.img\n"));
    Bytes di(34, 0);
    di[1] = 32;
    di[2] = 0x0E;  // complete
    di[3] = 1;
    di[5] = 1;
    di[6] = 1;
    answer(0x51, di);
    EXPECT_EQ(structure(), nullptr);
    EXPECT_EQ(messages.ids.back(), -91);
    EXPECT_EQ(messages.pairs.back(), (std::pair<std::int32_t, std::int32_t>{0, 1}));
    EXPECT_EQ(ORBX_GetLastError(), -91);
    const std::vector<Bytes> prevent = cdbsOf(0x1E);
    ASSERT_EQ(prevent.size(), 2u) << "unlocked on the failing path too";
    EXPECT_EQ(prevent[1][4], 0);
}

TEST_F(DiscReading, AnUnreadableTocFailsUnlessTheTrackListIsAskedFor)
{
    ASSERT_TRUE(loadDrive("Medium=CD-ROM\nImage=cd.img\n"));
    fail(0x43, FaultKind::Refuse);
    EXPECT_EQ(structure(0x008), nullptr);
    EXPECT_EQ(messages.ids.back(), -91);
    messages.clear();
    orbx::ICDInfo* info = structure(0x008 | 0x010);
    ASSERT_NE(info, nullptr) << "the track list always completes";
    EXPECT_EQ(info->GetToc(), nullptr);
    EXPECT_EQ(info->GetTocCount(), 0u);
    ASSERT_EQ(info->GetTrackCount(), 2u) << "by track number: track 1 and the extra entry";
    EXPECT_EQ(info->GetTrackInformation()[2], 1);
    EXPECT_EQ(be32(info->GetTrackInformation() + 24), 300u);
    EXPECT_EQ(messages.ids.back(), 7);
    info->Release();
}

TEST_F(DiscReading, AnOlderDriveWithoutDiscInformationRebuildsItFromTheToc)
{
    ASSERT_TRUE(loadDrive("Medium=CD-ROM\nImage=three.img\nTracks=3\n"
                          "[Adapter0.Target0.Track1]\nStart=0\nSize=1000\n"
                          "[Adapter0.Target0.Track2]\nStart=1000\nSize=500\n"
                          "[Adapter0.Target0.Track3]\nStart=1500\nSize=700\n",
                          &kMmcReaderDriver));
    fail(0x51, FaultKind::Sense, 5, 0x20, 0x00);  // READ DISC INFORMATION is not known to it
    orbx::ICDInfo* info = structure(0x010 | 0x004);
    ASSERT_NE(info, nullptr);
    const std::uint8_t* di = info->GetDiscInformation();
    EXPECT_EQ(di[2] & 0x03, 2) << "complete";
    EXPECT_EQ(di[4], 1) << "one session";
    EXPECT_EQ(di[6], 3) << "last track";
    EXPECT_EQ(info->GetDiscTypeIndex(), 0);
    EXPECT_STREQ(info->GetFamilyName(), "CD");
    ASSERT_EQ(info->GetTrackCount(), 3u) << "one entry per track, no extra one";
    const std::uint8_t* t = info->GetTrackInformation();
    const std::uint32_t sizes[] = {998, 498, 698};  // to the next start, less the two run-out blocks
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(t[34 * i + 2], i + 1);
        EXPECT_EQ(t[34 * i + 3], 1) << "session 1";
        EXPECT_EQ(t[34 * i + 1], 32);
        EXPECT_EQ(t[34 * i + 6] & 0x0F, 1) << "mode 1: the full TOC names a CD-DA or CD-ROM disc";
        EXPECT_EQ(be32(t + 34 * i + 24), sizes[i]) << i;
    }
    EXPECT_EQ(info->GetSessionInformation()[3], 1);
    info->Release();
}

TEST_F(DiscReading, ExclusiveAccessIsTakenAndGivenBackOnEveryPath)
{
    ASSERT_TRUE(loadDrive("Medium=CD-ROM\nImage=cd.img\n"));
    using Counts = int(__cdecl*)(int, int, int*, int*);
    auto counts = reinterpret_cast<Counts>(
        reinterpret_cast<void*>(GetProcAddress(GetAspiModuleHandle(), "VorSpti_GetLockCounts")));
    ASSERT_NE(counts, nullptr);
    int locks = 0, unlocks = 0;
    counts(0, 0, &locks, &unlocks);
    orbx::ICDInfo* info = structure();
    ASSERT_NE(info, nullptr);
    info->Release();
    fail(0x51, FaultKind::Refuse);
    EXPECT_EQ(structure(), nullptr) << "no disc information";
    bus.clearFaults();
    fail(0x00, FaultKind::Sense, 2, 0x3A, 0x00, 1);
    EXPECT_EQ(structure(), nullptr) << "not ready";
    int locksAfter = 0, unlocksAfter = 0;
    counts(0, 0, &locksAfter, &unlocksAfter);
    EXPECT_EQ(locksAfter - locks, 3);
    EXPECT_EQ(unlocksAfter - unlocks, 3);
}

TEST_F(DiscReading, ADvdPlusRTakesItsReadCompatibilityAddressFromTheInvisibleTrack)
{
    for (std::uint32_t address : {0x5000u, 0u}) {
        ASSERT_TRUE(loadDrive("Medium=DVD+R\nStatus=blank\nImage=plus.img\n"));
        Bytes reply(40, 0);
        reply[1] = 38;
        reply[2] = 1;
        reply[6] = 0x40;  // blank
        reply[36] = static_cast<std::uint8_t>(address >> 24);
        reply[37] = static_cast<std::uint8_t>(address >> 16);
        reply[38] = static_cast<std::uint8_t>(address >> 8);
        reply[39] = static_cast<std::uint8_t>(address);
        answer(0x52, reply);
        orbx::ICDInfo* info = structure(0x010);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->GetDiscTypeIndex(), 6);
        EXPECT_EQ(info->GetReadCompatibilityAddress(), address ? address : 0x80000u);
        info->Release();
    }
}

TEST_F(DiscReading, AnEmptyCdRGivesTheNextWritableTrackAlone)
{
    ASSERT_TRUE(loadDrive("Medium=CD-R\nStatus=blank\nImage=blank.img\n"));
    orbx::ICDInfo* info = structure(0x010);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->GetTrackCount(), 1u);
    EXPECT_EQ(info->GetTrackInformation()[2], 1);
    EXPECT_EQ(info->GetToc(), nullptr) << "nothing read beyond the track";
    EXPECT_TRUE(cdbsOf(0x43).empty());
    EXPECT_EQ(info->GetDiscTypeIndex(), 1);
    info->Release();
}

TEST_F(DiscReading, ANotReadyDriveReportsAndReadsNothingElse)
{
    ASSERT_TRUE(loadDrive("Medium=none\n"));
    EXPECT_EQ(structure(), nullptr);
    EXPECT_EQ(messages.ids.front(), 6);
    EXPECT_EQ(messages.countOf(7), 0);
    EXPECT_EQ(messages.countOf(-89), 1);
    EXPECT_TRUE(cdbsOf(0x51).empty());
    EXPECT_TRUE(cdbsOf(0x1E).empty());
}

TEST_F(DiscReading, ADvdRomHasOneLayerFromItsPhysicalFormat)
{
    bus.folder.write("dvd.img", std::string(500 * 2048, '\0'));
    ASSERT_TRUE(loadDrive("Medium=DVD-ROM\nImage=dvd.img\n"));
    orbx::ICDInfo* info = structure(0x400 | 0x020);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetDiscTypeIndex(), 3);
    ASSERT_EQ(info->GetLayerCount(), 1u);
    EXPECT_EQ(info->GetLayerSize(0), 500u);
    EXPECT_EQ(info->GetReadCompatibilityAddress(), 0x80000u);
    ASSERT_FALSE(cdbsOf(0xAD).empty());
    EXPECT_EQ(cdbsOf(0xAD)[0][7], 0) << "format 0";
    info->Release();
}

TEST_F(DiscReading, TrackStateOfATrackNumber)
{
    bus.folder.write("iso.img", std::string(600 * 2048, '\0'));
    ASSERT_TRUE(loadDrive("Medium=CD-ROM\nImage=iso.img\n"));
    TrackState state;
    MediaObject* m = media(kCdRom);
    ASSERT_TRUE(m->table->readTrackState(m, 1, &state));
    EXPECT_EQ(state.start, 0);
    EXPECT_EQ(state.size, 600);
    EXPECT_EQ(state.used, 600);
    EXPECT_EQ(state.blockSize, 2048);
    EXPECT_EQ(state.flags[2], 1);
    EXPECT_EQ(state.flags[5], 1);
    ASSERT_TRUE(m->table->readTrackState(m, 7, &state));
    EXPECT_EQ(state.size, 0) << "not found: cleared, and still true";
    EXPECT_EQ(state.blockSize, 0);
}


// Mode 2 blocks as a mode-2 track stores them: sub-header twice, then Form 1 data with EDC and
// parity, or Form 2 data with EDC.
struct Mode2Block {
    bool form2 = false;
    bool dataBit = true;
    int subheaderBitErrors = 0;
    bool badEdc = false;
};

std::string mode2Image(const std::vector<Mode2Block>& blocks)
{
    std::string image;
    std::uint8_t fill = 0x31;
    for (const Mode2Block& b : blocks) {
        std::uint8_t sector[kRawSectorBytes] = {};
        WriteSectorHeader(sector, 0, 2);
        const std::uint8_t sub[4] = {1, 0, static_cast<std::uint8_t>(b.form2 ? 0x20 : b.dataBit ? 0x08 : 0x00), 0};
        std::memcpy(sector + 16, sub, 4);
        std::memcpy(sector + 20, sub, 4);
        sector[20] ^= static_cast<std::uint8_t>((1u << b.subheaderBitErrors) - 1);
        std::memset(sector + 24, fill++, b.form2 ? 2324 : 2048);
        if (b.form2)
            EncodeMode2Form2Sector(sector);
        else
            EncodeMode2Form1Sector(sector);
        if (b.badEdc)
            sector[2072] ^= 0x01;
        image.append(reinterpret_cast<const char*>(sector + 16), 2336);
    }
    return image;
}

class Mode2Reading : public DiscReading {
protected:
    // Each load its own image file: the module may still hold the previous one open.
    ::testing::AssertionResult loadMode2(const std::vector<Mode2Block>& blocks)
    {
        image = "m2_" + std::to_string(loads++) + ".img";
        bus.folder.write(image, mode2Image(blocks));
        return loadDrive("Medium=CD-ROM\nImage=" + image + "\nTracks=1\n[Adapter0.Target0.Track1]\nStart=0\nSize=" +
                             std::to_string(blocks.size()) + "\nType=mode2\nBlockSize=2336\n",
                         &kScsiReaderDriver);
    }
    ReadRequest whole(std::int64_t count, std::int32_t type, std::uint32_t flags)
    {
        ReadRequest r;
        r.count = count;
        r.sectorType = type;
        r.readCdFlags = flags;
        return r;
    }
    std::string image;
    int loads = 0;
};

TEST_F(Mode2Reading, SectorsAreClassifiedByTheirSubheadersAndTheirEdc)
{
    const Mode2Block f1, f2{true}, noData{false, false}, badEdc{false, true, 0, true};
    const Mode2Block threeBits{false, true, 3}, fourBits{false, true, 4};
    struct Case {
        std::vector<Mode2Block> blocks;
        std::int32_t kind;
    };
    const Case cases[] = {
        {{f1, f1, f1}, 2}, {{f2, f2}, 3},     {{f1, f2}, 1},       {{f2, f1}, 1},
        {{noData, f1}, 0}, {{f1, badEdc}, 0}, {{threeBits, f1}, 2}, {{f1, fourBits}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(loadMode2(c.blocks));
        const ReadRequest r = whole(static_cast<std::int64_t>(c.blocks.size()), 10, 0x10);
        EXPECT_EQ(ClassifyMode2Sectors(context(), &r), c.kind) << "case " << n++;
    }
}

TEST_F(Mode2Reading, SubheaderTypesArePackedAndTheOtherFormIsZeroOrRefused)
{
    ASSERT_TRUE(loadMode2({Mode2Block{}, Mode2Block{}, Mode2Block{true}}));
    const std::string stored = readFile(bus.folder.file(image));
    std::uint8_t* transfer = context()->recorder->getTransferBuffer();

    ReadRequest form1 = whole(2, 11, 0x50);
    ASSERT_TRUE(ReadThroughReaderClass(context(), &form1));
    EXPECT_EQ(std::memcmp(transfer, stored.data(), 2056), 0);
    EXPECT_EQ(std::memcmp(transfer + 2056, stored.data() + 2336, 2056), 0) << "packed at 2056 bytes";

    ReadRequest form2 = whole(3, 12, 0x10);  // two Form 1 sectors, then the Form 2 one
    ASSERT_TRUE(ReadThroughReaderClass(context(), &form2));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(transfer), 2328 * 2), std::string(2328 * 2, '\0'));
    EXPECT_EQ(std::memcmp(transfer + 2 * 2328, stored.data() + 2 * 2336, 2328), 0);
    form2.checkSectorType = 1;
    EXPECT_FALSE(ReadThroughReaderClass(context(), &form2)) << "a checked read refuses the other form";
}

TEST_F(Mode2Reading, FormOneDataOfAFormTwoTrackAreZerosUnlessChecked)
{
    ASSERT_TRUE(loadMode2({Mode2Block{true}, Mode2Block{true}}));
    std::vector<std::uint8_t> out(2 * 2048, 0x77);
    ReadRequest r = whole(2, 10, 0x10);
    std::uint32_t got = 0, bps = 0;
    ASSERT_TRUE(read(kCdRom, out.data(), static_cast<std::uint32_t>(out.size()), r, &got, &bps));
    EXPECT_EQ(got, 2u * 2048);
    EXPECT_EQ(out, std::vector<std::uint8_t>(2 * 2048, 0));
    r.checkSectorType = 1;
    EXPECT_FALSE(read(kCdRom, nullptr, 0, r, &got, &bps)) << "the probe of a Form 2 track as Form 1 fails";
}

// Wine half of the cmp/bchunk pair: a genisoimage image on a virtual CD-ROM read through
// "Read" as mode-1 user data and as raw sectors, written beside a CUE for bchunk.
class DiscReadPair : public DiscReading {};

TEST_F(DiscReadPair, WritesTheUserDataAndARawDumpOfAnIsoImage)
{
    const char* outDir = std::getenv("ORBX_DISC_READ_OUT");
    ASSERT_NE(outDir, nullptr) << "run through the CTest pair";
    const std::string iso = ORBX_DISC_READ_ISO;
    if (iso.empty())
        GTEST_SKIP() << "genisoimage was not found at build time";
    ASSERT_TRUE(loadDrive("Medium=CD-ROM\nImage=" + windowsPath(iso) + "\n"));
    const std::string image = readFile(windowsPath(iso));
    const std::uint32_t blocks = static_cast<std::uint32_t>(image.size() / 2048);
    orbx::ICDInfo* info = structure();
    ASSERT_NE(info, nullptr);
    ASSERT_GE(info->GetTrackCount(), 1u);
    EXPECT_EQ(be32(info->GetTrackInformation() + 24), blocks);
    info->Release();

    auto dump = [&](std::int32_t type, std::uint32_t flags, const std::string& name) {
        std::ofstream out(windowsPath(std::string(outDir) + "/" + name), std::ios::binary);
        std::vector<std::uint8_t> buffer(64 * 2352);
        for (std::uint32_t lba = 0; lba < blocks;) {
            ReadRequest r;
            r.lba = lba;
            r.count = blocks - lba;
            r.sectorType = type;
            r.readCdFlags = flags;
            std::uint32_t got = 0, bps = 0;
            ASSERT_TRUE(read(kCdRom, buffer.data(), static_cast<std::uint32_t>(buffer.size()), r, &got, &bps)) << lba;
            ASSERT_GT(got, 0u);
            out.write(reinterpret_cast<const char*>(buffer.data()), got);
            lba += got / bps;
        }
    };
    dump(8, 0x10, "user.iso");
    dump(0, 0, "raw.bin");
    std::ofstream(windowsPath(std::string(outDir) + "/raw.cue"), std::ios::binary)
        << "FILE \"raw.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
}

} // namespace
