// Builds of the video-CD imager that must fail, and what a failed build leaves: no session,
// the tracks still there for the next try.
#include "svcdmpeg/AnalyzerTestSupport.h"

#include "video/CVideoCDImager.h"

#include <gtest/gtest.h>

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
