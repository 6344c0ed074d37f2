#pragma once
// A CD-ROM XA volume: files whose data is laid out as mode 2 sectors.
#include "orbx/IISOVolume.h"

namespace orbx {

class IXAVolume : public IISOVolume {
public:
    virtual IFile* CreateXAFile(IString* name, std::int32_t presetSector, IReadStream* data, std::uint32_t xaFlags,
                                std::uint32_t fileNumber) = 0;                       // slot 26

protected:
    ~IXAVolume() = default;
};

} // namespace orbx
