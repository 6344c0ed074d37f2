#pragma once
// Widening cooked blocks to raw sectors for the one write state that needs it: a caller that
// hands 2048-byte user data (sector layout 4) to a session whose write data mode is still 0.
#include <cstdint>

#include "driver/DriverContext.h"

constexpr std::uint32_t kExpandedSectorBytes = 2352;
constexpr std::uint32_t kExpandedDataOffset = 16;  // sync and header come first

// With blockSize 2048, sectorLayout 4 and writeDataMode 0: the count blocks at the start of
// the transfer buffer become 2352-byte sectors in place (last block first), each block at
// offset i * 2352 + 16 with the 16 bytes before it and the 288 after it cleared; returns 2352,
// also for a count of 0. In every other state returns blockSize and changes nothing. The
// caller makes sure count * 2352 bytes fit the buffer.
std::uint32_t ExpandSectorsTo2352(DriverContext* context, std::uint32_t count, std::uint32_t blockSize);

// What ExpandSectorsTo2352 would return, without touching the buffer.
std::uint32_t ExpandedSectorSize(const DriverContext* context, std::uint32_t blockSize);
