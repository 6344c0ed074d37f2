// Recorded tracks over the drive object on a virtual CD-ROM: the format each kind of track is
// read in, the bytes its streams give against the image, the random-access values that send
// no command, and failed block reads near a track's end.
#include "TrackTestSupport.h"

#include "orbx/IStatusDeviceManager.h"
#include "disc/DriveObjectFactory.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ICDWriter.h"
#include "driver/DriverOpen.h"
#include "tests/device/MmcDriveFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace {

using disctest::Bytes;
using orbx::Ref;
using namespace tracktest;

constexpr int kReadCd = 0xBE;

// Every message the manager passes on, with its text as the manager formats it.
class Seen final : public orbx::IFeedback {
public:
    struct Message {
        std::int32_t c1, c2, id;
        std::string text;
    };
    explicit Seen(orbx::IManager*& manager) : manager_(manager) {}
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = (n == 0 || n == orbx::iid::Feedback) ? this : nullptr;
        return *out != nullptr;
    }
    bool OnMessage(orbx::IInterface*, std::int32_t c1, std::int32_t c2, std::int32_t id,
                   orbx::IProperties* parameters) override
    {
        Message m{c1, c2, id, {}};
        if (orbx::IString* text = manager_->FormatMessage(id, parameters)) {
            m.text = text->GetA();
            text->Release();
        }
        all.push_back(m);
        return true;
    }
    bool OnProgress(orbx::IInterface*, std::int32_t, std::int32_t) override { return true; }
    bool OnProgress2(orbx::IInterface*, std::int32_t, std::int32_t) override { return true; }
    bool IsAborted(orbx::IInterface*, std::int32_t) override { return false; }
    bool OnSpeed(orbx::IInterface*, std::int32_t, std::uint64_t) override { return true; }
    void DeletingDestructor(std::uint32_t) override {}

    std::vector<Message> withId(std::int32_t id) const
    {
        std::vector<Message> found;
        for (const Message& m : all)
            if (m.id == id)
                found.push_back(m);
        return found;
    }
    std::vector<Message> all;

private:
    orbx::IManager*& manager_;
};

class TrackOnVirtualCd : public devtest::MmcDriveTest {
protected:
    void TearDown() override
    {
        disc.reset();
        if (drive)
            drive->Release();
        drive = nullptr;
        reader = nullptr;
        MmcDriveTest::TearDown();
    }
    // One track of kind (data, audio, mode2) over the image's blocks of blockSize bytes.
    void open(const Bytes& image, const std::string& kind, std::uint32_t blockSize, int form = 0,
              const std::string& targetKeys = "")
    {
        openTracks(image,
                   "Tracks=1\n[Adapter0.Target0.Track1]\nStart=0\nSize=" + std::to_string(image.size() / blockSize) +
                       "\nType=" + kind + "\nBlockSize=" + std::to_string(blockSize) +
                       (form ? "\nForm=" + std::to_string(form) : std::string()) + "\n",
                   targetKeys);
    }
    // The medium's track settings ("Tracks=..." and the track sections) as they stand.
    void openTracks(const Bytes& image, const std::string& tracks, const std::string& targetKeys = "",
                    const MediaDriver* driver = &kMmcWriterDriver, const char* medium = "CD-ROM")
    {
        // A name of its own each time: the module may still hold the image of the last scenario.
        const std::string name = "track" + std::to_string(images++) + ".img";
        bus.folder.write(name, std::string(image.begin(), image.end()));
        targets = 1;
        const std::string ini =
            "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\nMaxTransfer=65536\n[Adapter0.Target0]\n"
            "Vendor=EMUDRV\nProduct=VIRTUAL CD\nMedium=" + std::string(medium) + "\nImage=" + name + "\n" +
            targetKeys + tracks;
        ASSERT_TRUE(bus.load(ini));
        const std::uint8_t filters[5] = {};
        ASSERT_TRUE(manager->SetFeedback(&seen, filters));
        orbx::IProperties* properties = ORBX_CreateProperties();
        properties->SetFloat("Device", std::bit_cast<std::uint32_t>(999.0f));
        DriverContext* context = OpenDriver(driver, 0, 0, manager, properties);
        properties->Release();
        ASSERT_NE(context, nullptr);
        void* devices = nullptr;
        ASSERT_TRUE(manager->QueryInterface(orbx::iid::StatusDeviceManager, &devices));
        auto* relay = static_cast<orbx::IStatusDeviceManager*>(devices);
        drive = orbx::CreateDriveObject(manager, relay, driver, context, nullptr, "Host:0, Target:0");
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
    Seen seen{manager};
    static inline int images = 0;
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
    if (!out.empty()) {
        ASSERT_TRUE(disctest::writeFile(out + L"\\cdda.bin", delivered));
    }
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

// A DVD's track groups 16 blocks into one for its byte stream; reads of 1 MiB, larger than the
// stream's buffer, and a last one that ends inside a group give the image back.
TEST_F(TrackOnVirtualCd, ADvdTracksByteStreamGivesTheImageInLargeReads)
{
    const std::int64_t blocks = 1203;
    const Bytes image = disctest::patternBlocks(blocks, 2048);
    openTracks(image, "", "", &kMmcDvdDriver, "DVD-ROM");
    disc->blockingFactor = 16;
    Rows rows({{0, blocks}}, kDvdRom);
    auto t = recorded(rows);
    ASSERT_TRUE(t->DetectSectorFormat());
    EXPECT_EQ(t->GetSectorFormat(), 8);
    auto read = Ref<orbx::IReadStream>::adopt(t->GetReadStream());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->GetSize(), image.size());
    Bytes delivered(image.size());
    const std::uint32_t mib = 1 << 20;
    ASSERT_TRUE(read->ReadExact(delivered.data(), mib));
    ASSERT_TRUE(read->ReadExact(delivered.data() + mib, static_cast<std::uint32_t>(image.size() - mib)));
    EXPECT_TRUE(delivered == image);
    EXPECT_TRUE(read->IsEOF());
}

// The form-2 probe asks the drive for form-2 sectors: a form-1 track refuses it, retries and
// all, and is read as form-1 user data without a read-error message of the track's; a form-2
// track takes it. The tracks are short and end the disc, so the probe's block lies where a
// failed read would be taken as zeros.
TEST_F(TrackOnVirtualCd, AModeTwoTrackIsProbedForFormTwoFirst)
{
    struct Case {
        int form;
        std::uint32_t imageBlock;
        std::int32_t format;
        std::int64_t blockSize;
        bool refused;
    };
    for (const Case& c : {Case{1, 2048, 10, 2048, true}, Case{2, 2324, 12, 2328, false}}) {
        SCOPED_TRACE(c.form);
        TearDown();
        SetUp();
        const Bytes image = disctest::patternBlocks(30, c.imageBlock);
        open(image, "mode2", c.imageBlock, c.form);
        Rows rows{{0, 30, 2, 4}};
        auto t = recorded(rows);
        bus.clearLog();
        seen.all.clear();
        EXPECT_TRUE(t->DetectSectorFormat());
        EXPECT_EQ(t->GetSectorFormat(), c.format);
        EXPECT_EQ(t->GetNativeSectorFormat(), c.format);
        EXPECT_EQ(t->GetBlockSize(), c.blockSize);
        EXPECT_TRUE(seen.withId(-59).empty()) << "the probe reports no failed read of its own";
        int probes = 0;
        for (const auto& e : log()) {
            if (e.opcode != kReadCd || e.cdb[1] != 0x14)
                continue;
            ++probes;
            EXPECT_EQ(e.status != 0, c.refused);
            if (c.refused) {
                EXPECT_EQ(e.senseKey, 5);
                EXPECT_EQ(e.asc, 0x64);
                EXPECT_EQ(e.ascq, 0);
            }
        }
        // Refused: the command, then the driver's three attempts at the block.
        EXPECT_EQ(probes, c.refused ? 4 : 1);
        // Form 2's blocks hold the user data and its 4 spare EDC bytes.
        auto read = Ref<orbx::IReadStream>::adopt(t->GetReadStream());
        ASSERT_TRUE(read);
        const Bytes delivered = disctest::readAll(read.get());
        ASSERT_EQ(delivered.size(), 30 * std::size_t(c.blockSize));
        for (std::size_t b = 0; b < 30; ++b)
            ASSERT_EQ(std::memcmp(delivered.data() + b * c.blockSize, image.data() + b * c.imageBlock, c.imageBlock), 0)
                << "block " << b;
    }
}

// Blocks the disc cannot give back, read through the track's byte stream: near the track's end
// they read as zeros; before that the read fails with the track's message.
class TrackReadFailures : public TrackOnVirtualCd {
protected:
    static constexpr std::int64_t kBlocks = 1000;
    void SetUp() override
    {
        TrackOnVirtualCd::SetUp();
        image = disctest::patternBlocks(kBlocks, 2048);
    }
    void openWithBad(const std::string& unreadable)
    {
        open(image, "data", 2048, 0, "UnreadableBlocks=" + unreadable + "\n");
    }
    // The whole track through the byte stream in 64 kB calls; false when a call failed.
    bool readTrack(orbx::CRawTrack_Impl* t, Bytes& out)
    {
        auto read = Ref<orbx::IReadStream>::adopt(t->GetReadStream());
        if (!read)
            return false;
        out.clear();
        Bytes chunk(65536);
        while (out.size() < image.size()) {
            const std::uint32_t n = read->Read(chunk.data(), static_cast<std::uint32_t>(chunk.size()));
            if (n == 0)
                return false;
            out.insert(out.end(), chunk.begin(), chunk.begin() + n);
        }
        return true;
    }
    // The image with blocks first..last as zeros.
    Bytes zeroed(std::int64_t first, std::int64_t last) const
    {
        Bytes expected = image;
        std::fill(expected.begin() + first * 2048, expected.begin() + (last + 1) * 2048, 0);
        return expected;
    }
    void expectReported(std::int64_t block)
    {
        const auto reported = seen.withId(-59);
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported[0].c1, 23);
        EXPECT_EQ(reported[0].c2, 1);
        EXPECT_EQ(reported[0].text, "Could not read from disc. (Sector " + std::to_string(block) + ")");
    }

    Bytes image;
};

TEST_F(TrackReadFailures, NearTheEndBlocksReadAsZerosAndBeforeThatTheReadFails)
{
    struct Case {
        const char* next;
        Rows rows;
        std::int64_t firstAccepted;
    };
    Case cases[] = {
        {"same control and session", {{0, kBlocks}, {kBlocks, 500}}, 998},
        {"another control", {{0, kBlocks}, {kBlocks, 500, 3, 0}}, 848},
        {"another session", {{0, kBlocks}, {12000, 500, 1, 4, 2}}, 848},
        {"none", {{0, kBlocks}}, 848},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.next);
        TearDown();
        SetUp();
        openWithBad(std::to_string(c.firstAccepted) + "-999");
        auto t = recorded(c.rows);
        ASSERT_TRUE(t->DetectSectorFormat());
        seen.all.clear();
        Bytes delivered;
        ASSERT_TRUE(readTrack(t.get(), delivered));
        EXPECT_TRUE(delivered == zeroed(c.firstAccepted, 999));
        EXPECT_TRUE(seen.withId(-59).empty());

        TearDown();
        SetUp();
        openWithBad(std::to_string(c.firstAccepted - 1));
        t = recorded(c.rows);
        ASSERT_TRUE(t->DetectSectorFormat());
        seen.all.clear();
        EXPECT_FALSE(readTrack(t.get(), delivered));
        expectReported(c.firstAccepted - 1);
    }
}

// The mode applies to the stream the track already handed out.
TEST_F(TrackReadFailures, ZeroFillingModeAcceptsAnyBlockSilently)
{
    struct Case {
        const char* what;
        std::vector<std::int32_t> modes;
        bool zeros;
    };
    const Case cases[] = {
        {"1 zero-fills", {1}, true},
        {"2 leaves the default", {2}, false},
        {"2 leaves zero-filling", {1, 2}, true},
        {"0 reports again", {1, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        openWithBad("500");
        Rows rows{{0, kBlocks}, {kBlocks, 500}};
        auto t = recorded(rows);
        ASSERT_TRUE(t->DetectSectorFormat());
        auto held = Ref<orbx::IReadStream>::adopt(t->GetReadStream());
        for (std::int32_t mode : c.modes)
            EXPECT_TRUE(t->SetReadErrorMode(mode));
        seen.all.clear();
        Bytes delivered;
        EXPECT_EQ(readTrack(t.get(), delivered), c.zeros);
        if (c.zeros) {
            EXPECT_TRUE(delivered == zeroed(500, 500));
            EXPECT_TRUE(seen.withId(-59).empty());
        } else {
            expectReported(500);
        }
    }
}

} // namespace
