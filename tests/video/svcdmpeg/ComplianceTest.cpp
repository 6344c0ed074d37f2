// The verdict per target over whole generated streams, and the rules of the stream-info
// checks that a stream alone cannot show.
#include "MpegTestSupport.h"

#include "video/svcdmpeg/CAC3AudioStreamInfo.h"
#include "video/svcdmpeg/CMPEGVideoStreamInfo.h"
#include "fs/svcdmpeg/CompatibilityFlags.h"

#include <gtest/gtest.h>

using namespace svcdmpeg;
using namespace mpegtest;

namespace {

Verdict JudgeTrack(const VcdTrack& track)
{
    ReadPass pass = ReadAll(track.Build());
    EXPECT_EQ(pass.count(), std::size_t(track.packs));
    return Judge(pass);
}

TEST(Compliance, WellFormedVideoCDTrack)
{
    const Verdict v = JudgeTrack(VcdTrack{});
    for (int t : {0, 1}) {
        EXPECT_EQ(v.problems[t], 0u) << t;
        EXPECT_EQ(v.severity[t], 0) << t;
    }
    // ISO 11172 packs, a picture size of video CDs, picture data after a system-header pack.
    EXPECT_EQ(v.problems[2], problem::Multiplex | problem::VideoLayout | problem::PictureSize);
    EXPECT_EQ(v.severity[2], 3);
    // Every packet over 2048 bytes, no navigation packs.
    EXPECT_EQ(v.problems[3], problem::VideoLayout);
    EXPECT_EQ(v.severity[3], 4);
}

TEST(Compliance, PictureFormatsOfVideoCDs)
{
    struct Case {
        const char* what;
        int width, height, aspectCode, rateCode;
        std::uint64_t problems;
        int severity;
    };
    const Case cases[] = {
        {"NTSC film", 352, 240, 12, 1, 0, 0},
        {"NTSC", 352, 240, 12, 4, 0, 0},
        {"NTSC at 25", 352, 240, 12, 3, problem::FrameRate, 1},
        {"PAL at 29.97", 352, 288, 8, 4, problem::FrameRate, 1},
        {"PAL, square pels", 352, 288, 1, 3, problem::PixelAspect, 0},
        {"704 x 576", 704, 576, 1, 3, 0, 0},
        {"704 x 576 at 30", 704, 576, 1, 5, problem::FrameRate, 1},
        {"480 x 576", 480, 576, 1, 3, problem::PictureSize, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VcdTrack track;
        track.width = c.width;
        track.height = c.height;
        track.aspectCode = c.aspectCode;
        track.rateCode = c.rateCode;
        const Verdict v = JudgeTrack(track);
        EXPECT_EQ(v.problems[0], c.problems);
        EXPECT_EQ(v.problems[1], c.problems);
        EXPECT_EQ(v.severity[0], c.severity);
    }
}

TEST(Compliance, AudioBitRateOtherThan224)
{
    VcdTrack track;
    track.audioBitrateIndex = 10; // 192 kbit/s
    const Verdict v = JudgeTrack(track);
    EXPECT_EQ(v.problems[0], problem::AudioBitRate);
    EXPECT_EQ(v.problems[1], problem::AudioBitRate);
    EXPECT_EQ(v.severity[0], 2);
    EXPECT_EQ(v.problems[2] & problem::AudioBitRate, 0u);
}

TEST(Compliance, VideoBitRateLimits)
{
    struct Case {
        std::uint32_t bitRateValue;
        std::uint64_t vcd, svcd;
    };
    const Case cases[] = {
        {2899, 0, 0},                                     // 1159.6 kbit/s
        {2900, problem::VideoBitRate, 0},                 // 1160
        {6500, problem::VideoBitRate, problem::VideoBitRate}, // 2600
    };
    for (const Case& c : cases) {
        VcdTrack track;
        track.bitRateValue = c.bitRateValue;
        const Verdict v = JudgeTrack(track);
        EXPECT_EQ(v.problems[0], c.vcd) << c.bitRateValue;
        EXPECT_EQ(v.problems[2] & problem::VideoBitRate, c.svcd) << c.bitRateValue;
    }
}

TEST(Compliance, LengthOfTheSource)
{
    VcdTrack track;
    track.packs = 200;
    const Verdict shortTrack = JudgeTrack(track);
    EXPECT_EQ(shortTrack.problems[2] & problem::Multiplex, problem::Multiplex);
    EXPECT_EQ(shortTrack.severity[2], 4);
    EXPECT_EQ(shortTrack.problems[0], 0u);
    EXPECT_EQ(shortTrack.severity[0], 0);

    track.packs = 100;
    const Verdict veryShort = JudgeTrack(track);
    EXPECT_EQ(veryShort.problems[0], problem::Multiplex);
    EXPECT_EQ(veryShort.severity[0], 4);
}

TEST(Compliance, AudioPacksWithoutTheirFill)
{
    // Every audio data pack loses its 20 zero bytes: a fifth of the packets are short and
    // carry no video-CD bit.
    const VcdTrack track;
    const Bytes good = track.Build();
    Bytes damaged;
    for (int i = 0; i < track.packs; ++i) {
        const bool audio = i >= 2 && (i - 2) % 5 == 4;
        const auto at = good.begin() + std::ptrdiff_t(i) * 2324;
        damaged.insert(damaged.end(), at, at + (audio ? 2304 : 2324));
    }
    ReadPass pass = ReadAll(damaged);
    ASSERT_EQ(pass.count(), 400u);
    EXPECT_EQ(pass.lengths[6], 2304u);
    const Verdict v = Judge(pass);
    for (int t : {0, 1}) {
        EXPECT_EQ(v.problems[t], problem::Multiplex);
        EXPECT_EQ(v.severity[t], 2);
    }
    EXPECT_EQ(v.severity[2], 3);
}

TEST(Compliance, RecordsOutsideThePacks)
{
    // Ten zero blocks in front of a track: 2 % of the records lie outside the packs.
    const Bytes track = Concat({Zeros(10 * 2324), VcdTrack{.packs = 390}.Build()});
    ReadPass pass = ReadAll(track);
    ASSERT_EQ(pass.count(), 400u);
    EXPECT_EQ(pass.records[0].kind, KindZeroBlock);
    const Verdict v = Judge(pass);
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(v.problems[t] & (problem::VideoLayout | problem::AudioLayout),
                  problem::VideoLayout | problem::AudioLayout) << t;
        EXPECT_GE(v.severity[t], 2) << t;
    }
    EXPECT_EQ(v.severity[0], 2);
}

TEST(Compliance, StreamCountOfVideoCDs)
{
    auto judge = [](int streams) {
        CComplianceVerdict verdict;
        verdict.records = 400;
        verdict.randomAccess = true;
        verdict.navigation = true;
        CComplianceVerdict::StreamInfos infos;
        for (int i = 0; i < streams; ++i)
            infos.push_back(std::make_unique<CMPEGStreamInfo>(i, 1, i, 10));
        // The first zero-block stream does not count.
        infos.push_back(std::make_unique<CMPEGStreamInfo>(128, KindZeroBlock, 0, 10));
        verdict.Finish(infos);
        return verdict.problems.bits[0];
    };
    EXPECT_EQ(judge(2), 0u);
    EXPECT_EQ(judge(3), problem::Multiplex);
    EXPECT_EQ(judge(1), problem::Multiplex);
}

TEST(Compliance, AC3FormatChangeAfterItIsEstablished)
{
    auto record = [](double rate, bool established) {
        CPacketInfo rec;
        rec.Reset();
        rec.flags |= flags::Iso13818Pack;
        rec.kind = KindAudio;
        rec.audioType = AudioAC3;
        rec.stream.ac3.sampleRate = rate;
        rec.stream.ac3.channels = 2;
        rec.stream.ac3.established = established;
        return rec;
    };
    CAC3AudioStreamInfo info(32, 0, 3);
    TargetProblems result;
    const CPacketInfo first = record(48, false), unsure = record(44.1, false),
                      changed = record(44.1, true);
    info.Check(result, 0, first);
    info.Check(result, 1, unsure);
    EXPECT_EQ(result.bits[3], 0u);
    info.Check(result, 2, changed);
    EXPECT_EQ(result.bits[3], problem::AudioLayout);
    EXPECT_EQ(info.mask & flags::DvdVideo, 0u);

    CComplianceVerdict verdict;
    verdict.records = 400;
    verdict.randomAccess = verdict.navigation = true;
    CComplianceVerdict::StreamInfos infos;
    infos.push_back(std::make_unique<CAC3AudioStreamInfo>(info));
    verdict.Finish(infos);
    EXPECT_GE(verdict.severity[3], 2);
}

TEST(Compliance, FirstPictureOfASuperVideoCDStream)
{
    // On a super video CD the stream's first packet already carries picture data.
    CPacketInfo rec;
    rec.Reset();
    rec.flags |= flags::Iso13818Pack;
    rec.kind = KindVideo;
    rec.videoParsed = 1;
    rec.systemHeader = std::make_unique<CSystemHeaderInfo>();
    rec.stream.video = CVideoFields{480, 576, 2500, 0.75, 25.0, 0, 0, 1};
    CMPEGVideoStreamInfo info(64, KindVideo, 0, 1);
    TargetProblems result;
    info.Check(result, 0, rec);
    EXPECT_EQ(result.bits[2], 0u);
    EXPECT_EQ(result.bits[0],
              problem::VideoLayout | problem::PictureSize | problem::VideoBitRate);
    EXPECT_EQ(info.mask & flags::SvcdPalSize, flags::SvcdPalSize);
    EXPECT_EQ(info.mask & flags::SvcdNtscSize, 0u);
}

} // namespace
