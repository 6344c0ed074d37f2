// Drive-class identification from the INQUIRY text, from the registry override, and the
// device-list file.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "core/Library.h"
#include "core/Win32.h"
#include "device/IdentifyDriveClass.h"
#include "device/ScsiBaseDevice.h"
#include "device/ScsiManager.h"
#include "tests/device/VirtualBus.h"

namespace {

// A device whose INQUIRY reply holds the text: vendor (8) and product (16), padded with
// blanks as drives send them.
class InquiryText {
public:
    explicit InquiryText(const std::string& identification, bool logging = false)
    {
        orbx::scsiManager().setDeviceListLogging(logging);
        device_ = std::make_unique<ScsiBaseDevice>(&orbx::scsiManager());
        orbx::scsiManager().setDeviceListLogging(true);
        std::uint8_t* inquiry = device_->inquiryData();
        std::memset(inquiry + 8, ' ', 24);
        std::memcpy(inquiry + 8, identification.data(), std::min<size_t>(identification.size(), 24));
        inquiry[32] = 0;
    }
    std::int16_t identify() { return IdentifyDriveClass(*device_); }
    ScsiBaseDevice& device() { return *device_; }

private:
    std::unique_ptr<ScsiBaseDevice> device_;
};

// The registry key of one drive's override, removed again with the test.
class DeviceValue {
public:
    DeviceValue(const std::string& identification, const char* value) : path_("SOFTWARE\\Vortanix\\DRIVER1\\" + identification)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path_.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, "Device", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), DWORD(std::strlen(value) + 1));
        RegCloseKey(key);
    }
    ~DeviceValue() { RegDeleteKeyExA(HKEY_LOCAL_MACHINE, path_.c_str(), KEY_WOW64_32KEY, 0); }

private:
    std::string path_;
};

TEST(IdentifyDriveClass, TestsInTableOrderTheLastMatchWinning)
{
    struct Case {
        const char* text;
        std::int16_t index;
    };
    const Case cases[] = {
        {"TEAC    CD-W512EB", 50},        // the later, shorter "TEAC    CD-W512E" overrides 56
        {"YAMAHA  CRW4001", 29},          // the key occurs twice: 27, later 29
        {"SONY    CD-RW  CRX100E", 42},
        {"SONY    CD-ROM CDU31A", 5},     // only the broad "SONY" test
        {"NOBODY  WRITER", 999},
        {"NEC,DVD-ROM DVR1700A", 31},     // compared over 21: the text must end there
        {"NEC,DVD-ROM DVR1700AX", 999},
        {"SAMSUNG CD-R/RW SW-999", 25},   // compared over 12 only
        {"yamaha  crw4001", 29},          // case does not matter
        {"PHILIPS CDD3600", 37},          // a product-text test
        {"DELTA   ODR-6121X", 25},        // the asterisk lies outside the compared 16
        {"HP      CD-Writer+ 9100ei", 49},
        {"PHILIPS PCRW1208", 73},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InquiryText(c.text).identify(), c.index) << c.text;
}

TEST(IdentifyDriveClass, RegistryValueNamesTheLastClassItIsALeadingPartOf)
{
    struct Case {
        const char* value;
        std::int16_t index;
    };
    const Case cases[] = {{"yamaha", 58}, {"", 73}, {"YAMAHACDR400x", 999}, {"HP4020", 9}, {"PIONEER504", 6}, {"PLEXTOR412", 38}};
    // A text no other test names: test cases run side by side in one Wine prefix, and this
    // key would change what a parallel identification of the same text answers.
    const std::string text = "HP      CD-Writer+ 8100";  // 36 by the tests
    for (const Case& c : cases) {
        DeviceValue value(text, c.value);
        EXPECT_EQ(InquiryText(text).identify(), c.index) << '"' << c.value << '"';
    }
    EXPECT_EQ(InquiryText(text).identify(), 36);
}

TEST(IdentifyDriveClass, ProductBlanksAreCutAndABackslashStaysInsideTheKey)
{
    InquiryText drive("EVIL\\   KEY");
    EXPECT_EQ(drive.identify(), 999);
    EXPECT_STREQ(drive.device().getPath(), "EVIL\\   KEY");
    // The text's backslash does not reach a key below "SOFTWARE\Vortanix\DRIVER1\EVIL".
    DeviceValue planted("EVIL\\   KEY", "YAMAHACDR100");
    DeviceValue mended("EVIL_   KEY", "DELTA");
    EXPECT_EQ(InquiryText("EVIL\\   KEY").identify(), 23);
}

TEST(IdentifyDriveClass, DeviceListIsWrittenOnlyWhileLogging)
{
    // In a folder of its own: the drives that other tests attach meanwhile write their list
    // into the working folder that all of them share.
    devtest::TempFolder folder;
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof previous, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.path().c_str()));
    DeleteFileA("devicelist_cdr.txt");
    InquiryText("QUIET   DRIVE", false).identify();
    EXPECT_EQ(GetFileAttributesA("devicelist_cdr.txt"), INVALID_FILE_ATTRIBUTES);
    InquiryText("FIRST   DRIVE", true).identify();
    InquiryText("LOUD    DRIVE", true).identify();
    std::ifstream list("devicelist_cdr.txt");
    std::stringstream text;
    text << list.rdbuf();
    EXPECT_EQ(text.str(), "LOUD    DRIVE\n");
    list.close();
    DeleteFileA("devicelist_cdr.txt");
    SetCurrentDirectoryA(previous);
}

TEST(DriveClassName, NamesByIndex)
{
    EXPECT_STREQ(DriveClassName(6), "DEFAULTDRV");
    EXPECT_STREQ(DriveClassName(999), "DEFAULTDRV");
    EXPECT_STREQ(DriveClassName(-1), "");
    EXPECT_STREQ(DriveClassName(-2), "DEFAULTDRV");
    EXPECT_STREQ(DriveClassName(0), "DEFAULTDRV");
    EXPECT_STREQ(DriveClassName(1), "YAMAHACDR100");
    EXPECT_STREQ(DriveClassName(56), "TEAC_CD_512EB");
    EXPECT_STREQ(DriveClassName(73), "PHILIPS_PCRW1208");
    EXPECT_STREQ(DriveClassName(74), "DEFAULTDRV");
}

} // namespace
