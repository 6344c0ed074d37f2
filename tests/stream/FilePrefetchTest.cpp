// A chain of file streams whose next files are read ahead on threads of their own: the bytes
// are the files' whatever the reads' sizes, a file that cannot be read fails where and as it
// fails without the prefetch, the window bounds what is held, and no thread or file handle
// is left however the chain's reading ends.
#include "StreamTestSupport.h"

#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IReadStream.h"
#include "orbx/OrbxExports.h"
#include "stream/FilePrefetch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace orbx;
using namespace streamtest;

namespace {

constexpr std::uint32_t kPrefetchOn = 3;

// Sets the pool's size for a test and puts the default back.
class PrefetchThreads {
public:
    explicit PrefetchThreads(std::uint32_t threads) : before_(FilePrefetchThreads()) { SetFilePrefetchThreads(threads); }
    ~PrefetchThreads() { SetFilePrefetchThreads(before_); }

private:
    std::uint32_t before_;
};

// Files of the given sizes, each of its own bytes so that one read in another's place shows.
struct Tree {
    explicit Tree(const std::vector<std::size_t>& sizes)
    {
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            std::vector<unsigned char> bytes = pattern(sizes[i], i * 1000003 + 17);
            paths.push_back(dir.write(L"f" + std::to_wstring(i) + L".bin", bytes));
            all.insert(all.end(), bytes.begin(), bytes.end());
        }
    }
    TempDir dir;
    std::vector<std::wstring> paths;
    std::vector<unsigned char> all;
};

// The chain as an image's file area has it: the manager's stream of each file, measured when
// it is made, in one concatenation.
Ref<IReadStream> chainOf(const std::vector<std::wstring>& paths)
{
    IManager* manager = ORBX_GetMan();
    std::vector<Ref<IReadStream>> parts;
    std::vector<IReadStream*> raw;
    for (const std::wstring& path : paths) {
        parts.push_back(Ref<IReadStream>::adopt(manager->CreateFileReadStream(wstr(path).get(), 0, 0, nullptr)));
        raw.push_back(parts.back().get());
    }
    Ref<IReadStream> chain =
        Ref<IReadStream>::adopt(manager->CreateConcatReadStream(raw.data(), std::uint32_t(raw.size()), nullptr));
    manager->Release();
    return chain;
}

// Everything the chain delivers in reads of step bytes, up to its end or its failure.
std::vector<unsigned char> readAll(IReadStream* chain, std::uint32_t step)
{
    std::vector<unsigned char> out;
    std::vector<unsigned char> buffer(step);
    while (!chain->IsEOF() && !chain->HasFailed()) {
        const std::uint32_t got = chain->Read(buffer.data(), step);
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
        if (got == 0)
            break;
    }
    return out;
}

// Whether the file can be opened for writing with no sharing: no handle of the library's is on it.
bool noHandleOn(const std::wstring& path)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

bool threadsEndWithin(std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (GetFilePrefetchCounters().threads != 0) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Sizes around the block and the largest file prefetched, small files many more than the
// prefetch holds ahead, and an empty one.
std::vector<std::size_t> mixedSizes()
{
    std::vector<std::size_t> sizes = {1, 8191, 8192, 8193, 0, FilePrefetch::kLargestFile - 1, FilePrefetch::kLargestFile,
                                      FilePrefetch::kLargestFile + 1, 3 * FilePrefetch::kLargestFile + 5, 100};
    for (std::size_t i = 0; i < FilePrefetch::kMostFilesAhead + 40; ++i)
        sizes.push_back(1 + (i * 977) % 9000);
    sizes.push_back(2 * FilePrefetch::kLargestFile + 3);
    return sizes;
}

TEST(FilePrefetch, TheChainDeliversTheFilesBytesWhateverTheReadsAndThePool)
{
    Tree tree(mixedSizes());
    const struct {
        std::uint32_t threads;
        std::uint32_t step;
        bool pauseFirst;  // the prefetch fills its window before the reader goes on
    } cases[] = {{0, 20480, false}, {kPrefetchOn, 20480, false}, {kPrefetchOn, 20480, true},
                 {kPrefetchOn, 3 * 4096 + 7, true}, {1, 1 << 20, false}, {kPrefetchOn, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, reads of " << c.step);
        PrefetchThreads threads(c.threads);
        const std::uint64_t readBefore = GetFilePrefetchCounters().filesRead;
        Ref<IReadStream> chain = chainOf(tree.paths);
        std::vector<unsigned char> out;
        if (c.pauseFirst) {
            std::vector<unsigned char> first(c.step);
            const std::uint32_t got = chain->Read(first.data(), c.step);
            out.assign(first.begin(), first.begin() + got);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        if (c.step == 1) {
            // Byte by byte through the first files only: every read of a file crosses its bytes.
            std::vector<unsigned char> buffer(1);
            while (out.size() < 40000 && chain->Read(buffer.data(), 1) == 1)
                out.push_back(buffer[0]);
            ASSERT_EQ(out.size(), 40000u);
            EXPECT_TRUE(std::equal(out.begin(), out.end(), tree.all.begin()));
            continue;
        }
        std::vector<unsigned char> rest = readAll(chain.get(), c.step);
        out.insert(out.end(), rest.begin(), rest.end());
        EXPECT_FALSE(chain->HasFailed());
        ASSERT_EQ(out.size(), tree.all.size());
        EXPECT_TRUE(out == tree.all);
        const std::uint64_t readAhead = GetFilePrefetchCounters().filesRead - readBefore;
        if (c.threads == 0)
            EXPECT_EQ(readAhead, 0u);
        if (c.pauseFirst)
            EXPECT_GE(readAhead, tree.paths.size() / 2);
    }
}

// What a reader of the chain meets at a file that cannot be read as it was measured.
struct Outcome {
    std::size_t delivered = 0;
    bool failed = false;
    std::int32_t error = 0;
    std::int32_t windowsError = 0;
    bool named = false;
};

TEST(FilePrefetch, AFileThatCannotBeReadFailsWhereAndAsItDoesWithoutThePrefetch)
{
    enum class Fault { Deleted, HeldByAnother, Grown, Shrunk, LargeDeletedWhileTheOthersAreReadAhead };
    const struct {
        Fault fault;
        const char* what;
    } cases[] = {{Fault::Deleted, "deleted"},
                 {Fault::HeldByAnother, "held without sharing"},
                 {Fault::Grown, "grown"},
                 {Fault::Shrunk, "shrunk"},
                 {Fault::LargeDeletedWhileTheOthersAreReadAhead, "above the prefetch's largest, deleted later"}};
    constexpr std::size_t kBad = 6;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome outcomes[2];
        for (std::uint32_t threads : {0u, kPrefetchOn}) {
            std::vector<std::size_t> sizes(12, 5000);
            if (c.fault == Fault::LargeDeletedWhileTheOthersAreReadAhead)
                sizes[kBad] = 2 * FilePrefetch::kLargestFile;
            Tree tree(sizes);
            PrefetchThreads pool(threads);
            Ref<IReadStream> chain = chainOf(tree.paths);
            HANDLE held = INVALID_HANDLE_VALUE;
            const std::wstring& bad = tree.paths[kBad];
            switch (c.fault) {
            case Fault::Deleted:
                DeleteFileW(bad.c_str());
                break;
            case Fault::HeldByAnother:
                held = CreateFileW(bad.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
                ASSERT_NE(held, INVALID_HANDLE_VALUE);
                break;
            case Fault::Grown:
                tree.dir.write(L"f6.bin", 9000);
                break;
            case Fault::Shrunk:
                tree.dir.write(L"f6.bin", 100);
                break;
            case Fault::LargeDeletedWhileTheOthersAreReadAhead:
                break;
            }
            ORBX_SetLastError(0, nullptr);
            std::vector<unsigned char> buffer(2048);
            Outcome& o = outcomes[threads ? 1 : 0];
            o.delivered = chain->Read(buffer.data(), 2048);
            // The prefetch has read what it could before the reader comes to the bad file.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (c.fault == Fault::LargeDeletedWhileTheOthersAreReadAhead)
                DeleteFileW(bad.c_str());
            o.delivered += readAll(chain.get(), 20480).size();
            o.failed = chain->HasFailed();
            o.error = ORBX_GetLastError();
            if (Ref<IProperties> props = Ref<IProperties>::adopt(ORBX_GetLastErrorProperties())) {
                props->GetIntA("LASTERROR", &o.windowsError);
                o.named = props->Has("%_FILENAME%");
            }
            if (held != INVALID_HANDLE_VALUE)
                CloseHandle(held);
        }
        EXPECT_EQ(outcomes[1].delivered, outcomes[0].delivered);
        EXPECT_EQ(outcomes[1].failed, outcomes[0].failed);
        EXPECT_EQ(outcomes[1].error, outcomes[0].error);
        EXPECT_EQ(outcomes[1].windowsError, outcomes[0].windowsError);
        EXPECT_EQ(outcomes[1].named, outcomes[0].named);
        if (c.fault != Fault::Grown && c.fault != Fault::Shrunk) {
            EXPECT_TRUE(outcomes[1].failed);
            EXPECT_EQ(outcomes[1].delivered, kBad * 5000);
            EXPECT_EQ(outcomes[1].error, -19);
            EXPECT_EQ(outcomes[1].windowsError, c.fault == Fault::HeldByAnother ? 32 : 2);
            EXPECT_TRUE(outcomes[1].named);
        }
    }
}

TEST(FilePrefetch, TheWindowBoundsTheBytesAndFilesHeldAhead)
{
    PrefetchThreads pool(kPrefetchOn);
    const struct {
        const char* what;
        std::vector<std::size_t> sizes;
    } cases[] = {
        {"large files", std::vector<std::size_t>(24, 900000)},
        {"tiny files", std::vector<std::size_t>(FilePrefetch::kMostFilesAhead * 3, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree(c.sizes);
        ResetFilePrefetchPeak();
        const std::uint64_t readBefore = GetFilePrefetchCounters().filesRead;
        Ref<IReadStream> chain = chainOf(tree.paths);
        std::vector<unsigned char> buffer(c.sizes[0]);
        ASSERT_EQ(chain->Read(buffer.data(), std::uint32_t(c.sizes[0])), c.sizes[0]);
        // The reader rests on the first file; the prefetch must stop at its window.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const FilePrefetchCounters held = GetFilePrefetchCounters();
        EXPECT_LE(held.peakHeldBytes, FilePrefetch::kWindowBytes);
        EXPECT_LE(held.filesRead - readBefore, FilePrefetch::kMostFilesAhead);
        EXPECT_GE(held.filesRead - readBefore, std::min<std::size_t>(
                      FilePrefetch::kMostFilesAhead, FilePrefetch::kWindowBytes / c.sizes[0]));
        EXPECT_EQ(readAll(chain.get(), 65536).size(), tree.all.size() - c.sizes[0]);
        EXPECT_LE(GetFilePrefetchCounters().peakHeldBytes, FilePrefetch::kWindowBytes);
    }
}

TEST(FilePrefetch, NoThreadHandleOrBytesAreLeftHoweverTheReadingEnds)
{
    PrefetchThreads pool(kPrefetchOn);
    enum class End { ReadToTheEnd, Rewound, Released, FailedOnAFile, LeftStanding };
    const struct {
        End end;
        const char* what;
    } cases[] = {{End::ReadToTheEnd, "read to the end"},
                 {End::Rewound, "rewound halfway"},
                 {End::Released, "released halfway"},
                 {End::FailedOnAFile, "failed on a missing file"},
                 {End::LeftStanding, "left standing halfway, as an aborted save leaves it"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::size_t> sizes(60, 30000);
        sizes[20] = 3 * FilePrefetch::kLargestFile;  // read by the reader itself
        Tree tree(sizes);
        Ref<IReadStream> chain = chainOf(tree.paths);
        if (c.end == End::FailedOnAFile)
            DeleteFileW(tree.paths[10].c_str());
        // Up to the end of a file: a stream stopped inside its file keeps it open, as it always did.
        std::vector<unsigned char> buffer(20 * 30000);
        chain->Read(buffer.data(), std::uint32_t(buffer.size()));
        switch (c.end) {
        case End::ReadToTheEnd:
            readAll(chain.get(), 65536);
            EXPECT_TRUE(chain->IsEOF());
            break;
        case End::Rewound:
            EXPECT_TRUE(chain->Rewind());
            break;
        case End::Released:
            chain.reset();
            break;
        case End::FailedOnAFile:
            EXPECT_TRUE(chain->HasFailed());
            break;
        case End::LeftStanding:
            break;
        }
        // A chain whose reading stopped lets its threads go once there is nothing to read;
        // the others have stopped them before they answered.
        if (c.end == End::LeftStanding)
            EXPECT_TRUE(threadsEndWithin(std::chrono::milliseconds(2000)));
        else
            EXPECT_EQ(GetFilePrefetchCounters().threads, 0u);
        for (std::size_t i = 0; i < tree.paths.size(); ++i)
            if (!(c.end == End::FailedOnAFile && i == 10))
                EXPECT_TRUE(noHandleOn(tree.paths[i])) << i;
        if (c.end == End::LeftStanding)
            EXPECT_LE(GetFilePrefetchCounters().heldBytes, FilePrefetch::kWindowBytes);
        chain.reset();
        EXPECT_EQ(GetFilePrefetchCounters().heldBytes, 0u);
    }
}

} // namespace
