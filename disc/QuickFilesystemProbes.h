#pragma once
// The cheap tests behind the disc's quick file-system detection: each reads a handful of
// blocks of a track's block stream where one format keeps its first descriptor and answers a
// state of quick_fs_state (error, missing, present, unknown). None of them throws for what the
// stream delivers; a stream that cannot be rewound, positioned or read gives Error.
#include "orbx/IQuickFilesystemInfo.h"

#include <cstddef>
#include <cstdint>

namespace tavu {
class IMemoryManager;
}

namespace orbx {

class IBlockReadStream;

namespace quickfs {

// No track delivers blocks anywhere near this large; a stream claiming more is not read.
inline constexpr std::uint64_t kMaxBlockSize = 1u << 20;

// A kind's state after a new probe result: the same state stays, present wins, then unknown,
// then missing; two errors stay an error.
std::int32_t mergeState(std::int32_t state, std::int32_t result);

// ECMA-167 7.2.6 descriptor tag CRC: CRC-16, polynomial 0x1021, initial 0, MSB first.
std::uint16_t descriptorCrc(const std::uint8_t* data, std::size_t size);

struct IsoResult {
    std::int32_t state;
    bool emptyMedia;  // a set terminator says the medium holds no volume
};

// ECMA-119 8 volume descriptors from block 16: present when the first one is primary.
IsoResult probeIso9660(IBlockReadStream& stream, tavu::IMemoryManager& memory);
// A supplementary descriptor with a UCS-2 escape sequence among blocks 17 to 26.
std::int32_t probeJoliet(IBlockReadStream& stream, tavu::IMemoryManager& memory);
// ECMA-167 3/10.2 anchor volume descriptor pointer at block.
std::int32_t probeUdfAnchor(IBlockReadStream& stream, tavu::IMemoryManager& memory, std::int32_t block);
// Block 0 for kind Fat (a boot sector with its OEM name and signature) or OtherData (any byte
// that is not zero).
std::int32_t probeBlockZero(IBlockReadStream& stream, tavu::IMemoryManager& memory, std::int32_t kind);

} // namespace quickfs
} // namespace orbx
