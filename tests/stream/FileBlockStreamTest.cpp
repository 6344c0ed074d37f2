// A local file as 8192-byte blocks: counts, reads to the end, skips, a missing file with
// its message, and the file's size taken again at each open.
#include "StreamTestSupport.h"

#include "core/IProperties.h"
#include "core/OrbxExports.h"
#include "stream/CFileBlockStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace orbx;
using namespace streamtest;

namespace {

Ref<IBlockReadStream> blockStreamOf(const std::wstring& path)
{
    Ref<IString> name = wstr(path);
    return Ref<IBlockReadStream>::adopt(new CFileBlockStream(nullptr, name.get()));
}

TEST(FileBlockStream, TenThousandBytesAreTwoBlocksReadToTheEnd)
{
    TempDir dir;
    std::wstring path = dir.write(L"f.bin", 10000);
    Ref<IBlockReadStream> s = blockStreamOf(path);
    EXPECT_EQ(s->GetBlockSize(), 8192u);
    EXPECT_EQ(s->GetBlockCount(), 2u);
    EXPECT_EQ(s->GetSizeInBytes(), 10000u);
    AlignedBuffer buffer(2 * 8192);
    ASSERT_EQ(s->Read(buffer.data(), 2), 10000u);
    EXPECT_EQ(std::memcmp(buffer.data(), readFile(path).data(), 10000), 0);
    EXPECT_TRUE(s->IsEOF());
    EXPECT_EQ(s->GetPosition(), 2u);
    EXPECT_EQ(s->GetPositionInBytes(), 10000u);
    EXPECT_FALSE(s->HasFailed());
    // The file is closed at the end: another writer may take it.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

TEST(FileBlockStream, ReadingMoreBlocksThanTheFileHasThenNothing)
{
    TempDir dir;
    std::wstring path = dir.write(L"three.bin", 3 * 8192);
    Ref<IBlockReadStream> s = blockStreamOf(path);
    AlignedBuffer buffer(5 * 8192);
    EXPECT_EQ(s->Read(buffer.data(), 5), 3u * 8192);
    EXPECT_EQ(s->Read(buffer.data(), 5), 0u);
    EXPECT_TRUE(s->Rewind());
    EXPECT_EQ(s->Read(buffer.data(), 1), 8192u);
    EXPECT_EQ(s->Read(buffer.data(), 1), 8192u);
    EXPECT_EQ(std::memcmp(buffer.data(), pattern(8192, 8192).data(), 8192), 0);
}

TEST(FileBlockStream, SkipsWithinAndPastTheBlockCount)
{
    TempDir dir;
    std::wstring path = dir.write(L"f.bin", 10000);
    struct Case {
        std::uint64_t blocks;
        bool ok;
        std::uint64_t positionInBytes;
    } cases[] = {{0, true, 0}, {1, true, 8192}, {2, true, 10000}, {3, false, 0}};
    for (const Case& c : cases) {
        Ref<IBlockReadStream> s = blockStreamOf(path);
        ORBX_SetLastError(0, nullptr);
        EXPECT_EQ(s->Skip(c.blocks), c.ok) << c.blocks;
        EXPECT_EQ(s->GetPositionInBytes(), c.positionInBytes) << c.blocks;
        EXPECT_EQ(ORBX_GetLastError(), c.ok ? 0 : -21) << c.blocks;
        EXPECT_FALSE(s->HasFailed());
    }
}

TEST(FileBlockStream, MissingFileFailsWithFileIoErrorAndWindowsCode)
{
    TempDir dir;
    ORBX_SetLastError(0, nullptr);
    Ref<IBlockReadStream> s = blockStreamOf(dir.file(L"missing.bin"));
    EXPECT_EQ(ORBX_GetLastError(), -19);
    Ref<IProperties> props = Ref<IProperties>::adopt(ORBX_GetLastErrorProperties());
    ASSERT_TRUE(props);
    std::int32_t lastError = 0;
    EXPECT_TRUE(props->GetIntA("LASTERROR", &lastError));
    EXPECT_EQ(lastError, 2);
    EXPECT_TRUE(props->Has("%_FILENAME%"));
    EXPECT_TRUE(s->HasFailed());
    EXPECT_TRUE(s->IsEOF());
    AlignedBuffer buffer(8192);
    EXPECT_EQ(s->Read(buffer.data(), 1), 0u);
    EXPECT_FALSE(s->IsReadable());
    EXPECT_TRUE(s->Rewind());
    EXPECT_FALSE(s->HasFailed());
    EXPECT_FALSE(s->IsReadable());
    EXPECT_TRUE(s->HasFailed());

    // The message as XML, for the Linux-side xmllint check.
    IString* xml = ORBX_GetXMLFromMessageID(-19, props.get());
    ASSERT_NE(xml, nullptr);
    if (const char* out = std::getenv("ORBX_STREAM_XML_OUT")) {
        std::ofstream(out, std::ios::binary) << xml->GetA();
    }
    EXPECT_NE(std::strstr(xml->GetA(), "missing.bin"), nullptr) << xml->GetA();
    xml->Release();
}

TEST(FileBlockStream, SizeIsTakenAgainWhenTheFileIsReopened)
{
    TempDir dir;
    std::wstring path = dir.write(L"grow.bin", 100);
    Ref<IBlockReadStream> s = blockStreamOf(path);
    EXPECT_EQ(s->GetSizeInBytes(), 100u);
    dir.write(L"grow.bin", 9000);
    AlignedBuffer buffer(2 * 8192);
    EXPECT_EQ(s->Read(buffer.data(), 2), 9000u);
    EXPECT_EQ(s->GetBlockCount(), 2u);
    dir.write(L"grow.bin", 10);
    EXPECT_TRUE(s->Rewind());
    EXPECT_EQ(s->Read(buffer.data(), 2), 10u);
}

TEST(FileBlockStream, IsTheLocatorOfItsFile)
{
    TempDir dir;
    std::wstring path = dir.write(L"a b.iso", 10);
    Ref<IBlockReadStream> s = blockStreamOf(path);
    Ref<IReadStreamLocator> locator = queryAs<IReadStreamLocator>(s.get(), 31);
    ASSERT_TRUE(locator);
    Ref<IString> full = Ref<IString>::adopt(locator->GetFullName());
    std::string uri = narrow(full.get());
    EXPECT_EQ(uri.rfind("file:///", 0), 0u) << uri;
    EXPECT_NE(uri.find("a%20b.iso"), std::string::npos) << uri;
    EXPECT_EQ(locator->GetParent(), nullptr);

    // A stream made from that locator reads the same file.
    Ref<IBlockReadStream> again = Ref<IBlockReadStream>::adopt(new CFileBlockStream(nullptr, locator.get()));
    EXPECT_EQ(again->GetSizeInBytes(), 10u);
    AlignedBuffer buffer(8192);
    EXPECT_EQ(again->Read(buffer.data(), 1), 10u);
    EXPECT_EQ(std::memcmp(buffer.data(), pattern(10).data(), 10), 0);
}

} // namespace
