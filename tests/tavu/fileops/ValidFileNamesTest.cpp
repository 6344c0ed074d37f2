#include "FileOpsTestSupport.h"

#include "tavu/win32/validFileNames.h"

#include <gtest/gtest.h>

using namespace tavu;
using fileops::str;
using fileops::wide;

namespace {

enum class Replacement { underscore, percent, remove, space };

String replacementText(Replacement r)
{
    switch (r) {
    case Replacement::underscore: return String("_");
    case Replacement::percent: return String();
    case Replacement::remove: return String("");
    case Replacement::space: return String(" ");
    }
    return String();
}

struct NameCase {
    const wchar_t* name;
    Replacement replacement;
    const wchar_t* expected;
};

TEST(ValidFileNamesTest, FileNamesReplaceForbiddenCharacters)
{
    const NameCase cases[] = {
        {L"a<b>c", Replacement::underscore, L"a_b_c"},
        {L"a<b>c", Replacement::percent, L"a%3Cb%3Ec"},
        {L"a/b\\c", Replacement::underscore, L"a_b_c"},
        {L"a:b|c?d*e\"f", Replacement::remove, L"abcdef"},
        {L"tab\there\nline\rend", Replacement::underscore, L"tab_here_line_end"},
        {L"del\x7f", Replacement::percent, L"del%7F"},
        {L"  inner space  ", Replacement::underscore, L"inner space"},
        {L"question?", Replacement::space, L"question"},
        {L"   ", Replacement::underscore, L""},
        {L"", Replacement::percent, L""},
        {L"report.pdf", Replacement::underscore, L"report.pdf"},
        {L"\x00e9t\x00e9", Replacement::percent, L"\x00e9t\x00e9"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(wide(win32::makeValidFileName(str(c.name), replacementText(c.replacement))), c.expected)
            << "name '" << testing::PrintToString(std::wstring(c.name)) << "'";
}

// Names that Windows would not store as written: a copy or a move under such a name lands
// somewhere else (the folder itself, its parent, a device), so they are changed too.
TEST(ValidFileNamesTest, FileNamesThatWindowsReadsDifferentlyAreChanged)
{
    const NameCase cases[] = {
        {L".", Replacement::underscore, L"_"},
        {L"..", Replacement::underscore, L"__"},
        {L"..", Replacement::percent, L"%2E%2E"},
        {L"..", Replacement::remove, L""},
        {L"name.", Replacement::underscore, L"name_"},
        {L"name. .", Replacement::space, L"name. %2E"},
        {L"name .", Replacement::remove, L"name"},
        {L"name..", Replacement::percent, L"name%2E%2E"},
        {L"CON", Replacement::underscore, L"CON_"},
        {L"con.txt", Replacement::underscore, L"con_.txt"},
        {L"Lpt9.tar.gz", Replacement::underscore, L"Lpt9_.tar.gz"},
        {L"NUL", Replacement::percent, L"NU%4C"},
        {L"aux", Replacement::remove, L"au%78"},
        {L"COM1", Replacement::space, L"COM%31"},
        {L"COM0", Replacement::underscore, L"COM0"},
        {L"CONSOLE", Replacement::underscore, L"CONSOLE"},
        {L".hidden", Replacement::underscore, L".hidden"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(wide(win32::makeValidFileName(str(c.name), replacementText(c.replacement))), c.expected)
            << "name '" << testing::PrintToString(std::wstring(c.name)) << "'";
}

struct PathCase {
    const wchar_t* path;
    bool keepDriveColon;
    const wchar_t* expected;
};

TEST(ValidFileNamesTest, PathsKeepSeparatorsAndGuardEachName)
{
    const PathCase cases[] = {
        {L"a/b\\c", false, L"a/b_c"},
        {L"C:/dir/x:y", true, L"C:/dir/x_y"},
        {L"/C:/dir", true, L"/C:/dir"},
        {L"/C:/dir", false, L"/C_/dir"},
        {L"C:/dir", false, L"C_/dir"},
        {L"a/../b", false, L"a/__/b"},
        {L"./a/./b", false, L"_/a/_/b"},
        {L"dir./NUL/file.", false, L"dir_/NUL_/file_"},
        {L"a//b/", false, L"a//b/"},
        {L"", true, L""},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(wide(win32::makeValidPath(str(c.path), String("_"), c.keepDriveColon)), c.expected)
            << "path '" << testing::PrintToString(std::wstring(c.path)) << "'";
}

} // namespace
