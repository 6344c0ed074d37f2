#pragma once
// The small device the bus scan identifies drives with, without making a full drive object:
// its INQUIRY picks no drive class.
#include "device/ScsiBaseDevice.h"

class CWScsiBaseDevice : public ScsiBaseDevice {
public:
    using ScsiBaseDevice::ScsiBaseDevice;
    ~CWScsiBaseDevice() override = default;

    // For CD/DVD devices (peripheral type 4 or 5) the identification text ends at the last
    // non-blank character of the product.
    bool inquiry() override;
};
