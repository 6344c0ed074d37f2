#pragma once
// Waits of the recording paths for a drive that has finished a long operation. They return
// codes, not exceptions; their callers report them.
#include <cstdint>

#include "device/SenseInfo.h"
#include "driver/DriverContext.h"

// Results of WaitForUnitReady.
inline constexpr int kUnitReady = 0;
inline constexpr int kUnitDriveError = -94;  // "ids_drive_error"
inline constexpr int kUnitTimeout = -108;    // "ids_timeout"

// Polls TEST UNIT READY, followed by READ DISC INFORMATION once it passes, at most once a
// second until both succeed (0), the drive reports an error other than NOT READY or UNIT
// ATTENTION or reports MEDIUM NOT PRESENT (-94 at once), or timeoutMs have passed (-108).
// TEST UNIT READY runs with 6 s for the wait and gets its own time-out back. progress, when
// given, receives the drive's progress indication of every poll in per cent (negative when
// the drive reports none). record, when given, receives the sense of a -94, zeros otherwise.
int WaitForUnitReady(DriverContext* context, std::uint32_t timeoutMs, WaitProgress progress, void* argument,
                     SenseInfo* record);

// READ DISC INFORMATION once a second until the last session is no longer incomplete: true
// unless it is damaged. False once timeoutMs have passed (at once for 0). Failed reads are
// reported and the wait goes on.
bool MMCWaitSessionComplete(DriverContext* context, std::uint32_t timeoutMs);

// Up to four READ DISC INFORMATION commands, the failures reported; after the i-th failure
// the wait has slept i quarters of timeoutMs in all, so the commands go out after 0, 0, 1/4
// and 2/4 of it and the answer is false after 3/4. True at the first success.
bool MMCWaitDiscInformation(DriverContext* context, std::uint32_t timeoutMs);
