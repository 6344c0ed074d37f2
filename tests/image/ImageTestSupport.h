#pragma once
// What the image tests share: block streams of known bytes (in memory or in a file), session
// descriptors built from a few words, a disc that the image can ask about, and a test clock
// whose pauses cost no real time.
#include "orbx/IManager.h"
#include "orbx/Ref.h"
#include "orbx/ICDRom.h"
#include "image/CSessionDesc_Impl.h"
#include "orbx/IBlockReadStream.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace imagetest {

orbx::Ref<orbx::IManager> manager();

// Byte i of every test stream; blocks differ from each other.
std::vector<unsigned char> pattern(std::size_t size, std::uint64_t from = 0);

// Block streams over bytes that the object keeps alive.
class Blocks {
public:
    Blocks(std::vector<unsigned char> bytes, std::uint64_t blockSize);
    orbx::Ref<orbx::IBlockReadStream> stream() const;
    const std::vector<unsigned char>& bytes() const { return bytes_; }

private:
    std::vector<unsigned char> bytes_;
    std::uint64_t blockSize_;
};

// A folder of its own, removed with what it holds.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path write(const std::string& name, const std::vector<unsigned char>& bytes) const;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A file read as blocks of blockSize bytes through the manager's factories.
orbx::Ref<orbx::IBlockReadStream> fileBlocks(const std::filesystem::path& file, std::uint32_t blockSize);

// Everything a stream still delivers, read in runs of `blocks` blocks.
std::vector<unsigned char> drain(orbx::IBlockReadStream* stream, std::uint64_t blocks = 64);

// One track of a descriptor.
struct Track {
    std::int32_t mode, pregap, start, length, sectorFormat = 8, control = 4;
};
orbx::Ref<orbx::CSessionDesc_Impl> descriptor(std::int32_t readMode, std::int32_t blockSize,
                                              const std::vector<Track>& tracks, std::int32_t leadIn = 0);

// A disc that answers its changed test and its identity as told.
class FakeDisc;
orbx::Ref<orbx::ICDRom> fakeDisc(bool changed, const char* id, int* changedCalls = nullptr);

// Replaces the library's sleep and clock while it lives: every pause moves the clock by its
// length and then runs onPause (outside any lock of the code that paused).
class TestTime {
public:
    TestTime();
    ~TestTime();
    TestTime(const TestTime&) = delete;
    TestTime& operator=(const TestTime&) = delete;

    static std::vector<std::uint32_t> pauses;
    static std::function<void()> onPause;
};

} // namespace imagetest
