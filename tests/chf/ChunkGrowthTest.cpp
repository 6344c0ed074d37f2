// Several chunks open at once while one of them grows or space is removed: every open chunk
// keeps its offsets, its cursor and its own size, and the sizes written at close are right.
#include "ChunkTestSupport.h"

#include "chf/CChunkError.h"
#include "chf/CStreamError.h"

#include <gtest/gtest.h>

using namespace chftest;
using chf::CChunkFile;
using chf::CChunkIterator;

namespace {

constexpr std::uint32_t idA = fourCC("AAAA");
constexpr std::uint32_t idB = fourCC("BBBB");
constexpr std::uint32_t idC = fourCC("CCCC");
constexpr std::uint32_t idX = fourCC("XXXX");
constexpr std::uint32_t idY = fourCC("YYYY");

Bytes repeated(char c, int n)
{
    return Bytes(static_cast<std::size_t>(n), static_cast<unsigned char>(c));
}

class ChunkGrowth : public ::testing::TestWithParam<StreamKind> {
protected:
    void SetUp() override { raw_.reset(makeStream(GetParam(), folder_, L"growth.bin")); }

    CChunkFile* reopen()
    {
        raw_->seek(0);
        return CChunkFile::open(raw_.get());
    }

    TempFolder folder_;
    Ref<chf::CBaseStream> raw_;
};

TEST_P(ChunkGrowth, AGrowingChildMovesAnOpenSiblingBehindIt)
{
    {
        Ref<CChunkFile> file(CChunkFile::create(raw_.get(), "vordisc"));
        Ref<CChunkIterator> a(file->appendChunk(idA, 0));
        a->write("aaaa", 4);
        Ref<CChunkIterator> b(file->appendChunk(idB, 0));
        b->write("bbb", 3);

        Bytes more = repeated('A', 100);
        a->write(more.data(), 100);
        EXPECT_EQ(a->size(), 104);
        EXPECT_EQ(b->size(), 3) << "the sibling moves but keeps its size";

        b->write("BB", 2);
        Bytes seen = payloadOf(b.get());
        EXPECT_EQ(seen, textBytes("bbbBB"));
        EXPECT_EQ(file->size(), 12 + 104 + 12 + 5);
    }
    Bytes aPayload = textBytes("aaaa");
    Bytes tail = repeated('A', 100);
    aPayload.insert(aPayload.end(), tail.begin(), tail.end());
    Ref<CChunkFile> file(reopen());
    EXPECT_EQ(walkLevel(file.get()), (std::vector<WalkedChunk>{{idA, 104, aPayload},
                                                               {idB, 5, textBytes("bbbBB")}}));
}

TEST_P(ChunkGrowth, GrowthInsideANestedChunkReachesEveryLevel)
{
    {
        Ref<CChunkFile> file(CChunkFile::create(raw_.get(), "vordisc"));
        Ref<CChunkIterator> outer(file->appendChunk(idA, 0));
        Ref<CChunkIterator> inner(outer->appendChunk(idX, 0));
        Ref<CChunkIterator> behindInner(outer->appendChunk(idY, 0));
        behindInner->write("yy", 2);
        Ref<CChunkIterator> behindOuter(file->appendChunk(idB, 0));
        behindOuter->write("b", 1);

        Bytes data = repeated('x', 100);
        inner->write(data.data(), 100);
        EXPECT_EQ(outer->size(), 12 + 100 + 12 + 2);
        EXPECT_EQ(file->size(), 12 + outer->size() + 12 + 1);

        behindInner->write("Y", 1);
        behindOuter->write("B", 1);
    }
    Ref<CChunkFile> file(reopen());
    ASSERT_TRUE(file->next());
    {
        Ref<CChunkIterator> outer(file->openChunk());
        EXPECT_EQ(walkLevel(outer.get()), (std::vector<WalkedChunk>{{idX, 100, repeated('x', 100)},
                                                                    {idY, 3, textBytes("yyY")}}));
    }
    ASSERT_TRUE(file->next());
    EXPECT_EQ(file->getId(), idB);
    Ref<CChunkIterator> b(file->openChunk());
    EXPECT_EQ(payloadOf(b.get()), textBytes("bB"));
}

TEST_P(ChunkGrowth, AWalkingSiblingKeepsItsCursorWhenMoved)
{
    Ref<CChunkFile> file(CChunkFile::create(raw_.get(), "vordisc"));
    Ref<CChunkIterator> a(file->appendChunk(idA, 0));
    Ref<CChunkIterator> b(file->appendChunk(idB, 0));
    Ref<CChunkIterator>(b->appendChunk(idX, 0))->write("x", 1);
    Ref<CChunkIterator>(b->appendChunk(idY, 0))->write("yy", 2);

    b->rewind();
    ASSERT_TRUE(b->next());
    ASSERT_EQ(b->getId(), idX);
    Bytes data = repeated('a', 50);
    a->write(data.data(), 50);

    ASSERT_TRUE(b->next());
    EXPECT_EQ(b->getId(), idY);
    EXPECT_EQ(b->getChunkPosition(), 13);
    Ref<CChunkIterator> y(b->openChunk());
    EXPECT_EQ(payloadOf(y.get()), textBytes("yy"));
}

TEST_P(ChunkGrowth, AppendingBehindAnOpenLastChildLeavesItsSizeAlone)
{
    {
        Ref<CChunkFile> file(CChunkFile::create(raw_.get(), "vordisc"));
        Ref<CChunkIterator> a(file->appendChunk(idA, 0));
        a->write("abc", 3);
        Ref<CChunkIterator> b(file->appendChunk(idB, 0));
        EXPECT_EQ(a->size(), 3);
        b->write("b", 1);
        a->write("d", 1);
        EXPECT_EQ(a->size(), 4);
        EXPECT_EQ(b->size(), 1);
    }
    Ref<CChunkFile> file(reopen());
    EXPECT_EQ(walkLevel(file.get()), (std::vector<WalkedChunk>{{idA, 4, textBytes("abcd")},
                                                               {idB, 1, textBytes("b")}}));
}

TEST_P(ChunkGrowth, TheWalkSeesTheLiveSizeOfAnOpenChunk)
{
    Ref<CChunkFile> file(CChunkFile::create(raw_.get(), "vordisc"));
    Ref<CChunkIterator> a(file->appendChunk(idA, 0));
    Ref<CChunkIterator>(file->appendChunk(idB, 0))->write("b", 1);
    a->write("grown", 5);  // the header of a still says 0

    file->rewind();
    ASSERT_TRUE(file->next());
    EXPECT_EQ(file->getId(), idA);
    ASSERT_TRUE(file->next());
    EXPECT_EQ(file->getId(), idB);
    EXPECT_EQ(file->getChunkPosition(), 12 + 5);
    EXPECT_FALSE(file->next());
}

TEST_P(ChunkGrowth, TheSameChunkOpenedTwiceKeepsOneSize)
{
    {
        Ref<CChunkFile> file(CChunkFile::create(raw_.get(), "vordisc"));
        Ref<CChunkIterator>(file->appendChunk(idA, 0))->write("a", 1);
        Ref<CChunkIterator>(file->appendChunk(idB, 0))->write("b", 1);
        file->rewind();
        ASSERT_TRUE(file->next());
        Ref<CChunkIterator> first(file->openChunk());
        Ref<CChunkIterator> second(file->openChunk());
        first->seek(1);
        first->write("12", 2);
        EXPECT_EQ(second->size(), 3);
        EXPECT_EQ(payloadOf(second.get()), textBytes("a12"));
    }
    Ref<CChunkFile> file(reopen());
    EXPECT_EQ(walkLevel(file.get()), (std::vector<WalkedChunk>{{idA, 3, textBytes("a12")},
                                                               {idB, 1, textBytes("b")}}));
}

TEST_P(ChunkGrowth, RemovingAWholeChunkMovesTheRestAndSilencesTheRemovedOne)
{
    {
        Ref<CChunkFile> file(CChunkFile::create(raw_.get(), "vordisc"));
        Ref<CChunkIterator>(file->appendChunk(idA, 0))->write("aa", 2);
        Ref<CChunkIterator> b(file->appendChunk(idB, 0));
        b->write("bbbb", 4);
        Ref<CChunkIterator> c(file->appendChunk(idC, 0));
        c->write("c", 1);

        // b has grown since its header was written, so it would rewrite it at close.
        file->rewind();
        ASSERT_TRUE(file->next());
        ASSERT_TRUE(file->next());
        ASSERT_EQ(file->getId(), idB);
        file->seek(file->getChunkPosition());
        file->removeSpace(12 + 4);
        EXPECT_EQ(file->getId(), 0u) << "the current chunk is gone";
        EXPECT_EQ(file->size(), 12 + 2 + 12 + 1);

        c->write("C", 1);
        EXPECT_EQ(payloadOf(c.get()), textBytes("cC"));
    }
    Ref<CChunkFile> file(reopen());
    EXPECT_EQ(walkLevel(file.get()), (std::vector<WalkedChunk>{{idA, 2, textBytes("aa")},
                                                               {idC, 2, textBytes("cC")}}));
}

TEST_P(ChunkGrowth, RemovingTheChunkInFrontOfAWalkingSiblingKeepsItsCursor)
{
    Ref<CChunkFile> file(CChunkFile::create(raw_.get(), "vordisc"));
    Ref<CChunkIterator>(file->appendChunk(idA, 0))->write("aaaa", 4);
    Ref<CChunkIterator> b(file->appendChunk(idB, 0));
    Ref<CChunkIterator>(b->appendChunk(idX, 0))->write("x", 1);
    Ref<CChunkIterator>(b->appendChunk(idY, 0))->write("yy", 2);
    b->rewind();
    ASSERT_TRUE(b->next());
    ASSERT_EQ(b->getId(), idX);

    // The removed range ends exactly where b's header begins.
    file->seek(0);
    file->removeSpace(12 + 4);
    EXPECT_EQ(b->getId(), idX);
    EXPECT_EQ(b->getChunkPosition(), 0);
    ASSERT_TRUE(b->next());
    EXPECT_EQ(b->getId(), idY);
    Ref<CChunkIterator> y(b->openChunk());
    EXPECT_EQ(payloadOf(y.get()), textBytes("yy"));
}

TEST_P(ChunkGrowth, SpaceInsertedAndRemovedInsideAPayload)
{
    {
        Ref<CChunkFile> file(CChunkFile::create(raw_.get(), "vordisc"));
        Ref<CChunkIterator> a(file->appendChunk(idA, 0));
        a->write("abef", 4);
        Ref<CChunkIterator> b(file->appendChunk(idB, 0));
        b->write("b", 1);
        a->seek(2);
        a->insertSpace(2);
        a->seek(2);
        a->write("cd", 2);
        EXPECT_EQ(payloadOf(a.get()), textBytes("abcdef"));
        a->seek(0);
        a->removeSpace(1);
        EXPECT_EQ(payloadOf(a.get()), textBytes("bcdef"));
        EXPECT_EQ(payloadOf(b.get()), textBytes("b"));

        a->seek(3);
        EXPECT_THROW(a->removeSpace(3), chf::CChunkError) << "past the payload end";
        a->seek(9);
        EXPECT_THROW(a->insertSpace(1), chf::CChunkError) << "outside the payload";
    }
    Ref<CChunkFile> file(reopen());
    EXPECT_EQ(walkLevel(file.get()), (std::vector<WalkedChunk>{{idA, 5, textBytes("bcdef")},
                                                               {idB, 1, textBytes("b")}}));
}

TEST_P(ChunkGrowth, AChunkInsertedInFrontOfALongChunkKeepsItIntact)
{
    Bytes big(150000);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<unsigned char>(i * 13 + i / 509);
    {
        Ref<CChunkFile> file(CChunkFile::create(raw_.get(), "vordisc"));
        Ref<CChunkIterator>(file->appendChunk(idA, 0))->write(big.data(), static_cast<std::int32_t>(big.size()));
        file->rewind();
        ASSERT_TRUE(file->next());
        Ref<CChunkIterator>(file->appendChunk(idB, 0))->write("front", 5);
    }
    Ref<CChunkFile> file(reopen());
    EXPECT_EQ(walkLevel(file.get()), (std::vector<WalkedChunk>{{idB, 5, textBytes("front")},
                                                               {idA, 150000, big}}));
}

TEST_P(ChunkGrowth, NestingIsLimited)
{
    Ref<CChunkFile> file(CChunkFile::create(raw_.get(), "vordisc"));
    std::vector<Ref<CChunkIterator>> levels;
    CChunkIterator* level = file.get();
    for (int depth = 0; depth < CChunkIterator::MaxDepth; ++depth) {
        levels.emplace_back(level->appendChunk(idX, 0));
        level = levels.back().get();
    }
    EXPECT_THROW(level->appendChunk(idY, 0), chf::CChunkError);
    levels.back()->write("deep", 4);
    while (!levels.empty()) levels.pop_back();
    EXPECT_EQ(file->size(), 12 * CChunkIterator::MaxDepth + 4);
}

// A memory stream whose writes can be made to fail, to see a chunk close when the size it
// writes back cannot be stored.
class FailingMemStream : public chf::CMemStream {
public:
    bool failWrites = false;
    bool* destroyed = nullptr;
    ~FailingMemStream() override
    {
        if (destroyed) *destroyed = true;
    }
    void write(const void* source, std::int32_t length) override
    {
        if (failWrites) raiseError(chf::StreamErrorCode::Write);
        chf::CMemStream::write(source, length);
    }
};

TEST(ChunkClose, AFailedSizeWriteIsThrownAndTheChunkStillCloses)
{
    auto* raw = new FailingMemStream;
    CChunkFile* file = CChunkFile::create(raw, "vordisc");
    CChunkIterator* a = file->appendChunk(idA, 0);
    a->write("abc", 3);
    CChunkIterator* b = file->appendChunk(idB, 0);
    b->write("b", 1);

    raw->failWrites = true;
    EXPECT_THROW(a->release(), chf::CStreamError);
    // The closed child is gone from the file's list: growing its sibling must not reach it.
    raw->failWrites = false;
    b->write("bb", 2);
    b->release();
    file->rewind();
    ASSERT_TRUE(file->next());
    EXPECT_EQ(file->getId(), idA);
    raw->failWrites = true;
    EXPECT_THROW(file->release(), chf::CStreamError);
    raw->release();
}

// The caller let go of the file first, so the child's release closes the file too: the file's
// size write fails, and the child must still be freed with its reference on the raw stream
// (for a file stream, the handle).
TEST(ChunkClose, AChildWhoseHolderFailsToCloseIsStillFreedWithItsRawStream)
{
    bool destroyed = false;
    auto* raw = new FailingMemStream;
    raw->destroyed = &destroyed;
    CChunkFile* file = CChunkFile::create(raw, "vordisc");
    CChunkIterator* a = file->appendChunk(idA, 4);  // reserved, so a itself writes nothing back
    file->release();

    raw->failWrites = true;
    EXPECT_THROW(a->release(), chf::CStreamError);
    raw->release();
    EXPECT_TRUE(destroyed) << "no chunk object holds the raw stream any more";
}

INSTANTIATE_TEST_SUITE_P(AllStreams, ChunkGrowth,
                         ::testing::Values(StreamKind::Memory, StreamKind::File),
                         [](const auto& info) { return kindName(info.param); });

} // namespace
