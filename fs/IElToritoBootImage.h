#pragma once
// The El Torito settings of a bootable volume (emulation, platform, load segment, sector
// count). The volume only holds it; its operations belong to the boot-image code.
#include "core/IInterface.h"

namespace orbx {

class IElToritoBootImage : public IInterface {
protected:
    ~IElToritoBootImage() = default;
};

} // namespace orbx
