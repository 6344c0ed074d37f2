// Streams of another multiplexer: ffmpeg's video-CD, super-video-CD and DVD targets, made at
// build time. The reader must find every pack of them, and the first video and audio records
// must say what ffprobe says about the streams.
#include "MpegTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

using namespace svcdmpeg;
using namespace mpegtest;

namespace {

const std::string FixturesDir = ORBX_VIDEO_FIXTURES_DIR;

bool Load(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// ffprobe's [STREAM] sections as key=value maps.
std::vector<std::map<std::string, std::string>> Streams(const std::string& probe)
{
    std::vector<std::map<std::string, std::string>> streams;
    std::istringstream in(probe);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "[STREAM]")
            streams.emplace_back();
        else if (!streams.empty() && line.find('=') != std::string::npos)
            streams.back()[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
    return streams;
}

double Rate(const std::string& fraction)
{
    const auto slash = fraction.find('/');
    const double den = slash == std::string::npos ? 1 : std::atof(fraction.c_str() + slash + 1);
    return den ? std::atof(fraction.c_str()) / den : 0;
}

struct Target {
    const char* name;
    std::size_t packSize;
    // The analyser's targets that the stream fits: no problem bits (the super video CD is
    // not among them: four seconds are too short for one).
    std::vector<int> fits;
};

class FfmpegStreams : public testing::TestWithParam<Target> {};

TEST_P(FfmpegStreams, OneRecordPerPackWithTheFormatFfprobeReports)
{
    const Target target = GetParam();
    std::string bytes, probe;
    if (!Load(FixturesDir + "/" + target.name + ".mpg", bytes) ||
        !Load(FixturesDir + "/" + target.name + ".probe", probe))
        GTEST_SKIP() << "no " << target.name << " stream in " << FixturesDir
                     << ": ffmpeg and ffprobe make them at build time (scripts/setup.sh installs them)";
    ASSERT_EQ(bytes.size() % target.packSize, 0u);

    ReadPass pass = ReadAll(Bytes(bytes.begin(), bytes.end()));
    EXPECT_EQ(pass.count(), bytes.size() / target.packSize);

    const CPacketInfo* video = nullptr;
    const CPacketInfo* audio = nullptr;
    for (std::size_t i = 0; i < pass.count(); ++i) {
        const CPacketInfo& rec = pass.records[i];
        EXPECT_EQ(pass.lengths[i], target.packSize) << "packet " << i;
        if (!video && rec.IsParsedVideo() && rec.stream.video.width > 0)
            video = &rec;
        if (!audio && rec.kind == KindAudio &&
            ((rec.audioType == AudioMPEG && rec.stream.mpeg.established) ||
             (rec.audioType == AudioAC3 && rec.stream.ac3.established)))
            audio = &rec;
    }
    ASSERT_TRUE(video);
    ASSERT_TRUE(audio);

    int seen = 0;
    for (const auto& s : Streams(probe)) {
        const std::string type = s.count("codec_type") ? s.at("codec_type") : "";
        if (type == "video") {
            ++seen;
            EXPECT_EQ(video->stream.video.width, std::stoul(s.at("width")));
            EXPECT_EQ(video->stream.video.height, std::stoul(s.at("height")));
            EXPECT_NEAR(video->stream.video.frameRate, Rate(s.at("r_frame_rate")), 1e-9);
            if (s.at("bit_rate") != "N/A") {
                EXPECT_NEAR(video->stream.video.bitRate, std::atof(s.at("bit_rate").c_str()) / 1000, 1e-6);
            }
        } else if (type == "audio") {
            ++seen;
            const double rate = std::atof(s.at("sample_rate").c_str()) / 1000;
            if (audio->audioType == AudioMPEG) {
                EXPECT_DOUBLE_EQ(audio->stream.mpeg.sampleRate, rate);
                EXPECT_DOUBLE_EQ(audio->stream.mpeg.bitRate, std::atof(s.at("bit_rate").c_str()) / 1000);
            } else {
                EXPECT_DOUBLE_EQ(audio->stream.ac3.sampleRate, rate);
                EXPECT_EQ(audio->stream.ac3.channels, std::stoul(s.at("channels")));
            }
        }
    }
    EXPECT_EQ(seen, 2);

    const Verdict verdict = Judge(pass);
    for (int t : target.fits) {
        EXPECT_EQ(verdict.problems[t], 0u) << "target " << t;
        // ffmpeg ends the audio of a video CD with a short packet, which the video-CD rules
        // for audio packets do not expect: the structure of the audio stream is not perfect.
        EXPECT_LE(verdict.severity[t], 1) << "target " << t;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FfmpegStreams,
                         testing::Values(Target{"pal-vcd", 2324, {0, 1}},
                                         Target{"pal-svcd", 2324, {}},
                                         Target{"pal-dvd", 2048, {3}}),
                         [](const testing::TestParamInfo<Target>& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (c == '-')
                                     c = '_';
                             return n;
                         });

} // namespace
