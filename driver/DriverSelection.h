#pragma once
// Which of the seven driver records fits a drive, decided by probing it through a temporary
// "MMCWDEF-DRV" context.
#include <cstdint>

#include "driver/MediaDriver.h"

class TiXmlElement;

// Never null: a device that is not a CD/DVD device, or cannot be opened, gets "DEF-DRV". A
// "Device" property the caller did not give is written (20 for the probe, then the class
// chosen); one the caller gave is never changed. logNode (may be null) receives a
// "defaultdriver" element.
const MediaDriver* SelectMediaDriver(std::uint16_t hostAdapter, std::uint16_t target, orbx::IManager* manager,
                                     orbx::IProperties* properties, TiXmlElement* logNode);
