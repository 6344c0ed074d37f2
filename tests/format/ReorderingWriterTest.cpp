// The reordering fragment writer: the worker that stores fragments by address while the
// calling thread runs the read-ahead's fill loop, over a small read-ahead image of our own.
#include "DiscImageWriterSupport.h"
#include "FormatTestSupport.h"

#include "chf/CChunkFile.h"
#include "chf/CMemStream.h"
#include "core/CThreadSafeInterface_Impl.h"
#include "orbx/OrbxExports.h"
#include "core/Win32.h"
#include "format/CORBXDiscImageRDIW.h"
#include "format/CReorderingFragmentedDiscImageWriteHelper.h"
#include "format/DiscImageFileFormat.h"
#include "image/CDiscImageFragment_Impl.h"
#include "orbx/IBufferingFragmentedDiscImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using namespace orbx;
using namespace writertest;

constexpr std::uint32_t kBlock = 2048;

struct Fragment {
    std::int64_t start, count;
};

// Hands out its fragments in the order given; its fill loop runs until Stop.
class FakeReadAhead final
    : public CThreadSafeInterface_Impl<IBufferingFragmentedDiscImage, iid::BufferingFragmentedDiscImage> {
public:
    explicit FakeReadAhead(const std::vector<Fragment>& list)
    {
        session = descriptor(kBlock, 4, {{1, 0, 0, 1}});
        double total = 0;
        for (const Fragment& f : list)
            total += double(f.count);
        for (const Fragment& f : list) {
            Ref<IBlockReadStream> stream = blockStream(blocksAt(f.start, f.count, kBlock), kBlock);
            fragments.push_back(Ref<IDiscImageFragment>::adopt(
                new CDiscImageFragment_Impl(f.start, stream.get(), 4, double(f.count) / total)));
        }
    }

    IInterface* GetBaseDiscId() override { return nullptr; }
    IInterface* GetDiscTypeName() override { return nullptr; }
    IInterface* GetDiscCategoryName() override { return nullptr; }
    bool HasBaseDiscChanged() override { return false; }
    std::int32_t GetSessionCount() override { return 1; }
    ISessionDescriptor* GetSessionDescriptor(std::int32_t) override { return Ref<ISessionDescriptor>(session.get()).detach(); }
    bool GetImageFlag() override { return true; }
    bool IsRereadable() override { return false; }
    bool GetSecondImageFlag() override { return true; }
    bool SelectQueue(std::int32_t queue) override
    {
        selected = queue;
        return selectResult;
    }
    std::int32_t Next(std::int32_t) override
    {
        if (next < fragments.size()) {
            current = fragments[next++];
            return kNextAdvanced;
        }
        current.reset();
        return endAnswer;
    }
    IDiscImageFragment* GetCurrentFragment() override { return Ref<IDiscImageFragment>(current).detach(); }
    IDiscImageVerifier* GetCurrentVerifier() override { return nullptr; }
    bool RunFillLoop() override
    {
        fillThread = GetCurrentThreadId();
        std::unique_lock<std::mutex> hold(lock_);
        // Only a guard against a writer that never stops the fill: a passing run is woken at once.
        EXPECT_TRUE(stopped_.wait_for(hold, std::chrono::seconds(60), [this] { return stops > 0; }));
        return fillResult;
    }
    void Stop() override
    {
        lastErrorAtStop = ORBX_GetLastError();
        stopThread = GetCurrentThreadId();
        std::lock_guard<std::mutex> hold(lock_);
        ++stops;
        stopped_.notify_all();
    }

    Ref<CSessionDesc_Impl> session;
    std::vector<Ref<IDiscImageFragment>> fragments;
    std::size_t next = 0;
    Ref<IDiscImageFragment> current;
    std::int32_t selected = -1;
    bool selectResult = true;
    bool fillResult = true;
    std::int32_t endAnswer = kNextEnded;
    int stops = 0;
    std::int32_t lastErrorAtStop = 0;
    DWORD fillThread = 0, stopThread = 0;

private:
    std::mutex lock_;
    std::condition_variable stopped_;
};

// The store of the writer as a list of the writes it was asked for.
class RecordingStore final : public CReorderingFragmentedDiscImageWriteHelper {
public:
    using CReorderingFragmentedDiscImageWriteHelper::CReorderingFragmentedDiscImageWriteHelper;
    std::vector<std::uint64_t> writes;

private:
    bool EnsureSize(std::int64_t) override { return true; }
    bool Seek(std::int64_t) override { return true; }
    bool Write(const void*, std::uint64_t length) override
    {
        writes.push_back(length);
        return true;
    }
};

// The fragments written through the file's own writer into a DATA chunk in memory.
struct Stored {
    bool ok = false;
    std::vector<unsigned char> data;
};

Stored storeInChunk(FakeReadAhead* source, RecordingStatus& status, std::int64_t firstAddress, std::int64_t pregap)
{
    Stored out;
    auto* raw = new chf::CMemStream;
    chf::CChunkFile* file = chf::CChunkFile::create(raw, discimagefile::kFileTag);
    chf::CChunkIterator* data = file->appendChunk(discimagefile::DATA, 0);
    {
        CORBXDiscImageRDIW writer(source, &status, data, firstAddress, pregap);
        out.ok = writer.Run();
    }
    data->release();
    file->release();
    Chunk root = parseFile(raw->getData(), std::size_t(raw->size()));
    raw->release();
    if (!root.children.empty())
        out.data = root.child(0).payload;
    return out;
}

TEST(ReorderingWriter, StoresEveryBlockAtItsAddressWhateverTheOrder)
{
    struct Case {
        std::int64_t firstAddress, pregap;
        std::vector<Fragment> fragments;
        std::int64_t storedFrom, storedBlocks;
    };
    const Case cases[] = {
        {0, 0, {{300, 100}, {0, 100}, {100, 200}}, 0, 400},
        // Byte 0 of the store is the first block of the pregap.
        {150, 150, {{150, 50}, {0, 150}}, 0, 200},
        {1000, 0, {{1010, 5}, {1000, 10}}, 1000, 15},
    };
    for (const Case& c : cases) {
        RecordingStatus status;
        auto source = Ref<FakeReadAhead>::adopt(new FakeReadAhead(c.fragments));
        Stored s = storeInChunk(source.get(), status, c.firstAddress, c.pregap);
        EXPECT_TRUE(s.ok) << c.firstAddress;
        EXPECT_EQ(s.data, blocksAt(c.storedFrom, c.storedBlocks, kBlock)) << c.firstAddress;
        EXPECT_EQ(source->selected, 0);
        EXPECT_EQ(source->stops, 1);
        EXPECT_NE(source->stopThread, source->fillThread) << "the fill loop has the calling thread to itself";
    }
}

TEST(ReorderingWriter, WritesSixtyFourBlocksAtATimeAndReportsEachPiece)
{
    RecordingStatus status;
    auto source = Ref<FakeReadAhead>::adopt(new FakeReadAhead({{0, 130}}));
    RecordingStore store(source.get(), &status);
    EXPECT_TRUE(store.Run());
    EXPECT_EQ(store.writes, (std::vector<std::uint64_t>{64 * kBlock, 64 * kBlock, 2 * kBlock}));
    EXPECT_EQ(status.progress(5), (std::vector<std::int32_t>{49, 98, 100}));
}

TEST(ReorderingWriter, AnAbortAfterTheFirstPieceEndsTheRunOnTheWorker)
{
    RecordingStatus status;
    status.abortKind = 1;
    status.abortAtPoll = 1;
    auto source = Ref<FakeReadAhead>::adopt(new FakeReadAhead({{0, 130}, {130, 10}}));
    RecordingStore store(source.get(), &status);
    ORBX_SetLastError(0, nullptr);
    EXPECT_FALSE(store.Run());
    EXPECT_EQ(store.writes, (std::vector<std::uint64_t>{64 * kBlock}));
    const std::vector<SentMessage> messages = status.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].context1, 1);
    EXPECT_EQ(messages[0].context2, 1);
    EXPECT_EQ(messages[0].id, -56);
    EXPECT_EQ(source->lastErrorAtStop, -56) << "the worker's own last error";
    EXPECT_NE(source->stopThread, GetCurrentThreadId());
    EXPECT_EQ(ORBX_GetLastError(), 0) << "the calling thread's is left alone";
    EXPECT_EQ(source->stops, 1);
}

TEST(ReorderingWriter, FailuresOfTheSourceOrTheStoreFailTheRun)
{
    struct Case {
        const char* what;
        std::vector<Fragment> fragments;
        std::function<void(FakeReadAhead&)> prepare;
        bool ok;
        std::size_t storedBlocks;
    };
    const Case cases[] = {
        {"no fragments", {}, {}, true, 0},
        {"a fragment below the first block", {{10, 5}, {-3, 5}}, {}, false, 15},
        {"a queue that is refused at its end", {{0, 5}}, [](FakeReadAhead& s) { s.endAnswer = kNextRefused; }, false, 5},
        {"a queue that times out", {{0, 5}}, [](FakeReadAhead& s) { s.endAnswer = kNextTimedOut; }, false, 5},
        {"a fill loop that fails", {{0, 5}}, [](FakeReadAhead& s) { s.fillResult = false; }, false, 5},
    };
    for (const Case& c : cases) {
        RecordingStatus status;
        auto source = Ref<FakeReadAhead>::adopt(new FakeReadAhead(c.fragments));
        if (c.prepare)
            c.prepare(*source);
        Stored s = storeInChunk(source.get(), status, 0, 0);
        EXPECT_EQ(s.ok, c.ok) << c.what;
        EXPECT_EQ(s.data.size(), c.storedBlocks * kBlock) << c.what;
        EXPECT_EQ(source->stops, 1) << c.what;
    }
}

TEST(ReorderingWriter, AQueueThatCannotStartRunsNoWorker)
{
    RecordingStatus status;
    auto source = Ref<FakeReadAhead>::adopt(new FakeReadAhead({{0, 5}}));
    source->selectResult = false;
    RecordingStore store(source.get(), &status);
    EXPECT_FALSE(store.Run());
    EXPECT_EQ(source->stops, 0);
    EXPECT_EQ(source->fillThread, 0u);
    EXPECT_TRUE(store.writes.empty());
}

} // namespace
