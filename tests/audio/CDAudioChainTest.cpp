// The CD-audio chain over the process's plug-in manager with the real plug-ins: orbxWAV.dll
// and tonekit.dll beside the test program, and orbxTestAdf.dll, whose source factory opens
// "track3s" names (three seconds of counting samples, failing after one with "failat1s").
#include "AudioTestSupport.h"
#include "PluginManTestSupport.h"
#include "TonekitTestSupport.h"

#include "audio/CDAudioStream.h"
#include "audio/CPluginCallback2Feedback.h"
#include "audio/CPluginMan.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace orbx;
using audiotest::programFolder;

namespace {

constexpr std::uint32_t kBlock = 2352;
constexpr std::uint32_t kSecond = 176400;

class CDAudioChain : public audiotest::AudioManagerTest {
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        // The process's manager keeps what an earlier test registered: each call adds only
        // what is new.
        CPluginMan::instance().LoadDefaultPlugins(text(programFolder()).get());
        CPluginMan::instance().LoadPlugin(text(programFolder() + "test_modules\\orbxTestAdf.dll").get());
    }
    void TearDown() override
    {
        for (const std::string& file : files_)
            DeleteFileA(file.c_str());
        AudioManagerTest::TearDown();
    }

    // A WAV file of the samples, as a file URL.
    Ref<IString> wavSource(const char* name, const std::vector<std::int16_t>& samples)
    {
        char folder[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, folder);
        std::string path = std::string(folder) + "orbx_chain_" + std::to_string(GetCurrentProcessId()) + "_" + name;
        audiotest::writeCdWav(path, samples);
        files_.push_back(path);
        return text(audiotest::fileUrl(path));
    }

    static std::vector<std::uint8_t> readAll(IReadStream* stream)
    {
        std::vector<std::uint8_t> all(std::size_t(stream->GetSize()) + 4096);
        std::size_t at = 0;
        while (std::uint32_t n = stream->Read(all.data() + at, 65536)) {
            at += n;
            if (at + 65536 > all.size())
                all.resize(at + 65536);
        }
        all.resize(at);
        return all;
    }

    static std::vector<std::uint8_t> readBlocks(IBlockReadStream* stream)
    {
        std::vector<std::uint8_t> all(std::size_t(stream->GetSizeInBytes()));
        std::uint64_t at = 0;
        while (at < all.size()) {
            std::uint64_t n = stream->Read(all.data() + at, 16);
            if (n == 0)
                break;
            at += n;
        }
        all.resize(std::size_t(at));
        return all;
    }

    static std::vector<std::uint8_t> bytesOf(const std::vector<std::int16_t>& samples)
    {
        std::vector<std::uint8_t> bytes(samples.size() * 2);
        std::memcpy(bytes.data(), samples.data(), bytes.size());
        return bytes;
    }

private:
    std::vector<std::string> files_;
};

// The samples of the test factory's track: k modulo 65,536.
std::vector<std::uint8_t> countingBytes(std::size_t bytes)
{
    std::vector<std::uint8_t> out(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = std::uint8_t(((i / 2) & 0xFFFF) >> ((i & 1) * 8));
    return out;
}

} // namespace

TEST_F(CDAudioChain, BlocksOfASourceArePaddedToWholeBlocksAndAtLeast300)
{
    struct Case {
        const char* name;
        std::size_t frames;
        std::uint64_t blocks;
    } cases[] = {
        {"one second", 44100, 300},
        {"empty", 0, 300},
        {"just over 300 blocks", 300 * kBlock / 4 + 1, 301},
        {"five seconds", 5 * 44100, 5 * 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int16_t> samples = audiotest::stereoSine(12000, c.frames);
        Ref<IBlockReadStream> blocks = Ref<IBlockReadStream>::adopt(
            CreateCDAudioBlockStream(wavSource("blocks.wav", samples).get(), 0, CDAudioStreamOptions{}, kBlock, nullptr));
        ASSERT_TRUE(blocks);
        EXPECT_EQ(blocks->GetBlockSize(), kBlock);
        EXPECT_EQ(blocks->GetBlockCount(), c.blocks);
        std::vector<std::uint8_t> expected = bytesOf(samples);
        expected.resize(std::size_t(c.blocks) * kBlock, 0);
        EXPECT_EQ(readBlocks(blocks.get()) == expected, true);
    }
}

TEST_F(CDAudioChain, PaddingOfAnyByteStream)
{
    struct Case {
        std::uint32_t bytes;
        std::uint64_t blocks;
    } cases[] = {{0, 300}, {300 * kBlock, 300}, {300 * kBlock + 1, 301}, {301 * kBlock - 1, 301}, {17, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::vector<std::uint8_t> data(c.bytes);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = std::uint8_t(i % 251 + 1);
        Ref<IReadStream> source = Ref<IReadStream>::adopt(manager->CreateBufferReadStream(data.data(), c.bytes, nullptr));
        Ref<IBlockReadStream> blocks = Ref<IBlockReadStream>::adopt(CDAudioBlocksOf(source.get(), kBlock, nullptr));
        ASSERT_TRUE(blocks);
        EXPECT_EQ(blocks->GetBlockCount(), c.blocks);
        std::vector<std::uint8_t> expected = data;
        expected.resize(std::size_t(c.blocks) * kBlock, 0);
        EXPECT_EQ(readBlocks(blocks.get()) == expected, true);
    }
}

TEST_F(CDAudioChain, ASizeThatPaddingCarriesPast64BitsGivesNoBlocks)
{
    Ref<IReadStream> source = Ref<IReadStream>::adopt(manager->CreateNullStream(~std::uint64_t{0} - 100, nullptr));
    ASSERT_TRUE(source);
    EXPECT_EQ(CDAudioBlocksOf(source.get(), kBlock, nullptr), nullptr);
}

TEST_F(CDAudioChain, AReadErrorContinuesWithSilenceOrFails)
{
    audiotest::RecordingStatusDevice device;
    Ref<IReadStream> stream = Ref<IReadStream>::adopt(
        CreateCDAudioReadStream(text("x-test:track3s.failat1s").get(), 0, CDAudioStreamOptions{}, &device));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->GetSize(), 3u * kSecond);
    std::vector<std::uint8_t> all = readAll(stream.get());
    ASSERT_EQ(all.size(), 3u * kSecond);
    // The track up to the read that met the failure, then zeros: a failed read is replaced
    // whole by the backup's bytes.
    std::vector<std::uint8_t> track = countingBytes(kSecond);
    std::size_t good = std::size_t(std::mismatch(track.begin(), track.end(), all.begin()).first - track.begin());
    EXPECT_GE(good, kSecond - 65536u);
    EXPECT_TRUE(std::all_of(all.begin() + good, all.end(), [](std::uint8_t b) { return b == 0; }));
    int activated = 0;
    for (std::int32_t id : device.messages)
        activated += id == 42;
    EXPECT_EQ(activated, 1);

    Ref<IReadStream> failing = Ref<IReadStream>::adopt(CreateCDAudioReadStream(
        text("x-test:track3s.failat1s").get(), CDAudioStreamFlags::FailOnReadError, CDAudioStreamOptions{}, &device));
    ASSERT_TRUE(failing);
    std::vector<std::uint8_t> some = readAll(failing.get());
    EXPECT_LT(some.size(), 3u * kSecond);
    EXPECT_LE(some.size(), kSecond + 65536u);
}

TEST_F(CDAudioChain, EqualizeAndNormalizeOverTonekit)
{
    std::vector<std::int16_t> samples = audiotest::stereoSine(3000, 2 * 44100);
    Ref<IString> source = wavSource("tone.wav", samples);
    struct Case {
        const char* name;
        std::uint32_t flags;
        std::int32_t preset;  // -2: no data
        double target;
    } cases[] = {
        {"equalised at preset 1", CDAudioStreamFlags::Equalize, 1, 89.0},
        {"equalised without data", CDAudioStreamFlags::Equalize, -2, 89.0},
        {"normalised to 80", CDAudioStreamFlags::Normalize, -2, 80.0},
        {"both", CDAudioStreamFlags::Equalize | CDAudioStreamFlags::Normalize, 1, 89.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDAudioStreamOptions options;
        options.normalizeTarget = c.target;
        if (c.preset != -2)
            options.equalizerData = tavu::P<CEqualizerData>::adopt(new CEqualizerData(tavu::String(""), c.preset));
        Ref<IReadStream> stream = Ref<IReadStream>::adopt(CreateCDAudioReadStream(source.get(), c.flags, options, nullptr));
        ASSERT_TRUE(stream);
        std::vector<std::uint8_t> bytes = readAll(stream.get());
        ASSERT_EQ(bytes.size(), samples.size() * 2);
        std::vector<std::int16_t> out(samples.size());
        std::memcpy(out.data(), bytes.data(), bytes.size());
        if (c.flags & CDAudioStreamFlags::Normalize) {
            // The tonekit normaliser reaches its target whatever the equaliser did before it.
            EXPECT_NEAR(audiotest::dbfs(out), c.target - 100.0, 0.05);
        } else if (c.preset == 1) {
            EXPECT_NEAR(audiotest::dbfs(out) - audiotest::dbfs(samples), -6.02, 0.01);
        } else {
            EXPECT_EQ(out == samples, true);
        }
    }
}

TEST_F(CDAudioChain, FailuresGiveNoStream)
{
    for (const char* source : {"x-test:nothing", "file:///Z:/no/such/file.wav", "file:///Z:/no/such/file.xyz"})
        EXPECT_EQ(CreateCDAudioReadStream(text(source).get(), 0, CDAudioStreamOptions{}, nullptr), nullptr) << source;
    // The normalising pass cannot read the whole track.
    EXPECT_EQ(CreateCDAudioReadStream(text("x-test:track3s.failat1s").get(), CDAudioStreamFlags::Normalize,
                                      CDAudioStreamOptions{}, nullptr),
              nullptr);
    EXPECT_EQ(CreateCDAudioBlockStream(text("x-test:track3s").get(), 0, CDAudioStreamOptions{}, 0, nullptr), nullptr);
}

TEST_F(CDAudioChain, WithoutFiltersTheEncoderFollowsAsAPassOfItsOwn)
{
    // A source of one pass; that pass and the encoder's preparation each report 1.0.
    audiotest::RecordingStatusDevice device;
    Ref<IReadStream> stream = Ref<IReadStream>::adopt(
        CreateCDAudioReadStream(text("x-test:track3s.onepass").get(), 0, CDAudioStreamOptions{}, &device));
    ASSERT_TRUE(stream);

    // The same kind of progress object driven as the chain drives it: the source's passes,
    // then BeginPass(1) before the encoder.
    audiotest::RecordingStatusDevice reference;
    auto* progress = new CPluginCallback2Feedback(6, 1, &reference, 1);
    const SoundProgress* pair = progress->GetCallback();
    progress->BeginPass(1);
    pair->callback(pair->context, 1.0f);
    progress->Step();
    progress->BeginPass(1);
    pair->callback(pair->context, 1.0f);
    progress->Release();
    ASSERT_EQ(reference.progress.size(), 2u);
    EXPECT_EQ(device.progress, reference.progress);
}

TEST_F(CDAudioChain, ProgressOfANormalisedTrackStaysWithinAHundredPercent)
{
    // The source's pass, the normaliser's and then the encoder's preparation, which the
    // source reports through as well: no pass is begun for the last.
    audiotest::RecordingStatusDevice device;
    Ref<IReadStream> stream = Ref<IReadStream>::adopt(CreateCDAudioReadStream(
        text("x-test:track3s.onepass").get(), CDAudioStreamFlags::Normalize, CDAudioStreamOptions{}, &device));
    ASSERT_TRUE(stream);
    ASSERT_FALSE(device.progress.empty());
    for (const auto& report : device.progress)
        EXPECT_TRUE(report.percent >= 0 && report.percent <= 100) << report.percent;
    EXPECT_EQ(device.progress.back().percent, 100);
}
