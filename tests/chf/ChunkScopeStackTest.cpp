// The stack of open chunks: nested chunks written through it read back through it, a chunk
// of another id is not entered and leaves the walk where it was, and child counts end at
// their maximum.
#include "ChunkTestSupport.h"

#include "chf/CChunkScopeStack.h"

#include <gtest/gtest.h>

#include <exception>

using namespace chftest;

namespace {

constexpr std::uint32_t A = 0x41414141, B = 0x42424242, C = 0x43434343;

// A file of A { C }, B written through the stack.
Ref<chf::CMemStream> writeFile()
{
    Ref<chf::CMemStream> raw(new chf::CMemStream);
    Ref<chf::CChunkFile> file(chf::CChunkFile::create(raw.get(), "scope"));
    chf::CChunkScopeStack stack(file.get(), nullptr, 0);
    stack.BeginChunk(A, nullptr);
    stack.BeginChunk(C, nullptr);
    stack.Top()->write("cc", 2);
    stack.Pop();
    stack.Pop();
    stack.BeginChunk(B, nullptr);
    stack.Top()->write("b", 1);
    stack.Pop();
    return raw;
}

} // namespace

TEST(ChunkScopeStack, WritesNestedChunksAndEntersThemByIdInOrder)
{
    Ref<chf::CMemStream> raw = writeFile();
    raw->seek(0);
    Ref<chf::CChunkFile> file(chf::CChunkFile::open(raw.get()));
    chf::CChunkScopeStack stack(file.get(), nullptr, 0);
    EXPECT_FALSE(stack.EnterChunk(B, nullptr)) << "the first chunk is A";
    ASSERT_TRUE(stack.EnterChunk(A, nullptr)) << "a refused id leaves the walk before A";
    ASSERT_TRUE(stack.EnterNextChunk(nullptr));
    EXPECT_EQ(stack.TopId(), C);
    char cc[2];
    stack.Top()->read(cc, 2);
    EXPECT_EQ(std::string(cc, 2), "cc");
    stack.Pop();
    EXPECT_FALSE(stack.EnterNextChunk(nullptr));
    stack.Pop();
    EXPECT_FALSE(stack.EnterChunk(C, nullptr)) << "B follows A";
    ASSERT_TRUE(stack.EnterChunk(B, nullptr)) << "a refusal after A leaves A current";
    stack.Pop();
    EXPECT_EQ(stack.Depth(), 1u);
}

TEST(ChunkScopeStack, CountsChildrenOfTheOpenChunkUpToTheirMaximum)
{
    Ref<chf::CMemStream> raw = writeFile();
    raw->seek(0);
    Ref<chf::CChunkFile> file(chf::CChunkFile::open(raw.get()));
    chf::CChunkScopeStack stack(file.get(), nullptr, 0);
    ASSERT_TRUE(stack.EnterNextChunk(nullptr));
    EXPECT_FALSE(stack.CountChild(B, 1)) << "the open chunk is A";
    EXPECT_TRUE(stack.CountChild(A, 2));
    EXPECT_TRUE(stack.CountChild(A, 2));
    EXPECT_THROW(stack.CountChild(A, 2), std::exception);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(stack.CountChild(A, -1)) << "-1 is no limit";
    chf::ChunkScope copy{stack.Top(), nullptr, A, {}};
    stack.Push(copy);
    EXPECT_EQ(stack.Depth(), 3u);
}
