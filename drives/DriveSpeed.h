#pragma once
// The speed setting of a drive class, for callers that hold the drive as its device base.
#include <cstdint>

class ScsiBaseDevice;

// The class's own set-speed operation with a speed factor (99: the highest the class
// accepts); false for a device without one.
bool SetDriveSpeedFactor(ScsiBaseDevice* device, int factor);
