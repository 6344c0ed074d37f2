// The analyser over sources behind the manager: the full pass's own rules (gaps, clock steps,
// random-access distances, the packet limit, growing record arrays, progress and abort), RIFF
// track files as sources, and the quick scan's start and end windows.
#include "AnalyzerTestSupport.h"

#include "orbx/VideoExports.h"
#include "video/svcdmpeg/CMPEGAnalyzer.h"
#include "fs/svcdmpeg/CompatibilityFlags.h"
#include "fs/svcdmpeg/CStreamTable.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace svcdmpeg;
using namespace mpegtest;

namespace {

constexpr std::uint32_t kBlock = 2324;

Bytes RandomAccessVideo(int rateCode = 3)
{
    return Concat({SequenceHeader(352, 288, 8, rateCode, 2875), GopHeader(0, 0, 0, 0), PictureHeader(0, 1)});
}

class Analyzer : public testing::Test {
protected:
    // A track file's sectors come from the video side's manager.
    void SetUp() override { ORBX_Video_SetManager(TestManager()); }
    void TearDown() override { ORBX_Video_SetManager(nullptr); }

    // The analysis of bytes, as a source of its own.
    std::unique_ptr<CMPEGAnalyzer> Analyze(const Bytes& bytes, RecordingStatusDevice* sd = nullptr,
                                           std::int64_t limit = -1)
    {
        auto analyzer = std::make_unique<CMPEGAnalyzer>(TestManager());
        if (limit >= 0)
            analyzer->SetPacketLimit(std::uint32_t(limit), std::uint32_t(std::uint64_t(limit) >> 32));
        auto uri = sources.Add("s" + std::to_string(++named), bytes);
        result = analyzer->Analyze(uri.get(), sd);
        return analyzer;
    }
    CSourceSummary Scan(const std::string& name, const Bytes& bytes)
    {
        CMPEGAnalyzer analyzer(TestManager());
        CSourceSummary summary;
        auto uri = sources.Add(name, bytes);
        EXPECT_TRUE(analyzer.ScanSourceInfo(uri.get(), &summary, nullptr));
        return summary;
    }

    MemorySources sources;
    int named = 0;
    bool result = false;
};

TEST_F(Analyzer, ClockStepsOtherThanThoseOfVideoCDPacksClearTheirStructure)
{
    const Bytes empty = Padding(int(kBlock) - 12 - 6);
    struct Case {
        const char* what;
        std::vector<std::uint64_t> scr;
        std::vector<bool> emptyPack;
        bool lastKeeps;
    };
    const Case cases[] = {
        {"75 packs a second", {9000, 10200}, {false, false}, true},
        {"one tick more", {9000, 10201}, {false, false}, false},
        {"one tick less", {9000, 10199}, {false, false}, false},
        // The step from the empty pack is right, but the clock is behind the last picture's.
        {"behind the last picture", {10000, 7600, 8800}, {false, true, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes;
        for (std::size_t i = 0; i < c.scr.size(); ++i)
            Append(bytes, c.emptyPack[i] ? Concat({Pack1(c.scr[i]), empty})
                                         : VcdVideoSector(c.scr[i], i == 0 ? RandomAccessVideo() : PictureHeader(1, 2)));
        auto a = Analyze(bytes);
        ASSERT_TRUE(result);
        ASSERT_EQ(a->recordCount(), std::int32_t(c.scr.size()));
        if (c.emptyPack.size() > 1 && c.emptyPack[1]) {
            ASSERT_EQ(a->records()[1].kind, KindEmpty);
        }
        const CPacketInfo& last = a->records()[c.scr.size() - 1];
        EXPECT_EQ(last.flags & flags::VcdStructure, c.lastKeeps ? flags::VcdStructure : 0u);
        EXPECT_EQ(a->records()[0].flags & flags::VcdStructure, flags::VcdStructure);
    }
}

TEST_F(Analyzer, RealMultiplexesFollowTheClockOf75PacksASecondOnlyAtTheirStart)
{
    // A video-CD track with a pack clock of 1185 ticks, as one multiplexer writes it.
    VcdTrack track;
    Bytes bytes = track.Build();
    for (int i = 0; i < track.packs; ++i) {
        const Bytes pack = Pack1(9000 + std::uint64_t(i) * 1185);
        std::copy(pack.begin(), pack.begin() + 12, bytes.begin() + std::ptrdiff_t(i) * kBlock);
    }
    auto a = Analyze(bytes);
    ASSERT_TRUE(result);
    ASSERT_EQ(a->recordCount(), track.packs);
    EXPECT_EQ(a->records()[0].flags & flags::VcdStructure, flags::VcdStructure);
    for (int i = 1; i < track.packs; ++i)
        ASSERT_EQ(a->records()[std::size_t(i)].flags & flags::VcdStructure, 0u) << i;
    EXPECT_GE(a->severity(TargetVideoCD11), 1);
    EXPECT_GE(a->severity(TargetVideoCD20), 1);
}

TEST_F(Analyzer, AGapBeforeTheFirstPackIsAMultiplexProblemOfTheCDTargets)
{
    const Bytes track = VcdTrack{}.Build();
    auto bare = Analyze(track);
    auto shifted = Analyze(Concat({Zeros(100), track}));
    ASSERT_EQ(shifted->recordCount(), bare->recordCount());
    for (int t : {TargetVideoCD11, TargetVideoCD20}) {
        EXPECT_EQ(bare->problems(t) & problem::Multiplex, 0u) << t;
        EXPECT_EQ(shifted->problems(t) & problem::Multiplex, problem::Multiplex) << t;
    }
    EXPECT_EQ(shifted->problems(TargetSuperVideoCD) & problem::Multiplex, problem::Multiplex);
}

// Two random-access points distance ticks apart, with packs 1200 ticks apart between them
// (where the distance is no multiple of 1200, one pack in between takes up the rest).
Bytes RandomAccessPair(int rateCode, std::uint64_t distance)
{
    Bytes out = VcdVideoSector(0, RandomAccessVideo(rateCode));
    std::uint64_t scr = 0;
    int picture = 1;
    while (scr + 2400 <= distance) {
        scr += 1200;
        Append(out, VcdVideoSector(scr, PictureHeader(picture++ % 1024, 2)));
    }
    if (distance - scr > 1200)
        Append(out, VcdVideoSector(distance - 1200, PictureHeader(picture, 2)));
    Append(out, VcdVideoSector(distance, RandomAccessVideo(rateCode)));
    return out;
}

TEST_F(Analyzer, RandomAccessPointsMayBeTwoSecondsApartAndABitMoreBelow25FramesASecond)
{
    struct Case {
        const char* what;
        int rateCode;
        std::uint64_t distance;
        bool keeps;
    };
    const Case cases[] = {
        {"2.0 s at 25", 3, 180000, true},
        {"2.002 s at 25", 3, 180180, false},
        {"2.002 s at 29.97", 4, 180180, true},
        {"2.004 s at 29.97", 4, 180360, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = Analyze(RandomAccessPair(c.rateCode, c.distance));
        ASSERT_TRUE(result);
        const CPacketInfo& last = a->records()[std::size_t(a->recordCount()) - 1];
        ASSERT_TRUE(last.IsParsedVideo() && last.stream.video.randomAccess);
        EXPECT_EQ(last.flags & flags::VcdStructure, c.keeps ? flags::VcdStructure : flags::VcdStructure & ~flags::VcdAligned);
    }
}

TEST_F(Analyzer, WithoutAnyRandomAccessTheFirstRecordSuitsNoCDTarget)
{
    Bytes pictures;
    for (int i = 0; i < 3; ++i)
        Append(pictures, VcdVideoSector(9000 + 1200 * std::uint64_t(i), PictureHeader(i, 2)));
    auto a = Analyze(pictures);
    ASSERT_EQ(a->recordCount(), 3);
    EXPECT_EQ(a->records()[0].flags & flags::VcdAndSvcd, 0u);
    EXPECT_NE(a->records()[1].flags & flags::VcdAndSvcd, 0u);
}

TEST_F(Analyzer, APacketLimitEndsThePassIncomplete)
{
    const Bytes track = VcdTrack{}.Build();
    auto whole = Analyze(track);
    EXPECT_EQ(whole->recordCount(), 400);
    EXPECT_TRUE(whole->complete());
    auto ten = Analyze(track, nullptr, 10);
    ASSERT_TRUE(result);
    EXPECT_EQ(ten->recordCount(), 10);
    EXPECT_FALSE(ten->complete());
    EXPECT_EQ(ten->records()[10].kind, 0);
}

// A read that fails half-way is no end of the data: the packs before it are kept, but the
// source was not read whole.
TEST_F(Analyzer, ASourceThatFailsHalfWayIsNotReadComplete)
{
    auto uri = sources.AddFailing("damaged", VcdTrack{}.Build(), 100 * kBlock + 10);
    CMPEGAnalyzer analyzer(TestManager());
    EXPECT_TRUE(analyzer.Analyze(uri.get(), nullptr));
    EXPECT_EQ(analyzer.recordCount(), 100);
    EXPECT_FALSE(analyzer.complete());
}

TEST_F(Analyzer, TheRecordArrayGrowsAndTheStreamTableMovesWithIt)
{
    // 1,000 packs of 1,000 bytes: records for 517 packs at first, then 143 more at a time.
    const Bytes probe = Concat({Pack1(0), Packet1(0xE0, Pes1{}, {})});
    Bytes bytes;
    for (int i = 0; i < 1000; ++i)
        Append(bytes, Concat({Pack1(1200 * std::uint64_t(i)), Packet1(0xE0, Pes1{}, Zeros(1000 - probe.size()))}));
    ASSERT_EQ(bytes.size(), 1000000u);
    RecordingStatusDevice sd;
    auto a = Analyze(bytes, &sd);
    ASSERT_TRUE(result);
    ASSERT_EQ(a->recordCount(), 1000);
    EXPECT_EQ(a->records().size(), 517u + 4 * 143);
    for (int i = 0; i < 1000; ++i) {
        const CPacketInfo& rec = a->records()[std::size_t(i)];
        ASSERT_EQ(rec.kind, KindVideo) << i;
        ASSERT_EQ(rec.ordinal, i) << i;
        ASSERT_DOUBLE_EQ(rec.time, 1200.0 * i / 90000) << i;
    }
    ASSERT_EQ(a->streamInfos().size(), 1u);
    const CMPEGStreamInfo& video = *a->streamInfos()[0];
    EXPECT_EQ(video.index, CStreamTable::Index(KindVideo, 0));
    EXPECT_EQ(video.packetCount, 1000);
    ASSERT_EQ(video.packets.size(), 1000u);
    EXPECT_EQ(video.packets[999], &a->records()[999]);

    // Progress of kind 7 from 0 to 100, reported as the count rises past a share of the
    // expected 431 packets (which 1,000 short packs overrun); one abort poll of kind 24 per
    // packet.
    ASSERT_GE(sd.progress.size(), 3u);
    EXPECT_EQ(sd.progress.front().percent, 0);
    EXPECT_EQ(sd.progress[1].percent, 1); // at the 5th packet
    EXPECT_EQ(sd.progress.back().percent, 100);
    for (std::size_t i = 0; i < sd.progress.size(); ++i) {
        EXPECT_EQ(sd.progress[i].kind, 7);
        if (i > 0) {
            EXPECT_GE(sd.progress[i].percent, sd.progress[i - 1].percent);
        }
    }
    // 1 to 231 percent of the estimate, each once, and the final report.
    EXPECT_EQ(sd.progress.size(), 1u + 231 + 1);
    EXPECT_EQ(sd.pollKinds, std::vector<std::int32_t>(1000, 24));
    EXPECT_EQ(sd.messages, 0);
}

TEST_F(Analyzer, AnAbortLeavesNoRecords)
{
    RecordingStatusDevice sd;
    sd.abortAt = 5;
    auto a = Analyze(VcdTrack{}.Build(), &sd);
    EXPECT_FALSE(result);
    EXPECT_EQ(sd.pollKinds.size(), 5u);
    EXPECT_EQ(a->recordCount(), 0);
    EXPECT_TRUE(a->records().empty());
    EXPECT_TRUE(a->streamInfos().empty());
    EXPECT_FALSE(a->complete());
    EXPECT_EQ(sd.count, 1); // the status device was let go
}

TEST_F(Analyzer, ASecondPassNeedsClearFirst)
{
    auto uri = sources.Add("twice", VcdTrack{}.Build());
    CMPEGAnalyzer a(TestManager());
    ASSERT_TRUE(a.Analyze(uri.get(), nullptr));
    EXPECT_THROW(a.Analyze(uri.get(), nullptr), std::logic_error);
    EXPECT_EQ(a.recordCount(), 400);
    a.Clear();
    ASSERT_TRUE(a.Analyze(uri.get(), nullptr));
    EXPECT_EQ(a.recordCount(), 400);
}

TEST_F(Analyzer, NoStreamNoAnalysis)
{
    CMPEGAnalyzer a(TestManager());
    CSourceSummary summary;
    EXPECT_FALSE(a.Analyze(Text("memtest:nothing-here").get(), nullptr));
    EXPECT_FALSE(a.ScanSourceInfo(Text("memtest:nothing-here").get(), &summary, nullptr));
}

TEST_F(Analyzer, ATrackFileIsAnalysedThroughItsSectorsUserData)
{
    const Bytes track = VcdTrack{}.Build();
    auto bare = Analyze(track);
    auto file = Analyze(CdxaFile(track));
    ASSERT_TRUE(result);
    EXPECT_FALSE(bare->videoCDTrack());
    EXPECT_TRUE(file->videoCDTrack());
    ASSERT_EQ(file->recordCount(), bare->recordCount());
    for (std::size_t i = 0; i < std::size_t(bare->recordCount()); ++i) {
        const CPacketInfo& x = bare->records()[i];
        const CPacketInfo& y = file->records()[i];
        ASSERT_EQ(std::tie(x.kind, x.streamNumber, x.flags, x.time, x.ordinal),
                  std::tie(y.kind, y.streamNumber, y.flags, y.time, y.ordinal))
            << i;
    }
    for (int t = 0; t < TargetCount; ++t) {
        EXPECT_EQ(file->problems(t), bare->problems(t)) << t;
        EXPECT_EQ(file->severity(t), bare->severity(t)) << t;
    }
}

// MPEG audio packs of 2324 bytes up to 1 MiB.
Bytes AudioOnlyMiB()
{
    const Bytes frames = MpegAudioFrames(11, 1048576 / MpegAudioFrameLength(11, false) + 2);
    Bytes out;
    std::size_t at = 0;
    for (std::uint64_t scr = 9000; out.size() + kBlock <= 1048576; scr += 1200, at += VcdAudioPayload)
        Append(out, VcdAudioSector(scr, Bytes(frames.begin() + std::ptrdiff_t(at),
                                              frames.begin() + std::ptrdiff_t(at + VcdAudioPayload))));
    Append(out, Zeros(1048576 - out.size()));
    return out;
}

TEST_F(Analyzer, QuickScanOfAudioAloneReadsTheStartAndTheEnd)
{
    const Bytes bytes = AudioOnlyMiB();
    const CSourceSummary s = Scan("audio", bytes);
    EXPECT_EQ(s.valid, 1);
    EXPECT_EQ(s.videoPackKind, PackKindNone);
    EXPECT_EQ(s.audioPackKind, PackKindIso11172);
    EXPECT_EQ(s.audioType, SummaryAudioType::MPEG);
    EXPECT_EQ(s.audioLayer, 2);
    EXPECT_DOUBLE_EQ(s.audioBitRate, 224.0);
    EXPECT_DOUBLE_EQ(s.audioSampleRate, 44.1);
    EXPECT_EQ(s.width, 0.0);
    EXPECT_EQ(sources.ReadBeforeFirstLongSkip("audio"), 70u * kBlock);
    EXPECT_EQ(sources.LongSkips("audio"), std::vector<std::uint64_t>{bytes.size() - 70u * kBlock});
    // The last whole pack of the source lies in the end window.
    const std::size_t packs = bytes.size() / kBlock;
    EXPECT_DOUBLE_EQ(s.duration, double(9000 + 1200 * (packs - 1)) / 90000 - 9000.0 / 90000);
}

TEST_F(Analyzer, QuickScanDurationIsTheSpanOfThePackTimes)
{
    VcdTrack track;
    track.packs = 300;
    const CSourceSummary s = Scan("track", track.Build());
    EXPECT_EQ(s.valid, 1);
    EXPECT_EQ(s.videoPackKind, PackKindIso11172);
    EXPECT_EQ(s.width, 352.0);
    EXPECT_EQ(s.height, 288.0);
    EXPECT_EQ(s.frameRate, 25.0);
    EXPECT_EQ(s.duration, double(9000 + 299 * 1200) / 90000 - double(9000) / 90000);
}

TEST_F(Analyzer, QuickScanStepsBackFromAnEndWithoutPacks)
{
    // Picture and sound at the start, then 2,000 blocks of nothing; with one more pack at
    // 200 blocks before the end, the second window finds it.
    VcdTrack track;
    track.packs = 20;
    const std::uint64_t blocks = 2000;
    Bytes bytes = Concat({track.Build(), Zeros((blocks - 20) * kBlock)});
    const std::uint64_t size = bytes.size();
    const std::vector<std::uint64_t> windows = {size - 70 * kBlock, size - 240 * kBlock, size - 510 * kBlock};

    const CSourceSummary nothing = Scan("empty-end", bytes);
    EXPECT_EQ(nothing.valid, 1);
    EXPECT_EQ(sources.LongSkips("empty-end"), windows);
    // Only the start's packs were timed.
    EXPECT_GT(nothing.duration, 0.0);
    EXPECT_LT(nothing.duration, 20 * 1200.0 / 90000);

    const Bytes late = VcdAudioSector(900000, {});
    std::copy(late.begin(), late.end(), bytes.begin() + std::ptrdiff_t(size - 200 * kBlock));
    const CSourceSummary found = Scan("late-pack", bytes);
    EXPECT_EQ(sources.LongSkips("late-pack"), std::vector<std::uint64_t>(windows.begin(), windows.begin() + 2));
    EXPECT_EQ(found.duration, 900000.0 / 90000 - 9000.0 / 90000);
}

TEST_F(Analyzer, QuickScanOfNoMPEGDataIsNotValid)
{
    const CSourceSummary s = Scan("zeros", Zeros(300 * kBlock));
    EXPECT_EQ(s.valid, 0);
    EXPECT_EQ(s.duration, 0.0);
}

} // namespace
