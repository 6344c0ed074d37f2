// The device-enumeration log: appended line by line with CR LF line breaks, tried again when
// it cannot be opened, and never written through a link placed at its path.
#include <windows.h>

#include "core/CManager_Impl.h"
#include "orbx/IManagerCallbacks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace orbx;

namespace {

class LogPath final : public IManagerCallbacks {
public:
    explicit LogPath(std::string p) : path(std::move(p)) {}
    const char* GetLogFilePath() override { return path.c_str(); }
    std::uint32_t GetTempPath(std::uint32_t, wchar_t*) override { return 0; }
    std::uint32_t GetTempFileName(const wchar_t*, const wchar_t*, std::uint32_t, wchar_t*) override { return 0; }
    std::string path;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class EnumerationLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        folder = std::string(temp) + "orbx-log-test-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    void TearDown() override
    {
        manager->Release();
        for (const char* name : {"\\log.txt", "\\target.txt", "\\link.txt", "\\sub\\log.txt"})
            DeleteFileA((folder + name).c_str());
        RemoveDirectoryA((folder + "\\sub").c_str());
        RemoveDirectoryA(folder.c_str());
    }

    void use(const std::string& path)
    {
        callbacks.path = path;
        manager = new CManager_Impl(nullptr, &callbacks);
    }

    std::string folder;
    LogPath callbacks{""};
    CManager_Impl* manager = nullptr;
};

TEST_F(EnumerationLog, LinesAreAppendedWithCrLfAndOnDiskAtOnce)
{
    use(folder + "\\log.txt");
    manager->WriteLog(L"first\n");
    EXPECT_EQ(readFile(folder + "\\log.txt"), "first\r\n");
    manager->WriteLog(L"ORBX_GetId(0,1):");
    manager->WriteLog(L"second \u00e9\nthird\n");
    EXPECT_EQ(readFile(folder + "\\log.txt"), "first\r\nORBX_GetId(0,1):second \xC3\xA9\r\nthird\r\n");
}

TEST_F(EnumerationLog, AnUnopenablePathIsTriedAgainLater)
{
    use(folder + "\\sub\\log.txt");
    manager->WriteLog(L"lost\n");
    manager->WriteLog(L"lost too\n");
    EXPECT_EQ(GetFileAttributesA((folder + "\\sub\\log.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    CreateDirectoryA((folder + "\\sub").c_str(), nullptr);
    manager->WriteLog(L"kept\n");
    EXPECT_EQ(readFile(folder + "\\sub\\log.txt"), "kept\r\n");
}

TEST_F(EnumerationLog, ALinkAtThePathIsNotFollowed)
{
    std::string target = folder + "\\target.txt";
    std::string link = folder + "\\link.txt";
    { std::ofstream(target) << "precious"; }
    if (!CreateHardLinkA(link.c_str(), target.c_str(), nullptr))
        GTEST_SKIP() << "no hard links on this file system";
    use(link);
    manager->WriteLog(L"injected\n");
    EXPECT_EQ(readFile(target), "precious");
}

TEST_F(EnumerationLog, ASymbolicLinkAtThePathIsNotFollowed)
{
    std::string target = folder + "\\target.txt";
    std::string link = folder + "\\link.txt";
    { std::ofstream(target) << "precious"; }
    if (!CreateSymbolicLinkA(link.c_str(), target.c_str(), 0))
        GTEST_SKIP() << "symbolic links cannot be made here: " << GetLastError();
    use(link);
    manager->WriteLog(L"injected\n");
    EXPECT_EQ(readFile(target), "precious");
}

} // namespace
