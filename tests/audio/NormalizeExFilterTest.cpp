// The normalising filter over our tonekit.dll (beside the test program): its slots, the
// analyser's calls as the module logs them, and the level the output reaches.
#include "AudioTestSupport.h"
#include "PcmTestSource.h"

#include "audio/CNormalizeEx_Filter_Impl.h"
#include "core/InterfaceNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

using namespace orbx;
using audiotest::callThis;
using audiotest::PcmTestSource;
using Stream = CNormalizeEx_Filter_Impl::CSoundStream_Impl;

namespace {

std::vector<std::int16_t> stereoSine(double amplitude, std::size_t frames)
{
    std::vector<std::int16_t> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i)
        out[2 * i] = out[2 * i + 1] = static_cast<std::int16_t>(
            std::lround(amplitude * std::sin(2 * std::numbers::pi * 1000.0 * double(i) / 44100.0)));
    return out;
}

std::vector<std::int16_t> readAll(ISoundStream* stream)
{
    std::vector<std::int16_t> out, buffer(32768);
    while (!stream->IsEnd()) {
        std::uint32_t bytes = 0;
        if (!stream->Read(buffer.data(), 65536, &bytes, nullptr))
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + bytes / 2);
    }
    return out;
}

double dbfs(const std::vector<std::int16_t>& samples)
{
    double sum = 0;
    for (std::int16_t s : samples)
        sum += double(s) * s;
    return 20 * std::log10(std::sqrt(sum / double(samples.size())) / 32768.0);
}

// The module's log for the scope of one test.
class TonekitLog {
public:
    TonekitLog() : path_("tonekit_test.log")
    {
        std::remove(path_.c_str());
        _putenv_s("ORBX_TONEKIT_LOG", path_.c_str());
    }
    ~TonekitLog()
    {
        _putenv_s("ORBX_TONEKIT_LOG", "");
        std::remove(path_.c_str());
    }
    std::vector<std::string> lines() const
    {
        std::ifstream in(path_);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }

private:
    std::string path_;
};

} // namespace

TEST(NormalizeExFilter, SlotsAndTargetLevel)
{
    auto* filter = new CNormalizeEx_Filter_Impl;
    void* out = nullptr;
    for (std::int32_t number : {iid::Main, iid::Filter, iid::NormalizeFilter}) {
        EXPECT_TRUE(filter->QueryInterface(number, &out)) << number;
        filter->Release();
    }
    EXPECT_FALSE(filter->QueryInterface(iid::EqualizerFilter, &out));
    EXPECT_EQ(callThis<double>(filter, 9), 89.0);
    callThis<void>(filter, 8, 80.0);
    EXPECT_EQ(filter->GetTargetLevel(), 80.0);
    EXPECT_TRUE(callThis<bool>(filter, 11));
    EXPECT_STREQ(callThis<const char*>(filter, 7), "NORMALIZE");

    auto* source = new PcmTestSource(stereoSine(1000, 100));
    EXPECT_EQ(callThis<ISoundStream*>(filter, 3, static_cast<ISoundStream*>(source)), nullptr);
    EXPECT_EQ(callThis<IConstFormatSoundStream*>(filter, 5, static_cast<ISoundStream*>(source)), nullptr);
    for (int slot : {4, 6}) {
        auto* stream = callThis<IConstFormatSoundStream*>(filter, slot, static_cast<IConstFormatSoundStream*>(source));
        ASSERT_NE(stream, nullptr);
        EXPECT_FALSE(stream->HasFailed());
        EXPECT_EQ(static_cast<Stream*>(stream)->gain(), 67500);
        for (std::int32_t number : {iid::Main, iid::SoundStream, iid::ConstFormatSoundStream}) {
            ASSERT_TRUE(stream->QueryInterface(number, &out));
            stream->Release();
        }
        stream->Release();
    }
    source->Release();
    callThis<void>(filter, 10, std::uint32_t{1});
}

TEST(NormalizeExFilter, OutputReachesTheTargetWhateverTheInput)
{
    struct Case {
        double amplitude, target, outputDb;
    };
    const Case cases[] = {{30000, 89.0, -11.0}, {3000, 89.0, -11.0}, {30000, 80.0, -20.0}, {800, 80.0, -20.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amplitude);
        SCOPED_TRACE(c.target);
        TonekitLog log;
        std::vector<std::int16_t> samples = stereoSine(c.amplitude, 3 * 44100 + 17);
        auto* source = new PcmTestSource(samples);
        CNormalizeEx_Filter_Impl filter;
        filter.SetTargetLevel(c.target);
        IConstFormatSoundStream* stream = filter.CreateConstFormatStream(source);
        ASSERT_TRUE(stream->RunPass(0, nullptr, nullptr));
        std::vector<std::int16_t> output = readAll(stream);
        ASSERT_EQ(output.size(), samples.size());
        EXPECT_NEAR(dbfs(output), c.outputDb, 0.05);
        stream->Release();
        source->Release();

        std::vector<std::string> lines = log.lines();
        int inits = 0, results = 0;
        std::uint64_t processed = 0;
        for (const std::string& line : lines) {
            if (line.rfind("init ", 0) == 0) {
                EXPECT_EQ(line, "init 2 2 44100");
                ++inits;
            } else if (line.rfind("process ", 0) == 0) {
                std::uint64_t bytes = std::stoull(line.substr(8));
                EXPECT_LE(bytes, 131072u);
                processed += bytes;
            } else if (line.rfind("result ", 0) == 0) {
                ++results;
            }
        }
        EXPECT_EQ(inits, 1);
        EXPECT_EQ(results, 1);
        EXPECT_EQ(processed, samples.size() * 2);
    }
}

TEST(NormalizeExFilter, WithoutThePassTheConstructionGainApplies)
{
    std::vector<std::int16_t> samples = stereoSine(20000, 44100);
    auto* source = new PcmTestSource(samples);
    CNormalizeEx_Filter_Impl filter;
    IConstFormatSoundStream* stream = filter.CreateConstFormatStream(source);
    std::vector<std::int16_t> output = readAll(stream);
    ASSERT_EQ(output.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(output[i], (std::int32_t{samples[i]} * 67500) >> 16) << i;
    EXPECT_NEAR(dbfs(output) - dbfs(samples), 0.26, 0.01);
    EXPECT_TRUE(stream->RunPass(1, nullptr, nullptr));
    EXPECT_EQ(stream->GetPassCount(), 1u);
    stream->Release();
    source->Release();
}

TEST(NormalizeExFilter, LoudGainSaturatesInsteadOfWrapping)
{
    // A quiet track with one loud sample: the module's gain has no peak limit.
    std::vector<std::int16_t> samples(88200, 50);
    samples[1000] = 20000;
    auto* source = new PcmTestSource(samples);
    CNormalizeEx_Filter_Impl filter;
    IConstFormatSoundStream* stream = filter.CreateConstFormatStream(source);
    ASSERT_TRUE(stream->RunPass(0, nullptr, nullptr));
    std::vector<std::int16_t> output = readAll(stream);
    EXPECT_EQ(output[1000], 32767);
    stream->Release();
    source->Release();
}
