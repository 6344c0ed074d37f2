#pragma once
// Driver operations 5 "ModeSense" and 6 "ModeSelect" of the MMC records: a mode page as an
// IModePage read with MODE SENSE(10), and a page written back with MODE SELECT(10) over the
// drive's current mode data. Failures go to the status device as -51 "Mode sense failed" and
// -50 "Mode select failed".
#include <cstdint>

#include "driver/DriverContext.h"

// Header first, then the whole mode data. maxLength -1: the whole page; subpage -1: 0.
orbx::IModePage* MMCDriverModeSense(DriverContext* context, std::int32_t page, std::int32_t maxLength,
                                    std::int32_t subpage);
// One read of at most 7168 bytes.
orbx::IModePage* MMCDriverModeSenseOnce(DriverContext* context, std::int32_t page, std::int32_t maxLength,
                                        std::int32_t subpage);
// With the medium type cleared, then kept; the current page read in two reads.
bool MMCDriverModeSelect(DriverContext* context, orbx::IModePage* page);
// The same with the current page read in one read.
bool MMCDriverModeSelectOnce(DriverContext* context, orbx::IModePage* page);
