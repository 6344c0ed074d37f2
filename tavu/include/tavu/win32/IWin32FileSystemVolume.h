#pragma once
#include "tavu/IFileSystemVolume.h"

namespace tavu::win32 {

// The Windows-only questions about a volume. The operations that take a URI answer for the
// drive that holds the URI, not for the volume's own path.
class IWin32FileSystemVolume : public virtual IFileSystemVolume {
public:
    // Free bytes available to the calling user.
    virtual std::uint64_t getFreeSpaceAvailable() = 0;                // slot 0
    virtual bool isRemovable(const IURI& uri) = 0;                    // slot 1
    virtual bool isRemote(const IURI& uri) = 0;                       // slot 2
    virtual bool isCDROM(const IURI& uri) = 0;                        // slot 3
    // The Windows drive type; 0 when the URI has no drive letter.
    virtual std::uint32_t getDriveType(const IURI& uri) = 0;          // slot 4
};

} // namespace tavu::win32
