// Recorded tracks over the drive object on a virtual CD-ROM: the format each kind of track is
// read in, the bytes its streams give against the image, the random-access values that send
// no command, and failed block reads near a track's end.
#include "TrackTestSupport.h"

#include "core/IStatusDeviceManager.h"
#include "disc/DriveObjectFactory.h"
#include "disc/ICDReader_Internal.h"
#include "disc/ICDWriter.h"
#include "driver/DriverOpen.h"
#include "tests/device/MmcDriveFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

namespace {

using disctest::Bytes;
using orbx::Ref;
using namespace tracktest;

constexpr int kReadCd = 0xBE;

class TrackOnVirtualCd : public devtest::MmcDriveTest {
protected:
    void TearDown() override
    {
        disc.reset();
        if (drive)
            drive->Release();
        MmcDriveTest::TearDown();
    }
    // One track of kind (data, audio) over the image's blocks of blockSize bytes.
    void open(const Bytes& image, const std::string& kind, std::uint32_t blockSize)
    {
        bus.folder.write("track.img", std::string(image.begin(), image.end()));
        targets = 1;
        const std::string ini =
            "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\nMaxTransfer=65536\n[Adapter0.Target0]\n"
            "Vendor=EMUDRV\nProduct=VIRTUAL CD\nMedium=CD-ROM\nImage=track.img\nTracks=1\n"
            "[Adapter0.Target0.Track1]\nStart=0\nSize=" +
            std::to_string(image.size() / blockSize) + "\nType=" + kind + "\nBlockSize=" + std::to_string(blockSize) +
            "\n";
        ASSERT_TRUE(bus.load(ini));
        orbx::IProperties* properties = ORBX_CreateProperties();
        properties->SetFloat("Device", std::bit_cast<std::uint32_t>(999.0f));
        DriverContext* context = OpenDriver(&kMmcWriterDriver, 0, 0, manager, properties);
        properties->Release();
        ASSERT_NE(context, nullptr);
        void* devices = nullptr;
        ASSERT_TRUE(manager->QueryInterface(orbx::iid::StatusDeviceManager, &devices));
        auto* relay = static_cast<orbx::IStatusDeviceManager*>(devices);
        drive = orbx::CreateDriveObject(manager, relay, &kMmcWriterDriver, context, nullptr, "Host:0, Target:0");
        relay->Release();
        ASSERT_NE(drive, nullptr);
        void* p = nullptr;
        ASSERT_TRUE(drive->QueryInterface(orbx::iid::CDReader_Internal, &p));
        reader = static_cast<orbx::ICDReader_Internal*>(p);
        reader->Release();
        disc = std::make_unique<TrackDisc>(reader, manager);
    }
    Ref<orbx::CRawTrack_Impl> recorded(Rows& rows, std::int32_t index = 0)
    {
        return Ref<orbx::CRawTrack_Impl>::adopt(makeTrack(disc.get(), &rows, index, false));
    }

    orbx::ICDWriter* drive = nullptr;
    orbx::ICDReader_Internal* reader = nullptr;
    std::unique_ptr<TrackDisc> disc;
};

TEST_F(TrackOnVirtualCd, AnAudioTrackIsReadAsSamples)
{
    const Bytes samples = disctest::readFile(disctest::windowsPathOf(ORBX_TESTDATA_DIR "/libcdio/cdda.bin"));
    open(samples, "audio", 2352);
    Rows rows{{0, std::int64_t(samples.size() / 2352), 3, 0}};
    auto t = recorded(rows);
    EXPECT_TRUE(t->DetectSectorFormat());
    EXPECT_EQ(t->GetSectorFormat(), -3);
    EXPECT_EQ(t->GetNativeSectorFormat(), -3);
    EXPECT_EQ(t->GetBlockSize(), 2352);
    auto read = Ref<orbx::IReadStream>::adopt(t->GetReadStream());
    ASSERT_TRUE(read);
    const Bytes delivered = disctest::readAll(read.get());
    EXPECT_TRUE(delivered == samples);
    const std::wstring out = disctest::windowsPathFromEnv("ORBX_TRACK_OUT");
    if (!out.empty())
        ASSERT_TRUE(disctest::writeFile(out + L"\\cdda.bin", delivered));
}

// The genisoimage image as the one data track of a virtual CD-ROM: its stream in the detected
// format, and in format 0 the raw sectors that, as a BIN with a mode-1 CUE sheet, bchunk and cmp
// judge on Linux.
TEST_F(TrackOnVirtualCd, TheImageTrackGivesTheImageBackAsUserDataAndAsRawSectors)
{
    if (std::string(ORBX_DISC_TEST_ISO).empty())
        GTEST_SKIP() << "no genisoimage image";
    const Bytes iso = disctest::readFile(disctest::windowsPathOf(ORBX_DISC_TEST_ISO));
    ASSERT_EQ(iso.size() % 2048, 0u);
    open(iso, "data", 2048);
    Rows rows{{0, std::int64_t(iso.size() / 2048)}};
    auto t = recorded(rows);
    ASSERT_TRUE(t->DetectSectorFormat());
    auto user = Ref<orbx::IReadStream>::adopt(t->GetReadStream());
    ASSERT_TRUE(user);
    const Bytes userData = disctest::readAll(user.get());
    EXPECT_TRUE(userData == iso);

    ASSERT_TRUE(t->SetSectorFormat(0, false));
    EXPECT_EQ(t->GetBlockSize(), 2352);
    auto raw = Ref<orbx::IReadStream>::adopt(t->GetReadStream());
    ASSERT_TRUE(raw);
    const Bytes sectors = disctest::readAll(raw.get());
    ASSERT_EQ(sectors.size(), iso.size() / 2048 * 2352);
    EXPECT_EQ(std::memcmp(sectors.data() + 16, iso.data(), 2048), 0) << "user data behind sync and header";

    const std::wstring out = disctest::windowsPathFromEnv("ORBX_TRACK_OUT");
    if (out.empty())
        return;
    ASSERT_TRUE(disctest::writeFile(out + L"\\track.iso", userData));
    ASSERT_TRUE(disctest::writeFile(out + L"\\track.bin", sectors));
    ASSERT_TRUE(disctest::writeText(out + L"\\track.cue",
                                    "FILE \"track.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"));
}

TEST_F(TrackOnVirtualCd, AModeOneTrackIsReadAsUserDataAndItsOwnValuesSendNoCommand)
{
    const Bytes image = disctest::patternBlocks(40, 2048);
    open(image, "data", 2048);
    Rows rows{{0, 40}};
    auto t = recorded(rows);
    bus.clearLog();
    EXPECT_EQ(t->GetRABlockSize(), 0u) << "no format yet";
    EXPECT_EQ(t->GetRAStart(), 0u);
    EXPECT_TRUE(log().empty());

    EXPECT_TRUE(t->DetectSectorFormat());
    EXPECT_EQ(t->GetSectorFormat(), 8);
    EXPECT_EQ(t->GetBlockSize(), 2048);
    auto read = Ref<orbx::IReadStream>::adopt(t->GetReadStream());
    ASSERT_TRUE(read);
    EXPECT_TRUE(disctest::readAll(read.get()) == image);

    bus.clearLog();
    EXPECT_EQ(t->GetRABlockSize(), 2048u);
    EXPECT_TRUE(log().empty());
    t->GetRALength();
    EXPECT_FALSE(log().empty()) << "the area asks the drive about its track";
}

TEST_F(TrackOnVirtualCd, ATrackOfNoKnownKindIsReadAsRawSectors)
{
    const Bytes samples = disctest::patternBlocks(20, 2352);
    open(samples, "audio", 2352);
    Rows rows{{0, 20, 4, 0}};
    auto t = recorded(rows);
    EXPECT_FALSE(t->DetectSectorFormat());
    EXPECT_EQ(t->GetSectorFormat(), -1);
    EXPECT_EQ(t->GetNativeSectorFormat(), -1);
}

} // namespace
