#pragma once
#include "tavu/IBase.h"

namespace tavu {

class IFileSystem;
class IURI;

// Told when a volume arrives or goes away. `source` is the file system that reports, `volume`
// the URI of the volume's root folder; neither is kept by the callee.
class IFileSystemVolumeListener : public virtual IBase {
public:
    virtual void volumeArrived(IFileSystem* source, IURI* volume) = 0;  // slot 0
    virtual void volumeRemoved(IFileSystem* source, IURI* volume) = 0;  // slot 1
};

} // namespace tavu
