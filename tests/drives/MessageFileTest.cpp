// The recorder's texts from the message file beside the host executable. The file is
// written here, so these cases run only from the folder of their own CTest entry
// (drives.RecorderMessageFile), where no other test reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/Win32.h"
#include "drives/Dev_ATAPIReader.h"
#include "drives/Dev_ATAPIRecorder.h"
#include "drives/MessageFormat.h"
#include "drives/ProfileFile.h"
#include "tests/device/VirtualBus.h"

namespace {

using devtest::VirtualBus;

class SourceFile : public DC_File {
public:
    explicit SourceFile(const std::string& path)
    {
        useHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr),
                  path.c_str(), 65536);
    }
};

// A file that is there but gives nothing: no read succeeds and the disk has no room.
class DeadFile : public DC_File {
public:
    bool isOpen() override { return true; }
    bool read(void*, std::int32_t) override { return false; }
    std::uint32_t getSize() override { return 100 * 2048; }
    std::uint32_t getFreeSpace() override { return 0; }
    const char* getPath() override { return "Q:\\dead %s.bin"; }
};

class RecorderMessageFilePair : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("ORBX_MESSAGE_FILE_FOLDER"))
            GTEST_SKIP() << "writes MSG\\SCSI.MSG beside the executable: run drives.RecorderMessageFile";
        char exe[MAX_PATH];
        GetModuleFileNameA(nullptr, exe, MAX_PATH);
        std::string folder(exe);
        folder = folder.substr(0, folder.find_last_of('\\') + 1) + "MSG";
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    void message(const char* key, const char* text)
    {
        ProfileFile("MSG\\SCSI.MSG", nullptr).writeValue("MESSAGE", key, text);
    }
    template <typename Device>
    Device* attach(const std::string& medium)
    {
        EXPECT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nVendor=EMUDRV\n"
                             "Product=VIRTUAL CD\nMedium=" + medium +
                             (medium == "CD-R" ? "\nStatus=blank\nImage=blank.img\n" : "\nImage=rom.img\n")));
        auto made = std::make_unique<Device>(&orbx::scsiManager());
        Device* device = made.get();
        EXPECT_TRUE(device->attach(0, 0, 0)) << device->getErrorText();
        drive = std::move(made);
        return device;
    }

    VirtualBus bus;
    std::unique_ptr<ScsiDevice> drive;
};

// A deployed text is formatted only when its conversions are the arguments the operation
// gives; any other text is shown as it stands.
TEST_F(RecorderMessageFilePair, TextsAreFormattedOnlyWithTheConversionsOfTheirArguments)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case blocksWritten[] = {
        {"%d blocks written", "100 blocks written"},
        {"Done: %5i blocks, 100%%", "Done:   100 blocks, 100%"},
        {"%lu", "100"},
        {"no number", "no number"},
        {"%s blocks written", "%s blocks written"},
        {"%n", "%n"},
        {"%lld", "%lld"},
        {"%d of %d", "%d of %d"},
        {"%*d", "%*d"},
        {"%1$d", "%1$d"},
        {"100%", "100%"},
    };
    const std::string bytes(100 * 2048, '\x5A');
    for (const Case& c : blocksWritten) {
        message("ERR_CW_BLOCKS_WRITTEN", c.text);
        Dev_ATAPIRecorder* recorder = attach<Dev_ATAPIRecorder>("CD-R");
        SourceFile source(bus.folder.write("source.bin", bytes));
        ASSERT_EQ(recorder->writeTrackFromFile(&source, 1, 2048, 1, 0, 0, 0, nullptr), 0) << c.text;
        EXPECT_STREQ(recorder->getErrorText(), c.shown);
    }

    const Case readingFile[] = {{"%s cannot be read", "Q:\\dead %s.bin cannot be read"}, {"%d", "%d"}};
    for (const Case& c : readingFile) {
        message("ERR_READING_FILE", c.text);
        Dev_ATAPIReader* reader = attach<Dev_ATAPIReader>("CD-ROM");
        DeadFile file;
        reader->verifyTrack(&file, 1, 2048);
        EXPECT_EQ(reader->lastStatus(), 0xFFFF);
        EXPECT_STREQ(reader->getErrorText(), c.shown);
    }

    // The disc's track is 300 blocks, of which 298 are read: 596 KB; free are the file's own 200 KB.
    const Case noSpace[] = {{"%s needs %lu KB, %u KB free", "Q:\\dead %s.bin needs 596 KB, 200 KB free"},
                            {"%s %s %s", "%s %s %s"}};
    for (const Case& c : noSpace) {
        message("ERR_CW_NOT_ENOUGH_SPACE", c.text);
        Dev_ATAPIReader* reader = attach<Dev_ATAPIReader>("CD-ROM");
        DeadFile file;
        reader->readTrackToFile(&file, 1, 2048);
        EXPECT_EQ(reader->lastStatus(), 0xFFFF);
        EXPECT_STREQ(reader->getErrorText(), c.shown);
    }
}

// The recorder's CD-DA command is the opcode that section "READER" gives its model; a value
// that is no number is replaced by "0;0", which reads nothing.
TEST_F(RecorderMessageFilePair, TheReaderSettingChoosesTheCddaCommand)
{
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        const char* setting;
        Bytes cdb;  // empty: nothing is sent
        const char* stored;
    };
    const Case cases[] = {
        {"216;1", {0xD8, 0, 0, 0, 0, 100, 0, 0, 0, 2, 0, 0}, "216;1"},
        {"8;0", {0x08, 0, 0, 100, 2, 0}, "8;0"},
        {"40", {0x28, 0, 0, 0, 0, 100, 0, 0, 2, 0}, "40"},
        {"0;0", {}, "0;0"},
        {"CDDA", {}, "0;0"},
    };
    for (const Case& c : cases) {
        ProfileFile("MSG\\SCSI.MSG", nullptr).writeValue("READER", "EMUDRVVIRTUALCD", c.setting);
        ScsiDevice* recorder = attach<ScsiDevice>("CD-ROM");
        EXPECT_STREQ(ProfileFile("MSG\\SCSI.MSG", nullptr).getString("READER", "EMUDRVVIRTUALCD"), c.stored);
        bus.clearLog();
        const std::uint16_t status = recorder->readCdda(100, 2, 0);
        if (c.cdb.empty()) {
            EXPECT_EQ(status, 0xFFFF) << c.setting;
            EXPECT_EQ(bus.logCount(), 0) << c.setting;
            EXPECT_STREQ(recorder->getErrorText(), "Read CDDA not supported");
        } else {
            ASSERT_EQ(bus.logCount(), 1) << c.setting;
            EXPECT_EQ(bus.lastEntry().cdbBytes(), c.cdb) << c.setting;
        }
    }
}

TEST(MessageFormat, ConversionsMustBeTheArgumentsGiven)
{
    EXPECT_TRUE(MessageFormatFits("%s: %ld of %u KB", "sdd"));
    EXPECT_TRUE(MessageFormatFits("%s only", "sdd"));  // fewer conversions leave arguments unused
    EXPECT_TRUE(MessageFormatFits("", "d"));
    EXPECT_TRUE(MessageFormatFits(nullptr, ""));
    EXPECT_FALSE(MessageFormatFits("%d %s", "sd"));
    EXPECT_FALSE(MessageFormatFits("%s %s", "s"));
    EXPECT_FALSE(MessageFormatFits("%.*s", "s"));
    EXPECT_FALSE(MessageFormatFits("%hhn", "d"));
    EXPECT_FALSE(MessageFormatFits("%I64d", "d"));
    EXPECT_FALSE(MessageFormatFits("%f", "d"));
    EXPECT_FALSE(MessageFormatFits("%p", "s"));
    EXPECT_FALSE(MessageFormatFits("end %", "d"));
}

} // namespace
