#include "drives/DriveSpeed.h"

#include "drives/ScsiCdDevice.h"

bool SetDriveSpeedFactor(ScsiBaseDevice* device, int factor)
{
    auto* drive = dynamic_cast<ScsiCdDevice*>(device);
    return drive && drive->setSpeed(static_cast<std::uint32_t>(factor));
}
