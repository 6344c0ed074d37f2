#pragma once
// The drive object over the virtual drive at 0:0:0, as the library opens it for a host, with the
// driver given (by default the CD writers' one) for a drive whose class no identification named.
#include "core/IManager.h"
#include "core/IProperties.h"
#include "core/IStatusDeviceManager.h"
#include "core/InterfaceNumbers.h"
#include "core/OrbxExports.h"
#include "disc/DriveObjectFactory.h"
#include "disc/ICDWriter.h"
#include "driver/DriverOpen.h"
#include "driver/MediaDriver.h"

#include <bit>

namespace disctest {

// Null when the driver or the drive object cannot be made; *context, when given, the driver's.
inline orbx::ICDWriter* openWriterDrive(orbx::IManager* manager, const MediaDriver& driver = kMmcWriterDriver,
                                        DriverContext** context = nullptr)
{
    orbx::IProperties* properties = ORBX_CreateProperties();
    properties->SetFloat("Device", std::bit_cast<std::uint32_t>(999.0f));
    DriverContext* opened = OpenDriver(&driver, 0, 0, manager, properties);
    properties->Release();
    if (!opened)
        return nullptr;
    if (context)
        *context = opened;
    void* devices = nullptr;
    if (!manager->QueryInterface(orbx::iid::StatusDeviceManager, &devices))
        return nullptr;
    auto* relay = static_cast<orbx::IStatusDeviceManager*>(devices);
    orbx::ICDWriter* drive = orbx::CreateDriveObject(manager, relay, &driver, opened, nullptr, "");
    relay->Release();
    return drive;
}

} // namespace disctest
