#pragma once
// Reading the parts of an existing ISO 9660 volume that an attach keeps: the volume
// descriptors from block 16 up to the set terminator, and the type L path table. Positions
// are 2048-byte blocks relative to the stream, which begins at the volume's start address.
#include <cstdint>
#include <vector>

namespace orbx {

class IReadStream;

inline constexpr std::uint32_t kIsoBlockSize = 2048;
// Descriptor blocks read before the terminator must have come (ECMA-119 gives no bound; a
// damaged image must not make the reader walk it to its end).
inline constexpr int kMaxDescriptorBlocks = 100;

using IsoRecord = std::vector<std::uint8_t>;

struct AttachedVolumeParts {
    std::vector<IsoRecord> descriptors;  // every "CD001" descriptor before the terminator, 2048 bytes each
    std::size_t primary = 0;             // index of the last type-1 descriptor
    std::vector<IsoRecord> pathTable;    // the type L path table's records
};

// Moves the stream to block (64-bit byte arithmetic), rewinding when the block lies behind.
bool SkipToBlock(IReadStream* stream, std::uint64_t block, std::uint32_t blockSize = kIsoBlockSize);

// Reads descriptors from the stream's position until the set terminator, then passes any
// further terminators and leaves the stream after the last. False when a read fails or
// no terminator comes within kMaxDescriptorBlocks blocks.
bool ReadVolumeDescriptors(IReadStream* stream, std::vector<IsoRecord>& descriptors);

// Reads size bytes of path table at the stream's position and splits them into records.
// False when the table passes the stream's end, a read fails or a record passes the table.
bool ReadPathTable(IReadStream* stream, std::uint32_t size, std::vector<IsoRecord>& records);

// Everything an attach reads, in its order; the M path table is read only to prove that it
// can be. False on any failure, with parts left empty.
bool ReadAttachedVolumeParts(IReadStream* stream, std::uint32_t startAddress, AttachedVolumeParts& parts);

} // namespace orbx
