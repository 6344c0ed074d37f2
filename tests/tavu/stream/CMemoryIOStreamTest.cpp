// The memory stream: reads and writes at a position over a shared block, growth, markers,
// seeks, closing, and the default copy operations every stream inherits.
#include "tavu/CCastError.h"
#include "tavu/CException.h"
#include "tavu/CEndOfStreamError.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/CMemoryBlock.h"
#include "tavu/CMemoryIOStream.h"
#include "tavu/CStreamClosedError.h"
#include "tavu/CURI.h"
#include "tavu/ISignal.h"
#include "tavu/ISignalFactory.h"
#include "tavu/IThread.h"
#include "tavu/IThreadManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

using tavu::CMemoryIOStream;
using tavu::P;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes iota(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return b;
}

P<CMemoryIOStream> streamOver(const Bytes& bytes)
{
    P<tavu::IMemoryBlock> block =
        P<tavu::IMemoryBlock>::adopt(new tavu::CMemoryBlock(static_cast<std::int32_t>(bytes.size()), bytes.data()));
    return P<CMemoryIOStream>::adopt(new CMemoryIOStream(block.get(), nullptr));
}

Bytes contents(CMemoryIOStream& s)
{
    P<tavu::IMemoryBlock> block = s.getMemoryBlock();
    return Bytes(block->getConstData(), block->getConstData() + block->getSize());
}

TEST(MemoryStream, EmptyStreamIsAtItsEnd)
{
    CMemoryIOStream s;
    EXPECT_EQ(s.getSize(), 0);
    EXPECT_TRUE(s.isEndOfStream());
    std::uint8_t b[4];
    EXPECT_EQ(s.read(b, 4), 0);
    EXPECT_FALSE(s.getURI());
}

TEST(MemoryStream, ShortReadAtTheEndAndReadFullyThrowsAfterConsuming)
{
    Bytes data = iota(10);
    P<CMemoryIOStream> s = streamOver(data);
    s->seek(6);
    std::uint8_t b[10] = {};
    EXPECT_EQ(s->read(b, 10), 4);
    EXPECT_EQ(0, std::memcmp(b, data.data() + 6, 4));
    EXPECT_TRUE(s->isEndOfStream());

    s->seek(6);
    try {
        s->readFully(b, 10);
        FAIL() << "readFully past the end returned";
    } catch (const tavu::CEndOfStreamError& e) {
        EXPECT_EQ(e.getMessage(), tavu::String("Unexpected end of data stream."));
        EXPECT_FALSE(e.getURI());
    }
    EXPECT_EQ(s->getPosition(), 10);
    s->seek(8);
    EXPECT_EQ(s->skip(5), 2);
    s->seek(8);
    EXPECT_THROW(s->skipFully(5), tavu::CEndOfStreamError);
    EXPECT_EQ(s->getPosition(), 10);
}

TEST(MemoryStream, WritesOverwriteThenExtend)
{
    Bytes data = iota(10);
    P<CMemoryIOStream> s = streamOver(data);
    const std::uint8_t three[3] = {0xA1, 0xA2, 0xA3};
    s->seek(2);
    s->write(three, 3);
    EXPECT_EQ(s->getSize(), 10);
    Bytes expected = data;
    std::memcpy(expected.data() + 2, three, 3);
    EXPECT_EQ(contents(*s), expected);

    const std::uint8_t five[5] = {1, 2, 3, 4, 5};
    s->seek(8);
    EXPECT_EQ(s->writeSome(five, 5), 5);
    EXPECT_EQ(s->getSize(), 13);
    expected.resize(13);
    std::memcpy(expected.data() + 8, five, 5);
    EXPECT_EQ(contents(*s), expected);
}

TEST(MemoryStream, CapacityDoublesFromTheSizeWhenAWriteReachesIt)
{
    CMemoryIOStream s;
    Bytes ten = iota(10);
    s.write(ten.data(), 10);
    EXPECT_EQ(s.getMemoryBlock()->getCapacity(), 10);
    s.write(ten.data(), 1);
    EXPECT_EQ(s.getMemoryBlock()->getCapacity(), 20);
    EXPECT_EQ(s.getSize(), 11);
    Bytes nine = iota(9);
    s.write(nine.data(), 9);
    EXPECT_EQ(s.getMemoryBlock()->getCapacity(), 22);
}

TEST(MemoryStream, AppendingByteByByteStaysLinear)
{
    CMemoryIOStream s;
    constexpr int count = 1 << 16;
    int reallocations = 0;
    std::int32_t capacity = s.getMemoryBlock()->getCapacity();
    for (int i = 0; i < count; ++i) {
        std::uint8_t b = static_cast<std::uint8_t>(i);
        s.write(&b, 1);
        if (s.getMemoryBlock()->getCapacity() != capacity) {
            capacity = s.getMemoryBlock()->getCapacity();
            ++reallocations;
        }
    }
    EXPECT_EQ(s.getSize(), count);
    EXPECT_LT(reallocations, 24);
}

TEST(MemoryStream, TheBlockIsSharedNotCopied)
{
    P<tavu::IMemoryBlock> block = P<tavu::IMemoryBlock>::adopt(new tavu::CMemoryBlock(0, nullptr));
    CMemoryIOStream s(block.get(), nullptr);
    const char text[] = "abc";
    s.write(text, 3);
    EXPECT_EQ(block->getSize(), 3);
    EXPECT_EQ(0, std::memcmp(block->getConstData(), text, 3));
    EXPECT_EQ(s.getMemoryBlock().get(), block.get());
}

TEST(MemoryStream, MarkersReturnToTheirPosition)
{
    P<CMemoryIOStream> s = streamOver(iota(10));
    s->seek(5);
    P<tavu::IStreamMarker> marker = s->mark();
    s->seek(0);
    s->reset(marker.get());
    EXPECT_EQ(s->getPosition(), 5);

    // A marker outlives its stream's meaning: on a shorter stream its position is out of range.
    P<CMemoryIOStream> shorter = streamOver(iota(3));
    EXPECT_THROW(shorter->reset(marker.get()), tavu::CInvalidArgError);
    EXPECT_EQ(shorter->getPosition(), 0);
    EXPECT_THROW(s->reset(nullptr), tavu::CInvalidArgError);
}

class ForeignMarker : public tavu::CObject, public virtual tavu::IStreamMarker {
public:
    void markerTag() const override {}
};

TEST(MemoryStream, AMarkerOfAnotherKindIsACastError)
{
    P<CMemoryIOStream> s = streamOver(iota(4));
    s->seek(2);
    P<ForeignMarker> foreign = P<ForeignMarker>::adopt(new ForeignMarker);
    EXPECT_THROW(s->reset(foreign.get()), tavu::CCastError);
    EXPECT_EQ(s->getPosition(), 2);
}

struct SeekCase {
    const char* name;
    std::int64_t from;
    void (*move)(CMemoryIOStream&);
    std::int64_t expected;  // -1: refused, position unchanged
};

TEST(MemoryStream, SeeksInsideTheRangeOnly)
{
    const std::vector<SeekCase> cases = {
        {"to the size", 0, [](CMemoryIOStream& s) { s.seek(10); }, 10},
        {"below 0", 3, [](CMemoryIOStream& s) { s.seek(-1); }, -1},
        {"past the size", 3, [](CMemoryIOStream& s) { s.seek(11); }, -1},
        {"from the end", 0, [](CMemoryIOStream& s) { s.seekFromEnd(-1); }, 9},
        {"end offset 0", 0, [](CMemoryIOStream& s) { s.seekFromEnd(0); }, 10},
        {"relative back past 0", 1, [](CMemoryIOStream& s) { s.seekRelative(-2); }, -1},
        {"relative forward", 1, [](CMemoryIOStream& s) { s.seekRelative(4); }, 5},
    };
    for (const SeekCase& c : cases) {
        SCOPED_TRACE(c.name);
        P<CMemoryIOStream> s = streamOver(iota(10));
        s->seek(c.from);
        if (c.expected < 0) {
            EXPECT_THROW(c.move(*s), tavu::CInvalidArgError);
            EXPECT_EQ(s->getPosition(), c.from);
        } else {
            c.move(*s);
            EXPECT_EQ(s->getPosition(), c.expected);
        }
    }
    P<CMemoryIOStream> s = streamOver(iota(10));
    s->seekFromEnd(0);
    EXPECT_TRUE(s->isEndOfStream());
}

TEST(MemoryStream, ClosedStreamRefusesTransfersButAnswersQueries)
{
    P<CMemoryIOStream> s = streamOver(iota(10));
    s->close();
    std::uint8_t b[2] = {};
    const std::vector<std::pair<const char*, void (*)(CMemoryIOStream&)>> refused = {
        {"read", [](CMemoryIOStream& t) { std::uint8_t x; t.read(&x, 1); }},
        {"write", [](CMemoryIOStream& t) { std::uint8_t x = 0; t.write(&x, 1); }},
        {"skip", [](CMemoryIOStream& t) { t.skip(1); }},
        {"flush", [](CMemoryIOStream& t) { t.flush(); }},
        {"mark", [](CMemoryIOStream& t) { t.mark(); }},
        {"seek", [](CMemoryIOStream& t) { t.seek(0); }},
    };
    for (const auto& [name, op] : refused) {
        SCOPED_TRACE(name);
        try {
            op(*s);
            ADD_FAILURE() << "accepted on a closed stream";
        } catch (const tavu::CStreamClosedError& e) {
            EXPECT_EQ(e.getMessage(), tavu::String("The stream has been closed."));
        }
    }
    EXPECT_EQ(s->getSize(), 10);
    EXPECT_TRUE(s->isClosed());
    EXPECT_FALSE(s->isEndOfStream());
    s->clear();
    EXPECT_EQ(s->getSize(), 0);
    (void)b;
}

TEST(MemoryStream, NegativeCountsAreRefused)
{
    P<CMemoryIOStream> s = streamOver(iota(4));
    std::uint8_t b[4];
    EXPECT_THROW(s->read(b, -1), tavu::CInvalidArgError);
    EXPECT_THROW(s->skip(-1), tavu::CInvalidArgError);
    EXPECT_THROW(s->write(b, -1), tavu::CInvalidArgError);
    EXPECT_EQ(s->getPosition(), 0);
    EXPECT_EQ(s->getSize(), 4);
}

TEST(MemoryStream, KeepsItsOwnCopyOfTheUri)
{
    P<tavu::IURI> uri = P<tavu::IURI>::adopt(new tavu::CURI(tavu::String(L"mem:/a")));
    CMemoryIOStream s(nullptr, uri.get());
    P<tavu::IURI> kept = s.getURI();
    ASSERT_TRUE(kept);
    EXPECT_NE(kept.get(), uri.get());
    EXPECT_TRUE(kept->equals(*uri));
}

TEST(StreamErrors, EndOfStreamKeepsItsOwnCopyOfTheUri)
{
    P<tavu::IURI> uri = P<tavu::IURI>::adopt(new tavu::CURI(tavu::String(L"x://h/%URI%/a")));
    tavu::CEndOfStreamError error(uri.get());
    uri.reset();
    EXPECT_EQ(error.getMessage(), tavu::String("Unexpected end of data stream (uri: 'x://h/%URI%/a')."));
    ASSERT_TRUE(error.getURI());
    EXPECT_EQ(error.getURI()->toString(), tavu::String("x://h/%URI%/a"));
    EXPECT_EQ(error.getTypeName(), tavu::String("Error"));
    EXPECT_FALSE(tavu::CEndOfStreamError().getURI());
    EXPECT_FALSE(tavu::CStreamClosedError().getURI());
}

// A target that records the size of every write.
class RecordingOutStream : public CMemoryIOStream {
public:
    void write(const void* data, std::int32_t count) override
    {
        pieces.push_back(count);
        CMemoryIOStream::write(data, count);
    }
    std::vector<std::int32_t> pieces;
};

TEST(StreamCopy, CopyToAndFromMoveEverythingInBufferSizedPieces)
{
    Bytes data = iota(3000);
    P<CMemoryIOStream> source = streamOver(data);
    P<RecordingOutStream> target = P<RecordingOutStream>::adopt(new RecordingOutStream);
    source->copyTo(target.get(), nullptr, 1024, nullptr);
    EXPECT_EQ(contents(*target), data);
    EXPECT_EQ(target->pieces, (std::vector<std::int32_t>{1024, 1024, 952}));

    P<CMemoryIOStream> again = streamOver(data);
    P<RecordingOutStream> sink = P<RecordingOutStream>::adopt(new RecordingOutStream);
    std::vector<std::uint8_t> buffer(1024);
    sink->copyFrom(again.get(), buffer.data(), 1024, nullptr);
    EXPECT_EQ(contents(*sink), data);
    EXPECT_EQ(sink->pieces, (std::vector<std::int32_t>{1024, 1024, 952}));
}

TEST(StreamCopy, NothingMovesFromAnEndOrUnderASetStop)
{
    P<CMemoryIOStream> source = streamOver(iota(10));
    source->seekFromEnd(0);
    P<RecordingOutStream> target = P<RecordingOutStream>::adopt(new RecordingOutStream);
    source->copyTo(target.get(), nullptr, 4, nullptr);
    EXPECT_TRUE(target->pieces.empty());

    P<tavu::ISignal> stop = tavu::getSignalFactory()->createSignal();
    stop->set();
    P<CMemoryIOStream> full = streamOver(iota(10));
    target->copyFrom(full.get(), nullptr, 4, stop.get());
    EXPECT_TRUE(target->pieces.empty());
    EXPECT_EQ(full->getPosition(), 0);
}

// A source that has nothing the first few times it is asked, or that reports a failure.
class HesitantSource : public CMemoryIOStream {
public:
    HesitantSource(tavu::IMemoryBlock* block, int emptyReads, bool fails)
        : CMemoryIOStream(block, nullptr), emptyReads_(emptyReads), fails_(fails) {}
    std::int32_t read(void* buffer, std::int32_t count) override
    {
        ++reads;
        if (fails_) return -1;
        if (emptyReads_ > 0) {
            --emptyReads_;
            return 0;
        }
        return CMemoryIOStream::read(buffer, count);
    }
    int reads = 0;

private:
    int emptyReads_;
    bool fails_;
};

// Counts the yields of the copy operations; everything else goes to the registry's manager,
// which it stands in for while it lives.
class CountingThreadManager : public tavu::CObject, public virtual tavu::IThreadManager {
public:
    CountingThreadManager() : slot_(tavu::getThreadManager()), real_(slot_) {}
    ~CountingThreadManager() override = default;
    void install() { slot_ = this; }
    void uninstall() { slot_ = real_; }
    P<tavu::IThread> createThread(const tavu::ThreadRoutine& routine) override { return real_->createThread(routine); }
    void yield(bool atLeastOneMillisecond) override
    {
        ++yields;
        real_->yield(atLeastOneMillisecond);
    }
    void sleep(std::uint32_t milliseconds) override { real_->sleep(milliseconds); }
    std::uint64_t getCurrentThreadId() override { return real_->getCurrentThreadId(); }
    bool isMainThread() override { return real_->isMainThread(); }
    int yields = 0;

private:
    P<tavu::IThreadManager>& slot_;
    P<tavu::IThreadManager> real_;
};

// Both copy directions over a source that has nothing the first times it is asked: the
// thread yields instead of spinning, no empty write reaches the target, and a negative count
// ends the copy with its error.
TEST(StreamCopy, CopiesWaitOutEmptyReadsAndStopOnAFailure)
{
    using Copy = void (*)(HesitantSource& source, RecordingOutStream& target);
    const struct {
        const char* name;
        Copy copy;
    } directions[] = {
        {"copyTo", [](HesitantSource& s, RecordingOutStream& t) { s.copyTo(&t, nullptr, 64, nullptr); }},
        {"copyFrom", [](HesitantSource& s, RecordingOutStream& t) { t.copyFrom(&s, nullptr, 64, nullptr); }},
    };
    Bytes data = iota(100);
    P<tavu::IMemoryBlock> block =
        P<tavu::IMemoryBlock>::adopt(new tavu::CMemoryBlock(static_cast<std::int32_t>(data.size()), data.data()));
    P<CountingThreadManager> manager = P<CountingThreadManager>::adopt(new CountingThreadManager);
    for (const auto& direction : directions) {
        SCOPED_TRACE(direction.name);
        manager->yields = 0;
        P<HesitantSource> slow = P<HesitantSource>::adopt(new HesitantSource(block.get(), 3, false));
        P<RecordingOutStream> target = P<RecordingOutStream>::adopt(new RecordingOutStream);
        manager->install();
        direction.copy(*slow, *target);
        manager->uninstall();
        EXPECT_EQ(contents(*target), data);
        EXPECT_EQ(target->pieces, (std::vector<std::int32_t>{64, 36}));
        EXPECT_EQ(slow->reads, 5);
        EXPECT_EQ(manager->yields, 3);

        P<HesitantSource> broken = P<HesitantSource>::adopt(new HesitantSource(block.get(), 0, true));
        P<RecordingOutStream> untouched = P<RecordingOutStream>::adopt(new RecordingOutStream);
        try {
            direction.copy(*broken, *untouched);
            ADD_FAILURE() << "a failing source was copied";
        } catch (const tavu::CException& e) {
            EXPECT_EQ(e.getMessage(), tavu::String("Input stream read error"));
            EXPECT_TRUE(e.getTypeName().isEmpty());
        }
        EXPECT_TRUE(untouched->pieces.empty());
    }
    CMemoryIOStream target;
    P<HesitantSource> slow = P<HesitantSource>::adopt(new HesitantSource(block.get(), 0, false));
    EXPECT_THROW(target.copyFrom(slow.get(), nullptr, 0, nullptr), tavu::CInvalidArgError);
    EXPECT_THROW(slow->copyTo(&target, nullptr, 0, nullptr), tavu::CInvalidArgError);
}

} // namespace
