#pragma once
// Waiting for a drive to finish an immediate command: TEST UNIT READY polled a number of times
// spread over a total time, with the progress of the drive's sense reported on the way.
#include "orbx/DriveStatus.h"

#include <cstdint>

#include "driver/MediaDriver.h"

// Ends the wait early for a sense whose ASC and ASCQ match (-1 matches any). flag in: -1 ends
// it whatever the sense key; otherwise only a sense key other than 0 does. flag out: 1 when
// the entry ended the wait, 0 when it matched a sense of key 0.
struct WaitStopEntry {
    std::int32_t flag;
    std::int32_t asc;
    std::int32_t ascq;
    std::int32_t reserved;
};
static_assert(sizeof(WaitStopEntry) == 16, "entries are 16 bytes apart");

// The sense-key-specific progress 0..65535 of fixed-format sense with SKSV set, else -1.
double GetSenseProgress(const std::uint8_t* sense, std::uint32_t length);

// Driver operation 4. Polls polls times over totalMs (the first two polls at once); an
// interval below one second gives up after the first poll that is not ready. TEST UNIT READY
// runs with 80 s for the wait and gets its own time-out back. True when the drive is ready.
bool WaitForCompletion(DriverContext* context, std::uint32_t totalMs, std::int32_t polls, WaitProgress progress,
                       void* argument, WaitStatus* status, WaitStopEntry* stops, std::int32_t stopCount);
