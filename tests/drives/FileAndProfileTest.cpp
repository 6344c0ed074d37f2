// The drive-class root without a handle, the file helpers, and the profile files beside the
// host executable.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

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

// A file the test opens itself, with a small I/O buffer so that a few bytes cross it.
class SmallBufferFile : public DC_File {
public:
    SmallBufferFile(const std::string& path, DWORD access, std::uint32_t bufferBytes)
    {
        useHandle(CreateFileA(path.c_str(), access, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                  path.c_str(), bufferBytes);
    }
};

std::string tempFile(const char* tag, const std::string& content)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string path =
        std::string(temp) + "orbx_dcfile_" + tag + "_" + std::to_string(GetCurrentProcessId()) + ".bin";
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string readText(DC_File& file, int length)
{
    std::string text(length, '?');
    return file.read(text.data(), length) ? text : "<failed>";
}

// Reads, writes and positioning mixed over a buffer of 8 bytes: every byte lands where the
// position said, the position is the file's, and the file ends where its data end.
TEST(DC_File, BufferedReadsWritesAndSeeksKeepTheFilesBytesAndPosition)
{
    struct Case {
        const char* name;
        std::string before;
        std::function<std::string(DC_File&)> run;  // what the reads saw and the positions told
        std::string seen;
        std::string after;
    };
    const std::string twenty = "0123456789ABCDEFGHIJ";
    // Each step is a statement of its own: the operands of + are not evaluated in order.
    const Case cases[] = {
        {"a write after a seek lands at the target", twenty,
         [](DC_File& f) {
             std::string seen = std::to_string(f.seek(10, 0));
             seen += std::to_string(f.write("x", 1));
             return seen + std::to_string(f.tell());
         },
         "1111", "0123456789xBCDEFGHIJ"},
        {"the position after reads that refill", twenty,
         [](DC_File& f) {
             std::string seen = readText(f, 3);
             seen += std::to_string(f.tell()) + ",";
             seen += readText(f, 6);
             seen += std::to_string(f.tell()) + ",";
             f.seek(4, 1);
             seen += std::to_string(f.tell());
             return seen + readText(f, 1);
         },
         "0123,3456789,13D", twenty},
        {"a read after a write reads on behind it", "0123456789",
         [](DC_File& f) {
             f.write("ab", 2);
             std::string seen = readText(f, 2);
             return seen + std::to_string(f.tell());
         },
         "234", "ab23456789"},
        {"a write at the end, then a seek to the end, then another", "",
         [](DC_File& f) {
             f.write("abc", 3);
             std::string seen = std::to_string(f.seekEnd());
             seen += std::to_string(f.tell());
             return seen + std::to_string(f.write("z", 1));
         },
         "131", "abcz"},
        {"a rewind after writes keeps the file as long as its data", "",
         [](DC_File& f) {
             f.write("abc", 3);
             std::string seen = std::to_string(f.rewind());
             return seen + readText(f, 3);
         },
         "1abc", "abc"},
        {"a write across a whole buffer inside a longer file", twenty,
         [](DC_File& f) {
             f.seek(6, 0);
             f.write("abcdefghij", 10);
             std::string seen = std::to_string(f.tell());
             return seen + readText(f, 2);
         },
         "16GH", "012345abcdefghijGHIJ"},
    };
    for (const Case& c : cases) {
        const std::string path = tempFile("mixed", c.before);
        std::string seen;
        {
            SmallBufferFile file(path, GENERIC_READ | GENERIC_WRITE, 8);
            ASSERT_TRUE(file.isOpen()) << c.name;
            seen = c.run(file);
        }
        EXPECT_EQ(seen, c.seen) << c.name;
        EXPECT_EQ(contentOf(path), c.after) << c.name;
        DeleteFileA(path.c_str());
    }
}

// The destructor lets go of the file even when its buffered bytes cannot be written, and a
// removed file leaves the object closed.
TEST(DC_File, TheFileIsLetGoWhenItsLastWriteFailsAndWhenItIsRemoved)
{
    const std::string path = tempFile("readonly", "0123456789");
    {
        SmallBufferFile file(path, GENERIC_READ, 8);
        ASSERT_TRUE(file.isOpen());
        EXPECT_TRUE(file.write("x", 1));
    }
    EXPECT_EQ(contentOf(path), "0123456789");
    EXPECT_TRUE(DeleteFileA(path.c_str())) << "the handle is closed: " << GetLastError();

    const std::string removed = tempFile("removed", "0123456789");
    SmallBufferFile file(removed, GENERIC_READ | GENERIC_WRITE, 8);
    EXPECT_TRUE(file.write("x", 1));
    EXPECT_TRUE(file.remove());
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.tell(), 0xFFFFFFFFu);
    EXPECT_FALSE(file.write("y", 1));
    EXPECT_EQ(GetFileAttributesA(removed.c_str()), INVALID_FILE_ATTRIBUTES);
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
