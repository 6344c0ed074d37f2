#pragma once
// Driver operations 5 "ModeSense" and 6 "ModeSelect" of the SCSI-2 drives: MODE SENSE(6) and
// MODE SELECT(6) with the 4-byte mode parameter header.
#include <cstdint>

#include "driver/DriverContext.h"

// maxLength -1: the whole page (at most 251 bytes of page data fit the 6-byte command).
orbx::IModePage* SCSI2DriverModeSense(DriverContext* context, std::int32_t page, std::int32_t maxLength,
                                      std::int32_t subpage);
// A parameter list longer than 255 bytes fails the call.
bool SCSI2DriverModeSelect(DriverContext* context, orbx::IModePage* page);
