#pragma once
#include "tavu/IBase.h"
#include "tavu/P.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu {

class IConstEnum;
class IURI;

// One volume, named by an "osfs:" id.
class IFileSystemVolume : public virtual IBase {
public:
    // "osfs:" followed by the volume's GUID path or its root path.
    virtual String getId() = 0;                                   // slot 0
    virtual String getLabel() = 0;                                // slot 1
    // IURI elements: the folders where the volume is mounted.
    virtual P<IConstEnum> getMountPoints() = 0;                   // slot 2
    virtual std::uint64_t getFreeSpace() = 0;                     // slot 3
    // The location text of the disk's controller, or empty.
    virtual String getLocationInformation() = 0;                  // slot 4
    // Of the storage device of the drive that holds uri, or empty.
    virtual String getSerialNumber(const IURI& uri) = 0;          // slot 5
};

} // namespace tavu
