// The raw streams under a chunk file: bounds, the tail move through the 64 KiB buffer, and
// the Windows file stream's 64-bit positions and handle ownership.
#include "ChunkTestSupport.h"

#include "chf/CStreamError.h"

#include <windows.h>

#include <gtest/gtest.h>

using namespace chftest;
using chf::CStreamError;
using chf::StreamErrorCode;

namespace {

StreamErrorCode codeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CStreamError& e) {
        return e.code();
    }
    ADD_FAILURE() << "no stream error";
    return StreamErrorCode::Tell;
}

Bytes pattern(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>((i * 7 + i / 251) & 0xFF);
    return b;
}

void writeAll(chf::IStream* s, const Bytes& b)
{
    s->write(b.data(), static_cast<std::int32_t>(b.size()));
}

class RawStream : public ::testing::TestWithParam<StreamKind> {
protected:
    void SetUp() override { raw_.reset(makeStream(GetParam(), folder_, L"raw.bin")); }
    TempFolder folder_;
    Ref<chf::CBaseStream> raw_;
};

TEST_P(RawStream, InsertingAndRemovingSpaceMovesALongTailIntact)
{
    // The tail spans several move blocks and does not end on a block boundary.
    const std::size_t size = 3 * chf::CBaseStream::MoveBufferSize + 1234;
    const std::size_t at = 1000;
    const std::int64_t gap = 70000;  // more than one block, so source and target overlap
    const Bytes original = pattern(size);
    writeAll(raw_.get(), original);

    raw_->seek(at);
    raw_->insertSpace(gap);
    Bytes grown = contentOf(raw_.get());
    ASSERT_EQ(grown.size(), size + gap);
    EXPECT_TRUE(std::equal(original.begin(), original.begin() + at, grown.begin()));
    EXPECT_TRUE(std::equal(original.begin() + at, original.end(), grown.begin() + at + gap))
        << "the tail moved up intact";

    raw_->seek(at);
    raw_->removeSpace(gap);
    EXPECT_EQ(contentOf(raw_.get()), original);
}

TEST_P(RawStream, InsertingAtTheEndOnlyMovesTheEnd)
{
    writeAll(raw_.get(), textBytes("abc"));
    raw_->seek(3);
    raw_->insertSpace(5);
    EXPECT_EQ(raw_->size(), 8);
    raw_->seek(0);
    raw_->insertSpace(0);
    EXPECT_EQ(raw_->size(), 8);
    Bytes b = contentOf(raw_.get());
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 3), textBytes("abc"));
}

TEST_P(RawStream, ReadingAtTheEndFails)
{
    writeAll(raw_.get(), textBytes("ab"));
    char c;
    EXPECT_EQ(codeOf([&] { raw_->read(&c, 1); }), StreamErrorCode::Read);
    raw_->seek(1);
    EXPECT_EQ(codeOf([&] { raw_->read(&c, 2); }), StreamErrorCode::Read);
    EXPECT_EQ(codeOf([&] { raw_->seek(-1); }), StreamErrorCode::Seek);
}

TEST_P(RawStream, RemovingPastTheEndIsRefused)
{
    writeAll(raw_.get(), textBytes("abcd"));
    raw_->seek(2);
    EXPECT_THROW(raw_->removeSpace(3), CStreamError);
    EXPECT_EQ(contentOf(raw_.get()), textBytes("abcd"));
}

INSTANTIATE_TEST_SUITE_P(AllStreams, RawStream,
                         ::testing::Values(StreamKind::Memory, StreamKind::File),
                         [](const auto& info) { return kindName(info.param); });

TEST(MemStream, SeekIsBoundedByTheSize)
{
    Ref<chf::CMemStream> mem(new chf::CMemStream);
    EXPECT_EQ(mem->getData(), nullptr);
    mem->seek(0);
    writeAll(mem.get(), textBytes("abc"));
    mem->seek(3);
    EXPECT_EQ(codeOf([&] { mem->seek(4); }), StreamErrorCode::Seek);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mem->getData()), 3), "abc");
}

TEST(MemStream, ManySmallWritesKeepTheContent)
{
    Ref<chf::CMemStream> mem(new chf::CMemStream);
    const Bytes expected = pattern(200000);
    for (std::size_t i = 0; i < expected.size(); i += 7)
        mem->write(expected.data() + i, static_cast<std::int32_t>(std::min<std::size_t>(7, expected.size() - i)));
    ASSERT_EQ(mem->size(), static_cast<std::int64_t>(expected.size()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), mem->getData()));
}

class WinFileStream : public ::testing::Test {
protected:
    HANDLE openExclusive(DWORD creation)
    {
        return chf::CWinFileStream::createFile(path_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                               creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    TempFolder folder_;
    std::wstring path_ = folder_.file(L"big.bin");
};

TEST_F(WinFileStream, PositionsAndSizesBeyondFourGiB)
{
    const std::int64_t fiveGiB = 5ll << 30;
    HANDLE h = openExclusive(CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = fiveGiB;
    ASSERT_TRUE(SetFilePointerEx(h, end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(h));

    Ref<chf::CWinFileStream> file(new chf::CWinFileStream(h, true));
    EXPECT_EQ(file->size(), fiveGiB);
    EXPECT_EQ(file->tell(), fiveGiB);
    file->seek(fiveGiB - 3);
    EXPECT_EQ(file->tell(), fiveGiB - 3);
    file->write("tail!", 5);
    EXPECT_EQ(file->size(), fiveGiB + 2);

    // A chunk file that starts past 4 GiB: every offset needs the high word.
    file->seek(file->size());
    const std::int64_t start = file->tell();
    {
        Ref<chf::CChunkFile> chunks(chf::CChunkFile::create(file.get(), "vordisc"));
        Ref<chf::CChunkIterator>(chunks->appendChunk(fourCC("HIGH"), 0))->write("up", 2);
    }
    file->seek(start);
    Ref<chf::CChunkFile> chunks(chf::CChunkFile::open(file.get()));
    EXPECT_EQ(walkLevel(chunks.get()), (std::vector<WalkedChunk>{{fourCC("HIGH"), 2, textBytes("up")}}));
    EXPECT_EQ(file->size(), start + 16 + 12 + 2);

    char back[5];
    file->seek(fiveGiB - 3);
    file->read(back, 5);
    EXPECT_EQ(std::string(back, 5), "tail!");
}

TEST_F(WinFileStream, CuttingAndExtendingKeepTheFilePointer)
{
    Ref<chf::CWinFileStream> file(new chf::CWinFileStream(openExclusive(CREATE_ALWAYS), true));
    writeAll(file.get(), textBytes("0123456789"));
    file->seek(4);
    file->shrinkTo(6);
    EXPECT_EQ(file->size(), 6);
    EXPECT_EQ(file->tell(), 4);
    file->growTo(20);
    EXPECT_EQ(file->size(), 20);
    EXPECT_EQ(file->tell(), 4);
}

TEST_F(WinFileStream, ReleasingClosesTheHandleAlsoAfterAFailure)
{
    {
        Ref<chf::CWinFileStream> file(new chf::CWinFileStream(openExclusive(CREATE_ALWAYS), true));
        writeAll(file.get(), textBytes("x"));
        char c;
        EXPECT_THROW(file->read(&c, 1), CStreamError);
        EXPECT_EQ(openExclusive(OPEN_EXISTING), INVALID_HANDLE_VALUE) << "the stream holds the file";
    }
    HANDLE again = openExclusive(OPEN_EXISTING);
    EXPECT_NE(again, INVALID_HANDLE_VALUE) << "the handle was closed";
    if (again != INVALID_HANDLE_VALUE) CloseHandle(again);
}

} // namespace
