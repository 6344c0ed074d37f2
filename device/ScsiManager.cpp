#include "device/ScsiManager.h"

#include <cstdio>

#include "core/Library.h"
#include "device/AspiManager.h"

namespace {

// Its constructor makes the ASPI manager first, which is therefore destroyed after it.
ScsiManager gScsiManager;

} // namespace

ScsiManager& orbx::scsiManager() { return gScsiManager; }

ScsiManager::ScsiManager() { AspiManager::instance(); }

ScsiManager::~ScsiManager()
{
    adapterCount_ = 0;
    errorText_[0] = 0;
}

bool ScsiManager::init(bool extendedDriveSearch)
{
    AspiManager& aspi = AspiManager::instance();
    if (!aspi.load(extendedDriveSearch)) {
        std::snprintf(errorText_, sizeof errorText_, "%s", aspi.errorText());
        return false;
    }
    if (aspi.adapterCount() <= 0) {
        std::snprintf(errorText_, sizeof errorText_, "No Host Adapter found");
        return false;
    }
    adapterCount_ = std::uint16_t(aspi.adapterCount());
    return true;
}
