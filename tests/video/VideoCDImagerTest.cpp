// Builds of the video-CD imager that must fail, and what a failed build leaves: no session,
// the tracks still there for the next try.
#include "svcdmpeg/AnalyzerTestSupport.h"

#include "video/CVideoCDImager.h"

#include "orbx/ISessionData.h"
#include "orbx/ISessionDescriptor.h"
#include "orbx/IBlockReadStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace orbx;
using namespace mpegtest;

namespace {

Bytes VideoSource()
{
    VcdTrack track;
    track.packs = 60;
    return track.Build();
}

Bytes AudioOnlySource()
{
    Bytes out = VcdAudioSystemSector(9000);
    const Bytes frames = MpegAudioFrames(11, 40);
    for (std::size_t at = 0, scr = 10200; at < frames.size(); at += VcdAudioPayload, scr += 1200) {
        const std::size_t n = std::min<std::size_t>(VcdAudioPayload, frames.size() - at);
        Append(out, VcdAudioSector(scr, Bytes(frames.begin() + std::ptrdiff_t(at), frames.begin() + std::ptrdiff_t(at + n))));
    }
    return out;
}

} // namespace

TEST(VideoCDImager, BuildsThatCannotBeMadeFailAndKeepTheTracks)
{
    ASSERT_TRUE(TestManager());
    MemorySources sources;
    auto video = sources.Add("video", VideoSource());
    auto audio = sources.Add("audio", AudioOnlySource());
    auto missing = Text("memtest:missing");
    auto damaged = sources.AddFailing("damaged", VideoSource(), 30 * 2324 + 10);
    const struct {
        const char* what;
        std::int32_t kind;
        std::vector<IString*> tracks;
    } cases[] = {
        {"no track", VideoCD20, {}},
        {"99 tracks", VideoCD20, std::vector<IString*>(99, video.get())},
        {"a source that cannot be opened", VideoCD11, {video.get(), missing.get()}},
        // Its track would end where the read failed.
        {"a source whose read fails half-way", VideoCD20, {video.get(), damaged.get()}},
        {"a super video CD without a scan point", SuperVideoCD, {audio.get()}},
    };
    for (const auto& c : cases) {
        Ref<CVideoCDImager> imager = Ref<CVideoCDImager>::adopt(new CVideoCDImager(TestManager(), nullptr, nullptr));
        for (IString* t : c.tracks)
            imager->AddTrack(-1, t, 0);
        EXPECT_FALSE(imager->Build(c.kind)) << c.what;
        EXPECT_EQ(imager->GetSessionCount(), 0) << c.what;
        EXPECT_EQ(imager->volume(), nullptr) << c.what;
        EXPECT_EQ(imager->trackCount(), c.tracks.size()) << c.what;
        EXPECT_EQ(std::string(imager->controlFiles().info().begin() + 10, imager->controlFiles().info().begin() + 26),
                  std::string(16, ' ')) << c.what;
    }
}

// A build tried again starts its progress from the first track: the steps of the failed
// build are not carried into it.
TEST(VideoCDImager, ABuildTriedAgainReportsItsProgressFromTheStart)
{
    ASSERT_TRUE(TestManager());
    MemorySources sources;
    auto video = sources.Add("video", VideoSource());
    auto later = Text("memtest:later");
    RecordingStatusDevice device;
    Ref<CVideoCDImager> imager = Ref<CVideoCDImager>::adopt(new CVideoCDImager(TestManager(), &device, nullptr));
    imager->AddTrack(-1, video.get(), 0);
    imager->AddTrack(-1, later.get(), 0);
    ASSERT_FALSE(imager->Build(VideoCD20)) << "the second source is not there yet";
    sources.Add("later", VideoSource());
    device.progress.clear();
    ASSERT_TRUE(imager->Build(VideoCD20));
    ASSERT_FALSE(device.progress.empty());
    EXPECT_EQ(device.progress.front().percent, 0);
    const auto half = std::find_if(device.progress.begin(), device.progress.end(),
                                   [](const RecordingStatusDevice::Report& r) { return r.percent >= 50; });
    ASSERT_NE(half, device.progress.end());
    EXPECT_GT(half - device.progress.begin(), 2) << "the first track's analysis reports below half";
}

namespace {

// The whole session of a built image, block n at LBA n - 150.
Bytes SessionBlocks(CVideoCDImager& imager)
{
    Ref<ISessionData> data = Ref<ISessionData>::adopt(imager.GetSessionData(0));
    Ref<IBlockReadStream> blocks = Ref<IBlockReadStream>::adopt(data->GetStream());
    Bytes out(blocks->GetBlockCount() * 2352);
    EXPECT_EQ(blocks->Read(out.data(), blocks->GetBlockCount()), out.size());
    return out;
}

Bytes UserData(const Bytes& image, std::uint32_t lba, std::size_t n)
{
    const auto at = image.begin() + std::ptrdiff_t((lba + 150) * 2352 + 16 + 8);
    return Bytes(at, at + std::ptrdiff_t(n));
}

} // namespace

TEST(VideoCDImager, BuiltImagesCarryTheirTracksAndControlFilesAtTheirSectors)
{
    ASSERT_TRUE(TestManager());
    MemorySources sources;
    auto video = sources.Add("video", VideoSource());
    for (std::int32_t kind : {VideoCD11, VideoCD20, SuperVideoCD}) {
        Ref<CVideoCDImager> imager = Ref<CVideoCDImager>::adopt(new CVideoCDImager(TestManager(), nullptr, nullptr));
        imager->AddTrack(-1, video.get(), 0);
        imager->AddTrack(-1, video.get(), 2.5);
        ASSERT_TRUE(imager->Build(kind)) << kind;
        ASSERT_EQ(imager->GetSessionCount(), 1);
        Ref<ISessionData> data = Ref<ISessionData>::adopt(imager->GetSessionData(0));
        Ref<ISessionDescriptor> desc = Ref<ISessionDescriptor>::adopt(data->GetDescriptor());
        ASSERT_EQ(desc->GetTrackCount(), 3);
        EXPECT_EQ(desc->GetTrackStart(1), 450);
        const Bytes image = SessionBlocks(*imager);
        const CVideoCDControlFiles& files = imager->controlFiles();
        EXPECT_EQ(UserData(image, 150, 2048), files.info()) << kind;
        EXPECT_EQ(UserData(image, 151, 2048), files.entries()) << kind;
        if (kind != VideoCD11) {
            EXPECT_EQ(UserData(image, 184, files.psd().size()), files.psd()) << kind;
            EXPECT_EQ(UserData(image, 152, 2048), Bytes(files.lot().begin(), files.lot().begin() + 2048)) << kind;
        }
        if (kind == VideoCD20) {
            EXPECT_EQ(UserData(image, 257, files.psd().size()), files.psd()) << "PSD_X.VCD";
        }
        if (kind == SuperVideoCD) {
            EXPECT_EQ(UserData(image, 225, files.scanData().size()), files.scanData());
        }
        EXPECT_EQ(UserData(image, 16, 6), (Bytes{1, 'C', 'D', '0', '0', '1'})) << "the primary descriptor";
        const Bytes label = UserData(image, 16, 48);
        EXPECT_EQ(std::string(label.begin() + 40, label.end()), kind == SuperVideoCD ? "SUPERVCD" : "VIDEOCD ")
            << "the default volume label";
        EXPECT_EQ(image.size(), (150 + desc->GetTrackStart(2) + desc->GetTrackLength(2)) * 2352u);

        // A second build starts afresh from the same tracks.
        ASSERT_TRUE(imager->Build(kind));
        EXPECT_EQ(imager->GetSessionCount(), 1);
    }
}

namespace {

std::uint32_t Le32(const Bytes& b, std::size_t at)
{
    return std::uint32_t(b.at(at)) | std::uint32_t(b.at(at + 1)) << 8 | std::uint32_t(b.at(at + 2)) << 16 |
           std::uint32_t(b.at(at + 3)) << 24;
}

// The ISO 9660 tree of a built image as its directory records say it, depth first in record
// order: "PATH attributes" for a folder, "PATH sector size attributes file-number" for a file.
void WalkDirectory(const Bytes& image, std::uint32_t sector, std::uint32_t size, const std::string& prefix,
                   std::vector<std::string>& out)
{
    const Bytes dir = UserData(image, sector, (size + 2047) / 2048 * 2048);
    for (std::size_t at = 0; at < dir.size();) {
        const std::size_t length = dir[at];
        if (length == 0) {
            at = (at / 2048 + 1) * 2048;
            continue;
        }
        ASSERT_GE(length, 34u) << prefix;
        ASSERT_LE(at + length, dir.size()) << prefix;
        const std::size_t nameLength = dir[at + 32];
        const std::string name(dir.begin() + std::ptrdiff_t(at + 33), dir.begin() + std::ptrdiff_t(at + 33 + nameLength));
        const std::size_t su = at + 34 + nameLength - nameLength % 2;
        ASSERT_LE(su + 14, at + length) << prefix << name << ": no XA system use";
        EXPECT_EQ(std::string(dir.begin() + std::ptrdiff_t(su + 6), dir.begin() + std::ptrdiff_t(su + 8)), "XA") << prefix << name;
        char attributes[16];
        std::snprintf(attributes, sizeof attributes, "0x%04X", unsigned(dir[su + 4]) << 8 | dir[su + 5]);
        const std::uint32_t extent = Le32(dir, at + 2), bytes = Le32(dir, at + 10);
        if (name != std::string(1, '\0') && name != std::string(1, '\1')) {
            if (dir[at + 25] & 0x02) {
                out.push_back(prefix + name + " " + attributes);
                WalkDirectory(image, extent, bytes, prefix + name + "/", out);
            } else {
                out.push_back(prefix + name + " " + std::to_string(extent) + " " + std::to_string(bytes) + " " +
                              attributes + " " + std::to_string(dir[su + 8]));
            }
        }
        at += length;
    }
}

std::vector<std::string> VolumeTree(const Bytes& image)
{
    const Bytes pvd = UserData(image, 16, 2048);
    std::vector<std::string> out;
    WalkDirectory(image, Le32(pvd, 156 + 2), Le32(pvd, 156 + 10), "", out);
    return out;
}

} // namespace

// The folders and files each kind's volume holds, read back from the built session's directory
// records: kind 1 keeps empty CDI, SEGMENT and EXT folders without LOT or PSD files, and the
// MPEG files start past the front fill.
TEST(VideoCDImager, EachKindsVolumeHoldsItsFoldersAndFiles)
{
    ASSERT_TRUE(TestManager());
    MemorySources sources;
    auto video = sources.Add("video", VideoSource());
    for (std::int32_t kind : {VideoCD11, VideoCD20, SuperVideoCD}) {
        Ref<CVideoCDImager> imager = Ref<CVideoCDImager>::adopt(new CVideoCDImager(TestManager(), nullptr, nullptr));
        imager->AddTrack(-1, video.get(), 0);
        imager->AddTrack(-1, video.get(), 0);
        ASSERT_TRUE(imager->Build(kind)) << kind;
        const Bytes image = SessionBlocks(*imager);
        const CVideoCDControlFiles& files = imager->controlFiles();
        auto size = [](const Bytes& b) { return std::to_string(b.size()); };
        std::vector<std::string> expected;
        if (kind == VideoCD11)
            expected = {"CDI 0x8D55", "EXT 0x8D55", "MPEGAV 0x8D55",
                        "MPEGAV/AVSEQ01.DAT;1 480 122880 0x1555 1", "MPEGAV/AVSEQ02.DAT;1 765 122880 0x1555 2",
                        "SEGMENT 0x8D55", "VCD 0x8D55",
                        "VCD/ENTRIES.VCD;1 151 2048 0x0D55 0", "VCD/INFO.VCD;1 150 2048 0x0D55 0"};
        else if (kind == VideoCD20)
            expected = {"CDI 0x8D55", "EXT 0x8D55",
                        "EXT/LOT_X.VCD;1 225 65536 0x0D55 0", "EXT/PSD_X.VCD;1 257 " + size(files.psd()) + " 0x0D55 0",
                        "MPEGAV 0x8D55",
                        "MPEGAV/AVSEQ01.DAT;1 480 122880 0x1555 1", "MPEGAV/AVSEQ02.DAT;1 765 122880 0x1555 2",
                        "SEGMENT 0x8D55", "VCD 0x8D55",
                        "VCD/ENTRIES.VCD;1 151 2048 0x0D55 0", "VCD/INFO.VCD;1 150 2048 0x0D55 0",
                        "VCD/LOT.VCD;1 152 65536 0x0D55 0", "VCD/PSD.VCD;1 184 " + size(files.psd()) + " 0x0D55 0"};
        else
            expected = {"EXT 0x8D55", "EXT/SCANDATA.DAT;1 225 " + size(files.scanData()) + " 0x0D55 0",
                        "MPEG2 0x8D55",
                        "MPEG2/AVSEQ01.MPG;1 450 122880 0x1555 0", "MPEG2/AVSEQ02.MPG;1 660 122880 0x1555 0",
                        "SEGMENT 0x8D55", "SVCD 0x8D55",
                        "SVCD/ENTRIES.SVD;1 151 2048 0x0D55 0", "SVCD/INFO.SVD;1 150 2048 0x0D55 0",
                        "SVCD/LOT.SVD;1 152 65536 0x0D55 0", "SVCD/PSD.SVD;1 184 " + size(files.psd()) + " 0x0D55 0",
                        "SVCD/SEARCH.DAT;1 186 " + size(files.search()) + " 0x0D55 0",
                        "SVCD/TRACKS.SVD;1 185 " + size(files.tracksFile()) + " 0x0D55 0"};
        EXPECT_EQ(VolumeTree(image), expected) << kind;
        const Bytes info = UserData(image, 150, 26);
        EXPECT_EQ(std::string(info.begin() + 10, info.end()), std::string(16, ' '))
            << "the album of the built INFO file, kind " << kind;
    }
}

TEST(VideoCDImager, NinetyEightTracksBuild)
{
    ASSERT_TRUE(TestManager());
    MemorySources sources;
    auto video = sources.Add("video", VideoSource());
    Ref<CVideoCDImager> imager = Ref<CVideoCDImager>::adopt(new CVideoCDImager(TestManager(), nullptr, nullptr));
    for (int i = 0; i < 98; ++i)
        imager->AddTrack(-1, video.get(), 0);
    EXPECT_TRUE(imager->Build(VideoCD20));
}

namespace {

// Writes a built image as name.bin and name.cue into dir: the session from LBA 0 (its pregap
// dropped), one MODE2/2352 track per track with INDEX 00 at each MPEG track's pregap.
void WriteBinAndCue(CVideoCDImager& imager, const std::string& dir, const std::string& name)
{
    Ref<ISessionData> data = Ref<ISessionData>::adopt(imager.GetSessionData(0));
    Ref<ISessionDescriptor> desc = Ref<ISessionDescriptor>::adopt(data->GetDescriptor());
    const Bytes image = SessionBlocks(imager);

    const std::string bin = dir + "/" + name + ".bin";
    FILE* f = std::fopen(bin.c_str(), "wb");
    ASSERT_NE(f, nullptr) << bin;
    ASSERT_EQ(std::fwrite(image.data() + 150 * 2352, 1, image.size() - 150 * 2352, f), image.size() - 150 * 2352);
    std::fclose(f);

    auto msf = [](std::int32_t lba) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", lba / 4500, lba / 75 % 60, lba % 75);
        return std::string(text);
    };
    std::string cue = "FILE \"" + name + ".bin\" BINARY\n";
    for (std::int32_t t = 0; t < desc->GetTrackCount(); ++t) {
        char line[64];
        std::snprintf(line, sizeof line, "  TRACK %02d MODE2/2352\n", t + 1);
        cue += line;
        if (t > 0)
            cue += "    INDEX 00 " + msf(desc->GetTrackStart(t) - 150) + "\n";
        cue += "    INDEX 01 " + msf(desc->GetTrackStart(t)) + "\n";
    }
    f = std::fopen((dir + "/" + name + ".cue").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(cue.c_str(), f);
    std::fclose(f);
}

} // namespace

// The Wine half of video.VideoCDImage: a built video CD 2.0 of two generated tracks written as
// BIN/CUE into ORBX_VCD_OUT, for vcd-info to judge.
TEST(VideoCDImagePair, WritesABuiltVideoCDAsBinAndCue)
{
    const char* out = std::getenv("ORBX_VCD_OUT");
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(TestManager());
    MemorySources sources;
    auto video = sources.Add("video", VideoSource());
    Ref<CVideoCDImager> imager = Ref<CVideoCDImager>::adopt(new CVideoCDImager(TestManager(), nullptr, nullptr));
    imager->AddTrack(-1, video.get(), 0);
    imager->AddTrack(-1, video.get(), 0);
    ASSERT_TRUE(imager->Build(VideoCD20));
    WriteBinAndCue(*imager, out, "vcd");
}

// The Wine half of video.VideoCDPair: video CDs 1.1 and 2.0 of ffmpeg's video-CD streams and a
// super video CD of its super-video-CD streams, each of a long and a short track, written as
// vcd11, vcd20 and svcd BIN/CUE into ORBX_VCD_OUT.
TEST(VideoCDImagePair, WritesVideoCDsOfFfmpegStreamsAsBinAndCue)
{
    const char* out = std::getenv("ORBX_VCD_OUT");
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(TestManager());
    const std::string fixtures = ORBX_VIDEO_FIXTURES_DIR;
    const struct {
        const char* name;
        std::int32_t kind;
        const char* target;
    } images[] = {{"vcd11", VideoCD11, "pal-vcd"}, {"vcd20", VideoCD20, "pal-vcd"}, {"svcd", SuperVideoCD, "pal-svcd"}};
    for (const auto& i : images) {
        const std::string streams[] = {fixtures + "/" + i.target + ".mpg", fixtures + "/" + i.target + "-short.mpg"};
        MemorySources sources;
        Ref<CVideoCDImager> imager = Ref<CVideoCDImager>::adopt(new CVideoCDImager(TestManager(), nullptr, nullptr));
        for (int k = 0; k < 2; ++k) {
            std::ifstream in(streams[k], std::ios::binary);
            if (!in)
                GTEST_SKIP() << "no " << streams[k] << ": ffmpeg makes it at build time (scripts/setup.sh installs it)";
            auto source = sources.Add("stream" + std::to_string(k), Bytes(std::istreambuf_iterator<char>(in), {}));
            imager->AddTrack(-1, source.get(), 0);
        }
        ASSERT_TRUE(imager->Build(i.kind)) << i.name;
        WriteBinAndCue(*imager, out, i.name);
    }
}
