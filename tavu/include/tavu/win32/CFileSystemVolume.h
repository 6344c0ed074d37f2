#pragma once
#include "tavu/CObject.h"
#include "tavu/win32/CVolumeManager.h"
#include "tavu/win32/IWin32FileSystemVolume.h"

namespace tavu::win32 {

// One volume of the machine, named by "osfs:" followed by its GUID path or, where Windows
// gives none, its root path. Every answer is asked of Windows when the operation is called.
class CFileSystemVolume : public CObject, public virtual IWin32FileSystemVolume {
public:
    static constexpr const char* IdPrefix = "osfs:";

    // An "osfs:" id (compared case-sensitively) gives the text after the prefix with a closing
    // "\"; any other text is taken as the path unchanged. Nothing is opened.
    explicit CFileSystemVolume(const String& idOrPath);

    const String& getPath() const { return path_; }

    // The Windows path of the root of the drive that holds the URI, or empty; never throws.
    static String driveRootOf(const IURI& uri);

    // Throws CFileNotFoundError when Windows reports the path as not found and it does not
    // exist.
    String getId() override;
    String getLabel() override;
    P<IConstEnum> getMountPoints() override;
    std::uint64_t getFreeSpace() override;
    // Through the device manager: the location text of the disk's controller when it is
    // longer than 3 characters, else empty. Never throws.
    String getLocationInformation() override;
    String getSerialNumber(const IURI& uri) override;

    std::uint64_t getFreeSpaceAvailable() override;
    bool isRemovable(const IURI& uri) override;
    bool isRemote(const IURI& uri) override;
    bool isCDROM(const IURI& uri) override;
    std::uint32_t getDriveType(const IURI& uri) override;

private:
    String path_;
    CVolumeManager volumeManager_;
};

} // namespace tavu::win32
