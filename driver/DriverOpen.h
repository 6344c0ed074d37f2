#pragma once
// Driver operations 0 to 2 and 11: making the per-drive state of a driver record, freeing it,
// and describing the drive.
#include <cstdint>

#include "driver/DriverContext.h"

// The common open of six records. The drive property "Device" (a number) names the drive
// class; every other property goes to the media objects by disc-type prefix. Null, with
// nothing left behind, without "Device", for class -1 or when the drive cannot be attached.
DriverContext* OpenDriver(const MediaDriver* driver, std::uint16_t hostAdapter, std::uint16_t target,
                          orbx::IManager* owner, orbx::IProperties* properties);
// The open of "DEF-DRV": the recorder base class, no reader, no drive class, no time-outs.
DriverContext* OpenDefaultDriver(const MediaDriver* driver, std::uint16_t hostAdapter, std::uint16_t target,
                                 orbx::IManager* owner, orbx::IProperties* properties);
// Releases everything the context owns and frees it; null is ignored.
void CloseDriver(DriverContext* context);
struct DriveInfo;
bool GetDeviceInfo(DriverContext* context, DriveInfo* out);

// The media objects' property sets of the drive properties (the first step of the common open).
void DistributeDriveProperties(DriverContext* context, orbx::IProperties* properties);
