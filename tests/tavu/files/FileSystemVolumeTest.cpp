// File-system volumes of the machine and the device manager behind their location text,
// including the path where the system lacks the Setup API or a configuration-manager
// function.
#include "FilesTestSupport.h"

#include "tavu/IConstEnum.h"
#include "tavu/win32/CDeviceManager.h"
#include "tavu/win32/CFileSystemVolume.h"
#include "tavu/win32/CVolumeManager.h"

#include <vector>

using tavu::P;
using tavu::String;
using tavu::win32::CDeviceManager;
using tavu::win32::CFileSystemVolume;

namespace {

std::vector<std::wstring> uriTexts(const P<tavu::IConstEnum>& e)
{
    std::vector<std::wstring> out;
    while (e->hasMoreElements()) out.push_back(files::wide(e->nextConstElement()->toString()));
    return out;
}

TEST(FileSystemVolume, ThePathOfAnIdOrOfAPlainText)
{
    EXPECT_EQ(files::wide(CFileSystemVolume(String("osfs:C:")).getPath()), L"C:\\");
    EXPECT_EQ(files::wide(CFileSystemVolume(String("osfs:D:/")).getPath()), L"D:\\");
    EXPECT_EQ(files::wide(CFileSystemVolume(String("C:")).getPath()), L"C:");
    EXPECT_EQ(files::wide(CFileSystemVolume(String("OSFS:C:")).getPath()), L"OSFS:C:");
}

TEST(FileSystemVolume, TheSystemDrive)
{
    CFileSystemVolume c(String("osfs:C:"));
    std::wstring id = files::wide(c.getId());
    wchar_t guid[MAX_PATH] = {};
    std::wstring expected = GetVolumeNameForVolumeMountPointW(L"C:\\", guid, MAX_PATH) ? guid : L"C:\\";
    EXPECT_EQ(id, L"osfs:" + expected);

    wchar_t label[MAX_PATH + 1] = {};
    GetVolumeInformationW(L"C:\\", label, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(files::wide(c.getLabel()), label);
    EXPECT_GT(c.getFreeSpace(), 0u);
    EXPECT_GT(c.getFreeSpaceAvailable(), 0u);

    std::vector<std::wstring> mounts = uriTexts(c.getMountPoints());
    EXPECT_NE(std::find(mounts.begin(), mounts.end(), L"file:///C:/"), mounts.end());

    P<tavu::IURI> inside = files::uri("file:///C:/windows/system32/kernel32.dll");
    EXPECT_EQ(files::wide(CFileSystemVolume::driveRootOf(*inside)), L"C:\\");
    EXPECT_EQ(c.getDriveType(*inside), GetDriveTypeW(L"C:\\"));
    EXPECT_FALSE(c.isCDROM(*inside));
    EXPECT_FALSE(c.isRemote(*inside));
}

TEST(FileSystemVolume, URIsWithoutADriveLetterGiveNoDriveAnswers)
{
    CFileSystemVolume c(String("osfs:C:"));
    for (const char* text : {"file://server/share/dir/file.txt", "registry:/HKEY_CURRENT_USER/x"}) {
        P<tavu::IURI> u = files::uri(text);
        EXPECT_EQ(c.getDriveType(*u), 0u) << text;
        EXPECT_FALSE(c.isCDROM(*u)) << text;
        EXPECT_FALSE(c.isRemote(*u)) << text;
        EXPECT_FALSE(c.isRemovable(*u)) << text;
    }
    EXPECT_TRUE(CFileSystemVolume::driveRootOf(*files::uri("registry:/HKEY_CURRENT_USER/x")).isEmpty());
}

TEST(FileSystemVolume, LocationTextIsEmptyUnlessADiskControllerReportsOne)
{
    CFileSystemVolume c(String("osfs:C:"));
    // Wine's device tree puts no disk drive with a controller under its volumes: C: gives
    // no location text there.
    EXPECT_TRUE(c.getLocationInformation().isEmpty());
    EXPECT_TRUE(CFileSystemVolume(String("osfs:Q:\\no\\such\\")).getLocationInformation().isEmpty());
}

TEST(DeviceManager, AnIncompleteSetOfEntryPointsMakesItUnusable)
{
    CDeviceManager::DeviceEntryPoints points;
    HMODULE setup = LoadLibraryA("setupapi.dll");
    HMODULE config = LoadLibraryA("cfgmgr32.dll");
    if (setup) points.setupDiGetClassDevs = reinterpret_cast<decltype(points.setupDiGetClassDevs)>(
                   reinterpret_cast<void*>(GetProcAddress(setup, "SetupDiGetClassDevsW")));
    if (config) points.cmGetParent = reinterpret_cast<decltype(points.cmGetParent)>(
                    reinterpret_cast<void*>(GetProcAddress(config, "CM_Get_Parent")));
    CDeviceManager devices(&CDeviceManager::VolumeInterfaceClass, points);
    EXPECT_FALSE(devices.isUsable());
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    SP_DEVINFO_DATA parent{};
    EXPECT_FALSE(devices.findVolumeInterface(device, String("\\\\?\\Volume{00000000-0000-0000-0000-000000000000}\\")));
    EXPECT_FALSE(devices.getParent(parent, device));
    EXPECT_FALSE(devices.openDeviceInstance(parent, 0));
    EXPECT_TRUE(devices.getStringProperty(device, 7).isEmpty());
}

TEST(DeviceManager, VolumeNamesMatchExactly)
{
    CDeviceManager devices(&CDeviceManager::VolumeInterfaceClass);
    tavu::win32::CVolumeManager volumes;
    String name = volumes.getVolumeNameForMountPoint(String("C:\\"));
    if (name.isEmpty()) GTEST_SKIP() << "the system gives C: no volume name";
    std::wstring upper = files::wide(name);
    for (wchar_t& ch : upper) ch = static_cast<wchar_t>(towupper(ch));
    std::wstring lower = upper;
    for (wchar_t& ch : lower) ch = static_cast<wchar_t>(towlower(ch));
    SP_DEVINFO_DATA device{};
    const std::wstring& other = files::wide(name) == upper ? lower : upper;
    EXPECT_FALSE(devices.findVolumeInterface(device, files::str(other)));
    if (devices.findVolumeInterface(device, name)) {
        SP_DEVINFO_DATA disk{};
        if (devices.getParent(disk, device)) {
            EXPECT_FALSE(devices.getStringProperty(disk, 7).isNull());
        }
    }
}

} // namespace
