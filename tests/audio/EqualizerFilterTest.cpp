// The equalising filter and its stream over our tonekit.dll (beside the test program): the
// slots, what reaches the equaliser as the module logs it, and what comes out.
#include "AudioTestSupport.h"
#include "FakeSoundStream.h"
#include "PcmTestSource.h"
#include "TonekitTestSupport.h"

#include "audio/CEqualizerFilter.h"
#include "audio/CEqualizerFilterSoundStream.h"
#include "orbx/InterfaceNumbers.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace orbx;
using audiotest::callThis;
using audiotest::PcmTestSource;
using audiotest::readAll;
using audiotest::stereoSine;
using audiotest::TonekitLog;

namespace {

tavu::P<CEqualizerData> data(std::int32_t preset, const char* text = "")
{
    return tavu::P<CEqualizerData>::adopt(new CEqualizerData(tavu::String(text), preset));
}

std::vector<std::int16_t> halved(const std::vector<std::int16_t>& samples)
{
    std::vector<std::int16_t> out(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<std::int16_t>(samples[i] / 2);
    return out;
}

std::vector<std::int16_t> readChunk(ISoundStream* stream, std::uint32_t bytes)
{
    std::vector<std::int16_t> out(bytes / 2);
    std::uint32_t got = 0;
    EXPECT_TRUE(stream->Read(out.data(), bytes, &got, nullptr));
    out.resize(got / 2);
    return out;
}

} // namespace

TEST(EqualizerFilter, Slots)
{
    auto* filter = new CEqualizerFilter;
    void* out = nullptr;
    for (std::int32_t number : {iid::Main, iid::Filter, iid::EqualizerFilter}) {
        EXPECT_TRUE(filter->QueryInterface(number, &out)) << number;
        filter->Release();
    }
    EXPECT_FALSE(filter->QueryInterface(iid::NormalizeFilter, &out));
    EXPECT_STREQ(callThis<const char*>(filter, 7), "EQUALIZER");
    EXPECT_TRUE(callThis<bool>(filter, 11));
    EXPECT_EQ(filter->GetEqualizerData(), nullptr);

    auto* source = new PcmTestSource(stereoSine(1000, 100));
    EXPECT_EQ(callThis<ISoundStream*>(filter, 3, static_cast<ISoundStream*>(source)), nullptr);
    EXPECT_EQ(callThis<IConstFormatSoundStream*>(filter, 5, static_cast<ISoundStream*>(source)), nullptr);
    for (int slot : {4, 6}) {
        auto* stream = callThis<IConstFormatSoundStream*>(filter, slot, static_cast<IConstFormatSoundStream*>(source));
        ASSERT_NE(stream, nullptr);
        EXPECT_FALSE(stream->HasFailed());
        for (std::int32_t number : {iid::Main, iid::SoundStream, iid::EqualizerFilterSoundStream,
                                    iid::ConstFormatSoundStream}) {
            ASSERT_TRUE(stream->QueryInterface(number, &out)) << number;
            stream->Release();
        }
        EXPECT_FALSE(stream->QueryInterface(iid::Filter, &out));
        callThis<void>(stream, 17, std::uint32_t{1});
    }
    EXPECT_EQ(source->Release(), 0) << "each stream released its reference to the source";
    callThis<void>(filter, 10, std::uint32_t{1});
}

TEST(EqualizerFilter, DataIsSharedCountedAndReleased)
{
    auto* filter = new CEqualizerFilter;
    tavu::P<CEqualizerData> rock = data(4, "Rock");
    filter->SetEqualizerData(rock);
    EXPECT_EQ(filter->GetEqualizerData(), rock);
    EXPECT_EQ(rock->referenceCount(), 2);

    auto* source = new PcmTestSource(stereoSine(1000, 100));
    auto* withData = static_cast<CEqualizerFilterSoundStream*>(filter->CreateConstFormatStream(source));
    auto* withoutData = static_cast<CEqualizerFilterSoundStream*>(
        filter->CreateStream(static_cast<IConstFormatSoundStream*>(source)));
    EXPECT_EQ(withData->GetEqualizerData(), rock);
    EXPECT_EQ(withoutData->GetEqualizerData(), nullptr);
    EXPECT_EQ(rock->referenceCount(), 3);

    // The stream keeps the data it was made with when the filter's change.
    filter->SetEqualizerData(nullptr);
    EXPECT_EQ(filter->GetEqualizerData(), nullptr);
    EXPECT_EQ(withData->GetEqualizerData(), rock);
    withData->SetEqualizerData(data(7));
    EXPECT_EQ(withData->GetEqualizerData()->preset(), 7);
    EXPECT_EQ(rock->referenceCount(), 1);

    withoutData->SetEqualizerData(rock);
    EXPECT_EQ(rock->referenceCount(), 2);
    withoutData->Release();
    EXPECT_EQ(rock->referenceCount(), 1) << "the destructor releases the data";
    withData->Release();
    filter->Release();
    EXPECT_EQ(source->Release(), 0);
}

// What the equaliser is told and what comes out, for each kind of data a stream is made with.
TEST(EqualizerFilter, StreamOutputFollowsThePresetOfItsData)
{
    struct Case {
        const char* name;
        std::optional<std::int32_t> preset;  // none: no data at all
        bool halves;
        bool processes;
        const char* presetLine;  // null: setPreset is not called
    };
    const Case cases[] = {
        {"no data", std::nullopt, false, false, nullptr},
        {"preset 0", 0, false, true, "eq preset 0"},
        {"preset 1", 1, true, true, "eq preset 1"},
        {"preset 18", 18, false, true, "eq preset 18"},
        {"preset 19", 19, false, true, nullptr},
        {"preset -1", -1, false, true, nullptr},
    };
    const std::vector<std::int16_t> samples = stereoSine(20001, 3 * 44100 + 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TonekitLog log;
        auto* source = new PcmTestSource(samples, kCDAudioFormat, 65536);
        CEqualizerFilter filter;
        if (c.preset)
            filter.SetEqualizerData(data(*c.preset));
        IConstFormatSoundStream* stream = filter.CreateConstFormatStream(source);
        ASSERT_FALSE(stream->HasFailed());
        if (c.preset) {
            EXPECT_EQ(static_cast<CEqualizerFilterSoundStream*>(stream)->GetEqualizerData()->preset(), *c.preset);
        }
        std::vector<std::int16_t> output = readAll(stream);
        EXPECT_EQ(output == (c.halves ? halved(samples) : samples), true);
        stream->Release();
        source->Release();

        EXPECT_EQ(log.linesStarting("eq init"), std::vector<std::string>{"eq init 2 2 44100"});
        std::vector<std::string> presets = log.linesStarting("eq preset");
        EXPECT_EQ(presets, c.presetLine ? std::vector<std::string>{c.presetLine} : std::vector<std::string>{});
        std::uint64_t processed = 0;
        for (const std::string& line : log.linesStarting("eq process "))
            processed += std::stoull(line.substr(11));
        EXPECT_EQ(processed, c.processes ? samples.size() * 2 : 0);
    }
}

TEST(EqualizerFilter, InitGetsTheSourceFormat)
{
    TonekitLog log;
    auto* source = new PcmTestSource(std::vector<std::int16_t>(100, 5), SoundFormat{1, 2, 22050});
    CEqualizerFilter filter;
    IConstFormatSoundStream* stream = filter.CreateConstFormatStream(source);
    EXPECT_EQ(stream->format(), (SoundFormat{1, 2, 22050}));
    stream->Release();
    source->Release();
    EXPECT_EQ(log.linesStarting("eq init"), std::vector<std::string>{"eq init 1 2 22050"});
}

TEST(EqualizerFilter, NewDataAppliesFromTheNextChunk)
{
    const std::vector<std::int16_t> samples = stereoSine(30000, 4 * 16384);
    auto* source = new PcmTestSource(samples, kCDAudioFormat, 65536);
    CEqualizerFilter filter;
    filter.SetEqualizerData(data(0));
    auto* stream = static_cast<CEqualizerFilterSoundStream*>(filter.CreateConstFormatStream(source));
    auto expectChunk = [&](std::size_t index, bool halves) {
        std::vector<std::int16_t> want(samples.begin() + index * 32768, samples.begin() + (index + 1) * 32768);
        EXPECT_EQ(readChunk(stream, 65536) == (halves ? halved(want) : want), true) << "chunk " << index;
    };
    expectChunk(0, false);
    stream->SetEqualizerData(data(1));
    expectChunk(1, true);
    // Data that selects no preset is kept, and the equaliser stays at preset 1.
    stream->SetEqualizerData(data(19));
    EXPECT_EQ(stream->GetEqualizerData()->preset(), 19);
    expectChunk(2, true);
    // Without data the chunk passes the equaliser by.
    stream->SetEqualizerData(nullptr);
    expectChunk(3, false);
    stream->Release();
    source->Release();
}

// A copy of the data taken while another thread replaces it would count on an object the
// replacement may already have released: GetEqualizerData waits for the stream's lock, here
// held by a read in progress.
TEST(EqualizerFilter, GetEqualizerDataWaitsForTheChunkBeingRead)
{
    auto* source = new PcmTestSource(stereoSine(30000, 16384), kCDAudioFormat, 65536);
    HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    source->onRead = [&] {
        SetEvent(entered);
        WaitForSingleObject(release, 10000);
    };
    CEqualizerFilter filter;
    filter.SetEqualizerData(data(1));
    auto* stream = static_cast<CEqualizerFilterSoundStream*>(filter.CreateConstFormatStream(source));
    std::thread reader([&] { readChunk(stream, 4096); });
    ASSERT_EQ(WaitForSingleObject(entered, 10000), WAIT_OBJECT_0);
    std::atomic<bool> got{false};
    std::thread getter([&] {
        EXPECT_EQ(stream->GetEqualizerData()->preset(), 1);
        got = true;
    });
    Sleep(200);
    EXPECT_FALSE(got) << "the data was handed out in the middle of a chunk";
    SetEvent(release);
    reader.join();
    getter.join();
    EXPECT_TRUE(got);
    stream->Release();
    source->Release();
    CloseHandle(entered);
    CloseHandle(release);
}

TEST(EqualizerFilter, SkippedAudioAndRewindsBypassTheEqualiser)
{
    TonekitLog log;
    const std::vector<std::int16_t> samples = stereoSine(30000, 3 * 16384);
    auto* source = new PcmTestSource(samples, kCDAudioFormat, 65536);
    CEqualizerFilter filter;
    filter.SetEqualizerData(data(1));
    IConstFormatSoundStream* stream = filter.CreateConstFormatStream(source);
    std::uint32_t skipped = 0;
    ASSERT_TRUE(stream->Skip(&skipped, nullptr));
    EXPECT_EQ(skipped, 65536u);
    // A null buffer passes a piece unread: nothing for the equaliser to work on.
    std::uint32_t passed = 0;
    ASSERT_TRUE(stream->Read(nullptr, 65536, &passed, nullptr));
    EXPECT_EQ(passed, 65536u);
    std::vector<std::int16_t> last(samples.begin() + 2 * 32768, samples.end());
    EXPECT_EQ(readChunk(stream, 65536) == halved(last), true);
    EXPECT_EQ(log.linesStarting("eq process"), std::vector<std::string>{"eq process 65536"});

    // After a rewind the preset still holds: the equaliser is not reset.
    ASSERT_TRUE(stream->Rewind());
    std::vector<std::int16_t> first(samples.begin(), samples.begin() + 32768);
    EXPECT_EQ(readChunk(stream, 65536) == halved(first), true);
    EXPECT_EQ(log.linesStarting("eq preset").size(), 1u);
    stream->Release();
    source->Release();
}

TEST(EqualizerFilter, SourceFailuresPassThrough)
{
    auto* source = new PcmTestSource(stereoSine(1000, 44100), kCDAudioFormat, 4096);
    source->failAfterReads = 1;
    CEqualizerFilter filter;
    filter.SetEqualizerData(data(1));
    IConstFormatSoundStream* stream = filter.CreateConstFormatStream(source);
    std::vector<std::int16_t> buffer(2048);
    std::uint32_t got = 0;
    EXPECT_TRUE(stream->Read(buffer.data(), 4096, &got, nullptr));
    got = 77;
    EXPECT_FALSE(stream->Read(buffer.data(), 4096, &got, nullptr));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(stream->HasFailed());
    stream->Release();
    source->Release();
}

TEST(EqualizerFilter, SourceClaimingMoreThanTheBufferIsCutToIt)
{
    TonekitLog log;
    // A source that reports more than the size asked.
    audiotest::FakeSoundStream source;
    source.constFormat = true;
    source.claimExtra = 4096;
    source.pieces.push_back({kCDAudioFormat, std::vector<std::uint8_t>(8192, 0x10)});
    CEqualizerFilter filter;
    filter.SetEqualizerData(data(1));
    IConstFormatSoundStream* stream = filter.CreateConstFormatStream(&source);
    std::vector<std::uint8_t> buffer(4096 + 16, 0xEE);
    std::uint32_t got = 0;
    ASSERT_TRUE(stream->Read(buffer.data(), 4096, &got, nullptr));
    EXPECT_EQ(log.linesStarting("eq process"), std::vector<std::string>{"eq process 4096"});
    EXPECT_EQ(buffer[4096], 0xEE);
    stream->Release();
}

TEST(EqualizerFilter, WithoutASourceTheStreamIsUnusable)
{
    CEqualizerFilter filter;
    filter.SetEqualizerData(data(1));
    for (IConstFormatSoundStream* stream :
         {filter.CreateConstFormatStream(static_cast<IConstFormatSoundStream*>(nullptr)),
          static_cast<IConstFormatSoundStream*>(filter.CreateStream(static_cast<IConstFormatSoundStream*>(nullptr)))}) {
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->HasFailed());
        std::uint32_t n = 5;
        std::int16_t buffer[4];
        EXPECT_FALSE(stream->Read(buffer, sizeof buffer, &n, nullptr));
        EXPECT_EQ(n, 0u);
        EXPECT_FALSE(stream->Skip(&n, nullptr));
        EXPECT_FALSE(stream->Rewind());
        EXPECT_TRUE(stream->IsEnd());
        EXPECT_EQ(static_cast<CEqualizerFilterSoundStream*>(stream)->GetEqualizerData(), nullptr)
            << "an unusable stream does not keep its data";
        stream->Release();
    }
}
