// RIFF "CDXA" track files unwrapped to the form-2 user data of their sectors: what the walk
// accepts, how the "data" chunk is measured, and that the source is always left at its start.
// The ffmpeg case writes its files for the cdxa2mpeg comparison on Linux.
#include "svcdmpeg/AnalyzerTestSupport.h"

#include "video/VideoCDTrackPayload.h"

#include "stream/CBufferReadStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace orbx;
using namespace mpegtest;

namespace {

constexpr std::size_t kDataSizeAt = 40; // "RIFF" size "CDXA", "fmt " 16 bytes, "data"
constexpr std::size_t kFmtEnd = 36;

Bytes Pattern(std::size_t n)
{
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = std::uint8_t(i * 131 / 7);
    return out;
}

void PutLE32(Bytes& bytes, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

Bytes ReadAllOf(IReadStream* s)
{
    Bytes out;
    std::uint8_t buffer[7000];
    while (std::uint32_t n = s->Read(buffer, sizeof buffer))
        out.insert(out.end(), buffer, buffer + n);
    return out;
}

TEST(VideoCDTrackFile, OnlyRiffCdxaFilesAreUnwrappedAndTheSourceEndsAtItsStart)
{
    ASSERT_TRUE(TestManager());
    const Bytes ten = Pattern(10 * 2324);
    Bytes pastEnd = CdxaFile(Pattern(3 * 2324));
    PutLE32(pastEnd, kDataSizeAt, 100 * 2352);
    Bytes between = CdxaFile(ten);
    const Bytes list = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
    between.insert(between.begin() + kFmtEnd, list.begin(), list.end());
    Bytes wave = CdxaFile(ten);
    std::copy_n("WAVE", 4, wave.begin() + 8);
    Bytes noFmtEnd = CdxaFile({});
    noFmtEnd.resize(kFmtEnd);
    PutLE32(noFmtEnd, 16, 4000);

    struct Case {
        const char* what;
        Bytes file;
        bool unwrapped;
        Bytes payload;
    };
    const Case cases[] = {
        {"10.5 sectors", CdxaFile(ten, 1176), true, ten},
        {"a data size past the end", pastEnd, true, Pattern(3 * 2324)},
        {"no sectors", CdxaFile({}), true, {}},
        {"a chunk between fmt and data", between, false, {}},
        {"another form", wave, false, {}},
        {"no chunk after fmt", noFmtEnd, false, {}},
        {"an MPEG stream", VcdTrack{}.Build(), false, {}},
        {"nothing", {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto source = Ref<IReadStream>::adopt(
            new CBufferReadStream(nullptr, c.file.data(), std::uint32_t(c.file.size()), nullptr));
        if (c.file.size() > 20) {
            ASSERT_TRUE(source->Skip(20));
        }
        auto payload = Ref<IReadStream>::adopt(OpenVideoCDTrackPayload(source.get(), nullptr));
        EXPECT_EQ(source->GetPosition(), 0u);
        ASSERT_EQ(bool(payload), c.unwrapped);
        if (!payload)
            continue;
        EXPECT_EQ(payload->GetSize(), c.payload.size());
        EXPECT_TRUE(ReadAllOf(payload.get()) == c.payload);
    }
}

TEST(VideoCDTrackFile, AnFfmpegVideoCDStreamComesBackFromItsTrackFile)
{
    std::ifstream in(std::string(ORBX_VIDEO_FIXTURES_DIR) + "/pal-vcd.mpg", std::ios::binary);
    if (!in)
        GTEST_SKIP() << "no pal-vcd stream: ffmpeg makes it at build time (scripts/setup.sh installs it)";
    const Bytes mpg{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(mpg.size() % 2324, 0u);
    ASSERT_TRUE(TestManager());
    const Bytes file = CdxaFile(mpg);
    auto source = Ref<IReadStream>::adopt(
        new CBufferReadStream(nullptr, file.data(), std::uint32_t(file.size()), nullptr));
    auto payload = Ref<IReadStream>::adopt(OpenVideoCDTrackPayload(source.get(), nullptr));
    ASSERT_TRUE(payload);
    const Bytes unwrapped = ReadAllOf(payload.get());
    EXPECT_TRUE(unwrapped == mpg);

    // For the comparison with cdxa2mpeg on Linux.
    if (const char* out = std::getenv("ORBX_CDXA_OUT")) {
        for (const auto& [name, bytes] : {std::pair{"/pal-vcd.dat", &file}, std::pair{"/pal-vcd.payload", &unwrapped}}) {
            FILE* f = std::fopen((std::string("Z:") + out + name).c_str(), "wb");
            ASSERT_NE(f, nullptr) << name;
            EXPECT_EQ(std::fwrite(bytes->data(), 1, bytes->size(), f), bytes->size());
            std::fclose(f);
        }
    }
}

} // namespace
