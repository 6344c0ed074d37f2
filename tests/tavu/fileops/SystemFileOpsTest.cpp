#include "FileOpsTestSupport.h"

#include "tavu/ISystem.h"

#include <gtest/gtest.h>

#include <regex>

using namespace tavu;
using namespace fileops;

namespace {

// The system object answers these through the same code as the classes behind it; one pass
// through its slots shows that they are wired.
TEST(SystemFileOpsTest, SystemObjectNamesFoldersAndTemporaryFiles)
{
    ISystem& system = *getSystem();
    EXPECT_EQ(wide(system.makeValidFileName(String("a<b>c"), String("_"))), L"a_b_c");
    EXPECT_EQ(wide(system.makeValidFileName(String("a<b>c"), String())), L"a%3Cb%3Ec");
    EXPECT_EQ(wide(system.makeValidPath(String("C:/x:y"), String("_"), true)), L"C:/x_y");
    P<IURI> rebased = system.rebaseURI(*uri(L"file:///C:/src/a/b.txt"), *uri(L"file:///C:/src/"), *uri(L"file:///D:/dst/"));
    ASSERT_TRUE(rebased);
    EXPECT_EQ(wide(rebased->toString()), L"file:///D:/dst/a/b.txt");

    P<IURI> temp = system.createTempFile(String("tmp_"), String(".tmp"));
    EXPECT_TRUE(std::regex_match(wide(temp->getName()), std::wregex(L"^tmp_[0-9A-F]{8}\\.tmp$")));
    const std::wstring path = wide(system.toWindowsPath(*temp, false));
    EXPECT_TRUE(isFile(path));
    EXPECT_EQ(path.rfind(wide(system.toWindowsPath(*system.getTempFolder(), false)), 0), 0u);
    system.deleteTempFiles();
    EXPECT_FALSE(isFile(path));

    P<IURI> folder = system.createTempFolder(String("dir_"), String(""));
    EXPECT_TRUE(isFolder(wide(system.toWindowsPath(*folder, false))));
    RemoveDirectoryW(wide(system.toWindowsPath(*folder, false)).c_str());
    EXPECT_TRUE(system.getCurrentFolder()->isFolder());
    EXPECT_TRUE(system.getWindowsFolder()->isFolder());
}

} // namespace
