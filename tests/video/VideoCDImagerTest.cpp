// Builds of the video-CD imager that must fail, and what a failed build leaves: no session,
// the tracks still there for the next try.
#include "svcdmpeg/AnalyzerTestSupport.h"

#include "video/CVideoCDImager.h"

#include "image/ISessionData.h"
#include "image/ISessionDescriptor.h"
#include "stream/IBlockReadStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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
    const struct {
        const char* what;
        std::int32_t kind;
        std::vector<IString*> tracks;
    } cases[] = {
        {"no track", VideoCD20, {}},
        {"99 tracks", VideoCD20, std::vector<IString*>(99, video.get())},
        {"a source that cannot be opened", VideoCD11, {video.get(), missing.get()}},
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
        if (kind == VideoCD20)
            EXPECT_EQ(UserData(image, 257, files.psd().size()), files.psd()) << "PSD_X.VCD";
        if (kind == SuperVideoCD)
            EXPECT_EQ(UserData(image, 225, files.scanData().size()), files.scanData());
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

// The Wine half of video.VideoCDImage: a built video CD 2.0 of two tracks written as BIN/CUE
// (the session from LBA 0, its pregap dropped) into ORBX_VCD_OUT, for vcd-info to judge.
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
    Ref<ISessionData> data = Ref<ISessionData>::adopt(imager->GetSessionData(0));
    Ref<ISessionDescriptor> desc = Ref<ISessionDescriptor>::adopt(data->GetDescriptor());
    const Bytes image = SessionBlocks(*imager);

    const std::string bin = std::string(out) + "/vcd.bin";
    FILE* f = std::fopen(bin.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(image.data() + 150 * 2352, 1, image.size() - 150 * 2352, f), image.size() - 150 * 2352);
    std::fclose(f);

    auto msf = [](std::int32_t lba) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", lba / 4500, lba / 75 % 60, lba % 75);
        return std::string(text);
    };
    std::string cue = "FILE \"vcd.bin\" BINARY\n";
    for (std::int32_t t = 0; t < desc->GetTrackCount(); ++t) {
        char line[64];
        std::snprintf(line, sizeof line, "  TRACK %02d MODE2/2352\n", t + 1);
        cue += line;
        if (t > 0)
            cue += "    INDEX 00 " + msf(desc->GetTrackStart(t) - 150) + "\n";
        cue += "    INDEX 01 " + msf(desc->GetTrackStart(t)) + "\n";
    }
    f = std::fopen((std::string(out) + "/vcd.cue").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(cue.c_str(), f);
    std::fclose(f);
}
