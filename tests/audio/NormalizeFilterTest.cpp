// The built-in normalising filter: its slots, the gain its pass derives from the measured
// energy and peak (silence taken out), and the gain applied while reading.
#include "AudioTestSupport.h"
#include "PcmTestSource.h"

#include "audio/CNormalize_Filter_Impl.h"
#include "orbx/InterfaceNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace orbx;
using audiotest::callThis;
using audiotest::PcmTestSource;
using Stream = CNormalize_Filter_Impl::CSoundStream_Impl;

namespace {

std::vector<std::int16_t> sine(double amplitude, std::size_t frames, std::size_t channels = 2)
{
    std::vector<std::int16_t> out(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        auto s = static_cast<std::int16_t>(
            std::lround(amplitude * std::sin(2 * std::numbers::pi * 1000.0 * double(i) / 44100.0)));
        for (std::size_t c = 0; c < channels; ++c)
            out[i * channels + c] = s;
    }
    return out;
}

// Reads the whole stream through slot 3 in pieces of the size asked.
std::vector<std::int16_t> readAll(ISoundStream* stream, std::uint32_t ask = 200000)
{
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> buffer(ask / 2);
    while (!stream->IsEnd()) {
        std::uint32_t bytes = 0;
        if (!stream->Read(buffer.data(), ask, &bytes, nullptr))
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + bytes / 2);
    }
    return out;
}

double rmsOf(const std::vector<std::int16_t>& samples)
{
    double sum = 0;
    for (std::int16_t s : samples)
        sum += double(s) * s;
    return std::sqrt(sum / double(samples.size()));
}

struct Normalised {
    std::int32_t gain;
    std::vector<std::int16_t> output;
};

Normalised normalise(std::vector<std::int16_t> samples, std::uint32_t pieceBytes = 131072)
{
    auto* source = new PcmTestSource(std::move(samples), kCDAudioFormat, pieceBytes);
    CNormalize_Filter_Impl filter;
    auto* stream = static_cast<Stream*>(filter.CreateConstFormatStream(source));
    EXPECT_TRUE(stream->RunPass(0, nullptr, nullptr));
    Normalised result{stream->gain(), readAll(stream)};
    stream->Release();
    source->Release();
    return result;
}

} // namespace

TEST(NormalizeFilter, SlotsQueriesAndDestructor)
{
    auto* filter = new CNormalize_Filter_Impl;
    auto* source = new PcmTestSource(sine(1000, 100));
    void* out = nullptr;
    EXPECT_TRUE(filter->QueryInterface(iid::Main, &out));
    EXPECT_TRUE(filter->QueryInterface(iid::Filter, &out));
    EXPECT_FALSE(filter->QueryInterface(iid::NormalizeFilter, &out));
    EXPECT_EQ(filter->Release(), 2);
    EXPECT_EQ(filter->Release(), 1);

    EXPECT_EQ(callThis<ISoundStream*>(filter, 3, static_cast<ISoundStream*>(source)), nullptr);
    EXPECT_EQ(callThis<IConstFormatSoundStream*>(filter, 5, static_cast<ISoundStream*>(source)), nullptr);
    EXPECT_STREQ(callThis<const char*>(filter, 7), "NORMALIZE");
    for (int slot : {4, 6}) {
        auto* stream = callThis<IConstFormatSoundStream*>(filter, slot, static_cast<IConstFormatSoundStream*>(source));
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(static_cast<Stream*>(stream)->gain(), 0);
        for (std::int32_t number : {iid::Main, iid::SoundStream, iid::ConstFormatSoundStream}) {
            ASSERT_TRUE(stream->QueryInterface(number, &out)) << number;
            EXPECT_EQ(out, stream);
            stream->Release();
        }
        EXPECT_FALSE(stream->QueryInterface(iid::Filter, &out));
        EXPECT_EQ(stream->GetPassCount(), 1u);
        EXPECT_EQ(stream->format(), kCDAudioFormat);
        EXPECT_EQ(stream->Release(), 0);
    }
    EXPECT_EQ(source->AddRef(), 2);  // the streams gave their references back
    source->Release();
    callThis<void>(filter, 8, std::uint32_t{1});
    source->Release();
}

TEST(NormalizeFilter, GainFromEnergyAndPeak)
{
    struct Case {
        const char* what;
        std::int64_t energy, samples;
        std::int32_t peak;
        std::int32_t gain;
    };
    const Case cases[] = {
        {"nothing counted", 0, 0, 0, 0},
        {"rms 100, peak 30,000: the peak limits", 10000LL * 1000000, 1000000, 30000 * 30000, 71580},
        {"rms 1600, low peak: 4095 / rms", 2560000LL * 1000, 1000, 1600 * 1600, 83863},
        // One sample of 4 in a long track: the wanted gain is beyond 32 bits.
        {"tiny rms", 16, 1 << 20, 16, 2147418112 / 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Stream::gainFor(c.energy, c.samples, c.peak), c.gain) << c.what;
}

TEST(NormalizeFilter, MeasureCountsTheHeadExactlyAndBlocksWithoutTheLowBits)
{
    // 515 samples: three exact, then one block of 512 where s >> 4 is what counts.
    std::vector<std::int16_t> samples(515, 0);
    samples[0] = 3;
    samples[1] = -5;
    samples[2] = 7;
    samples[3] = 31;        // 1 -> 256
    samples[4] = -1;        // -1 -> 256
    samples[5] = 15;        // 0
    samples[6] = 30015;     // 1875 -> 1875^2 x 256
    auto stats = Stream::measure(samples.data(), samples.size());
    EXPECT_EQ(stats.energy, 9 + 25 + 49 + 256 + 256 + 0 + std::int64_t{1875} * 1875 * 256);
    EXPECT_EQ(stats.peak, 1875 * 1875 * 256);

    // A block of the most negative samples sums to 2^31 without wrapping.
    std::vector<std::int16_t> low(512, -32768);
    EXPECT_EQ(Stream::measure(low.data(), low.size()).energy, (std::int64_t{1} << 31) * 256);
}

TEST(NormalizeFilter, FullScaleSineReachesTheCommonLevel)
{
    auto result = normalise(sine(32767, 44100));
    EXPECT_EQ(result.gain, 5791);
    ASSERT_EQ(result.output.size(), 88200u);
    EXPECT_NEAR(rmsOf(result.output), 2047.4, 3.0);
}

TEST(NormalizeFilter, QuietTrackWithLoudPeakIsLimitedByThePeak)
{
    // rms about 100 in samples of multiples of 16, which every form measures exactly.
    std::vector<std::int16_t> samples(88200);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>((i % 2 ? -1 : 1) * (i % 3 ? 96 : 112));
    samples[40000] = 30000;
    samples[50000] = 30015;  // estimated as 30,000 too: the gain takes it past 16 bits
    auto result = normalise(samples);
    EXPECT_EQ(result.gain, 71580);
    EXPECT_EQ(result.output[40000], 32766);
    EXPECT_EQ(result.output[50000], 32767);
    EXPECT_EQ(result.output[0], (112 * 71580) >> 16);
    EXPECT_EQ(result.output[1], (-96 * 71580) >> 16);
}

TEST(NormalizeFilter, TrackWithoutSoundGetsGainZero)
{
    std::vector<std::int16_t> samples(100000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(i % 4);
    auto result = normalise(samples);
    EXPECT_EQ(result.gain, 0);
    ASSERT_EQ(result.output.size(), samples.size());
    for (std::int16_t s : result.output)
        ASSERT_EQ(s, 0);

    // In the blocks a negative sample keeps its sign bits: -1 counts as 256 there, and the
    // 160 samples ahead of the blocks count as 1.
    std::vector<std::int16_t> minusOne(100000, -1);
    EXPECT_EQ(normalise(minusOne).gain, Stream::gainFor(160 + 99840LL * 256, 100000, 256));
    EXPECT_GT(normalise(minusOne).gain, 8000000);
}

TEST(NormalizeFilter, SilenceOfTwoSecondsBetweenSoundsLeavesTheStatistics)
{
    // Chunks of one second of stereo: 44,100 samples.
    const std::size_t chunk = 44100;
    std::vector<std::int16_t> loud(chunk);
    for (std::size_t i = 0; i < chunk; ++i)
        loud[i] = static_cast<std::int16_t>(i % 2 ? -1600 : 1600);
    const std::int64_t loudEnergy = std::int64_t{1600} * 1600 * chunk;
    auto track = [&](std::initializer_list<bool> pattern) {
        std::vector<std::int16_t> samples;
        for (bool isLoud : pattern) {
            if (isLoud)
                samples.insert(samples.end(), loud.begin(), loud.end());
            else
                samples.insert(samples.end(), chunk, 0);
        }
        return samples;
    };
    const std::int32_t twoLoud = Stream::gainFor(2 * loudEnergy, 2 * chunk, 1600 * 1600);
    const std::int32_t withThree = Stream::gainFor(2 * loudEnergy, 5 * chunk, 1600 * 1600);
    ASSERT_NE(twoLoud, withThree);
    struct Case {
        const char* what;
        std::vector<std::int16_t> samples;
        std::int32_t gain;
    };
    const Case cases[] = {
        {"four silent between: taken out", track({1, 0, 0, 0, 0, 1}), twoLoud},
        {"three silent between: kept", track({1, 0, 0, 0, 1}), withThree},
        {"silence before the first sound", track({0, 0, 0, 1, 1}), twoLoud},
        {"trailing silence, however short", track({1, 1, 0}), twoLoud},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalise(c.samples, chunk * 2).gain, c.gain) << c.what;
}

TEST(NormalizeFilter, CallbackEndsThePassEarly)
{
    const std::size_t chunk = 44100;
    std::vector<std::int16_t> samples(2 * chunk);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>((i % 2 ? -1 : 1) * (i < chunk ? 1600 : 3200));
    auto* source = new PcmTestSource(samples, kCDAudioFormat, chunk * 2);
    source->rewindAnswer = false;
    CNormalize_Filter_Impl filter;
    auto* stream = static_cast<Stream*>(filter.CreateConstFormatStream(source));
    struct Seen {
        std::vector<float> fractions;
    } seen;
    auto stop = [](void* context, float fraction) {
        static_cast<Seen*>(context)->fractions.push_back(fraction);
        return false;
    };
    // The source's Rewind answers the pass, even after an abort.
    EXPECT_FALSE(stream->RunPass(0, &seen, stop));
    ASSERT_EQ(seen.fractions.size(), 1u);
    EXPECT_FLOAT_EQ(seen.fractions[0], 0.5f);  // one second of a two-second track
    EXPECT_EQ(source->reads, 1);
    EXPECT_EQ(stream->gain(), Stream::gainFor(std::int64_t{1600} * 1600 * chunk, chunk, 1600 * 1600));
    EXPECT_EQ(source->rewinds, 2);
    stream->Release();
    source->Release();
}

TEST(NormalizeFilter, PassProgressRunsToOneForTracksOfAnyLength)
{
    // The progress is what a status device shows in percent: tracks of half a second and of
    // one and a half, whose lengths are no whole seconds, end at 1 as a whole one does.
    for (std::size_t frames : {std::size_t{22050}, std::size_t{66150}, std::size_t{3 * 44100}}) {
        SCOPED_TRACE(frames);
        auto* source = new PcmTestSource(sine(1000, frames), kCDAudioFormat, 65536);
        CNormalize_Filter_Impl filter;
        auto* stream = filter.CreateConstFormatStream(source);
        std::vector<float> fractions;
        auto record = [](void* context, float fraction) {
            static_cast<std::vector<float>*>(context)->push_back(fraction);
            return true;
        };
        EXPECT_TRUE(stream->RunPass(0, &fractions, record));
        ASSERT_FALSE(fractions.empty());
        for (float f : fractions)
            EXPECT_TRUE(f >= 0.0f && f <= 1.0f) << f;
        EXPECT_NEAR(fractions.back(), 1.0f, 1e-3);
        stream->Release();
        source->Release();
    }
}

TEST(NormalizeFilter, LaterPassesDoNothing)
{
    auto* source = new PcmTestSource(sine(1000, 1000));
    CNormalize_Filter_Impl filter;
    auto* stream = filter.CreateConstFormatStream(source);
    EXPECT_TRUE(stream->RunPass(1, nullptr, nullptr));
    EXPECT_EQ(source->reads + source->rewinds, 0);
    stream->Release();
    source->Release();
}

TEST(NormalizeFilter, ReadPassesAtMost64KiBAndFailsWithItsSource)
{
    auto* source = new PcmTestSource(sine(1000, 100000));
    CNormalize_Filter_Impl filter;
    auto* stream = static_cast<Stream*>(filter.CreateConstFormatStream(source));
    std::vector<std::int16_t> buffer(100000);
    std::uint32_t bytes = 0;
    SoundFormat format{};
    ASSERT_TRUE(stream->Read(buffer.data(), 200000, &bytes, &format));
    EXPECT_EQ(bytes, 65536u);
    EXPECT_EQ(format, kCDAudioFormat);
    // Without the pass the gain is 0: silence.
    EXPECT_EQ(buffer[1], 0);

    source->failAfterReads = source->reads;
    EXPECT_FALSE(stream->Read(buffer.data(), 200000, &bytes, &format));
    EXPECT_TRUE(stream->HasFailed());
    EXPECT_EQ(bytes, 0u);
    // The pass stops at the failed source and answers false.
    EXPECT_FALSE(stream->RunPass(0, nullptr, nullptr));
    stream->Release();
    source->Release();
}

TEST(NormalizeFilter, SourceOfOtherWidthFailsAtConstruction)
{
    auto* source = new PcmTestSource(std::vector<std::int16_t>(1000, 100), SoundFormat{2, 1, 44100});
    CNormalize_Filter_Impl filter;
    auto* stream = filter.CreateConstFormatStream(source);
    EXPECT_TRUE(stream->HasFailed());
    // Rewind clears the stream's own failure, that of construction too.
    EXPECT_TRUE(stream->Rewind());
    EXPECT_FALSE(stream->HasFailed());
    stream->Release();
    source->Release();
}
