// orbxWAV.dll loaded as the plug-in manager loads it: its decoder, the WAV files it reads and
// refuses (made byte by byte here), its pieces of at most 8,192 frames, and slot 14 called as
// a caller built by MSVC calls it.
#include "AudioTestSupport.h"

#include "orbx/IConstFormatSoundStream.h"
#include "orbx/IDecoder.h"
#include "orbx/InterfaceNumbers.h"
#include "stream/CBufferReadStream.h"
#include "orbx/IReadStream.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

using namespace orbx;
using audiotest::callThis;

namespace {

// The plug-in library, loaded once for the whole program.
IDecoder* wavDecoder()
{
    static IDecoder* decoder = [] {
        HMODULE dll = LoadLibraryW(L"orbxWAV.dll");
        if (!dll)
            return static_cast<IDecoder*>(nullptr);
        using Create = IDecoder* (*)();
        auto create = reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(dll, "CreateDecoder")));
        return create ? create() : nullptr;
    }();
    return decoder;
}

void put16(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

void put32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

void putTag(std::vector<std::uint8_t>& b, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(tag[i]));
}

void putChunk(std::vector<std::uint8_t>& b, const char* tag, const std::vector<std::uint8_t>& body)
{
    putTag(b, tag);
    put32(b, std::uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1)
        b.push_back(0);
}

constexpr std::uint8_t kPcmGuid[16] = {0x01, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
constexpr std::uint8_t kFloatGuid[16] = {0x03, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};

struct WavSpec {
    std::uint16_t tag = 1;
    std::uint16_t channels = 2;
    std::uint16_t bits = 16;
    std::uint32_t rate = 44100;
    std::uint32_t frames = 100;
    const std::uint8_t* subFormat = kPcmGuid;  // WAVE_FORMAT_EXTENSIBLE only
    bool chunkBefore = false;                  // an odd-sized "LIST" before "fmt "
    bool chunkAfter = false;                   // a "junk" chunk after "data"
    bool dataFirst = false;
    std::int32_t blockAlignDelta = 0;
    std::uint32_t declaredExtra = 0;           // "data" claims this many bytes more than follow
};

std::vector<std::uint8_t> samples(std::size_t n)
{
    std::vector<std::uint8_t> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = std::uint8_t(i * 7 + i / 251);
    return s;
}

std::vector<std::uint8_t> makeWav(const WavSpec& w, std::vector<std::uint8_t>* dataOut = nullptr)
{
    std::vector<std::uint8_t> fmt;
    put16(fmt, w.tag);
    put16(fmt, w.channels);
    put32(fmt, w.rate);
    std::uint32_t align = w.channels * (w.bits / 8) + w.blockAlignDelta;
    put32(fmt, w.rate * align);
    put16(fmt, align);
    put16(fmt, w.bits);
    if (w.tag == 0xFFFE) {
        put16(fmt, 22);
        put16(fmt, w.bits);
        put32(fmt, w.channels == 1 ? 4 : 3);
        fmt.insert(fmt.end(), w.subFormat, w.subFormat + 16);
    }
    std::vector<std::uint8_t> data = samples(std::size_t(w.frames) * w.channels * (w.bits / 8));
    if (dataOut)
        *dataOut = data;
    std::vector<std::uint8_t> body;
    putTag(body, "WAVE");
    if (w.chunkBefore)
        putChunk(body, "LIST", std::vector<std::uint8_t>(27, 'x'));
    auto putData = [&] {
        putTag(body, "data");
        put32(body, std::uint32_t(data.size()) + w.declaredExtra);
        body.insert(body.end(), data.begin(), data.end());
    };
    if (w.dataFirst)
        putData();
    putChunk(body, "fmt ", fmt);
    if (!w.dataFirst)
        putData();
    if (w.chunkAfter)
        putChunk(body, "junk", std::vector<std::uint8_t>(10, 0xEE));
    std::vector<std::uint8_t> file;
    putTag(file, "RIFF");
    put32(file, std::uint32_t(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// A stream of the plug-in over bytes that outlive it, as its constant-format side.
class OpenedWav {
public:
    explicit OpenedWav(const std::vector<std::uint8_t>& bytes)
    {
        auto* source = new CBufferReadStream(nullptr, bytes.data(), std::uint32_t(bytes.size()), nullptr);
        ISoundStream* plain = wavDecoder()->CreateStream(source);
        source->Release();
        if (plain) {
            void* out = nullptr;
            if (plain->QueryInterface(iid::ConstFormatSoundStream, &out))
                stream = static_cast<IConstFormatSoundStream*>(out);
            plain->Release();
        }
    }
    ~OpenedWav()
    {
        if (stream)
            stream->Release();
    }
    IConstFormatSoundStream* stream = nullptr;
};

std::vector<std::uint8_t> readAll(ISoundStream* s, std::uint32_t bufferSize, std::vector<std::uint32_t>* pieces = nullptr)
{
    std::vector<std::uint8_t> out, buffer(bufferSize);
    while (!s->IsEnd()) {
        std::uint32_t n = 0;
        if (!s->Read(buffer.data(), bufferSize, &n, nullptr) || n == 0)
            break;
        if (pieces)
            pieces->push_back(n);
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    }
    return out;
}

class WavPlugin : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(wavDecoder(), nullptr) << "orbxWAV.dll or its CreateDecoder missing"; }
};

TEST_F(WavPlugin, DecoderNameAndExtensionBySlot)
{
    IDecoder* d = wavDecoder();
    EXPECT_STREQ(callThis<const char*>(d, 4), "WAV");
    EXPECT_EQ(callThis<std::int32_t>(d, 6), 1);
    EXPECT_STREQ(callThis<const char*>(d, 5, std::int32_t(0)), "wav");
    EXPECT_EQ(callThis<const char*>(d, 5, std::int32_t(1)), nullptr);
    EXPECT_EQ(callThis<ISoundStream*>(d, 3, static_cast<void*>(nullptr)), nullptr);
    void* out = nullptr;
    EXPECT_TRUE(d->QueryInterface(0, &out));
    EXPECT_EQ(out, d);
    d->Release();
}

TEST_F(WavPlugin, ReadsIntegerPcmOfEveryWidth)
{
    struct Case {
        const char* what;
        WavSpec spec;
        SoundFormat format;
    } cases[] = {
        {"16-bit stereo", {.frames = 9000}, {2, 2, 44100}},
        {"8-bit mono", {.channels = 1, .bits = 8, .rate = 22050, .frames = 301}, {1, 1, 22050}},
        {"24-bit stereo extensible", {.tag = 0xFFFE, .bits = 24, .rate = 48000, .frames = 20000}, {2, 3, 48000}},
        {"32-bit mono extensible", {.tag = 0xFFFE, .channels = 1, .bits = 32, .rate = 8000, .frames = 777}, {1, 4, 8000}},
        {"32-bit stereo PCM tag", {.bits = 32, .rate = 96000, .frames = 5}, {2, 4, 96000}},
        {"chunks around the data", {.frames = 1000, .chunkBefore = true, .chunkAfter = true}, {2, 2, 44100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> data;
        std::vector<std::uint8_t> file = makeWav(c.spec, &data);
        OpenedWav wav(file);
        ASSERT_NE(wav.stream, nullptr);
        EXPECT_TRUE(wav.stream->IsValid());
        EXPECT_EQ(wav.stream->format(), c.format);
        EXPECT_EQ(wav.stream->GetSize(), data.size());
        EXPECT_EQ(wav.stream->GetDurationMs(), std::uint64_t(c.spec.frames) * 1000 / c.spec.rate);
        EXPECT_EQ(wav.stream->GetPassCount(), 0u);
        EXPECT_TRUE(wav.stream->Prepare(nullptr, nullptr));
        EXPECT_TRUE(readAll(wav.stream, 1 << 20) == data);
        EXPECT_TRUE(wav.stream->IsEnd());
        EXPECT_FALSE(wav.stream->HasFailed());
        std::uint32_t n = 99;
        std::uint8_t byte;
        EXPECT_TRUE(wav.stream->Read(&byte, 1, &n, nullptr)) << "at the end: an empty piece";
        EXPECT_EQ(n, 0u);
        ASSERT_TRUE(wav.stream->Rewind());
        EXPECT_FALSE(wav.stream->IsEnd());
        EXPECT_TRUE(readAll(wav.stream, 1 << 20) == data) << "the same bytes after Rewind";
    }
}

TEST_F(WavPlugin, RefusesWhatItDoesNotRead)
{
    std::vector<std::uint8_t> good = makeWav({});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
    } cases[] = {
        {"float tag", makeWav({.tag = 3, .bits = 32})},
        {"extensible float", makeWav({.tag = 0xFFFE, .bits = 32, .subFormat = kFloatGuid})},
        {"ADPCM tag", makeWav({.tag = 2})},
        {"4 channels", makeWav({.channels = 4})},
        {"12 bits", makeWav({.bits = 12})},
        {"rate 0", makeWav({.rate = 0})},
        {"block align not the frame", makeWav({.blockAlignDelta = 2})},
        {"data before fmt", makeWav({.dataFirst = true})},
        {"header cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 30)},
        {"no data chunk", std::vector<std::uint8_t>(good.begin(), good.begin() + 36)},
        {"not RIFF", [&] { auto f = good; f[0] = 'X'; return f; }()},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenedWav wav(c.file);
        ASSERT_NE(wav.stream, nullptr);
        EXPECT_FALSE(wav.stream->IsValid());
        EXPECT_TRUE(wav.stream->IsEnd());
        EXPECT_EQ(wav.stream->GetSize(), 0u);
        EXPECT_EQ(wav.stream->format(), SoundFormat{});
        std::uint8_t buffer[64];
        std::uint32_t n = 99;
        EXPECT_FALSE(wav.stream->Read(buffer, sizeof buffer, &n, nullptr));
        EXPECT_EQ(n, 0u);
    }
}

TEST_F(WavPlugin, DeliversPiecesOfWholeFramesUpTo8192)
{
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> file = makeWav({.frames = 20000}, &data);  // 4 bytes a frame
    OpenedWav wav(file);
    ASSERT_NE(wav.stream, nullptr);
    std::vector<std::uint32_t> pieces;
    readAll(wav.stream, 1 << 20, &pieces);
    EXPECT_EQ(pieces, (std::vector<std::uint32_t>{32768, 32768, 14464}));

    ASSERT_TRUE(wav.stream->Rewind());
    std::uint8_t small[10];
    std::uint32_t n = 0;
    SoundFormat f{};
    EXPECT_TRUE(wav.stream->Read(small, sizeof small, &n, &f));
    EXPECT_EQ(n, 8u) << "whole frames only";
    EXPECT_EQ(f, kCDAudioFormat);
    EXPECT_EQ(std::memcmp(small, data.data(), 8), 0);
    EXPECT_FALSE(wav.stream->Read(small, 3, &n, nullptr)) << "no frame fits";
    EXPECT_FALSE(wav.stream->HasFailed());

    EXPECT_TRUE(wav.stream->Skip(&n, &f));
    EXPECT_EQ(n, 32768u);
    EXPECT_TRUE(wav.stream->Read(nullptr, 0, &n, nullptr)) << "a null buffer skips a piece";
    EXPECT_EQ(n, 32768u);
    std::vector<std::uint8_t> rest = readAll(wav.stream, 1 << 20);
    EXPECT_TRUE(rest == std::vector<std::uint8_t>(data.begin() + 8 + 2 * 32768, data.end()));
}

TEST_F(WavPlugin, DataChunkLongerThanTheFileEndsWithTheFile)
{
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> file = makeWav({.frames = 50, .declaredExtra = 1000}, &data);
    file.push_back(0x55);  // half a frame more: not delivered
    OpenedWav wav(file);
    ASSERT_NE(wav.stream, nullptr);
    ASSERT_TRUE(wav.stream->IsValid());
    EXPECT_EQ(wav.stream->GetSize(), data.size());
    EXPECT_TRUE(readAll(wav.stream, 4096) == data);
    EXPECT_FALSE(wav.stream->HasFailed());
}

// Bytes that cannot be read past failAt until the stream is rewound and failAt lifted.
class FailingSource final : public IReadStream {
public:
    FailingSource(const std::vector<std::uint8_t>& bytes, std::uint32_t limit) : failAt(limit), bytes_(bytes) {}
    std::int32_t AddRef() override { return ++count; }
    std::int32_t Release() override { return --count; }
    bool QueryInterface(std::int32_t, void** out) override { *out = nullptr; return false; }
    std::uint32_t Read(void* b, std::uint32_t n) override { return ReadExact(b, n) ? n : 0; }
    std::uint32_t ReadSome(void* b, std::uint32_t n) override { return Read(b, n); }
    bool IsEOF() override { return position_ >= bytes_.size(); }
    bool HasFailed() override { return false; }
    std::uint64_t GetPosition() override { return position_; }
    void* QuerySource(std::int32_t) override { return nullptr; }
    bool ReadExact(void* b, std::uint32_t n) override
    {
        if (position_ + n > bytes_.size() || position_ + n > failAt)
            return false;
        std::memcpy(b, bytes_.data() + position_, n);
        position_ += n;
        return true;
    }
    bool Skip(std::uint32_t n) override
    {
        if (position_ + n > bytes_.size())
            return false;
        position_ += n;
        return true;
    }
    std::uint64_t GetSize() override { return bytes_.size(); }
    bool Rewind() override { position_ = 0; return true; }
    bool IsReadable() override { return true; }

    std::int32_t count = 1;
    std::uint32_t failAt;

private:
    const std::vector<std::uint8_t>& bytes_;
    std::uint32_t position_ = 0;
};

TEST_F(WavPlugin, ReadErrorOfTheSourceFailsUntilRewind)
{
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> file = makeWav({.frames = 10000}, &data);
    FailingSource source(file, 44 + 32768 + 100);  // inside the second piece
    ISoundStream* stream = wavDecoder()->CreateStream(&source);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->IsValid());
    EXPECT_EQ(source.count, 2) << "the stream holds the source";
    std::vector<std::uint8_t> buffer(32768);
    std::uint32_t n = 0;
    EXPECT_TRUE(stream->Read(buffer.data(), 32768, &n, nullptr));
    EXPECT_FALSE(stream->Read(buffer.data(), 32768, &n, nullptr));
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(stream->HasFailed());
    EXPECT_TRUE(stream->IsEnd());
    EXPECT_FALSE(stream->Read(buffer.data(), 32768, &n, nullptr)) << "failure is sticky";
    source.failAt = 0xFFFFFFFF;
    ASSERT_TRUE(stream->Rewind());
    EXPECT_FALSE(stream->HasFailed());
    EXPECT_TRUE(readAll(stream, 32768) == data);
    stream->Release();
    EXPECT_EQ(source.count, 1);
}

TEST_F(WavPlugin, AnswersTheSoundStreamNumbers)
{
    OpenedWav wav(makeWav({}));
    ASSERT_NE(wav.stream, nullptr);
    for (std::int32_t n : {0, 10000, 10004}) {
        void* out = nullptr;
        ASSERT_TRUE(wav.stream->QueryInterface(n, &out)) << n;
        EXPECT_EQ(out, wav.stream);
        wav.stream->Release();
    }
    void* out = &out;
    EXPECT_FALSE(wav.stream->QueryInterface(10001, &out));
    EXPECT_EQ(out, nullptr);
}

// Slot 14 called as MSVC calls a member function that returns a 12-byte record: this in ECX,
// the record's address pushed, the callee pops it and answers the address in EAX. Returns
// EAX; stackLeft receives the bytes the callee left on the stack.
SoundFormat* msvcGetFormat(void* object, SoundFormat* result, std::int32_t* stackLeft)
{
    SoundFormat* answer;
    std::int32_t left;
    asm volatile(
        "movl %%esp, %%esi\n\t"
        "pushl %[result]\n\t"
        "movl %[object], %%ecx\n\t"
        "movl (%%ecx), %%eax\n\t"
        "call *56(%%eax)\n\t"
        "movl %%esi, %%edx\n\t"
        "subl %%esp, %%edx\n\t"
        "movl %%esi, %%esp\n\t"
        : "=&a"(answer), "=&d"(left)
        : [result] "b"(result), [object] "D"(object)
        : "ecx", "esi", "memory", "cc");
    *stackLeft = left;
    return answer;
}

TEST_F(WavPlugin, Slot14ReturnsTheFormatAsMsvcMembersDo)
{
    OpenedWav wav(makeWav({.channels = 1, .bits = 24, .rate = 32000}));
    ASSERT_NE(wav.stream, nullptr);
    SoundFormat result{9, 9, 9};
    std::int32_t left = -1;
    EXPECT_EQ(msvcGetFormat(wav.stream, &result, &left), &result);
    EXPECT_EQ(left, 0) << "the callee pops the record's address";
    EXPECT_EQ(result, (SoundFormat{1, 3, 32000}));
}

} // namespace
