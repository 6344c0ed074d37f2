#pragma once
// The manager's share of the drive stack: kept behind a pointer so that the manager's header,
// below the drive stack, names none of its types.
#include "core/CManager_Impl.h"
#include "driver/MediaDriver.h"
#include "drvdb/MediaDriverSelector.h"

#include <vector>

namespace orbx {

struct ManagerDriveTables {
    // One copy per drive of the drive list, in its order; each owns its tables.
    std::vector<MediaDriver> records;
    // The driver mapper's choice of record; empty: the bus scan's probe.
    drvdb::MediaDriverSelector selectDriver;
    // The registry that the listed drives' status devices joined: the drives go from it,
    // whichever registry their release names. Each drive holds a reference to it.
    IStatusDeviceManager* registry = nullptr;
};

} // namespace orbx
