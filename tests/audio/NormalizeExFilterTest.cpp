// The normalising filter over our tonekit.dll (beside the test program): its slots, the
// analyser's calls as the module logs them, and the level the output reaches.
#include "AudioTestSupport.h"
#include "PcmTestSource.h"
#include "TonekitTestSupport.h"

#include "audio/CNormalizeEx_Filter_Impl.h"
#include "orbx/InterfaceNumbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orbx;
using audiotest::callThis;
using audiotest::dbfs;
using audiotest::PcmTestSource;
using audiotest::readAll;
using audiotest::stereoSine;
using audiotest::TonekitLog;
using Stream = CNormalizeEx_Filter_Impl::CSoundStream_Impl;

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
