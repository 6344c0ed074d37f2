// Where the tracks of video CDs and super video CDs lie: margins and fills from the sources'
// own empty packets, the session record, the MPEG file entries, the track limit, and the
// data track that has to hold the volume.
#include "svcdmpeg/AnalyzerTestSupport.h"

#include "video/VideoCDLayout.h"

#include "driver/SessionLayout.h"
#include "video/svcdmpeg/CMPEGAnalyzer.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace orbx;
using namespace mpegtest;

namespace {

// A generated video-CD stream of packs packets, between leading and trailing zero blocks.
Bytes GeneratedSource(int packs, int leading, int trailing)
{
    VcdTrack track;
    track.packs = packs - leading - trailing;
    return Concat({Zeros(2324 * std::size_t(leading)), track.Build(), Zeros(2324 * std::size_t(trailing))});
}

std::vector<std::uint8_t> LayoutRecord(std::size_t tracks)
{
    return std::vector<std::uint8_t>(kSessionLayoutHeaderBytes + kSessionTrackEntryBytes * tracks);
}

} // namespace

TEST(VideoCDLayout, GeneratedSourcesWithEmptyPacketsLieBehindTheirMargins)
{
    ASSERT_TRUE(TestManager());
    MemorySources sources;
    std::vector<VideoCDSource> counted;
    std::vector<std::unique_ptr<svcdmpeg::CMPEGAnalyzer>> analyses;
    for (int packs : {1000, 2000}) {
        auto uri = sources.Add("t" + std::to_string(packs), GeneratedSource(packs, 2, 3));
        analyses.push_back(std::make_unique<svcdmpeg::CMPEGAnalyzer>(TestManager()));
        ASSERT_TRUE(analyses.back()->Analyze(uri.get(), nullptr));
        counted.push_back(CountEmptyPackets(analyses.back()->records(), std::uint32_t(analyses.back()->recordCount())));
        EXPECT_EQ(counted.back().packets, std::uint32_t(packs));
        EXPECT_EQ(counted.back().leadingEmpty, 2u);
        EXPECT_EQ(counted.back().trailingEmpty, 3u);
    }

    struct Expect {
        std::uint32_t frontFill, rearFill, start, length, fileStart, fileNumber, sectorFile;
    };
    const struct {
        std::int32_t kind;
        const char* name;
        const char* folder;
        Expect t[2];
    } cases[] = {
        {VideoCD20, "AVSEQ01.DAT", "MPEGAV", {{28, 42, 450, 1070, 480, 1, 1}, {28, 42, 1670, 2070, 1700, 2, 2}}},
        {VideoCD11, "AVSEQ01.DAT", "MPEGAV", {{28, 42, 450, 1070, 480, 1, 1}, {28, 42, 1670, 2070, 1700, 2, 2}}},
        {SuperVideoCD, "AVSEQ01.MPG", "MPEG2", {{0, 0, 450, 1000, 452, 0, 1}, {0, 0, 1600, 2000, 1602, 0, 1}}},
    };
    for (const auto& c : cases) {
        VideoCDLayout layout(c.kind, counted);
        ASSERT_EQ(layout.tracks().size(), 2u);
        EXPECT_EQ(layout.FileName(0), c.name);
        EXPECT_EQ(std::string(layout.MpegFolder()), c.folder);
        for (std::size_t k = 0; k < 2; ++k) {
            const VideoCDTrackPlan& t = layout.tracks()[k];
            const Expect& e = c.t[k];
            EXPECT_EQ(t.frontFill, e.frontFill) << c.kind << " " << k;
            EXPECT_EQ(t.rearFill, e.rearFill) << c.kind << " " << k;
            EXPECT_EQ(t.start, e.start) << c.kind << " " << k;
            EXPECT_EQ(t.length, e.length) << c.kind << " " << k;
            EXPECT_EQ(t.fileStart, e.fileStart) << c.kind << " " << k;
            EXPECT_EQ(t.fileSize, std::uint64_t(counted[k].packets) * 2048) << c.kind << " " << k;
            EXPECT_EQ(t.fileNumber, e.fileNumber) << c.kind << " " << k;
            EXPECT_EQ(t.sectorFile, e.sectorFile) << c.kind << " " << k;
            EXPECT_EQ(t.fillFile, k + 1) << c.kind << " " << k;
        }
    }

    // The record of the video CD 2.0: the data track, then each MPEG track after its pregap.
    VideoCDLayout vcd(VideoCD20, counted);
    auto bytes = LayoutRecord(3);
    auto* record = reinterpret_cast<SessionLayout*>(bytes.data());
    vcd.Fill(*record);
    EXPECT_EQ(record->readMode, 0);
    EXPECT_EQ(record->blockSize, 2352);
    ASSERT_EQ(record->trackCount, 3);
    const std::int32_t expected[3][7] = {
        // mode, pregap, start, length, sector format, control, number
        {2, 150, 0, 300, 9, 4, 1},
        {2, 150, 450, 1070, 9, 4, 2},
        {2, 150, 1670, 2070, 9, 4, 3},
    };
    for (std::uint32_t i = 0; i < 3; ++i) {
        const SessionTrackEntry& e = record->track(i);
        const std::int32_t got[7] = {e.trackMode, e.pregap, e.start, e.length, e.sectorFormat, e.control, e.number};
        EXPECT_TRUE(std::equal(got, got + 7, expected[i])) << "track " << i + 1;
    }
    VideoCDTrackFacts facts = vcd.Facts(1);
    EXPECT_EQ(facts.start, 1670u);
    EXPECT_EQ(facts.frontFill, 28u);
    VideoCDLayout::AddAnalysis(facts, *analyses[1]);
    EXPECT_EQ(facts.audioStreams, 1u);
    EXPECT_TRUE(facts.hasVideo);
    EXPECT_TRUE(facts.pal) << "352 x 288";
    EXPECT_EQ(facts.packets, &analyses[1]->records());
    EXPECT_EQ(facts.packetCount, 2000u);
}

TEST(VideoCDLayout, FillsNeverGoNegativeAndEmptyRunsDoNotOverlap)
{
    const struct {
        VideoCDSource source;
        std::uint32_t frontFill, rearFill;
    } cases[] = {
        {{100, 40, 3}, 0, 42},
        {{100, 30, 45}, 0, 0},
        {{100, 0, 60}, 30, 0},
    };
    for (const auto& c : cases) {
        VideoCDLayout layout(VideoCD20, {c.source});
        EXPECT_EQ(layout.tracks()[0].frontFill, c.frontFill) << c.source.leadingEmpty;
        EXPECT_EQ(layout.tracks()[0].rearFill, c.rearFill) << c.source.trailingEmpty;
        EXPECT_EQ(layout.tracks()[0].length, c.frontFill + 100 + c.rearFill);
    }

    std::vector<svcdmpeg::CPacketInfo> allEmpty(5);
    for (auto& r : allEmpty)
        r.kind = svcdmpeg::KindZeroBlock;
    const VideoCDSource s = CountEmptyPackets(allEmpty, 5);
    EXPECT_EQ(s.leadingEmpty + s.trailingEmpty, 5u);
    EXPECT_EQ(s.leadingEmpty, 5u);
}

TEST(VideoCDLayout, TrackCountsAndTheDataTrackHaveTheirLimits)
{
    EXPECT_NO_THROW(VideoCDLayout(VideoCD20, std::vector<VideoCDSource>(98, VideoCDSource{10, 0, 0})));
    EXPECT_THROW(VideoCDLayout(VideoCD20, std::vector<VideoCDSource>(99, VideoCDSource{10, 0, 0})),
                 std::invalid_argument);
    EXPECT_THROW(VideoCDLayout(SuperVideoCD, {}), std::invalid_argument);

    EXPECT_EQ(VideoCDLayout::FillerSectors(180), 120u);
    EXPECT_EQ(VideoCDLayout::FillerSectors(300), 0u);
    EXPECT_THROW(VideoCDLayout::FillerSectors(301), std::length_error)
        << "a volume past the data track must not wrap the filler's size";
}
