#include "ShellTestSupport.h"

#include "tavu/CFileNotFoundError.h"
#include "tavu/CVersion.h"
#include "tavu/IFileInformation.h"
#include "tavu/IFileTimes.h"
#include "tavu/ISystem.h"
#include "tavu/win32/CFileInformation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace tavu;
using namespace tavu::win32;
using namespace shelltest;

namespace {

// A file beside the test program: the fixture modules are built there.
std::wstring besideProgram(const wchar_t* name)
{
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, n);
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + name;
}

P<IFileInformation> informationOf(const std::wstring& path)
{
    P<IURI> uri = getSystem()->toURI(String(path.c_str()));
    return getSystem()->getFileInformation(*uri);
}

std::string allTexts(IFileInformation& info)
{
    return utf8(info.getCompanyName()) + "|" + utf8(info.getLegalCopyright()) + "|" + utf8(info.getLegalTrademarks()) +
           "|" + utf8(info.getOriginalFilename()) + "|" + utf8(info.getProductName()) + "|" +
           utf8(info.getProductVersion()) + "|" + utf8(info.getFileDescription()) + "|" + utf8(info.getInternalName());
}

} // namespace

TEST(FileInformationTest, AVersionResourceGivesItsTextsAndFileVersion)
{
    P<IFileInformation> info = informationOf(besideProgram(L"tavu_versioned.dll"));
    EXPECT_EQ(allTexts(*info),
              "Tavu Test Works|Copyright none||tavu_versioned.dll|Fixture|9.8.7.6|Versioned fixture|versioned");
    ASSERT_TRUE(info->hasVersion());
    P<CVersion> version = info->getVersion();
    EXPECT_EQ(version->getMajor(), 1);
    EXPECT_EQ(version->getRevision(), 4);
    EXPECT_EQ(utf8(version->toString()), "1.2.3.4");
    EXPECT_GT(info->getSize(), 0u);
}

TEST(FileInformationTest, OnlyTheFirstTranslationIsConsulted)
{
    P<IFileInformation> info = informationOf(besideProgram(L"tavu_secondTranslation.dll"));
    EXPECT_EQ(allTexts(*info), "|||||||");
    ASSERT_TRUE(info->hasVersion());
    EXPECT_EQ(utf8(info->getVersion()->toString()), "5.6.7.8");
}

TEST(FileInformationTest, AVersionTextEndsWithItsLengthAlsoWithoutATerminator)
{
    // The file's "CompanyName" says four characters and the next value's header follows
    // them; a text read up to a terminator takes that header and key along.
    P<IFileInformation> info = informationOf(besideProgram(L"tavu_unterminated.dll"));
    EXPECT_EQ(allTexts(*info), "ABCD||||XYZ|||");
    ASSERT_TRUE(info->hasVersion());
    EXPECT_EQ(utf8(info->getVersion()->toString()), "1.2.3.4");
}

TEST(FileInformationTest, ADataFileHasNoVersionButItsSizeAndTimes)
{
    std::wstring path = besideProgram(L"tavu-fileinfo-data.bin");
    {
        std::ofstream out(path.c_str(), std::ios::binary);
        out << "twelve bytes";
    }
    P<IFileInformation> info = informationOf(path);
    EXPECT_EQ(allTexts(*info), "|||||||");
    EXPECT_FALSE(info->hasVersion());
    EXPECT_FALSE(info->getVersion());
    EXPECT_EQ(info->getSize(), 12u);
    ASSERT_TRUE(info->getFileTimes());
    EXPECT_GT(info->getFileTimes()->getLastWriteTimeValue(), 0);
    DeleteFileW(path.c_str());
}

TEST(FileInformationTest, AMissingFileMakesNoObject)
{
    EXPECT_THROW(informationOf(besideProgram(L"tavu-no-such-file.bin")), CFileNotFoundError);
}
