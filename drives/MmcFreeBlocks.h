#pragma once
// Room left on an MMC CD-R: READ DISC INFORMATION gives the start of the last possible lead-out
// of an empty or appendable disc, the recorder's own next writable address the first block
// still free.
#include <cstdint>

class ScsiDevice;

// The blocks between device's next writable address and the last possible lead-out; 0 when the
// disc is closed, either query is refused or the address is negative.
std::int32_t MmcFreeBlocks(ScsiDevice& device);
