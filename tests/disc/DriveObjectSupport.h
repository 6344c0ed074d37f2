#pragma once
// The drive object over the virtual drive at 0:0:0, as the library opens it for a host, with the
// driver given (by default the CD writers' one) for a drive whose class no identification named.
#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDeviceManager.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "disc/DriveObjectFactory.h"
#include "orbx/ICDWriter.h"
#include "driver/DriverOpen.h"
#include "driver/MediaDriver.h"

#include <bit>
#include <string>
#include <vector>

namespace disctest {

// Null when the driver or the drive object cannot be made; *context, when given, the driver's.
// target: the drive's target on adapter 0; deviceClass: the recorder class (999 has none of
// its own, so the adapter's default class drives it).
inline orbx::ICDWriter* openWriterDrive(orbx::IManager* manager, const MediaDriver& driver = kMmcWriterDriver,
                                        DriverContext** context = nullptr, std::uint16_t target = 0,
                                        float deviceClass = 999.0f)
{
    orbx::IProperties* properties = ORBX_CreateProperties();
    properties->SetFloat("Device", std::bit_cast<std::uint32_t>(deviceClass));
    DriverContext* opened = OpenDriver(&driver, 0, target, manager, properties);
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

// A scenario of one adapter whose targets are the virtual recorders the sections describe, in
// order, each with its own image t<n>.img; a section's "[Adapter0.Target0." track headers
// become its own target's.
inline std::string oneAdapterScenario(const std::vector<std::string>& sections)
{
    std::string ini = "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=" + std::to_string(sections.size()) + "\n";
    for (std::size_t t = 0; t < sections.size(); ++t) {
        std::string body = sections[t];
        const std::string own = "[Adapter0.Target" + std::to_string(t) + ".";
        for (std::size_t at = body.find("[Adapter0.Target0."); at != std::string::npos;
             at = body.find("[Adapter0.Target0.", at + 1))
            body.replace(at, own.size(), own);
        ini += "[Adapter0.Target" + std::to_string(t) + "]\nVendor=EMUDRV\nProduct=VIRTUAL RW\nImage=t" +
               std::to_string(t) + ".img\n" + body;
    }
    return ini;
}

} // namespace disctest
