// RIFF "CDXA" track files unwrapped to the form-2 user data of their sectors: what the walk
// accepts, how the "data" chunk is measured, and that the source is always left at its start.
// The ffmpeg case writes its files for the cdxa2mpeg comparison on Linux.
#include "svcdmpeg/AnalyzerTestSupport.h"

#include "tests/core/OrbxDll.h"
#include "tests/support/ForwardingManager.h"

#include "video/VideoCDTrackPayload.h"
#include "orbx/VideoExports.h"

#include "orbx/IString.h"
#include "stream/CBufferReadStream.h"
#include "orbx/ISimpleVideoSourceInfo.h"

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

// The sectors of the payload come from the video side's manager.
class VideoCDTrackFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestManager());
        ORBX_Video_SetManager(TestManager());
    }
    void TearDown() override { ORBX_Video_SetManager(nullptr); }
};

TEST_F(VideoCDTrackFile, OnlyRiffCdxaFilesAreUnwrappedAndTheSourceEndsAtItsStart)
{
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

TEST_F(VideoCDTrackFile, AnFfmpegVideoCDStreamComesBackFromItsTrackFile)
{
    std::ifstream in(std::string(ORBX_VIDEO_FIXTURES_DIR) + "/pal-vcd.mpg", std::ios::binary);
    if (!in)
        GTEST_SKIP() << "no pal-vcd stream: ffmpeg makes it at build time (scripts/setup.sh installs it)";
    const Bytes mpg{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(mpg.size() % 2324, 0u);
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

// Counts the sector ranges asked of it, and hands every call on to the library's manager.
class RangeCounter final : public orbxtest::ForwardingManager {
public:
    using ForwardingManager::ForwardingManager;
    orbx::IReadStream* CreateSectionedReadStream(orbx::IReadStream* source, std::uint64_t offset, std::uint64_t length,
                                                 orbx::IStatusDevice* sd) override
    {
        ++ranges;
        return inner_->CreateSectionedReadStream(source, offset, length, sd);
    }
    int ranges = 0;
};

// A host that gives the video side a manager of its own sees the track file's sectors made
// by it, through orbx.dll, not by the library's manager behind its back.
TEST(VideoCDTrackFileThroughTheDll, TheSectorsComeFromTheManagerTheHostGaveTheVideoSide)
{
    orbxtest::OrbxDll dll;
    ASSERT_TRUE(dll.loaded());
    void* made = nullptr;
    ASSERT_TRUE(dll.call<bool>("ORBX_CreateManager", std::int32_t(1), &made));
    auto* library = static_cast<orbx::IManager*>(made);
    RangeCounter counter(library);
    dll.call<void>("ORBX_Video_SetManager", static_cast<orbx::IManager*>(&counter));

    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + "orbx-vcd-track-" + std::to_string(GetCurrentProcessId()) + ".dat";
    const Bytes file = CdxaFile(VcdTrack{}.Build());
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    auto text = Ref<IString>::adopt(library->CreateString(path.c_str(), -1));
    auto uri = Ref<IString>::adopt(library->PathToFileUrl(text.get()));
    auto info = Ref<ISimpleVideoSourceInfo>::adopt(dll.call<ISimpleVideoSourceInfo*>(
        "ORBX_Video_GetSimpleVideoSourceInfo", uri.get(), static_cast<IStatusDevice*>(nullptr)));
    EXPECT_TRUE(info) << "the track file's packs are described";
    EXPECT_GE(counter.ranges, 1);

    info.reset();
    dll.call<void>("ORBX_Video_SetManager", static_cast<orbx::IManager*>(nullptr));
    EXPECT_EQ(counter.references(), 1) << "the video side let the manager go";
    library->Release();
    DeleteFileA(path.c_str());
}

} // namespace
