#pragma once
// Waits of the recording paths for a drive that has finished a long operation.
#include <cstdint>

#include "driver/DriverContext.h"

// Up to four READ DISC INFORMATION commands, the failures reported; after the i-th failure
// the wait has slept i quarters of timeoutMs in all, so the commands go out after 0, 0, 1/4
// and 2/4 of it and the answer is false after 3/4. True at the first success.
bool MMCWaitDiscInformation(DriverContext* context, std::uint32_t timeoutMs);
