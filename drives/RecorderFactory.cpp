#include "drives/RecorderFactory.h"

#include "device/AspiManager.h"
#include "drives/Dev_ATAPIReader.h"
#include "drives/Dev_ATAPIRecorder.h"
#include "drives/Dev_Sony928.h"
#include "drives/Dev_Teac_CD_512EB.h"
#include "drives/ScsiDevice.h"

namespace {
constexpr std::uint16_t kAtapiTargetLimit = 4;
}

bool HasOwnRecorderClass(std::int32_t index) { return index == 20 || index == 21 || index == 31 || index == 56; }

ScsiDevice* CreateRecorder(ScsiManager* manager, std::int32_t index, std::uint16_t hostAdapter)
{
    switch (index) {
    case -1:
        return nullptr;
    case 20:
        return new Dev_ATAPIReader(manager);
    case 21:
        return new Dev_ATAPIRecorder(manager);
    case 31:
        return new Dev_Sony928(manager);
    case 56:
        return new Dev_Teac_CD_512EB(manager);
    default:
        break;
    }
    std::uint16_t targets = 0;
    std::uint32_t maxTransfer = 0;
    if (AspiManager::instance().getAdapterInfo(hostAdapter, &targets, &maxTransfer, nullptr) && targets > kAtapiTargetLimit)
        return new ScsiDevice(manager);
    return new Dev_ATAPIRecorder(manager);
}
