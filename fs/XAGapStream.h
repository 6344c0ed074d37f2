#pragma once
// What the sector space of a CD-ROM XA volume holds where no item lies.
#include <cstdint>

namespace orbx {

class CISOVolume;
class IReadStream;
class IStatusDevice;

// The fill of length bytes from byte start: plain zeros up to the next block boundary,
// then, for a rest of more than one block, XA data sectors (flags 0x108, file 0) of whole
// blocks, and plain zeros for what is left (a single block among them). Null when a stream
// cannot be made.
IReadStream* CreateXAGapStream(CISOVolume* volume, std::uint64_t start, std::uint64_t length, std::uint64_t blockSize,
                               IStatusDevice* sd);

} // namespace orbx
