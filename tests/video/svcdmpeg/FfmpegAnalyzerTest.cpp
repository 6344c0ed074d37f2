// The analyser over ffmpeg's own video-CD, super-video-CD and DVD streams: the quick scan
// must say what ffprobe says, and the full pass must see that ffmpeg's video-CD multiplexer
// does not keep the clock of 75 packs a second.
#include "AnalyzerTestSupport.h"

#include "video/svcdmpeg/CMPEGAnalyzer.h"
#include "fs/svcdmpeg/CompatibilityFlags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

using namespace svcdmpeg;
using namespace mpegtest;

namespace {

const std::string FixturesDir = ORBX_VIDEO_FIXTURES_DIR;

// Reads in binary, so line ends and stream bytes stay as they are on disk. A file that cannot be
// opened gives false and leaves out untouched.
bool Load(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// ffprobe's sections (STREAM or FORMAT) as key=value maps.
std::vector<std::map<std::string, std::string>> Sections(const std::string& probe, const std::string& name)
{
    std::vector<std::map<std::string, std::string>> sections;
    std::istringstream in(probe);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        // Load keeps a carriage return from a CRLF file. Left in place, it would stop the section
        // markers from matching and would end up in the stored values.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "[" + name + "]") {
            sections.emplace_back();
            inside = true;
        } else if (line == "[/" + name + "]") {
            inside = false;
        } else if (inside && line.find('=') != std::string::npos) {
            // The split is at the first '=', so a value may itself hold one. back() is valid here
            // because inside only turns true after a section has been added.
            sections.back()[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        }
    }
    return sections;
}

// Turns a fraction such as "25/1" into 25: the first atof stops at the slash, the second reads
// what follows it. A plain number is divided by 1, and a zero denominator gives 0 instead of a
// division by zero.
double Rate(const std::string& fraction)
{
    const auto slash = fraction.find('/');
    const double den = slash == std::string::npos ? 1 : std::atof(fraction.c_str() + slash + 1);
    return den ? std::atof(fraction.c_str()) / den : 0;
}

// name is the stem of the fixture files and also the source of the test's name. packKind is
// expected of the video and the audio packs alike.
struct Target {
    const char* name;
    int packKind;
};

class FfmpegAnalysis : public testing::TestWithParam<Target> {
protected:
    void SetUp() override
    {
        // A stream needs its .mpg, .probe and .format files together. If one is absent, the skip
        // in SetUp keeps the test body from running, so a machine without ffmpeg reports a skip
        // and not a failure.
        const std::string name = GetParam().name;
        if (!Load(FixturesDir + "/" + name + ".mpg", bytes) || !Load(FixturesDir + "/" + name + ".probe", probe) ||
            !Load(FixturesDir + "/" + name + ".format", format))
            GTEST_SKIP() << "no " << name << " stream in " << FixturesDir
                         << ": ffmpeg and ffprobe make them at build time (scripts/setup.sh installs them)";
        uri = sources.Add(name, Bytes(bytes.begin(), bytes.end()));
    }

    std::string bytes, probe, format;
    MemorySources sources;
    orbx::Ref<orbx::IString> uri;
};

TEST_P(FfmpegAnalysis, QuickScanSaysWhatFfprobeSays)
{
    CMPEGAnalyzer analyzer(TestManager());
    CSourceSummary s;
    ASSERT_TRUE(analyzer.ScanSourceInfo(uri.get(), &s, nullptr));
    EXPECT_EQ(s.valid, 1);
    EXPECT_EQ(s.videoPackKind, GetParam().packKind);
    EXPECT_EQ(s.audioPackKind, GetParam().packKind);
    // Counts the sections that were really compared. Without the final check for 2, an empty probe
    // file would pass with nothing tested inside the loop.
    int seen = 0;
    for (const auto& st : Sections(probe, "STREAM")) {
        if (st.at("codec_type") == "video") {
            ++seen;
            EXPECT_EQ(s.width, std::atof(st.at("width").c_str()));
            EXPECT_EQ(s.height, std::atof(st.at("height").c_str()));
            EXPECT_NEAR(s.frameRate, Rate(st.at("r_frame_rate")), 1e-9);
        } else if (st.at("codec_type") == "audio") {
            ++seen;
            // ffprobe gives Hz and bit/s where the summary holds kHz and kbit/s, hence the
            // division by 1000: 44100 becomes 44.1.
            EXPECT_DOUBLE_EQ(s.audioSampleRate, std::atof(st.at("sample_rate").c_str()) / 1000);
            if (st.at("codec_name") == "mp2") {
                EXPECT_EQ(s.audioType, SummaryAudioType::MPEG);
                EXPECT_EQ(s.audioLayer, 2);
                EXPECT_DOUBLE_EQ(s.audioBitRate, std::atof(st.at("bit_rate").c_str()) / 1000);
            } else {
                EXPECT_EQ(st.at("codec_name"), "ac3");
                EXPECT_EQ(s.audioType, SummaryAudioType::AC3);
            }
        }
    }
    EXPECT_EQ(seen, 2);
    // The pack times include the multiplexer's preload.
    const auto f = Sections(format, "FORMAT");
    // An ASSERT, since f[0] is read next and must exist.
    ASSERT_EQ(f.size(), 1u);
    const double duration = std::atof(f[0].at("duration").c_str());
    // The scan may exceed ffprobe's duration by up to 0.7 seconds for that preload, but may not
    // fall below it.
    EXPECT_GE(s.duration, duration);
    EXPECT_LE(s.duration, duration + 0.7);
}

TEST_P(FfmpegAnalysis, FullPassReadsEveryPack)
{
    CMPEGAnalyzer analyzer(TestManager());
    ASSERT_TRUE(analyzer.Analyze(uri.get(), nullptr));
    EXPECT_TRUE(analyzer.complete());
    EXPECT_FALSE(analyzer.videoCDTrack());
    // The DVD stream has packs of 2048 bytes, the two CD streams packs of 2324, so the file size
    // alone gives the number of records to expect.
    const std::size_t packSize = std::string(GetParam().name) == "pal-dvd" ? 2048 : 2324;
    EXPECT_EQ(std::size_t(analyzer.recordCount()), bytes.size() / packSize);
    EXPECT_GT(analyzer.duration(), 3.0);
    if (std::string(GetParam().name) != "pal-vcd")
        return;
    // ffmpeg steps the clock by 1185 ticks a pack, not by 1200.
    EXPECT_EQ(analyzer.records()[0].flags & flags::VcdStructure, flags::VcdStructure);
    // Starts at 1 because the first record carries the whole mask, while in each later one all its
    // bits must be clear. ASSERT ends the test at the first mismatch, so a long stream does not
    // print one failure per pack.
    for (int i = 1; i < analyzer.recordCount(); ++i)
        ASSERT_EQ(analyzer.records()[std::size_t(i)].flags & flags::VcdStructure, 0u) << i;
    for (int t : {TargetVideoCD11, TargetVideoCD20})
        EXPECT_GE(analyzer.severity(t), 1) << t;
}

INSTANTIATE_TEST_SUITE_P(Targets, FfmpegAnalysis,
                         testing::Values(Target{"pal-vcd", PackKindIso11172}, Target{"pal-svcd", PackKindIso13818},
                                         Target{"pal-dvd", PackKindIso13818}),
                         [](const testing::TestParamInfo<Target>& info) {
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter name, so "pal-vcd" becomes "pal_vcd".
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (c == '-')
                                     c = '_';
                             return n;
                         });

} // namespace
