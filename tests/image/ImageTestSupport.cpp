/*
 * Builds block streams, session descriptors, a fake disc and a simulated clock for the image
 * tests. A stream can start from the bytes of pattern(): Blocks hands them to the manager straight
 * from memory, while TempDir::write puts them into a file that fileBlocks reopens, and drain
 * collects what the stream delivers. New library objects go straight into an adopting Ref.
 * TestTime works through state shared by the whole file, with testSleep moving the value that
 * testClock reports, so just one may live at a time.
 */
#include "ImageTestSupport.h"

#include "tests/support/CDRStub.h"
#include "tests/support/LibraryEnvironment.h"

#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "orbx/IReadStream.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

using namespace orbx;

namespace imagetest {

namespace {

// Exists for its initialiser, which registers the library environment while the program's globals
// are set up, before the tests run.
const bool gLibrary = orbxtest::registerLibraryEnvironment(orbxtest::AsProjectManager::No);

} // namespace

Ref<IManager> manager()
{
    return Ref<IManager>::adopt(ORBX_GetMan());
}

std::vector<unsigned char> pattern(std::size_t size, std::uint64_t from)
{
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        std::uint64_t at = from + i;
        // With at * 7 alone the low byte would repeat after 256 bytes, which would make 2048-byte
        // blocks identical; the two divisions break that. Byte 0 is 0, byte 2048 is 0 + 13 + 8 =
        // 21.
        bytes[i] = static_cast<unsigned char>((at * 7 + at / 2048 * 13 + at / 251) & 0xFF);
    }
    return bytes;
}

Blocks::Blocks(std::vector<unsigned char> bytes, std::uint64_t blockSize) : bytes_(std::move(bytes)), blockSize_(blockSize) {}

Ref<IBlockReadStream> Blocks::stream() const
{
    // A partial last block is left out: 5000 bytes in blocks of 2048 give a count of 2. The block
    // size must not be 0.
    std::uint64_t count = bytes_.size() / blockSize_;
    return Ref<IBlockReadStream>::adopt(manager()->CreateBufferBlockReadStream(bytes_.data(), count, count, blockSize_, nullptr));
}

TempDir::TempDir()
{
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("orbx-image-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir()
{
    // Taking an error code keeps remove_all from throwing on a file it cannot delete; an exception
    // leaving a destructor would end the test run.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::string& name, const std::vector<unsigned char>& bytes) const
{
    std::filesystem::path file = path_ / name;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

Ref<IBlockReadStream> fileBlocks(const std::filesystem::path& file, std::uint32_t blockSize)
{
    Ref<IManager> m = manager();
    Ref<IString> name = Ref<IString>::adopt(m->CreateStringW(file.wstring().c_str(), -1));
    Ref<IReadStream> bytes = Ref<IReadStream>::adopt(m->CreateFileReadStream(name.get(), 0, 0, nullptr));
    if (!bytes)
        return {};
    return Ref<IBlockReadStream>::adopt(m->CreateNormal2BlockStream(bytes.get(), blockSize, nullptr));
}

std::vector<unsigned char> drain(IBlockReadStream* stream, std::uint64_t blocks)
{
    std::vector<unsigned char> out;
    std::vector<unsigned char> chunk(std::size_t(blocks * stream->GetBlockSize()));
    for (;;) {
        // Read is asked for blocks but n is counted in bytes, so a run of 64 blocks of 2048 is
        // full at 131072. A shorter run ends the loop; a stream that ends exactly on a run takes
        // one more read.
        std::uint64_t n = stream->Read(chunk.data(), blocks);
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
        if (n < chunk.size())
            return out;
    }
}

Ref<CSessionDesc_Impl> descriptor(std::int32_t readMode, std::int32_t blockSize, const std::vector<Track>& tracks,
                                  std::int32_t leadIn)
{
    auto d = Ref<CSessionDesc_Impl>::adopt(new CSessionDesc_Impl());
    d->SetTrackCount(static_cast<std::uint32_t>(tracks.size()));
    d->SetReadMode(readMode);
    d->SetBlockSize(blockSize);
    d->SetLeadInLength(leadIn);
    for (std::uint32_t i = 0; i < tracks.size(); ++i) {
        d->SetTrackMode(i, tracks[i].mode);
        d->SetPregap(i, tracks[i].pregap);
        d->SetTrackStart(i, tracks[i].start);
        d->SetTrackLength(i, tracks[i].length);
        d->SetSectorFormat(i, tracks[i].sectorFormat);
        d->SetControl(i, tracks[i].control);
    }
    return d;
}

class FakeDisc final : public orbxtest::CDRStub {
public:
    FakeDisc(bool changed, const char* id, int* changedCalls) : changed_(changed), id_(id), changedCalls_(changedCalls) {}

    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = n == 0 || n == 8 ? static_cast<ICDR*>(this) : nullptr;
        if (*out)
            AddRef();
        return *out != nullptr;
    }
    bool Attach() override { return true; }
    bool IsAttached() override { return true; }
    bool IsPseudoAttached() override { return true; }
    bool HasDiscChanged() override
    {
        if (changedCalls_)
            ++*changedCalls_;
        return changed_;
    }
    IString* GetDiscId() override { return manager()->CreateString(id_, -1); }

private:
    bool changed_;
    // Not copied, so the caller's text must outlive the disc.
    const char* id_;
    int* changedCalls_;
};

Ref<ICDRom> fakeDisc(bool changed, const char* id, int* changedCalls)
{
    return Ref<ICDRom>::adopt(new FakeDisc(changed, id, changedCalls));
}

std::vector<std::uint32_t> TestTime::pauses;
std::function<void()> TestTime::onPause;

namespace {

std::int64_t nowMicros = 0;
std::int64_t testClock() { return nowMicros; }
void testSleep(std::uint32_t ms)
{
    TestTime::pauses.push_back(ms);
    // Widened before the multiplication, which would wrap in 32 bits from 4294968 ms on. The clock
    // moves before onPause runs, so the hook already sees the later time.
    nowMicros += std::int64_t(ms) * 1000;
    if (TestTime::onPause)
        TestTime::onPause();
}

tavu::win32::SleepFunction previousSleep;
tavu::win32::ClockFunction previousClock;

} // namespace

TestTime::TestTime()
{
    pauses.clear();
    onPause = nullptr;
    nowMicros = 1'000'000'000;
    previousSleep = tavu::win32::setSleepFunction(testSleep);
    previousClock = tavu::win32::setClockFunction(testClock);
}

TestTime::~TestTime()
{
    tavu::win32::setSleepFunction(previousSleep);
    tavu::win32::setClockFunction(previousClock);
    onPause = nullptr;
}

} // namespace imagetest
