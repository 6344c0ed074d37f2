#pragma once
// The sectors of the recording paths: the sector type a session-at-once write records and
// zero blocks that fill a gap (the widening of user data is in SectorExpansion.h).
#include <cstdint>

#include "driver/DriverContext.h"

// 0 to 3 unchanged, any other value 5.
std::int32_t ClampSectorType(std::int32_t type);

// Zero blocks of 2048 bytes through the media operation "Write", one blocking factor at a
// time from startLba while the address is below endLba; false at the first failed write.
bool WriteZeroBlocks(MediaObject* object, std::int64_t startLba, std::int64_t endLba);
