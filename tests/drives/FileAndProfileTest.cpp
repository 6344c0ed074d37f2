// The drive-class root without a handle, the file helpers, and the profile files beside the
// host executable.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/Win32.h"
#include "drives/DC_File.h"
#include "drives/ProfileFile.h"

namespace {

std::string exeFolder()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path);
    return p.substr(0, p.find_last_of('\\') + 1);
}

std::string exeStem()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path);
    p = p.substr(p.find_last_of('\\') + 1);
    return p.substr(0, p.find_last_of('.'));
}

TEST(DC_File, WithoutAHandleEveryOperationFails)
{
    DC_File file;
    EXPECT_FALSE(file.isOpen());
    char buffer[16];
    EXPECT_FALSE(file.read(buffer, sizeof buffer));
    EXPECT_FALSE(file.write(buffer, sizeof buffer));
    EXPECT_EQ(file.tell(), 0xFFFFFFFFu);
    EXPECT_FALSE(file.seek(0, 0));
    EXPECT_FALSE(file.rewind());
    EXPECT_FALSE(file.seekEnd());
    file.close();
    EXPECT_EQ(file.getSize(), 0u);
    EXPECT_STREQ(file.getPath(), "");
    EXPECT_EQ(file.pollCommand(), 0);
    EXPECT_EQ(file.readChunk(100), nullptr);  // the read fails, the buffer stays
    EXPECT_EQ(file.readChunk(70000), nullptr);
}

TEST(DC_File, FreeSpaceOfTheCurrentDriveSaturatesAt32Bits)
{
    DC_File file;
    const char* current = GetCurrentDirectoryText();
    ASSERT_EQ(current[1], ':');
    const char root[4] = {current[0], ':', '\\', 0};
    ULARGE_INTEGER available{};
    ASSERT_TRUE(GetDiskFreeSpaceExA(root, &available, nullptr, nullptr));
    const std::uint32_t expected =
        available.QuadPart > 0xFFFFFFFFull ? 0xFFFFFFFFu : std::uint32_t(available.QuadPart);
    // Free space moves while other tests write; compare the order of magnitude.
    const std::uint32_t got = file.getFreeSpace();
    EXPECT_EQ(got == 0xFFFFFFFFu, expected == 0xFFFFFFFFu);
    EXPECT_GT(got, 0u);
    EXPECT_EQ(GetDriveFreeSpace(27), got);
}

TEST(GetFileInfo, DriveRootsAreFoldersWithoutTouchingTheDrive)
{
    for (const char* path : {"Q:", "Q:\\", "q:"}) {
        std::uint8_t dir = 0, hidden = 1, archive = 1;
        std::uint32_t size = 7;
        EXPECT_TRUE(GetFileInfo(path, &dir, &size, &hidden, &archive)) << path;
        EXPECT_EQ(dir, 1);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(hidden, 0);
    }
    std::uint8_t dir = 0;
    EXPECT_FALSE(GetFileInfo("", &dir, nullptr, nullptr, nullptr));
    EXPECT_FALSE(GetFileInfo(nullptr, &dir, nullptr, nullptr, nullptr));
    EXPECT_FALSE(GetFileInfo("Q:\\no\\such\\file", &dir, nullptr, nullptr, nullptr));
}

TEST(ProfileFile, PathsLieBesideTheHostExecutable)
{
    EXPECT_EQ(std::string(ProfileFile("MSG\\SCSI.MSG", nullptr).path()), exeFolder() + "MSG\\SCSI.MSG");
    EXPECT_EQ(std::string(ProfileFile("MSG\\SCSI.MSG", ".MSG").path()), exeFolder() + "MSG\\SCSI.MSG");
    EXPECT_EQ(std::string(ProfileFile("MSG\\CDROM", ".MSG").path()), exeFolder() + "MSG\\CDROM.MSG");
    EXPECT_EQ(std::string(ProfileFile(nullptr, nullptr).path()), exeFolder() + exeStem() + ".INI");
    EXPECT_EQ(std::string(ProfileFile("", ".CFG").path()), exeFolder() + exeStem() + ".CFG");
    EXPECT_EQ(std::string(ProfileFile("Q:\\x\\y", nullptr).path()), "Q:\\x\\y.INI");
}

TEST(ProfileFile, WrittenLineFeedsBecomeHashesAndMissingKeysReadEmpty)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string name = std::string(temp) + "orbx_profile_" + std::to_string(GetCurrentProcessId()) + ".ini";
    ProfileFile file(name.c_str(), nullptr);
    file.writeValue("READER", "KEY", "one\ntwo\n");
    EXPECT_STREQ(file.getString("READER", "KEY"), "one#two#");
    EXPECT_STREQ(file.getString("READER", "NONE"), "");
    EXPECT_STREQ(file.getString(nullptr, "KEY"), "");
    file.writeValue("READER", nullptr, "x");  // nothing happens
    ProfileKey key(&file, "NUMBERS", "N");
    key.writeInt(-42);
    char out[512];
    key.getString(out);
    EXPECT_STREQ(out, "-42");
    EXPECT_EQ(ProfileFile::safeName("A=B[C]D;E F"), "A_B_C_D_E F");
    DeleteFileA(name.c_str());
}

} // namespace
