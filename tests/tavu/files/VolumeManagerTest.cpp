// The volume manager: the text helpers, serial-number decoding, drive letters, and the
// answers of the machine's own drives, with and without the optional kernel32 functions.
#include "FilesTestSupport.h"

#include "tavu/CError.h"
#include "tavu/IConstEnum.h"
#include "tavu/IString.h"
#include "tavu/win32/CVolumeManager.h"

#include <vector>

using tavu::P;
using tavu::win32::CVolumeManager;

namespace {

std::vector<std::wstring> texts(const P<tavu::IConstEnum>& e)
{
    std::vector<std::wstring> out;
    while (e->hasMoreElements()) {
        tavu::PC<tavu::IBase> element = e->nextConstElement();
        out.push_back(files::wide(tavu::String(const_cast<tavu::IString*>(dynamic_cast<const tavu::IString*>(element.get())))));
    }
    return out;
}

TEST(VolumeManager, SerialNumbersInSwappedHexadecimalAreDecoded)
{
    const std::pair<const char*, const char*> cases[] = {
        {"3231", "12"},
        {"2020202031323334", "2143"},
        {"ABC-123", "ABC-123"},
        {"323", "323"},                // not a multiple of four
        {"3G31", "3G31"},              // not hexadecimal
        {"0132", "0132"},              // a decoded byte below 32
        {"  WD-1234  ", "WD-1234"},    // trimmed in both cases
        {"4142", "BA"},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(files::wide(CVolumeManager::decodeSerialNumber(tavu::String(given))), files::wide(tavu::String(expected)))
            << given;
}

TEST(VolumeManager, TextHelpers)
{
    EXPECT_EQ(files::wide(CVolumeManager::withTrailingBackslash(tavu::String("C:"))), L"C:\\");
    EXPECT_EQ(files::wide(CVolumeManager::withTrailingBackslash(tavu::String("C:/"))), L"C:\\");
    EXPECT_EQ(files::wide(CVolumeManager::withTrailingBackslash(tavu::String("C:\\"))), L"C:\\");
    EXPECT_EQ(files::wide(CVolumeManager::trimmed(tavu::String("xxaxbxx"), L'x')), L"axb");
    EXPECT_EQ(files::wide(CVolumeManager::trimmed(tavu::String("xxx"), L'x')), L"");
    EXPECT_EQ(files::wide(CVolumeManager::driveLetterOf(tavu::String(" /c:/x"))), L"c");
    EXPECT_EQ(files::wide(CVolumeManager::driveLetterOf(tavu::String("   "))), L"");
}

TEST(VolumeManager, OnlyUpperCaseDriveLettersReachTheStorageQuery)
{
    CVolumeManager volumes;
    std::uint8_t buffer[64];
    for (const char* drive : {" /c:/x", "1", ""}) {
        try {
            volumes.getStorageDeviceDescriptor(tavu::String(drive), buffer, sizeof buffer);
            ADD_FAILURE() << drive;
        } catch (const tavu::CError& e) {
            std::wstring message = files::wide(e.getMessage());
            EXPECT_NE(message.find(L"Invalid drive letter"), std::wstring::npos) << drive;
            EXPECT_EQ(message.rfind(L"Error while retrieving storage properties for drive '", 0), 0u) << drive;
        }
    }
    // The drive type of the same text asks Windows about c:\, which is there.
    EXPECT_EQ(volumes.getDriveType(tavu::String(" /c:/x")), GetDriveTypeW(L"c:\\"));
}

TEST(VolumeManager, TheMachinesDrives)
{
    CVolumeManager volumes;
    std::vector<std::wstring> drives = texts(volumes.getLogicalDrives());
    ASSERT_FALSE(drives.empty());
    for (const std::wstring& d : drives) EXPECT_EQ(d.size(), 3u) << "drive root " << d.size();
    EXPECT_NE(std::find(drives.begin(), drives.end(), L"C:\\"), drives.end());
    EXPECT_EQ(volumes.getDriveType(tavu::String("C")), GetDriveTypeW(L"C:\\"));
    EXPECT_FALSE(volumes.isRemoteDrive(tavu::String("C:")));

    std::uint64_t available = 0, free = 0;
    volumes.getFreeSpace(tavu::String("C:"), &available, &free);
    EXPECT_GT(free, 0u);
    volumes.getFreeSpace(tavu::String("C:"), nullptr, nullptr);
    EXPECT_FALSE(volumes.getVolumePathName(tavu::String("C:\\windows\\system32")).isEmpty());
}

TEST(VolumeManager, WithoutTheOptionalFunctionsTheAnswersAreEmptyOrAFallback)
{
    CVolumeManager volumes{CVolumeManager::VolumeEntryPoints{}};
    EXPECT_TRUE(volumes.getVolumePathName(tavu::String("C:\\windows")).isEmpty());
    EXPECT_TRUE(volumes.getVolumeNameForMountPoint(tavu::String("C:\\")).isEmpty());
    EXPECT_FALSE(volumes.getVolumePathNames(tavu::String("\\\\?\\Volume{x}\\")));
    EXPECT_FALSE(volumes.getVolumeNames());
    std::uint64_t available = 1, free = 2;
    volumes.getFreeSpace(tavu::String("C:\\"), &available, &free);
    EXPECT_EQ(available, free);
}

TEST(VolumeManager, FailingQueriesThrowTheWindowsError)
{
    CVolumeManager volumes;
    EXPECT_THROW(volumes.getVolumeLabel(tavu::String("Q:\\no\\such\\root\\")), tavu::CException);
    EXPECT_THROW(volumes.getFreeSpace(tavu::String("\\\\nohost\\noshare"), nullptr, nullptr), tavu::CException);
}

} // namespace
