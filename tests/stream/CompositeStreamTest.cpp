// What each composite stream adds to the byte-stream contract: the backup taking over from
// a failing or short primary, the section's window and its sticky failure (its own, not its
// source's), concatenation across empty parts, the on-demand source that cannot be made, and
// blocks cut from bytes.
#include "StreamTestSupport.h"
#include "TestStreams.h"

#include "orbx/OrbxExports.h"
#include "stream/CBackupOnErrorStream.h"
#include "stream/CBufferReadStream.h"
#include "stream/CConcatReadStream.h"
#include "stream/CNormal2BlockStream.h"
#include "stream/CNullStream.h"
#include "stream/COnDemandStream.h"
#include "stream/CSectionedReadStream.h"

#include <gtest/gtest.h>

using namespace orbx;
using namespace streamtest;

namespace {

struct Backup {
    Ref<RecordingStatusDevice> device = Ref<RecordingStatusDevice>::adopt(new RecordingStatusDevice);
    Ref<FlakyStream> primary;
    Ref<IReadStream> stream;
};

Backup backupOver(std::size_t size, std::uint64_t failAfter, std::uint32_t flags, std::uint64_t claimed = 0)
{
    Backup b;
    b.primary = Ref<FlakyStream>::adopt(new FlakyStream(pattern(size), failAfter, claimed));
    Ref<IReadStream> zeros = Ref<IReadStream>::adopt(new CNullStream(nullptr, 1, claimed ? claimed : size));
    b.stream = Ref<IReadStream>::adopt(new CBackupOnErrorStream(b.device.get(), b.primary.get(), zeros.get(), flags));
    return b;
}

TEST(BackupOnErrorStream, AFailingPrimaryIsReplacedByTheBackupForTheWholeCall)
{
    Backup b = backupOver(1000, 150, 0);
    std::vector<unsigned char> out(100, 0xEE);
    EXPECT_EQ(b.stream->Read(out.data(), 100), 100u);
    EXPECT_EQ(out, pattern(100));
    ORBX_SetLastError(-5, nullptr);
    std::fill(out.begin(), out.end(), 0xEE);
    EXPECT_EQ(b.stream->Read(out.data(), 100), 100u);
    EXPECT_EQ(out, std::vector<unsigned char>(100, 0));
    EXPECT_EQ(b.device->count(42), 1);
    EXPECT_EQ(ORBX_GetLastError(), -5);
    EXPECT_FALSE(b.stream->HasFailed());
    EXPECT_EQ(b.stream->Read(out.data(), 100), 100u);
    EXPECT_EQ(out, std::vector<unsigned char>(100, 0));
    EXPECT_EQ(b.device->count(42), 1);
    EXPECT_EQ(b.stream->GetPosition(), 300u);
}

TEST(BackupOnErrorStream, FailingWithThePrimaryWhenAskedAndReportingIt)
{
    Backup b = backupOver(1000, 150, 3);
    std::vector<unsigned char> out(100);
    EXPECT_EQ(b.stream->Read(out.data(), 100), 100u);
    EXPECT_EQ(b.stream->Read(out.data(), 100), 0u);
    EXPECT_TRUE(b.stream->IsEOF());
    EXPECT_TRUE(b.stream->HasFailed());
    EXPECT_EQ(b.device->count(-64), 1);
    EXPECT_EQ(ORBX_GetLastError(), -64);
    EXPECT_EQ(b.device->count(42), 0);
}

TEST(BackupOnErrorStream, APrimaryShorterThanItsSizeGetsItsTailFromTheBackup)
{
    Backup b = backupOver(600, FlakyStream::kNever, 0, 1000);
    std::vector<unsigned char> out(1000, 0xEE);
    EXPECT_EQ(b.stream->Read(out.data(), 1000), 1000u);
    std::vector<unsigned char> want = pattern(600);
    want.resize(1000, 0);
    EXPECT_EQ(out, want);
    EXPECT_TRUE(b.stream->IsEOF());
    EXPECT_EQ(b.device->count(42), 1);
}

TEST(BackupOnErrorStream, ReadExactKeepsThePrimaryInStep)
{
    Backup b = backupOver(1000, FlakyStream::kNever, 0);
    std::vector<unsigned char> out(100);
    EXPECT_TRUE(b.stream->ReadExact(out.data(), 100));
    EXPECT_EQ(b.stream->GetPosition(), 100u);
    EXPECT_EQ(b.stream->Read(out.data(), 100), 100u);
    EXPECT_EQ(out, pattern(100, 100));
    EXPECT_EQ(b.device->count(42), 0);
    EXPECT_FALSE(b.stream->ReadExact(out.data(), 801));
    EXPECT_TRUE(b.stream->Skip(800));
    EXPECT_TRUE(b.stream->IsEOF());
}

TEST(BackupOnErrorStream, RewindUsesThePrimaryAgain)
{
    Backup b = backupOver(1000, 150, 0);
    std::vector<unsigned char> out(200);
    EXPECT_EQ(b.stream->Read(out.data(), 200), 200u);
    EXPECT_TRUE(b.stream->Rewind());
    EXPECT_EQ(b.stream->Read(out.data(), 100), 100u);
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 100), pattern(100));
}

Ref<IReadStream> memoryOf(const std::vector<unsigned char>& bytes)
{
    return Ref<IReadStream>::adopt(
        new CBufferReadStream(nullptr, bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr));
}

TEST(SectionedReadStream, ASectionPastItsSourceReadsWhatThereIs)
{
    std::vector<unsigned char> bytes = pattern(120);
    Ref<IReadStream> source = memoryOf(bytes);
    Ref<IReadStream> s = Ref<IReadStream>::adopt(new CSectionedReadStream(nullptr, source.get(), 100, 50));
    std::vector<unsigned char> out(51);
    EXPECT_EQ(s->Read(out.data(), 50), 20u);
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 20), pattern(20, 100));
    EXPECT_FALSE(s->HasFailed());
    // The source has nothing more: the section is at its end, so a loop that reads until
    // the end stops.
    EXPECT_TRUE(s->IsEOF());
    EXPECT_EQ(s->Read(out.data(), 50), 0u);
    Ref<IReadStream> beyond = Ref<IReadStream>::adopt(new CSectionedReadStream(nullptr, source.get(), 200, 50));
    EXPECT_TRUE(beyond->IsEOF());

    EXPECT_TRUE(s->Rewind());
    EXPECT_FALSE(s->ReadExact(out.data(), 50));
    EXPECT_FALSE(s->HasFailed());

    EXPECT_TRUE(s->Rewind());
    EXPECT_FALSE(s->ReadExact(out.data(), 51));
    EXPECT_TRUE(s->HasFailed());
    EXPECT_TRUE(s->Rewind());
    EXPECT_TRUE(s->HasFailed());
}

TEST(SectionedReadStream, SectionsShareOneSource)
{
    std::vector<unsigned char> bytes = pattern(1000);
    Ref<IReadStream> source = memoryOf(bytes);
    Ref<IReadStream> a = Ref<IReadStream>::adopt(new CSectionedReadStream(nullptr, source.get(), 500, 100));
    Ref<IReadStream> b = Ref<IReadStream>::adopt(new CSectionedReadStream(nullptr, source.get(), 10, 100));
    unsigned char x = 0, y = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(a->Read(&x, 1), 1u);
        ASSERT_EQ(b->Read(&y, 1), 1u);
        EXPECT_EQ(x, patternByte(500 + i));
        EXPECT_EQ(y, patternByte(10 + i));
    }
}

// A section that fails leaves its failure in the shared source; a section read after the
// source reads again is not refused for it, wherever it lies against the failed position.
TEST(SectionedReadStream, ASourceAnotherSectionLeftFailedIsReadAgain)
{
    for (const std::uint64_t offset : {250u, 300u, 400u}) {
        SCOPED_TRACE(offset);
        Ref<FlakyStream> source = Ref<FlakyStream>::adopt(new FlakyStream(pattern(1000), 300));
        Ref<IReadStream> failing = Ref<IReadStream>::adopt(new CSectionedReadStream(nullptr, source.get(), 200, 200));
        std::vector<unsigned char> out(200);
        EXPECT_FALSE(failing->ReadExact(out.data(), 200));
        ASSERT_TRUE(source->HasFailed());
        source->setFailAfter(FlakyStream::kNever);
        Ref<IReadStream> later = Ref<IReadStream>::adopt(new CSectionedReadStream(nullptr, source.get(), offset, 100));
        ASSERT_TRUE(later->ReadExact(out.data(), 100));
        EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 100), pattern(100, offset));
        EXPECT_FALSE(later->HasFailed());
    }
}

TEST(ConcatReadStream, PartsOfTenNoneAndFiveBytes)
{
    std::vector<unsigned char> bytes = pattern(15);
    Ref<IReadStream> a = Ref<IReadStream>::adopt(new CBufferReadStream(nullptr, bytes.data(), 10, nullptr));
    Ref<IReadStream> b = Ref<IReadStream>::adopt(new CBufferReadStream(nullptr, bytes.data(), 0, nullptr));
    Ref<IReadStream> c = Ref<IReadStream>::adopt(new CBufferReadStream(nullptr, bytes.data() + 10, 5, nullptr));
    IReadStream* parts[] = {a.get(), b.get(), c.get()};
    Ref<IReadStream> s = Ref<IReadStream>::adopt(new CConcatReadStream(nullptr, parts, 3));
    EXPECT_EQ(s->GetSize(), 15u);
    std::vector<unsigned char> out(15);
    EXPECT_EQ(s->Read(out.data(), 15), 15u);
    EXPECT_EQ(out, bytes);
    EXPECT_TRUE(s->Rewind());
    EXPECT_TRUE(s->Skip(12));
    EXPECT_EQ(s->Read(out.data(), 3), 3u);
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 3), pattern(3, 12));
    EXPECT_FALSE(s->Skip(1));
    EXPECT_TRUE(s->HasFailed());
}

TEST(ConcatReadStream, AFailingPartEndsTheReadWithThePartsBeforeIt)
{
    std::vector<unsigned char> bytes = pattern(100);
    Ref<IReadStream> a = memoryOf(bytes);
    Ref<IReadStream> bad = Ref<IReadStream>::adopt(new FlakyStream(pattern(100), 30));
    IReadStream* parts[] = {a.get(), bad.get()};
    Ref<IReadStream> s = Ref<IReadStream>::adopt(new CConcatReadStream(nullptr, parts, 2));
    std::vector<unsigned char> out(200);
    EXPECT_EQ(s->Read(out.data(), 200), 100u);
    EXPECT_TRUE(s->HasFailed());
}

// A part that ends before its size (a section past its source) ends the stream's bytes early;
// the reads after it give nothing instead of the last part's bytes once more for each call.
TEST(ConcatReadStream, AfterAPartEndedShortTheLastPartIsNotReadAgain)
{
    std::vector<unsigned char> bytes = pattern(120);
    Ref<IReadStream> source = memoryOf(bytes);
    Ref<IReadStream> longer = Ref<IReadStream>::adopt(new CSectionedReadStream(nullptr, source.get(), 100, 5000));
    Ref<IReadStream> tail = Ref<IReadStream>::adopt(new CSectionedReadStream(nullptr, source.get(), 0, 10));
    IReadStream* parts[] = {longer.get(), tail.get()};
    Ref<IReadStream> s = Ref<IReadStream>::adopt(new CConcatReadStream(nullptr, parts, 2));
    ASSERT_EQ(s->GetSize(), 5010u);
    std::vector<unsigned char> all;
    std::vector<unsigned char> out(64);
    for (int call = 0; call < 200; ++call) {
        const std::uint32_t got = s->Read(out.data(), static_cast<std::uint32_t>(out.size()));
        if (got == 0)
            break;
        all.insert(all.end(), out.begin(), out.begin() + got);
    }
    std::vector<unsigned char> want = pattern(20, 100);
    want.insert(want.end(), bytes.begin(), bytes.begin() + 10);
    EXPECT_EQ(all, want);
    EXPECT_FALSE(s->HasFailed());
    EXPECT_TRUE(s->IsEOF());
}

// A source that cannot be made fails the stream, which is then at its end, so that a reader
// that reads until the end or a failure stops; Rewind tries again.
TEST(OnDemandStream, ASourceThatCannotBeMadeFailsTheStreamAndKeepsItsSize)
{
    struct Context {
        int made = 0, handedBack = 0;
    } ctx;
    Ref<IReadStream> s = Ref<IReadStream>::adopt(new COnDemandStream(
        nullptr, [](void* c) -> IReadStream* { ++static_cast<Context*>(c)->made; return nullptr; },
        [](IReadStream*, void* c) { ++static_cast<Context*>(c)->handedBack; }, &ctx, 777));
    EXPECT_FALSE(s->HasFailed());
    unsigned char b[8];
    EXPECT_EQ(s->Read(b, 8), 0u);
    EXPECT_TRUE(s->IsEOF());
    EXPECT_TRUE(s->HasFailed());
    EXPECT_EQ(s->GetSize(), 777u);
    EXPECT_TRUE(s->Rewind());
    EXPECT_FALSE(s->HasFailed());
    EXPECT_FALSE(s->Skip(1));
    EXPECT_TRUE(s->HasFailed());
    EXPECT_EQ(ctx.made, 2);
    EXPECT_EQ(ctx.handedBack, 0);
}

TEST(OnDemandStream, TheSourceGoesBackAtRewindAndIsMadeAgain)
{
    struct Context {
        std::vector<unsigned char> bytes = pattern(10);
        int made = 0, back = 0;
    } ctx;
    Ref<IReadStream> s = Ref<IReadStream>::adopt(new COnDemandStream(
        nullptr,
        [](void* c) -> IReadStream* {
            auto* x = static_cast<Context*>(c);
            ++x->made;
            return new CBufferReadStream(nullptr, x->bytes.data(), 10, nullptr);
        },
        [](IReadStream* inner, void* c) {
            ++static_cast<Context*>(c)->back;
            inner->Release();
        },
        &ctx, 10));
    unsigned char b[10];
    EXPECT_EQ(s->Read(b, 4), 4u);
    EXPECT_TRUE(s->Rewind());
    EXPECT_EQ(ctx.back, 1);
    EXPECT_EQ(s->Read(b, 10), 10u);
    EXPECT_EQ(ctx.made, 2);
    s.reset();
    EXPECT_EQ(ctx.back, 2);
}

TEST(Normal2BlockStream, FiveThousandBytesInBlocksOf2048)
{
    std::vector<unsigned char> bytes = pattern(5000);
    Ref<IReadStream> source = memoryOf(bytes);
    Ref<IBlockReadStream> s = Ref<IBlockReadStream>::adopt(new CNormal2BlockStream(nullptr, source.get(), 2048));
    EXPECT_EQ(s->GetBlockCount(), 3u);
    std::vector<unsigned char> out(3 * 2048);
    EXPECT_EQ(s->Read(out.data(), 3), 5000u);
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 5000), bytes);
    EXPECT_EQ(s->GetPosition(), 3u);
    EXPECT_TRUE(s->Rewind());
    ORBX_SetLastError(0, nullptr);
    EXPECT_FALSE(s->Skip(4));
    EXPECT_EQ(ORBX_GetLastError(), -21);
    EXPECT_TRUE(s->Skip(3));
    EXPECT_TRUE(s->IsEOF());
}

} // namespace
