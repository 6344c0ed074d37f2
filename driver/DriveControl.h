#pragma once
// Driver operations on the drive as a whole: the tray, the mechanism status, the drive buffer
// and exclusive access, with the variants the drive database may choose. Messages go to the
// context's status device unless it filters them.
#include <cstdint>

#include "driver/DriverContext.h"

// Ejects; messages 9 and 10, or -2 when the drive refuses.
bool OpenTray(DriverContext* context);
// Ejects and reports success whatever the drive answers.
bool OpenTrayAlways(DriverContext* context);
// Loads; messages 11 and 12, or -3 when the drive refuses.
bool CloseTray(DriverContext* context);
bool CloseTrayAlways(DriverContext* context);
// Counts locks: removal is allowed again only when the count is back at 0 (never below it).
bool LockTray(DriverContext* context, bool lock);
// MECHANISM STATUS of up to 7168 bytes; bytes 7 and 8 of the copy cleared.
bool GetMechanismStatus(DriverContext* context, std::uint8_t* buffer, std::uint32_t length);
// The SCSI-2 drives' variant: zeros and true.
bool GetMechanismStatusZero(DriverContext* context, std::uint8_t* buffer, std::uint32_t length);
// READ BUFFER CAPACITY: the buffer length and its free bytes.
bool GetBufferCapacity(DriverContext* context, std::uint32_t* length, std::uint32_t* freeBytes);
// 0 and 0 without asking the drive.
bool GetBufferCapacityZero(DriverContext* context, std::uint32_t* length, std::uint32_t* freeBytes);
// "LockDrive" / "UnlockDrive" of the pass-through module; true without them.
bool SetExclusiveAccess(DriverContext* context, bool exclusive);
