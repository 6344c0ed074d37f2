/*
 * These tests read blocks through two adapters, a stream over a range of a block buffer and a
 * block source over a byte stream, and compare the result with a known pattern. They check how
 * each adapter moves its position and how it answers at the end of its data or when a read fails.
 * The stream reports a failure through its return value and a flag, while the source throws an
 * exception that can be caught as fs::CException. Reference counts are checked through the values
 * that AddRef and Release return.
 */
#include "FsTestStreams.h"
#include "orbx/Ref.h"
#include "fs/CBlockBuffer.h"
#include "fs/CBlockBufferStream.h"
#include "fs/CFilesystemCorrupt.h"
#include "fs/CFilesystemNotFound.h"
#include "fs/CNotEnoughSpace.h"
#include "fs/CReadStream2BlockSource.h"
#include "fs/CUnsupported.h"
#include "fs/CUserAborted.h"

#include <gtest/gtest.h>

using fs::CBlockBuffer;
using fstest::Bytes;
using fstest::BytesReadStream;
using orbx::Ref;
namespace state = fs::block_state;

namespace {

constexpr std::uint64_t kBs = 2048;

// Takes the first pointer in the object as its function table and calls the entry at the
// zero-based slot, with the object as the this argument. Nothing checks R and A against the real
// function, so the caller must give the exact types.
template <class R, class... A> R callSlot(void* object, int slot, A... args)
{
    using Fn = R(__attribute__((thiscall)) *)(void*, A...);
    void* const* table = *static_cast<void* const* const*>(object);
    return reinterpret_cast<Fn>(table[slot])(object, args...);
}

TEST(BlockBufferStream, ReadsItsRangeAndStopsAtItsEnd)
{
    CBlockBuffer buffer(kBs, 0, 0x8FFFFFFF, state::Free);
    Bytes data = fstest::patternBlocks(16, 10, kBs);
    buffer.WriteBlocks(16, data.data(), 10);
    auto stream = Ref<orbx::IBlockReadStream>::adopt(new orbx::CBlockBufferStream(&buffer, 16, 10, nullptr));

    EXPECT_EQ(stream->GetBlockCount(), 10u);
    EXPECT_EQ(stream->GetSizeInBytes(), 10 * kBs);
    Bytes out(4 * kBs);
    EXPECT_EQ(stream->Read(out.data(), 4), 8192u);
    EXPECT_EQ(out, Bytes(data.begin(), data.begin() + 4 * kBs));
    EXPECT_EQ(stream->GetPosition(), 4u);
    EXPECT_EQ(stream->GetPositionInBytes(), 4 * kBs);
    // From position 4 a skip of 7 would reach 11 of 10 blocks, so it is refused whole and the
    // position stays. The skip of 6 lands exactly on the end.
    EXPECT_FALSE(stream->Skip(7));
    EXPECT_EQ(stream->GetPosition(), 4u);
    EXPECT_TRUE(stream->Skip(6));
    EXPECT_TRUE(stream->IsEOF());
    // Reading at the end gives 0 bytes, as a failed read does; only HasFailed tells the two apart.
    EXPECT_EQ(stream->Read(out.data(), 1), 0u);
    EXPECT_FALSE(stream->HasFailed());

    // A read past the end is cut to the blocks left.
    ASSERT_TRUE(stream->Rewind());
    ASSERT_TRUE(stream->Skip(8));
    Bytes tail(4 * kBs);
    EXPECT_EQ(stream->Read(tail.data(), 4), 2 * kBs);
    EXPECT_EQ(stream->GetReadGranularity(), orbx::kNoReadGranularity);
}

TEST(BlockBufferStream, SlotsAnswerThroughTheRawTable)
{
    CBlockBuffer buffer(kBs, 0, 100, state::Free);
    auto stream = Ref<orbx::IBlockReadStream>::adopt(new orbx::CBlockBufferStream(&buffer, 16, 10, nullptr));
    EXPECT_EQ(callSlot<std::uint64_t>(stream.get(), 4), kBs);
    EXPECT_EQ(callSlot<std::uint64_t>(stream.get(), 5), 10u);
    // The cast matters: a plain 10 would make A an int and pass an argument of the wrong width.
    // This call comes before the next two, whose expected answers are those of a stream at its
    // end.
    EXPECT_TRUE(callSlot<bool>(stream.get(), 9, std::uint64_t(10)));
    EXPECT_TRUE(callSlot<bool>(stream.get(), 10));
    EXPECT_EQ(callSlot<std::uint64_t>(stream.get(), 13), 10u);
}

TEST(BlockBufferStream, AFailingMappedSourceFailsTheStreamWithoutThrowing)
{
    fstest::MemoryBlockSource source(fstest::patternBlocks(0, 4, kBs), kBs);
    source.failing.insert(2);
    CBlockBuffer buffer(kBs, 0, 100, state::Free);
    buffer.MapBlocks(&source, 0, 0, 4, state::Mapped);
    auto stream = Ref<orbx::IBlockReadStream>::adopt(new orbx::CBlockBufferStream(&buffer, 0, 4, nullptr));
    Bytes out(4 * kBs);
    EXPECT_EQ(stream->Read(out.data(), 2), 2 * kBs);
    // This read starts at block 2, the failing one. The position stays at 2, and Rewind clears the
    // failure.
    EXPECT_EQ(stream->Read(out.data(), 2), 0u);
    EXPECT_TRUE(stream->HasFailed());
    EXPECT_EQ(stream->GetPosition(), 2u);
    EXPECT_TRUE(stream->Rewind());
    EXPECT_FALSE(stream->HasFailed());
}

class ReadStream2BlockSource : public ::testing::Test {
protected:
    Bytes bytes = fstest::patternBlocks(0, 3, kBs);
    BytesReadStream* stream = nullptr;
    Ref<orbx::IReadStream> held;

    void SetUp() override
    {
        // 5000 bytes are two full blocks and 904 bytes of a third. The cut comes before the stream
        // is made, so both hold the same data.
        bytes.resize(5000);
        stream = new BytesReadStream(bytes);
        held = Ref<orbx::IReadStream>::adopt(stream);
    }
};

TEST_F(ReadStream2BlockSource, PadsTheLastBlockAndRefusesShortReads)
{
    fs::CReadStream2BlockSource source(stream, kBs, nullptr);
    EXPECT_EQ(source.GetBlockCount(), 3u);
    EXPECT_EQ(source.GetFirstBlock(), 0u);
    // The 0xAA fill tells padding zeros from bytes that were not written.
    Bytes out(2 * kBs, 0xAA);
    source.ReadBlocks(2, out.data(), 1);
    Bytes expected(bytes.begin() + 2 * kBs, bytes.end());
    ASSERT_EQ(expected.size(), 904u);
    expected.resize(kBs, 0);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + kBs), expected);
    EXPECT_THROW(source.ReadBlocks(2, out.data(), 2), fs::CException);
    // The same short last block can be read again.
    source.ReadBlocks(2, out.data(), 1);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + kBs), expected);
}

TEST_F(ReadStream2BlockSource, RewindsOnlyForABlockBehindThePosition)
{
    fs::CReadStream2BlockSource source(stream, kBs, nullptr);
    Bytes out(kBs);
    source.ReadBlocks(2, out.data(), 1);
    // Counted from here, because the first read may have rewound too. Block 1 starts at byte 2048,
    // behind the position, so one rewind and a skip of 2048 bytes are due.
    int rewinds = stream->rewinds;
    stream->skipped = 0;
    source.ReadBlocks(1, out.data(), 1);
    EXPECT_EQ(stream->rewinds, rewinds + 1);
    EXPECT_EQ(stream->skipped, kBs);
    EXPECT_EQ(out, Bytes(bytes.begin() + kBs, bytes.begin() + 2 * kBs));
    // Forward again: no rewind.
    source.ReadBlocks(2, out.data(), 1);
    EXPECT_EQ(stream->rewinds, rewinds + 1);
    EXPECT_THROW(source.ReadBlocks(3, out.data(), 1), fs::CException);
}

TEST_F(ReadStream2BlockSource, HoldsTheStreamAndTheOwnerForItsLifetime)
{
    auto* owner = new BytesReadStream({});
    {
        fs::CReadStream2BlockSource source(stream, kBs, owner);
        // One reference from new, one held by the source and this one make 3.
        EXPECT_EQ(owner->AddRef(), 3);
        owner->Release();
        EXPECT_EQ(stream->AddRef(), 3);
        stream->Release();
    }
    EXPECT_EQ(owner->Release(), 0);
    EXPECT_EQ(stream->AddRef(), 2);
    stream->Release();
}

TEST(FsExceptions, AreCaughtAsTheBase)
{
    auto thrower = [](int which) {
        switch (which) {
        case 0: throw fs::CFilesystemCorrupt();
        case 1: throw fs::CFilesystemNotFound();
        case 2: throw fs::CUnsupported();
        case 3: throw fs::CUserAborted();
        default: throw fs::CNotEnoughSpace();
        }
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_THROW(thrower(i), fs::CException) << i;
    EXPECT_THROW(thrower(3), fs::CUserAborted);
}

} // namespace
