// The bytes a writer produces and what a reader walks: the file header, chunk headers and
// the order chunks land in, over every raw stream kind.
#include "ChunkTestSupport.h"

#include "chf/CChunkError.h"

#include <gtest/gtest.h>

using namespace chftest;
using chf::CChunkFile;
using chf::CChunkIterator;

namespace {

constexpr std::uint32_t idA = fourCC("ABCD");
constexpr std::uint32_t idB = fourCC("BBBB");
constexpr std::uint32_t idC = fourCC("CCCC");

class ChunkFileLayout : public ::testing::TestWithParam<StreamKind> {
protected:
    void SetUp() override { raw_.reset(makeStream(GetParam(), folder_, L"layout.bin")); }
    void TearDown() override { raw_.reset(); }

    chf::CBaseStream* raw() { return raw_.get(); }
    Bytes content() { return contentOf(raw_.get()); }
    CChunkFile* reopen()
    {
        raw_->seek(0);
        return CChunkFile::open(raw_.get());
    }

    TempFolder folder_;
    Ref<chf::CBaseStream> raw_;
};

TEST_P(ChunkFileLayout, OneChunkOfTenBytesGivesTheDocumentedThirtyEightBytes)
{
    {
        Ref<CChunkFile> file(CChunkFile::create(raw(), "vordisc"));
        Ref<CChunkIterator> chunk(file->appendChunk(0x44434241, 0));
        chunk->write("0123456789", 10);
    }
    Bytes expected = {'v', 'o', 'r', 'd', 'i', 's', 'c', 0};
    appendLE64(expected, 22);
    for (int c : {0x41, 0x42, 0x43, 0x44}) expected.push_back(static_cast<unsigned char>(c));
    appendLE64(expected, 10);
    for (char c : std::string("0123456789")) expected.push_back(static_cast<unsigned char>(c));
    ASSERT_EQ(expected.size(), 38u);
    EXPECT_EQ(content(), expected);

    Ref<CChunkFile> file(reopen());
    EXPECT_STREQ(file->getType(), "vordisc");
    EXPECT_EQ(walkLevel(file.get()), (std::vector<WalkedChunk>{{0x44434241, 10, textBytes("0123456789")}}));
}

TEST_P(ChunkFileLayout, TypeTagIsPaddedOrCutToEightBytes)
{
    struct Case {
        const char* type;
        const char* stored;  // the 8 bytes of the header
        const char* readBack;
    };
    const Case cases[] = {
        {"vorprj", "vorprj\0\0", "vorprj"},
        {"VOR--DIF", "VOR--DIF", "VOR--DIF"},
        {"longer-than-eight", "longer-t", "longer-t"},
        {"", "\0\0\0\0\0\0\0\0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        raw_.reset();
        raw_.reset(makeStream(GetParam(), folder_, L"type.bin"));
        Ref<CChunkFile>(CChunkFile::create(raw(), c.type));

        Bytes expected(c.stored, c.stored + 8);
        appendLE64(expected, 0);
        EXPECT_EQ(content(), expected);
        Ref<CChunkFile> file(reopen());
        EXPECT_STREQ(file->getType(), c.readBack);
        EXPECT_FALSE(file->next());
    }
}

TEST_P(ChunkFileLayout, ChunksLieInAppendOrderAndAnAppendGoesInFrontOfTheCurrentChunk)
{
    {
        Ref<CChunkFile> file(CChunkFile::create(raw(), "vorprj"));
        Ref<CChunkIterator>(file->appendChunk(idA, 0))->write("a", 1);
        Ref<CChunkIterator>(file->appendChunk(idB, 0))->write("bb", 2);

        file->rewind();
        ASSERT_TRUE(file->next());
        ASSERT_EQ(file->getId(), idA);
        Ref<CChunkIterator>(file->appendChunk(idC, 0))->write("ccc", 3);
        EXPECT_EQ(file->getId(), idA) << "the cursor stays on the chunk that was current";
        EXPECT_EQ(file->getChunkPosition(), 12 + 3);
        ASSERT_TRUE(file->next());
        EXPECT_EQ(file->getId(), idB);
        EXPECT_FALSE(file->next());
    }
    Ref<CChunkFile> file(reopen());
    EXPECT_EQ(walkLevel(file.get()), (std::vector<WalkedChunk>{
                                         {idC, 3, textBytes("ccc")},
                                         {idA, 1, textBytes("a")},
                                         {idB, 2, textBytes("bb")},
                                     }));
    EXPECT_EQ(file->size(), 3 * 12 + 6);
}

TEST_P(ChunkFileLayout, NestedChunksCarryTheirSizesUpToTheFileHeader)
{
    {
        Ref<CChunkFile> file(CChunkFile::create(raw(), "vordisc"));
        Ref<CChunkIterator> outer(file->appendChunk(idA, 0));
        Ref<CChunkIterator> inner(outer->appendChunk(idB, 0));
        inner->write("12345", 5);
        Ref<CChunkIterator>(outer->appendChunk(idC, 0))->write("xy", 2);
    }
    Ref<CChunkFile> file(reopen());
    EXPECT_EQ(file->size(), 12 + 12 + 5 + 12 + 2);
    ASSERT_TRUE(file->next());
    Ref<CChunkIterator> outer(file->openChunk());
    EXPECT_EQ(outer->size(), 12 + 5 + 12 + 2);
    EXPECT_EQ(walkLevel(outer.get()), (std::vector<WalkedChunk>{{idB, 5, textBytes("12345")},
                                                                {idC, 2, textBytes("xy")}}));
}

TEST_P(ChunkFileLayout, AnEmptyPayloadAndAShortTailEndTheWalkWithoutError)
{
    for (int tail : {0, 1, 11}) {
        SCOPED_TRACE(tail);
        raw_.reset();
        raw_.reset(makeStream(GetParam(), folder_, L"tail.bin"));
        {
            Ref<CChunkFile> file(CChunkFile::create(raw(), "vordisc"));
            Ref<CChunkIterator> chunk(file->appendChunk(idA, 0));
            EXPECT_FALSE(chunk->next());
            EXPECT_EQ(chunk->getId(), 0u);
            EXPECT_EQ(chunk->getChunkPosition(), 0);
            chunk.reset();
            // Raw bytes behind the last chunk that cannot hold a header.
            file->seek(file->size());
            file->write("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b", tail);
        }
        Ref<CChunkFile> file(reopen());
        ASSERT_TRUE(file->next());
        EXPECT_EQ(file->getId(), idA);
        EXPECT_FALSE(file->next());
        EXPECT_EQ(file->getId(), 0u);
        EXPECT_EQ(file->getChunkPosition(), 0);
    }
}

TEST_P(ChunkFileLayout, AChunkFileCanStartInsideTheRawStream)
{
    raw()->write("prefix", 6);
    {
        Ref<CChunkFile> file(CChunkFile::create(raw(), "vordisc"));
        Ref<CChunkIterator>(file->appendChunk(idA, 0))->write("z", 1);
    }
    Bytes bytes = content();
    ASSERT_EQ(bytes.size(), 6u + 16 + 12 + 1);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 6), textBytes("prefix"));
    raw()->seek(6);
    Ref<CChunkFile> file(CChunkFile::open(raw()));
    EXPECT_EQ(walkLevel(file.get()), (std::vector<WalkedChunk>{{idA, 1, textBytes("z")}}));
}

TEST_P(ChunkFileLayout, ReadingStopsAtThePayloadEnd)
{
    Ref<CChunkFile> file(CChunkFile::create(raw(), "vordisc"));
    Ref<CChunkIterator> first(file->appendChunk(idA, 0));
    first->write("abc", 3);
    Ref<CChunkIterator>(file->appendChunk(idB, 0))->write("next", 4);

    char buffer[8] = {};
    first->seek(1);
    EXPECT_THROW(first->read(buffer, 4), chf::CChunkError);
    EXPECT_EQ(first->tell(), 1) << "a refused read does not move";
    first->read(buffer, 2);
    EXPECT_EQ(std::string(buffer, 2), "bc");
    EXPECT_THROW(first->read(buffer, 1), chf::CChunkError);
    first->seek(10);
    EXPECT_THROW(first->read(buffer, 1), chf::CChunkError);
    EXPECT_THROW(first->seek(-1), chf::CChunkError);
}

TEST_P(ChunkFileLayout, WritingBeyondTheEndGrowsTheChunkToTheEndOfTheWrite)
{
    {
        Ref<CChunkFile> file(CChunkFile::create(raw(), "vordisc"));
        Ref<CChunkIterator> chunk(file->appendChunk(idA, 0));
        chunk->write("ab", 2);
        chunk->seek(20);
        chunk->write("xyz", 3);
        EXPECT_EQ(chunk->size(), 23);
        EXPECT_EQ(chunk->tell(), 23);
        Ref<CChunkIterator>(file->appendChunk(idB, 0))->write("b", 1);
    }
    Ref<CChunkFile> file(reopen());
    auto chunks = walkLevel(file.get());
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].size, 23);
    EXPECT_EQ(Bytes(chunks[0].payload.begin(), chunks[0].payload.begin() + 2), textBytes("ab"));
    EXPECT_EQ(Bytes(chunks[0].payload.end() - 3, chunks[0].payload.end()), textBytes("xyz"));
    EXPECT_EQ(chunks[1], (WalkedChunk{idB, 1, textBytes("b")}));
}

TEST_P(ChunkFileLayout, OpenChunkWithoutACurrentChunkIsRefused)
{
    Ref<CChunkFile> file(CChunkFile::create(raw(), "vordisc"));
    EXPECT_THROW(file->openChunk(), chf::CChunkError);
    Ref<CChunkIterator>(file->appendChunk(idA, 0))->write("a", 1);
    EXPECT_FALSE(file->getId());
    EXPECT_THROW(file->openChunk(), chf::CChunkError) << "after the last chunk";
}

INSTANTIATE_TEST_SUITE_P(AllStreams, ChunkFileLayout,
                         ::testing::Values(StreamKind::Memory, StreamKind::File),
                         [](const auto& info) { return kindName(info.param); });

} // namespace
