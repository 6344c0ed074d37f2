#include "FileOpsTestSupport.h"

#include "tavu/win32/CLocalCopy.h"
#include "tavu/win32/CPathes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

using namespace tavu;
using namespace fileops;

namespace {

// The sources are read through the stream manager: a "FILE:" URI is a file to the disk stream
// factory but not the plain "file" scheme that would be used in place.
class LocalCopyTest : public ScratchFolder {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        CreateDirectoryW(path(L"src").c_str(), nullptr);
        writeFile(path(L"src\\data.bin"), data);
    }
    P<IURI> copy(const std::wstring& name, ICopyProgressListener* l = nullptr)
    {
        return copier.copy(*uri(fileURI(L"dst/")), *uri(L"FILE" + fileURI(L"src/data.bin").substr(4)), str(name), l);
    }
    std::wstring pathOf(const IURI& u) { return wide(P<IPathes>::adopt(new win32::CPathes())->toWindowsPath(u, false)); }

    const std::string data = pattern(200000);
    win32::CLocalCopy copier{P<IPathes>::adopt(new win32::CPathes())};
};

TEST_F(LocalCopyTest, CopiesTheBytesUnderTheValidNameAndNumbersClashes)
{
    P<IURI> first = copy(L"report.pdf");
    ASSERT_TRUE(first);
    EXPECT_EQ(pathOf(*first), path(L"dst\\report.pdf"));
    EXPECT_EQ(readFile(pathOf(*first)), data);

    P<IURI> second = copy(L"report.pdf");
    ASSERT_TRUE(second);
    EXPECT_TRUE(std::regex_match(wide(second->getName()), std::wregex(L"^report-[0-9]{1,5}\\.pdf$")));
    EXPECT_EQ(readFile(path(L"dst\\report.pdf")), data);
    EXPECT_EQ(readFile(pathOf(*second)), data);

    P<IURI> plain = copy(L"README");
    P<IURI> numbered = copy(L"README");
    EXPECT_TRUE(std::regex_match(wide(numbered->getName()), std::wregex(L"^README-[0-9]{1,5}$")));
    EXPECT_EQ(wide(copy(L"a:b")->getName()), L"a_b");
}

// A file made in the folder before the copy is never replaced, whatever the name looks like.
TEST_F(LocalCopyTest, ExistingFilesAreNeverReplaced)
{
    CreateDirectoryW(path(L"dst").c_str(), nullptr);
    writeFile(path(L"dst\\mine.txt"), "mine");
    P<IURI> copied = copy(L"mine.txt");
    ASSERT_TRUE(copied);
    EXPECT_NE(pathOf(*copied), path(L"dst\\mine.txt"));
    EXPECT_EQ(readFile(path(L"dst\\mine.txt")), "mine");
}

// Outside names are names, not URI text: they must not cut, decode or climb out of the folder.
TEST_F(LocalCopyTest, OutsideNamesStayInTheChosenFolder)
{
    writeFile(path(L"victim.txt"), "victim");
    for (const wchar_t* name : {L"a#b.txt", L"%2e%2e%5cvictim.txt", L"..", L".", L"../victim.txt", L"..\\victim.txt",
                                L"x%2Fy.txt", L"q?x=1"}) {
        P<IURI> copied = copy(name);
        ASSERT_TRUE(copied) << testing::PrintToString(std::wstring(name));
        const std::wstring target = pathOf(*copied);
        EXPECT_EQ(target.rfind(path(L"dst\\"), 0), 0u) << testing::PrintToString(target);
        EXPECT_EQ(target.find(L'\\', path(L"dst\\").size()), std::wstring::npos) << testing::PrintToString(target);
        EXPECT_EQ(readFile(target), data) << testing::PrintToString(target);
    }
    EXPECT_EQ(readFile(path(L"victim.txt")), "victim");
    EXPECT_EQ(listFolder(root_).size(), 3u);
    std::vector<std::wstring> names = listFolder(path(L"dst"));
    EXPECT_NE(std::find(names.begin(), names.end(), L"a#b.txt"), names.end());
}

TEST_F(LocalCopyTest, AStoppingListenerGivesNullAfterOneBlock)
{
    P<RecordingListener> stop = listener([](std::uint64_t, std::uint64_t) { return false; });
    EXPECT_FALSE(copy(L"part.bin", stop.get()));
    ASSERT_EQ(stop->calls.size(), 1u);
    EXPECT_EQ(stop->names, std::vector<std::wstring>{L"part.bin"});
    EXPECT_EQ(stop->calls[0].second, data.size());
    EXPECT_LE(readFile(path(L"dst\\part.bin")).size(), static_cast<std::size_t>(win32::CLocalCopy::BlockSize));
    EXPECT_EQ(readFile(path(L"src\\data.bin")), data);
}

} // namespace
