#pragma once
// The write speed descriptors of the inserted disc (GET PERFORMANCE type 3), for the choice of
// a write performance.
#include <cstdint>

#include "driver/DriverContext.h"

// Asked from address 0 and, when the drive refuses that, from the first writable address of
// the last track. data: the reply as read (8-byte header, then count 16-byte descriptors),
// freed with FreeReply; count: at most 60 on entry, the number read on return.
bool QueryWriteSpeedPerformance(MediaObject* object, std::uint8_t** data, int* count);
