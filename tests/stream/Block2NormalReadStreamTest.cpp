// Bytes out of a block stream through the aligned buffer: windows that start inside a
// block, reads and skips up to the window's end, and a source that fails inside a refill;
// large reads straight into the caller's memory, and what goes through the buffer around
// them; the buffers of streams made one after the other.
#include "FakeBlockStream.h"
#include "ImportPatch.h"
#include "StreamTestSupport.h"

#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "stream/CBlock2NormalReadStream.h"
#include "stream/CFileBlockStream.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

using namespace orbx;
using namespace streamtest;

namespace {

struct Window {
    Ref<FakeBlockStream> source;
    Ref<IReadStream> stream;
};

Window window(std::size_t size, std::uint64_t blockSize, std::uint32_t bufferBlocks, std::uint64_t start,
              std::uint64_t length, std::uint64_t failAt = FakeBlockStream::kNever, int failCount = 1 << 30)
{
    Window w;
    w.source = Ref<FakeBlockStream>::adopt(new FakeBlockStream(pattern(size), blockSize, failAt, failCount));
    w.stream = Ref<IReadStream>::adopt(
        new CBlock2NormalReadStream(nullptr, w.source.get(), bufferBlocks, start, length));
    return w;
}

std::vector<unsigned char> readAll(IReadStream* s, std::uint32_t chunk)
{
    std::vector<unsigned char> out;
    std::vector<unsigned char> buffer(chunk);
    while (std::uint32_t n = s->Read(buffer.data(), chunk))
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    return out;
}

// What a byte-by-byte copy that skips the first bytes gives.
TEST(Block2NormalReadStream, WindowsDeliverTheSourceBytesFromTheirStart)
{
    struct Case {
        std::size_t size;
        std::uint64_t blockSize;
        std::uint32_t bufferBlocks;
        std::uint64_t start, length;
        std::uint32_t chunk;
    } cases[] = {
        {20000, 2048, 10, 5000, 0, 4096},
        {20000, 2048, 1, 5000, 0, 333},
        {20000, 2048, 3, 5000, 7000, 1},
        {20000, 2048, 4, 0, 0, 100000},
        {10000, 8192, 10, 0, 0, 7},
        {8192, 2048, 2, 2048, 4096, 1000},
    };
    for (const Case& c : cases) {
        Window w = window(c.size, c.blockSize, c.bufferBlocks, c.start, c.length);
        std::uint64_t expectedSize = c.length ? c.length : c.size - c.start;
        EXPECT_EQ(w.stream->GetSize(), expectedSize);
        EXPECT_EQ(w.stream->GetPosition(), 0u);
        EXPECT_EQ(readAll(w.stream.get(), c.chunk), pattern(expectedSize, c.start)) << c.start << " " << c.chunk;
        EXPECT_TRUE(w.stream->IsEOF());
        EXPECT_FALSE(w.stream->HasFailed());
        EXPECT_LE(w.source->largestRequest, c.bufferBlocks);
    }
}

TEST(Block2NormalReadStream, FirstBytesOfAWindowInsideABlock)
{
    Window w = window(20000, 2048, 10, 5000, 0);
    unsigned char out[100];
    ASSERT_EQ(w.stream->Read(out, 100), 100u);
    EXPECT_EQ(w.stream->GetPosition(), 100u);
    EXPECT_EQ(std::memcmp(out, pattern(100, 5000).data(), 100), 0);
}

TEST(Block2NormalReadStream, ReadIntoTheEndStopsThereAndRewindsTheSource)
{
    Window w = window(5000, 2048, 10, 0, 3000);
    std::vector<unsigned char> out(4000);
    int rewindsBefore = w.source->rewinds;
    EXPECT_EQ(w.stream->Read(out.data(), 4000), 3000u);
    EXPECT_TRUE(w.stream->IsEOF());
    EXPECT_GT(w.source->rewinds, rewindsBefore);
    EXPECT_EQ(w.source->GetPosition(), 0u);
    EXPECT_EQ(w.stream->Read(out.data(), 1), 0u);
}

TEST(Block2NormalReadStream, SkipsToAndPastTheEnd)
{
    struct Case {
        std::uint32_t first, skip;
        bool ok;
    } cases[] = {
        {0, 15000, true}, {10, 14990, true}, {0, 15001, false}, {4000, 11001, false}, {100, 2, true},
        {0, 0, true},
    };
    for (const Case& c : cases) {
        Window w = window(20000, 2048, 2, 5000, 0);
        std::vector<unsigned char> out(c.first + 1);
        ASSERT_EQ(w.stream->Read(out.data(), c.first), c.first);
        ORBX_SetLastError(0, nullptr);
        EXPECT_EQ(w.stream->Skip(c.skip), c.ok) << c.first << "+" << c.skip;
        EXPECT_EQ(ORBX_GetLastError(), c.ok ? 0 : -21);
        std::uint64_t at = c.ok ? c.first + c.skip : c.first;
        EXPECT_EQ(w.stream->GetPosition(), at);
        EXPECT_FALSE(w.stream->HasFailed());
        // What follows is the source's next byte.
        if (at < 15000) {
            unsigned char b = 0;
            ASSERT_EQ(w.stream->Read(&b, 1), 1u);
            EXPECT_EQ(b, patternByte(5000 + at));
        } else {
            EXPECT_TRUE(w.stream->IsEOF());
        }
    }
}

TEST(Block2NormalReadStream, SourceFailingInsideARefillKeepsTheBlocksBeforeIt)
{
    Window w = window(20 * 2048, 2048, 10, 0, 0, 7);
    std::vector<unsigned char> out(20 * 2048);
    std::uint32_t first = w.stream->ReadSome(out.data(), 20 * 2048);
    EXPECT_EQ(first, 7u * 2048);
    EXPECT_EQ(std::memcmp(out.data(), pattern(7 * 2048).data(), first), 0);
    EXPECT_FALSE(w.stream->HasFailed());
    EXPECT_EQ(w.stream->ReadSome(out.data(), 100), 0u);
    EXPECT_TRUE(w.stream->HasFailed());
    EXPECT_TRUE(w.stream->IsEOF());
}

TEST(Block2NormalReadStream, ReadReturnsTheStepsBeforeAFailureAndRewindClearsIt)
{
    Window w = window(20 * 2048, 2048, 4, 0, 0, 9, 2);
    std::vector<unsigned char> out(20 * 2048);
    EXPECT_EQ(w.stream->Read(out.data(), 20 * 2048), 9u * 2048);
    EXPECT_TRUE(w.stream->HasFailed());
    EXPECT_FALSE(w.stream->ReadExact(out.data(), 1));
    EXPECT_TRUE(w.stream->Rewind());
    EXPECT_FALSE(w.stream->HasFailed());
    EXPECT_EQ(readAll(w.stream.get(), 5000), pattern(20 * 2048));
}

// A source that ends before the window does (a window longer than the source, a file that
// shrank after it was measured): the bytes it has are delivered, then the stream fails with
// -27 and is at its end, so a loop that reads until the end stops.
TEST(Block2NormalReadStream, ASourceThatEndsBeforeTheWindowFailsTheStream)
{
    struct Case {
        const char* what;
        std::size_t size;
        std::uint32_t bufferBlocks;
        std::uint64_t start, length;
        std::uint32_t chunk;
    } cases[] = {
        {"through the buffer", 10000, 4, 0, 20000, 4096},
        {"from inside a block", 10000, 4, 5000, 20000, 700},
        {"from inside the short last block", 8300, 4, 8250, 1000, 100},
        {"straight into memory", 10000, 2, 0, 40960, 16384},
    };
    for (const Case& c : cases) {
        Window w = window(c.size, 2048, c.bufferBlocks, c.start, c.length);
        AlignedBuffer buffer(c.chunk);
        std::vector<unsigned char> got;
        ORBX_SetLastError(0, nullptr);
        for (int reads = 0; reads < 100 && !w.stream->IsEOF(); ++reads) {
            std::uint32_t n = w.stream->Read(buffer.data(), c.chunk);
            got.insert(got.end(), buffer.data(), buffer.data() + n);
        }
        EXPECT_TRUE(w.stream->IsEOF()) << c.what;
        EXPECT_TRUE(w.stream->HasFailed()) << c.what;
        EXPECT_EQ(ORBX_GetLastError(), -27) << c.what;
        EXPECT_EQ(got, pattern(c.size > c.start ? c.size - c.start : 0, c.start)) << c.what;
    }

    TempDir dir;
    std::wstring path = dir.write(L"shrinks.bin", 30000);
    Ref<IBlockReadStream> blocks = Ref<IBlockReadStream>::adopt(new CFileBlockStream(nullptr, wstr(path).get()));
    Ref<IReadStream> bytes = Ref<IReadStream>::adopt(new CBlock2NormalReadStream(nullptr, blocks.get(), 10, 0, 0));
    EXPECT_EQ(bytes->GetSize(), 30000u);
    dir.write(L"shrinks.bin", 10000);
    std::vector<unsigned char> out(30000);
    std::uint32_t total = 0;
    for (int reads = 0; reads < 100 && !bytes->IsEOF(); ++reads)
        total += bytes->Read(out.data() + total, 30000 - total);
    EXPECT_EQ(total, 10000u);
    EXPECT_TRUE(bytes->HasFailed());
    EXPECT_FALSE(bytes->ReadExact(out.data(), 1));
}

TEST(Block2NormalReadStream, OverAFileBlockStreamReadsTheFile)
{
    TempDir dir;
    std::wstring path = dir.write(L"f.bin", 100000);
    Ref<IString> name = wstr(path);
    Ref<IBlockReadStream> blocks = Ref<IBlockReadStream>::adopt(new CFileBlockStream(nullptr, name.get()));
    Ref<IReadStream> bytes = Ref<IReadStream>::adopt(new CBlock2NormalReadStream(nullptr, blocks.get(), 10, 12345, 0));
    EXPECT_EQ(readAll(bytes.get(), 30000), pattern(100000 - 12345, 12345));
    Ref<IReadStreamLocator> locator = queryAs<IReadStreamLocator>(bytes.get(), 31);
    ASSERT_TRUE(locator);
    Ref<IString> full = Ref<IString>::adopt(locator->GetFullName());
    EXPECT_NE(narrow(full.get()).find("f.bin"), std::string::npos);
}

// Memory at a page boundary, so that a test chooses how the destination is aligned.
class PageMemory {
public:
    explicit PageMemory(std::size_t size)
        : p_(static_cast<unsigned char*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)))
    {
    }
    ~PageMemory() { VirtualFree(p_, 0, MEM_RELEASE); }
    unsigned char* at(std::size_t offset) const { return p_ + offset; }

private:
    unsigned char* p_;
};

// Each case reads first bytes and then the rest in one Read: how many requests the source
// gets and the largest tell whether the rest went straight to the destination (one request
// of every whole block the rest holds) or through the buffer (requests of at most its
// capacity).
TEST(Block2NormalReadStream, LargeReadsGoStraightToTheCallersMemory)
{
    struct Case {
        const char* what;
        std::size_t size;
        std::uint32_t bufferBlocks;
        std::uint64_t start, length;
        std::uint32_t first;        // bytes read before the large read
        std::size_t memoryOffset;   // of the destination from a page boundary
        bool takesAnyBuffer;
        std::uint64_t granularity;
        int requests;
        std::uint64_t largest;
    } cases[] = {
        {"all whole blocks at once", 20 * 2048, 4, 0, 0, 0, 0, false, kNoReadGranularity, 1, 20},
        {"a short last block through the buffer", 20 * 2048 - 100, 4, 0, 0, 0, 0, false, kNoReadGranularity, 2, 19},
        {"the window ends inside a block of the source", 40 * 2048, 4, 0, 30 * 2048 + 500, 0, 0, false,
         kNoReadGranularity, 2, 30},
        {"a window from inside a block: its first block through the buffer", 40 * 2048, 4, 5000, 0, 0, 0, true,
         kNoReadGranularity, 2, 34},
        {"what the buffer holds first, then the rest straight", 40 * 2048, 4, 0, 0, 100, 0, true, kNoReadGranularity, 2,
         36},
        {"a window from inside a block, into memory its source cannot take", 40 * 2048, 4, 5000, 0, 0, 0, false,
         kNoReadGranularity, 10, 4},
        {"unaligned memory and a source that needs aligned memory", 20 * 2048, 4, 0, 0, 0, 16, false,
         kNoReadGranularity, 5, 4},
        {"unaligned memory and a source that takes any", 20 * 2048, 4, 0, 0, 0, 16, true, kNoReadGranularity, 1, 20},
        {"fewer whole blocks than the buffer holds", 3 * 2048, 4, 0, 0, 0, 0, false, kNoReadGranularity, 1, 3},
        {"straight in multiples of the source's granularity, the rest through the buffer", 22 * 2048, 8, 0, 0, 0, 0,
         false, 8, 2, 16},
    };
    for (const Case& c : cases) {
        Window w;
        w.source = Ref<FakeBlockStream>::adopt(new FakeBlockStream(pattern(c.size), 2048));
        w.source->takesAnyBuffer = c.takesAnyBuffer;
        w.source->granularity = c.granularity;
        w.stream = Ref<IReadStream>::adopt(new CBlock2NormalReadStream(nullptr, w.source.get(), c.bufferBlocks, c.start, c.length));
        std::uint64_t size = w.stream->GetSize();
        PageMemory memory(size + c.memoryOffset);
        unsigned char* out = memory.at(c.memoryOffset);
        ASSERT_EQ(w.stream->Read(out, c.first), c.first) << c.what;
        ASSERT_EQ(w.stream->Read(out + c.first, std::uint32_t(size - c.first)), size - c.first) << c.what;
        EXPECT_EQ(std::vector<unsigned char>(out, out + size), pattern(size, c.start)) << c.what;
        EXPECT_EQ(w.source->requests, c.requests) << c.what;
        EXPECT_EQ(w.source->largestRequest, c.largest) << c.what;
        EXPECT_TRUE(w.stream->IsEOF()) << c.what;
        EXPECT_FALSE(w.stream->HasFailed()) << c.what;
        EXPECT_EQ(w.stream->GetPosition(), size) << c.what;
    }
}

TEST(Block2NormalReadStream, ReadSomeOfALargeRequestIsOneStraightRead)
{
    Window w = window(20 * 2048 + 7, 2048, 4, 0, 0);
    PageMemory memory(21 * 2048);
    EXPECT_EQ(w.stream->ReadSome(memory.at(0), 21 * 2048), 20u * 2048);
    EXPECT_EQ(w.source->lastBuffer, memory.at(0));
    EXPECT_EQ(w.stream->ReadSome(memory.at(20 * 2048), 2048), 7u);
    EXPECT_EQ(std::vector<unsigned char>(memory.at(0), memory.at(20 * 2048 + 7)), pattern(20 * 2048 + 7));
}

TEST(Block2NormalReadStream, SourceFailingInsideAStraightReadKeepsTheBlocksBeforeIt)
{
    Window w = window(20 * 2048, 2048, 4, 0, 0, 9, 2);
    PageMemory memory(20 * 2048);
    EXPECT_EQ(w.stream->Read(memory.at(0), 20 * 2048), 9u * 2048);
    EXPECT_EQ(std::vector<unsigned char>(memory.at(0), memory.at(9 * 2048)), pattern(9 * 2048));
    EXPECT_TRUE(w.stream->HasFailed());
    EXPECT_EQ(w.stream->GetPosition(), 9u * 2048);
    EXPECT_EQ(w.stream->Read(memory.at(0), 2048), 0u);
    EXPECT_TRUE(w.stream->Rewind());
    ASSERT_EQ(w.stream->Read(memory.at(0), 20 * 2048), 20u * 2048);
    EXPECT_EQ(std::vector<unsigned char>(memory.at(0), memory.at(20 * 2048)), pattern(20 * 2048));
}

// The file streams take the caller's memory wherever it lies: a large read into memory
// not aligned to a block reads the file through the cache, before and after reads through
// the stream's own aligned buffer.
TEST(Block2NormalReadStream, FileStreamsReadLargeRequestsIntoMemoryAtAnyAddress)
{
    TempDir dir;
    const std::size_t size = 300000;
    std::wstring path = dir.write(L"large.bin", size);
    for (std::size_t offset : {0u, 1u, 2048u, 4096u}) {
        Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
        Ref<IReadStream> file = Ref<IReadStream>::adopt(manager->CreateFileReadStream(wstr(path).get(), 0, 0, nullptr));
        ASSERT_TRUE(file);
        PageMemory memory(size + offset);
        unsigned char* out = memory.at(offset);
        ASSERT_EQ(file->Read(out, 10), 10u);
        ASSERT_EQ(file->Read(out + 10, 200000 - 10), 200000u - 10) << offset;
        ASSERT_EQ(file->Read(out + 200000, size), size - 200000) << offset;
        EXPECT_EQ(std::vector<unsigned char>(out, out + size), pattern(size)) << offset;
        EXPECT_FALSE(file->HasFailed());
        EXPECT_TRUE(file->Rewind());
        ASSERT_EQ(file->Read(out + 1, std::uint32_t(size)), size) << offset;
        EXPECT_EQ(std::vector<unsigned char>(out + 1, out + 1 + size), pattern(size)) << offset;
    }
    // The block stream alone, into memory off a block boundary.
    Ref<IBlockReadStream> blocks = Ref<IBlockReadStream>::adopt(new CFileBlockStream(nullptr, wstr(path).get()));
    PageMemory memory(40 * 8192);
    EXPECT_EQ(blocks->Read(memory.at(24), 37), size);
    EXPECT_EQ(std::vector<unsigned char>(memory.at(24), memory.at(24 + size)), pattern(size));
}

// The buffers that reach the system while the stand-ins are in, told by their size.
struct BufferCalls {
    static inline SIZE_T size = 0;
    static inline int maps = 0, locks = 0;
    static inline ImportPatch* map = nullptr;
    static inline ImportPatch* lock = nullptr;
};

LPVOID WINAPI countedVirtualAlloc(LPVOID at, SIZE_T size, DWORD type, DWORD protection)
{
    if (size == BufferCalls::size)
        ++BufferCalls::maps;
    return BufferCalls::map->original<decltype(&VirtualAlloc)>()(at, size, type, protection);
}

BOOL WINAPI countedVirtualLock(LPVOID at, SIZE_T size)
{
    if (size == BufferCalls::size)
        ++BufferCalls::locks;
    return BufferCalls::lock->original<decltype(&VirtualLock)>()(at, size);
}

// An image save makes a stream for each file, one after the other: a stream's buffer serves
// the streams after it, which map and lock none of their own, and streams open at the same
// time each have their own, so that their bytes never mix.
TEST(Block2NormalReadStream, StreamsOneAfterTheOtherTakeOverTheBuffer)
{
    ImportPatch map("VirtualAlloc", reinterpret_cast<const void*>(&countedVirtualAlloc));
    ImportPatch lock("VirtualLock", reinterpret_cast<const void*>(&countedVirtualLock));
    ASSERT_TRUE(map.patched() && lock.patched());
    BufferCalls::map = &map;
    BufferCalls::lock = &lock;
    // A block size no other test's buffer has: 11 blocks of 1536 bytes.
    BufferCalls::size = 11 * 1536;
    BufferCalls::maps = BufferCalls::locks = 0;

    for (std::uint64_t from : {0u, 1000u, 2000u, 3000u}) {
        auto source = Ref<FakeBlockStream>::adopt(new FakeBlockStream(pattern(7000, from), 1536));
        auto stream = Ref<IReadStream>::adopt(new CBlock2NormalReadStream(nullptr, source.get(), 10, 0, 0));
        EXPECT_EQ(readAll(stream.get(), 700), pattern(7000, from)) << from;
    }
    EXPECT_EQ(BufferCalls::maps, 1);
    EXPECT_EQ(BufferCalls::locks, 1);

    // Two at once, read in turns.
    auto sourceA = Ref<FakeBlockStream>::adopt(new FakeBlockStream(pattern(30000, 5), 1536));
    auto sourceB = Ref<FakeBlockStream>::adopt(new FakeBlockStream(pattern(30000, 77), 1536));
    auto a = Ref<IReadStream>::adopt(new CBlock2NormalReadStream(nullptr, sourceA.get(), 10, 0, 0));
    auto b = Ref<IReadStream>::adopt(new CBlock2NormalReadStream(nullptr, sourceB.get(), 10, 0, 0));
    std::vector<unsigned char> gotA, gotB, piece(1000);
    while (!a->IsEOF() || !b->IsEOF()) {
        for (auto [stream, got] : {std::pair{a.get(), &gotA}, std::pair{b.get(), &gotB}}) {
            std::uint32_t n = stream->Read(piece.data(), 1000);
            got->insert(got->end(), piece.begin(), piece.begin() + n);
        }
    }
    EXPECT_EQ(gotA, pattern(30000, 5));
    EXPECT_EQ(gotB, pattern(30000, 77));
    EXPECT_EQ(BufferCalls::maps, 2);
}

} // namespace
