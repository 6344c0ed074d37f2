// Writing local files: the two modes, growth before writes past the end, resizing,
// skipping, failures and how long they last.
#include "StreamTestSupport.h"

#include "orbx/IProperties.h"
#include "orbx/OrbxExports.h"
#include "stream/CFileWriteStream.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orbx;
using namespace streamtest;

namespace {

Ref<IWriteStream> writerOf(const std::wstring& path, WriteStreamMode mode)
{
    Ref<IString> name = wstr(path);
    return Ref<IWriteStream>::adopt(new CFileWriteStream(nullptr, name.get(), static_cast<std::uint32_t>(mode)));
}

const unsigned char kFour[] = {'w', 'x', 'y', 'z'};

TEST(FileWriteStream, CreateNewEmptiesTheFileAtTheFirstWrite)
{
    TempDir dir;
    std::wstring path = dir.write(L"ten.bin", 10);
    Ref<IWriteStream> w = writerOf(path, WriteStreamMode::CreateNew);
    EXPECT_EQ(w->GetSize(), 10u);
    EXPECT_EQ(fileSize(path), 10u);
    EXPECT_EQ(w->Write(kFour, 4), 4u);
    EXPECT_EQ(w->GetSize(), 4u);
    EXPECT_TRUE(w->Close());
    EXPECT_EQ(readFile(path), std::vector<unsigned char>(kFour, kFour + 4));
}

TEST(FileWriteStream, OpenOrCreateWritesOverAndExtends)
{
    TempDir dir;
    std::wstring path = dir.write(L"ten.bin", 10);
    Ref<IWriteStream> w = writerOf(path, WriteStreamMode::OpenOrCreate);
    EXPECT_TRUE(w->Skip(8));
    EXPECT_TRUE(w->WriteExact(kFour, 4));
    EXPECT_EQ(w->GetSize(), 12u);
    EXPECT_EQ(w->GetPosition(), 12u);
    EXPECT_TRUE(w->Close());
    std::vector<unsigned char> want = pattern(8);
    want.insert(want.end(), kFour, kFour + 4);
    EXPECT_EQ(readFile(path), want);
}

TEST(FileWriteStream, AMissingFileHasSizeZeroAndIsMadeByTheFirstWrite)
{
    TempDir dir;
    std::wstring path = dir.file(L"new.bin");
    Ref<IWriteStream> w = writerOf(path, WriteStreamMode::OpenOrCreate);
    EXPECT_FALSE(w->HasFailed());
    EXPECT_EQ(w->GetSize(), 0u);
    EXPECT_TRUE(w->Flush());
    EXPECT_EQ(w->GetPosition(), 0u);
    EXPECT_EQ(fileSize(path), ~0ull) << "Flush and GetPosition open nothing";
    EXPECT_EQ(w->Write(kFour, 4), 4u);
    EXPECT_TRUE(w->Close());
    EXPECT_EQ(fileSize(path), 4u);
}

TEST(FileWriteStream, SetSizeKeepsThePositionCutToTheNewSize)
{
    TempDir dir;
    struct Case {
        std::uint32_t at;
        std::uint64_t size;
        std::uint64_t position;
    } cases[] = {{150, 100, 100}, {50, 100, 50}, {0, 0, 0}};
    for (const Case& c : cases) {
        std::wstring path = dir.write(L"f.bin", 200);
        Ref<IWriteStream> w = writerOf(path, WriteStreamMode::OpenOrCreate);
        EXPECT_TRUE(w->Skip(c.at));
        EXPECT_TRUE(w->SetSize(c.size));
        EXPECT_EQ(w->GetPosition(), c.position) << c.at;
        EXPECT_EQ(w->GetSize(), c.size);
    }
}

TEST(FileWriteStream, SkipPastTheEndThenWriteFillsWithZeros)
{
    TempDir dir;
    std::wstring path = dir.write(L"f.bin", 5);
    Ref<IWriteStream> w = writerOf(path, WriteStreamMode::OpenOrCreate);
    EXPECT_TRUE(w->Skip(5));
    EXPECT_TRUE(w->Skip(10));
    EXPECT_EQ(w->Write(kFour, 1), 1u);
    EXPECT_TRUE(w->Close());
    std::vector<unsigned char> want = pattern(5);
    want.resize(15, 0);
    want.push_back('w');
    EXPECT_EQ(readFile(path), want);
}

// The stream keeps its position and size itself while the file is open; every step must leave
// them where the file stands.
TEST(FileWriteStream, PositionAndSizeFollowTheFileThroughEveryStep)
{
    TempDir dir;
    std::wstring path = dir.write(L"f.bin", 10);
    Ref<IWriteStream> w = writerOf(path, WriteStreamMode::OpenOrCreate);
    struct Step {
        const char* what;
        std::function<bool()> run;
        std::uint64_t position, size;
    } steps[] = {
        {"write over the start", [&] { return w->WriteExact(kFour, 4); }, 4, 10},
        {"skip inside", [&] { return w->Skip(3); }, 7, 10},
        {"write across the end", [&] { return w->WriteExact(kFour, 4); }, 11, 11},
        {"skip past the end", [&] { return w->Skip(5); }, 16, 11},
        {"write behind a gap", [&] { return w->WriteExact(kFour, 2); }, 18, 18},
        {"rewind", [&] { return w->Rewind(); }, 0, 18},
        {"write inside again", [&] { return w->WriteExact(kFour, 4); }, 4, 18},
        {"grow", [&] { return w->SetSize(40); }, 4, 40},
        {"shrink below the position", [&] { return w->Skip(30) && w->SetSize(20); }, 20, 20},
        {"write at the new end", [&] { return w->WriteExact(kFour, 4); }, 24, 24},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(step.run()) << step.what;
        EXPECT_EQ(w->GetPosition(), step.position) << step.what;
        EXPECT_EQ(w->GetSize(), step.size) << step.what;
        EXPECT_EQ(fileSize(path), step.size) << step.what;
    }
    EXPECT_TRUE(w->Close());
    const std::vector<unsigned char> old = pattern(10);
    const std::vector<unsigned char> want = {'w', 'x', 'y', 'z', old[4], old[5], old[6], 'w', 'x', 'y', 'z', 0,
                                             0,   0,   0,   0,   'w',    'x',    0,      0,   'w', 'x', 'y', 'z'};
    EXPECT_EQ(readFile(path), want);
}

// A size the file system refuses must leave the stream where it stood, so that the next write
// lands behind what was written and not at the size asked for.
TEST(FileWriteStream, ARefusedSizeKeepsThePosition)
{
    TempDir dir;
    std::wstring path = dir.file(L"f.bin");
    Ref<IWriteStream> w = writerOf(path, WriteStreamMode::CreateNew);
    ASSERT_TRUE(w->WriteExact(kFour, 4));
    EXPECT_FALSE(w->SetSize(1ull << 62));
    EXPECT_FALSE(w->HasFailed());
    EXPECT_EQ(w->GetPosition(), 4u);
    EXPECT_EQ(w->GetSize(), 4u);
    EXPECT_TRUE(w->WriteExact(kFour, 2));
    EXPECT_TRUE(w->Close());
    EXPECT_EQ(readFile(path), (std::vector<unsigned char>{'w', 'x', 'y', 'z', 'w', 'x'}));
}

// Using a create-new stream again after Close must not throw away what it wrote.
TEST(FileWriteStream, CreateNewAfterCloseKeepsTheContent)
{
    TempDir dir;
    std::wstring path = dir.write(L"f.bin", 10);
    Ref<IWriteStream> w = writerOf(path, WriteStreamMode::CreateNew);
    EXPECT_TRUE(w->WriteExact(kFour, 4));
    EXPECT_TRUE(w->Close());
    EXPECT_EQ(w->GetSize(), 4u);
    EXPECT_TRUE(w->Rewind());
    EXPECT_TRUE(w->Skip(4));
    EXPECT_TRUE(w->WriteExact(kFour, 2));
    EXPECT_TRUE(w->Close());
    EXPECT_EQ(readFile(path), (std::vector<unsigned char>{'w', 'x', 'y', 'z', 'w', 'x'}));
}

// Close answers the failure, so a caller that closes before it trusts the file learns of it,
// and the stream fails on until a later use opens the file again.
TEST(FileWriteStream, AFileThatCannotBeOpenedFailsUntilItIsOpenedAgain)
{
    TempDir dir;
    std::wstring path = dir.file(L"no-such-folder\\f.bin");
    Ref<IWriteStream> w = writerOf(path, WriteStreamMode::OpenOrCreate);
    ORBX_SetLastError(0, nullptr);
    EXPECT_EQ(w->Write(kFour, 4), 0u);
    EXPECT_TRUE(w->HasFailed());
    EXPECT_FALSE(w->IsGood());
    EXPECT_EQ(ORBX_GetLastError(), -19);
    Ref<IProperties> props = Ref<IProperties>::adopt(ORBX_GetLastErrorProperties());
    std::int32_t code = 0;
    ASSERT_TRUE(props && props->GetIntA("LASTERROR", &code));
    EXPECT_EQ(code, ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(w->WriteExact(kFour, 4));
    EXPECT_FALSE(w->Close());
    EXPECT_TRUE(w->HasFailed());
    CreateDirectoryW(dir.file(L"no-such-folder").c_str(), nullptr);
    EXPECT_EQ(w->Write(kFour, 4), 4u);
    EXPECT_TRUE(w->IsGood());
    EXPECT_TRUE(w->Close());
}

} // namespace
