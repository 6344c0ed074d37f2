// The conversion to CD audio: its filter slots, the pass-through of CD audio, width
// reduction, channel duplication and linear resampling chunk by chunk, refused formats, and
// the length it works out before the first read (from a constant-format source, by
// measuring, or estimated from the duration).
#include "AudioTestSupport.h"
#include "FakeSoundStream.h"

#include "audio/CConvert2CDA_Filter_Impl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace orbx;
using audiotest::FakeSoundStream;
using audiotest::Piece;
using audiotest::asSamples16;
using audiotest::samples16;

namespace {

constexpr SoundFormat kMono22050{1, 2, 22050};

IConstFormatSoundStream* convert(ISoundStream* source, bool strict = false)
{
    auto* filter = new CConvert2CDA_Filter_Impl(strict);
    IConstFormatSoundStream* stream = filter->CreateConstFormatStream(source);
    filter->Release();
    return stream;
}

// Everything the stream delivers with buffers of bufferBytes, in order.
std::vector<std::uint8_t> readAll(ISoundStream* stream, std::uint32_t bufferBytes = 1 << 16)
{
    std::vector<std::uint8_t> all, buffer(bufferBytes);
    for (int guard = 0; guard < 100000 && !stream->IsEnd(); ++guard) {
        std::uint32_t n = 0;
        SoundFormat f{};
        if (!stream->Read(buffer.data(), bufferBytes, &n, &f))
            break;
        EXPECT_EQ(f, kCDAudioFormat);
        all.insert(all.end(), buffer.begin(), buffer.begin() + n);
    }
    return all;
}

TEST(Convert2CDA, FilterSlotsNamesAndQueries)
{
    for (bool strict : {false, true}) {
        auto* filter = new CConvert2CDA_Filter_Impl(strict);
        EXPECT_STREQ(audiotest::callThis<const char*>(filter, 7), strict ? "STRICTCONVERT2CDA" : "CONVERT2CDA");
        void* out = nullptr;
        EXPECT_TRUE(filter->QueryInterface(iid::Filter, &out));
        filter->Release();
        EXPECT_FALSE(filter->QueryInterface(iid::ConstFormatSoundStream, &out));

        FakeSoundStream source;
        source.pieces = {{kMono22050, samples16({1, 2})}};
        for (int slot = 3; slot <= 6; ++slot) {
            auto* stream = audiotest::callThis<IConstFormatSoundStream*>(filter, slot, static_cast<void*>(&source));
            ASSERT_NE(stream, nullptr) << slot;
            EXPECT_EQ(stream->format(), kCDAudioFormat);
            for (std::int32_t n : {0, 10000, 10004}) {
                ASSERT_TRUE(stream->QueryInterface(n, &out)) << n;
                EXPECT_EQ(out, stream);
                stream->Release();
            }
            EXPECT_FALSE(stream->QueryInterface(10001, &out));
            EXPECT_EQ(source.count, 2) << "the stream holds the source";
            audiotest::callThis<void>(stream, 15, std::uint32_t(1));
            EXPECT_EQ(source.count, 1) << "slot 15 is the destructor";
        }
        audiotest::callThis<void>(filter, 8, std::uint32_t(1));
    }
}

TEST(Convert2CDA, CDAudioPassesStraightThroughTheCallersBuffer)
{
    FakeSoundStream source;
    std::vector<std::uint8_t> a = samples16({1, -2, 3, -4, 5, -6}), b = samples16({7, 8});
    source.pieces = {{kCDAudioFormat, a}, {kCDAudioFormat, b}};
    IConstFormatSoundStream* stream = convert(&source);
    ASSERT_EQ(source.rewinds, 1) << "the format is peeked and the source rewound";
    std::uint8_t buffer[64];
    std::uint32_t n = 0;
    SoundFormat f{};
    ASSERT_TRUE(stream->Read(buffer, 10, &n, &f));
    EXPECT_EQ(source.readBuffers.back(), buffer) << "no copy on the way";
    EXPECT_EQ(source.readSizes.back(), 10u) << "the caller's size goes to the source";
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + n), std::vector<std::uint8_t>(a.begin(), a.begin() + 10));
    EXPECT_EQ(f, kCDAudioFormat);
    std::vector<std::uint8_t> rest(a.begin() + 10, a.end());
    rest.insert(rest.end(), b.begin(), b.end());
    EXPECT_EQ(readAll(stream), rest);
    stream->Release();
}

// A 44,100 Hz source of another shape is converted at equal rates and shows its format
// nowhere; the pass-through alone writes the source's.
TEST(Convert2CDA, WidthsAreReducedAndMonoDuplicated)
{
    struct Case {
        const char* name;
        SoundFormat format;
        std::vector<std::uint8_t> bytes;
        std::vector<std::int16_t> expected;
    } cases[] = {
        {"8-bit mono", {1, 1, 44100}, {0x80, 0xFF, 0x00}, {0, 0, 32512, 32512, -32768, -32768}},
        {"8-bit stereo", {2, 1, 44100}, {0x81, 0x7F}, {256, -256}},
        {"24-bit mono keeps the upper two bytes", {1, 3, 44100}, {0x99, 0x34, 0x12, 0x01, 0xFF, 0x80},
         {0x1234, 0x1234, -32513, -32513}},
        {"32-bit stereo keeps the upper two bytes", {2, 4, 44100}, {0xAA, 0xBB, 0x78, 0x56, 0x00, 0x00, 0x00, 0x80},
         {0x5678, -32768}},
        {"16-bit mono", {1, 2, 44100}, samples16({-7, 300}), {-7, -7, 300, 300}},
        // Another width is read as 16-bit frames, as many as the chunk has frames of its own.
        {"5 bytes a sample", {1, 5, 44100}, {1, 0, 2, 0, 9, 9, 9, 9, 9, 9}, {1, 1, 2, 2}},
        // Two channels of 2^31 + 1 bytes: a frame larger than 32 bits count, and than the chunk.
        {"a frame past 32 bits", {2, 0x80000001u, 44100}, std::vector<std::uint8_t>(16, 7), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSoundStream source;
        source.pieces = {{c.format, c.bytes}};
        IConstFormatSoundStream* stream = convert(&source);
        EXPECT_EQ(asSamples16(readAll(stream)), c.expected);
        stream->Release();
    }
}

TEST(Convert2CDA, ResamplesLinearlyChunkByChunk)
{
    struct Case {
        const char* name;
        SoundFormat format;
        std::vector<std::vector<std::int16_t>> chunks;
        std::vector<std::int16_t> expected;   // left channel; mono sources give it on both
    } cases[] = {
        // Step 32768: the last source frame is held, not interpolated.
        {"22,050 Hz, two frames", kMono22050, {{1000, 3000}}, {1000, 2000, 3000, 3000}},
        // Step 49152 (0.75): the fraction carries into the second chunk, whose first frame
        // is not mixed with the first chunk's last.
        {"33,075 Hz, two chunks", {1, 2, 33075}, {{0, 4000, 8000, 12000}, {20000, 24000}},
         {0, 3000, 6000, 9000, 12000, 12000, 22000, 24000}},
        // Step 148: 443 output frames before the position passes the one frame.
        {"100 Hz, the lowest rate", {1, 2, 100}, {{0}}, std::vector<std::int16_t>(443, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSoundStream source;
        for (const auto& chunk : c.chunks) {
            std::vector<std::uint8_t> bytes(chunk.size() * 2);
            std::memcpy(bytes.data(), chunk.data(), bytes.size());
            source.pieces.push_back({c.format, bytes});
        }
        IConstFormatSoundStream* stream = convert(&source);
        std::vector<std::int16_t> out = asSamples16(readAll(stream));
        std::vector<std::int16_t> left, right;
        for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
            left.push_back(out[i]);
            right.push_back(out[i + 1]);
        }
        EXPECT_EQ(left, c.expected);
        EXPECT_EQ(right, c.expected);
        stream->Release();
    }

    FakeSoundStream stereo;
    stereo.pieces = {{{2, 2, 22050}, samples16({100, -100, 300, -300})}};
    IConstFormatSoundStream* stream = convert(&stereo);
    EXPECT_EQ(asSamples16(readAll(stream)), (std::vector<std::int16_t>{100, -100, 200, -200, 300, -300, 300, -300}));
    stream->Release();
}

TEST(Convert2CDA, SmallBuffersTakeWholeFramesAndContinueTheChunk)
{
    FakeSoundStream source;
    source.pieces = {{kMono22050, samples16({1000, 3000})}};
    IConstFormatSoundStream* stream = convert(&source);
    std::uint8_t buffer[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    std::uint32_t n = 0;
    ASSERT_TRUE(stream->Read(buffer, 6, &n, nullptr));
    EXPECT_EQ(n, 4u) << "one frame; the stray two bytes stay unused";
    EXPECT_EQ(buffer[4], 0xEE);
    EXPECT_FALSE(stream->IsEnd()) << "the chunk is pending although the source is at its end";
    EXPECT_EQ(asSamples16(readAll(stream, 4)), (std::vector<std::int16_t>{2000, 2000, 3000, 3000, 3000, 3000}));
    EXPECT_TRUE(stream->IsEnd());
    stream->Release();

    // A partial frame at the end of a chunk is dropped.
    FakeSoundStream odd;
    odd.pieces = {{{1, 2, 44100}, {1, 0, 2}}, {{1, 1, 44100}, {0x90}}};
    stream = convert(&odd);
    EXPECT_EQ(asSamples16(readAll(stream)), (std::vector<std::int16_t>{1, 1, 4096, 4096}));
    stream->Release();
}

TEST(Convert2CDA, RefusedFormatsAndFailingSourcesFailTheStream)
{
    struct Case {
        const char* name;
        SoundFormat format;
    } cases[] = {
        {"48,000 Hz", {2, 2, 48000}}, {"99 Hz", {1, 2, 99}}, {"three channels", {3, 2, 22050}},
        {"no channels", {0, 2, 22050}}, {"no width", {2, 0, 22050}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Refused in the first chunk, the one peeked at: failed from the start, so that no
        // chain takes the stream.
        FakeSoundStream source;
        source.pieces = {{c.format, std::vector<std::uint8_t>(24, 1)}};
        IConstFormatSoundStream* stream = convert(&source);
        EXPECT_TRUE(stream->HasFailed());
        std::uint8_t buffer[64];
        std::uint32_t n = 99;
        EXPECT_FALSE(stream->Read(buffer, sizeof buffer, &n, nullptr));
        EXPECT_EQ(n, 0u);
        stream->Release();

        // Refused in a later chunk: the read of that chunk fails.
        FakeSoundStream later;
        later.pieces = {{kMono22050, samples16({1, 2})}, {c.format, std::vector<std::uint8_t>(24, 1)}};
        stream = convert(&later);
        EXPECT_FALSE(stream->HasFailed());
        ASSERT_TRUE(stream->Read(buffer, sizeof buffer, &n, nullptr));
        n = 99;
        EXPECT_FALSE(stream->Read(buffer, sizeof buffer, &n, nullptr));
        EXPECT_EQ(n, 0u);
        EXPECT_TRUE(stream->HasFailed());
        stream->Release();
    }

    FakeSoundStream source;
    source.pieces = {{kMono22050, samples16({1, 2})}, {kMono22050, samples16({3, 4})}};
    source.failReadAt = 2;
    IConstFormatSoundStream* stream = convert(&source);
    std::uint8_t buffer[64];
    std::uint32_t n = 0;
    ASSERT_TRUE(stream->Read(buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(n, 16u);
    n = 99;
    EXPECT_FALSE(stream->Read(buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(stream->HasFailed());
    stream->Release();

    FakeSoundStream broken;
    broken.failed = true;
    broken.failSkipAt = 1;
    stream = convert(&broken);
    broken.failed = false;
    EXPECT_TRUE(stream->HasFailed()) << "a source that had failed at construction fails the stream for good";
    stream->Release();
}

TEST(Convert2CDA, ChunkBufferFollowsThePeekedFormat)
{
    FakeSoundStream u8;
    u8.pieces = {{{1, 1, 11025}, {0x80}}};
    IConstFormatSoundStream* stream = convert(&u8);
    EXPECT_EQ(u8.skips, 1);
    EXPECT_EQ(u8.rewinds, 1);
    readAll(stream);
    EXPECT_EQ(u8.readSizes.at(0), 8192u) << "8,192 frames of one byte";
    stream->Release();

    FakeSoundStream unpeekable;
    unpeekable.pieces = {{{2, 3, 32000}, std::vector<std::uint8_t>(12, 0)}};
    unpeekable.failSkipAt = 1;
    unpeekable.failsStick = false;
    stream = convert(&unpeekable);
    EXPECT_EQ(unpeekable.rewinds, 0) << "nothing to rewind after a failed peek";
    readAll(stream);
    EXPECT_EQ(unpeekable.readSizes.at(0), 32768u) << "8,192 CD frames";
    stream->Release();
}

TEST(Convert2CDA, TheFirstBufferedReadToTheEndFixesTheLength)
{
    FakeSoundStream source;
    source.pieces = {{kMono22050, samples16({1, 2, 3})}, {kMono22050, samples16({4, 5})}};
    IConstFormatSoundStream* stream = convert(&source);
    EXPECT_EQ(stream->GetSize(), 0u);
    std::vector<std::uint8_t> all = readAll(stream);
    EXPECT_EQ(all.size(), 40u);
    EXPECT_EQ(stream->GetSize(), 40u);

    ASSERT_TRUE(stream->Rewind());
    EXPECT_EQ(stream->GetSize(), 40u) << "Rewind keeps the length";
    std::uint8_t buffer[8];
    std::uint32_t n = 0;
    ASSERT_TRUE(stream->Read(buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(n, 8u);
    SoundFormat f{};
    ASSERT_TRUE(stream->Skip(&n, &f));
    EXPECT_EQ(n, 32u) << "the whole rest at once";
    EXPECT_EQ(f, kCDAudioFormat);
    ASSERT_TRUE(stream->Skip(&n, &f));
    EXPECT_EQ(n, 0u);
    stream->Release();
}

struct ProgressLog {
    std::vector<float> values;
    int answerFalseAt = 0;
};

bool __cdecl logProgress(void* context, float fraction)
{
    auto* log = static_cast<ProgressLog*>(context);
    log->values.push_back(fraction);
    return static_cast<int>(log->values.size()) != log->answerFalseAt;
}

TEST(Convert2CDA, PrepareTakesAConstFormatSourcesExactLength)
{
    struct Case {
        const char* name;
        SoundFormat format;
        std::uint64_t size;
        bool ok;
        std::uint64_t expected;
    } cases[] = {
        {"mono 16-bit 22,050 Hz", kMono22050, 88200, true, 352800},
        {"lowered to whole frames", {1, 1, 8000}, 8001, true, 176420},
        {"no channels", {0, 2, 44100}, 1000, false, 0},
        {"no rate", {2, 2, 0}, 1000, false, 0},
        // A size the plug-in names whose CD audio would need more than 64 bits.
        {"past 64 bits", {1, 1, 11025}, std::uint64_t{1} << 61, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSoundStream source;
        source.constFormat = true;
        source.format = c.format;
        source.size = c.size;
        IConstFormatSoundStream* stream = convert(&source);
        EXPECT_EQ(stream->Prepare(nullptr, nullptr), c.ok);
        EXPECT_EQ(source.prepares, 1);
        EXPECT_EQ(stream->GetSize(), c.expected);
        stream->Release();
    }
}

TEST(Convert2CDA, PrepareMeasuresByCountingWhatReadsWouldGive)
{
    struct Case {
        SoundFormat format;
        std::uint32_t chunkBytes;
        int chunks;
    } cases[] = {
        {{1, 2, 22050}, 2000, 3}, {{2, 1, 11025}, 1001, 4}, {{1, 3, 32000}, 3000, 3},
        {{2, 4, 33075}, 808, 5}, {{2, 2, 8000}, 4000, 2}, {{1, 2, 44100}, 1002, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.samplesPerSecond);
        FakeSoundStream source;
        for (int i = 0; i < c.chunks; ++i) {
            std::vector<std::uint8_t> bytes(c.chunkBytes);
            for (std::uint32_t j = 0; j < c.chunkBytes; ++j)
                bytes[j] = std::uint8_t(j * 7 + i);
            source.pieces.push_back({c.format, bytes});
        }
        source.constFormat = true;   // but its Prepare fails: the stream measures instead
        source.prepareAnswer = false;
        source.durationMs = 500;
        IConstFormatSoundStream* stream = convert(&source);
        ProgressLog log;
        ASSERT_TRUE(stream->Prepare(&log, logProgress));
        EXPECT_EQ(static_cast<int>(log.values.size()), c.chunks);
        EXPECT_EQ(log.values.front(), 0.0f);
        for (std::size_t i = 1; i < log.values.size(); ++i)
            EXPECT_GT(log.values[i], log.values[i - 1]);
        std::uint64_t measured = stream->GetSize();
        EXPECT_GT(measured, 0u);
        EXPECT_EQ(source.next, 0u) << "rewound after measuring";
        EXPECT_EQ(readAll(stream).size(), measured) << "the reads give what was counted";
        stream->Release();
    }
}

TEST(Convert2CDA, PrepareReportsMillisecondsOverTheDuration)
{
    FakeSoundStream source;
    // 4,410 CD frames per chunk: 100 ms each.
    for (int i = 0; i < 3; ++i)
        source.pieces.push_back({{1, 2, 44100}, std::vector<std::uint8_t>(8820, 0)});
    source.durationMs = 400;
    IConstFormatSoundStream* stream = convert(&source);
    ProgressLog log;
    ASSERT_TRUE(stream->Prepare(&log, logProgress));
    EXPECT_EQ(log.values, (std::vector<float>{0.0f, 0.25f, 0.5f}));
    EXPECT_EQ(stream->GetSize(), 3u * 17640);
    EXPECT_TRUE(stream->Prepare(&log, logProgress)) << "a known length is not measured again";
    EXPECT_EQ(log.values.size(), 3u);
    stream->Release();

    // A duration of 0 gives no finite fraction: the callback gets 0.
    FakeSoundStream instant;
    instant.pieces = source.pieces;
    instant.durationMs = 0;
    stream = convert(&instant);
    log = {};
    ASSERT_TRUE(stream->Prepare(&log, logProgress));
    EXPECT_EQ(log.values, (std::vector<float>{0.0f, 0.0f, 0.0f}));
    stream->Release();
}

TEST(Convert2CDA, ACallbackAnsweringFalseFailsPrepareRewound)
{
    FakeSoundStream source;
    for (int i = 0; i < 4; ++i)
        source.pieces.push_back({kMono22050, samples16({std::int16_t(i), 1})});
    IConstFormatSoundStream* stream = convert(&source);
    ProgressLog log;
    log.answerFalseAt = 2;
    EXPECT_FALSE(stream->Prepare(&log, logProgress));
    EXPECT_EQ(log.values.size(), 2u);
    EXPECT_EQ(source.next, 0u);
    EXPECT_EQ(stream->GetSize(), 0u);
    EXPECT_EQ(asSamples16(readAll(stream)).at(0), 0) << "reading starts at the first chunk";
    stream->Release();
}

TEST(Convert2CDA, AFailingSkipIsEstimatedOrStrictlyRefused)
{
    struct Case {
        bool strict;
        std::uint64_t durationMs;
        bool ok;
        std::uint64_t expected;
    } cases[] = {
        {false, 2500, true, 441000},
        {false, 1003, true, 176928},   // 176,929.2 lowered to a whole frame
        {true, 2500, false, 0},
        {false, std::numeric_limits<std::uint64_t>::max(), false, 0},  // past 64 bits of CD audio
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.durationMs);
        FakeSoundStream source;
        source.pieces = {{kMono22050, samples16({1, 2})}, {kMono22050, samples16({3, 4})}};
        source.durationMs = c.durationMs;
        source.failSkipAt = 3;   // the peek is the first skip
        IConstFormatSoundStream* stream = convert(&source, c.strict);
        EXPECT_EQ(stream->Prepare(nullptr, nullptr), c.ok);
        EXPECT_EQ(stream->GetSize(), c.expected);
        EXPECT_EQ(source.next, 0u) << "rewound either way";
        stream->Release();
    }
}

} // namespace
