// The wrappers that present a plug-in's IUnknown-style stream as a sound stream: format
// conversion, the start values of out parameters a plug-in may leave unwritten, the progress
// object of Prepare and RunPass, queries, and the slots called by index.
#include "AudioTestSupport.h"

#include "audio/CComAudioStreamWrapper.h"
#include "audio/CComConstFormatAudioStreamWrapper.h"

#include <gtest/gtest.h>

using namespace orbx;
using audiotest::callThis;
using audiotest::FakePluginStream;

namespace {

bool __cdecl recordProgress(void* context, float fraction)
{
    auto* seen = static_cast<std::vector<float>*>(context);
    seen->push_back(fraction);
    return seen->size() < 2;
}

// Each case runs over both wrappers.
class PluginStreamWrappers : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        plugin.constFormat = GetParam();
        if (GetParam()) {
            auto* w = new CComConstFormatAudioStreamWrapper(&plugin, &plugin);
            stream = static_cast<IConstFormatSoundStream*>(w);
        } else {
            stream = new CComAudioStreamWrapper(&plugin);
        }
    }
    void TearDown() override
    {
        EXPECT_EQ(stream->Release(), 0);
        EXPECT_EQ(plugin.count, 1u) << "the wrapper lets go of the plug-in's references";
    }

    FakePluginStream plugin;
    ISoundStream* stream = nullptr;
};

TEST_P(PluginStreamWrappers, ConvertsBitsToBytesTruncated)
{
    struct Case {
        AudioStreamFormat plugin;
        SoundFormat expected;
    } cases[] = {
        {{2, 16, 44100}, {2, 2, 44100}},
        {{1, 12, 8000}, {1, 1, 8000}},
        {{2, 24, 48000}, {2, 3, 48000}},
        {{1, 7, 11025}, {1, 0, 11025}},
    };
    for (const Case& c : cases) {
        plugin.format = c.plugin;
        std::uint8_t buffer[64];
        std::uint32_t bytes = 0;
        SoundFormat read{9, 9, 9}, skipped{9, 9, 9};
        EXPECT_TRUE(stream->Read(buffer, sizeof buffer, &bytes, &read));
        EXPECT_EQ(read, c.expected);
        EXPECT_EQ(plugin.lastBuffer, buffer) << "the caller's buffer goes to the plug-in";
        EXPECT_EQ(plugin.lastSize, sizeof buffer);
        EXPECT_EQ(bytes, sizeof buffer);
        EXPECT_TRUE(stream->Skip(&bytes, &skipped));
        EXPECT_EQ(skipped, c.expected);
        EXPECT_TRUE(stream->Read(buffer, sizeof buffer, &bytes, nullptr)) << "the format pointer may be null";
    }
}

TEST_P(PluginStreamWrappers, FormatRecordsStartZeroed)
{
    plugin.failSilently(3);
    plugin.failSilently(4);
    std::uint32_t bytes = 0;
    SoundFormat f{9, 9, 9};
    std::uint8_t buffer[16];
    EXPECT_FALSE(stream->Read(buffer, sizeof buffer, &bytes, &f));
    EXPECT_EQ(f, SoundFormat{});
    f = {9, 9, 9};
    EXPECT_FALSE(stream->Skip(&bytes, &f));
    EXPECT_EQ(f, SoundFormat{});
}

TEST_P(PluginStreamWrappers, UnwrittenAnswersReadAsEndedFailedAndEmpty)
{
    for (int slot : {6, 7, 10, 11, 12})
        plugin.failSilently(slot);
    EXPECT_TRUE(stream->IsEnd());
    EXPECT_TRUE(stream->HasFailed());
    EXPECT_EQ(stream->GetSize(), 0u);
    EXPECT_EQ(stream->GetDurationMs(), 0u);
    EXPECT_EQ(stream->GetPassCount(), 0u);
}

TEST_P(PluginStreamWrappers, WrittenAnswersCountWhateverTheStatus)
{
    for (int slot : {6, 7, 10, 11, 12})
        plugin.status[slot] = kPluginFail;
    plugin.size = 12345;
    plugin.durationMs = 70;
    plugin.passCount = 2;
    plugin.atEnd = 0;
    plugin.hasFailed = 0;
    EXPECT_EQ(stream->GetSize(), 12345u);
    EXPECT_EQ(stream->GetDurationMs(), 70u);
    EXPECT_EQ(stream->GetPassCount(), 2u);
    EXPECT_FALSE(stream->IsEnd());
    EXPECT_FALSE(stream->HasFailed());
    plugin.atEnd = 2;  // only 1 means yes
    EXPECT_FALSE(stream->IsEnd());
    plugin.atEnd = 1;
    plugin.hasFailed = 1;
    EXPECT_TRUE(stream->IsEnd());
    EXPECT_TRUE(stream->HasFailed());
}

TEST_P(PluginStreamWrappers, StatusesBecomeBooleans)
{
    struct Case {
        PluginStatus status;
        bool expected;
    } cases[] = {{0, true}, {1, true}, {-1, false}, {kPluginFail, false}};
    for (const Case& c : cases) {
        for (int slot : {3, 4, 5, 8, 9, 13})
            plugin.status[slot] = c.status;
        std::uint8_t buffer[8];
        std::uint32_t bytes = 0;
        EXPECT_EQ(stream->Read(buffer, sizeof buffer, &bytes, nullptr), c.expected);
        EXPECT_EQ(stream->Skip(&bytes, nullptr), c.expected);
        EXPECT_EQ(stream->Rewind(), c.expected);
        EXPECT_EQ(stream->Prepare(nullptr, nullptr), c.expected);
        EXPECT_EQ(stream->RunPass(1, nullptr, nullptr), c.expected);
        EXPECT_EQ(stream->IsValid(), c.expected);
    }
}

TEST_P(PluginStreamWrappers, PrepareAndRunPassHandAProgressObjectForTheCallOnly)
{
    std::vector<float> seen;
    EXPECT_TRUE(stream->Prepare(&seen, &recordProgress));
    EXPECT_EQ(plugin.progressQuery, kPluginOk);
    EXPECT_EQ(plugin.progressCountDuringCall, 1u);
    EXPECT_EQ(plugin.progressGoOn, 1u);
    EXPECT_TRUE(stream->RunPass(3, &seen, &recordProgress));
    EXPECT_EQ(plugin.lastPass, 3u);
    EXPECT_EQ(plugin.progressGoOn, 0u) << "the callback's false reaches the plug-in";
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 0.5f}));
}

TEST_P(PluginStreamWrappers, AnswersItsNumbersWithAReference)
{
    std::vector<std::int32_t> answered = {0, 10000};
    if (GetParam())
        answered.push_back(10004);
    for (std::int32_t n : answered) {
        void* out = nullptr;
        ASSERT_TRUE(stream->QueryInterface(n, &out)) << n;
        EXPECT_EQ(out, stream) << n;
        EXPECT_EQ(stream->Release(), 1) << n;
    }
    for (std::int32_t n : {1, 10001, 10003, GetParam() ? 12 : 10004}) {
        void* out = &out;
        EXPECT_FALSE(stream->QueryInterface(n, &out)) << n;
        EXPECT_EQ(out, nullptr) << n;
    }
    EXPECT_EQ(stream->AddRef(), 2);
    EXPECT_EQ(stream->Release(), 1);
}

TEST_P(PluginStreamWrappers, SlotsByIndex)
{
    plugin.format = {1, 8, 22050};
    plugin.size = 900;
    plugin.durationMs = 41;
    plugin.passCount = 1;
    plugin.hasFailed = 1;
    std::uint8_t buffer[32];
    std::uint32_t bytes = 0;
    SoundFormat f{};
    EXPECT_TRUE(callThis<bool>(stream, 3, static_cast<void*>(buffer), std::uint32_t(16), &bytes, &f));
    EXPECT_EQ(bytes, 16u);
    EXPECT_EQ(f, (SoundFormat{1, 1, 22050}));
    EXPECT_TRUE(callThis<bool>(stream, 4, &bytes, &f));
    EXPECT_TRUE(callThis<bool>(stream, 5));
    EXPECT_EQ(callThis<std::uint64_t>(stream, 6), 41u);
    EXPECT_EQ(callThis<std::uint64_t>(stream, 7), 900u);
    EXPECT_TRUE(callThis<bool>(stream, 8, static_cast<void*>(nullptr), SoundProgressCallback(nullptr)));
    EXPECT_TRUE(callThis<bool>(stream, 9, std::uint32_t(0), static_cast<void*>(nullptr), SoundProgressCallback(nullptr)));
    EXPECT_EQ(callThis<std::uint32_t>(stream, 10), 1u);
    EXPECT_FALSE(callThis<bool>(stream, 11));
    EXPECT_TRUE(callThis<bool>(stream, 12));
    EXPECT_TRUE(callThis<bool>(stream, 13));
    EXPECT_EQ(plugin.calls, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    if (GetParam()) {
        SoundFormat result{9, 9, 9};
        EXPECT_EQ(callThis<SoundFormat*>(stream, 14, &result), &result);
        EXPECT_EQ(result, (SoundFormat{1, 1, 22050}));
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndConstFormat, PluginStreamWrappers, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ConstFormat" : "Plain"; });

TEST(ConstFormatStreamWrapper, GetFormatZeroesWhatThePluginLeavesUnwritten)
{
    FakePluginStream plugin;
    plugin.failSilently(14);
    auto* w = new CComConstFormatAudioStreamWrapper(&plugin, &plugin);
    IConstFormatSoundStream* stream = w;
    EXPECT_EQ(stream->format(), SoundFormat{});
    plugin.silent[14] = false;  // a failing status with a written record still counts
    plugin.format = {2, 16, 44100};
    EXPECT_EQ(stream->format(), kCDAudioFormat);
    EXPECT_EQ(plugin.count, 3u);
    stream->Release();
    EXPECT_EQ(plugin.count, 1u);
}

} // namespace
