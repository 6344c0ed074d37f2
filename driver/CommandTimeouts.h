#pragma once
// The command time-outs of a newly opened drive.
#include "driver/DriverContext.h"

// GET CONFIGURATION, MODE SENSE(10) and MODE SELECT(10) get the drive's group-1 time-out when
// its Timeout feature and page 0x1D report 1 to 14 seconds; otherwise every operation code
// gets 240 seconds and those three 5. The reader then takes the recorder's time-outs.
void SetupCommandTimeouts(DriverContext* context);
