#pragma once
// Finding a UDF volume in a session: the anchor volume descriptor pointers (ECMA-167 3/10.2),
// the volume recognition sequence (ECMA-167 2/9) and the main volume descriptor sequence that
// an anchor points at (ECMA-167 3/8.4.2). Sessions are given by their first block and length
// in blocks of the source; kNoBlock as length means unknown.
#include "fs/IBlockSource.h"

#include <cstdint>
#include <vector>

namespace fs::udf {

// The anchors checked with 512 bytes available, as every reader checks them.
inline constexpr std::int32_t kAnchorCheckBytes = 512;
// The recognition sequence is looked for in at most this many blocks from session start + 16.
inline constexpr std::uint64_t kRecognitionBlocks = 20;

// Block start + 256, and the last block of the session or, only when that holds none, block
// start + length - 256; kNoBlock for each one not found. Read errors count as no anchor.
void FindAnchors(IBlockSource& source, std::uint64_t sessionStart, std::uint64_t sessionLength,
                 std::uint64_t& anchorAt256, std::uint64_t& anchorAtEnd);

// The blocks of the recognition sequence from session start + 16: up to the ISO 9660 set
// terminator, or to "TEA01" when that ends it later. False when there is neither a
// terminator nor "TEA01". Errors of the source pass through.
bool ReadVolumeRecognitionSequence(IBlockSource& source, std::uint64_t sessionStart, std::vector<std::uint8_t>& out);

// The main volume descriptor sequence of the session, whole blocks, its location in block.
// Empty when the session holds no UDF recognition ("NSR02"/"NSR03" before "TEA01"), or when
// neither the main nor the reserve extent can be read (an extent outside the source or
// shorter than a block counts as unreadable). The anchor that was taken is left in anchor.
// Throws fs::CFilesystemCorrupt when no anchor checks, and fs::CException when the last
// anchor location tried cannot be read (a read error at an earlier one moves on).
std::vector<std::uint8_t> ReadMainVolumeDescriptorSequence(IBlockSource& source, std::uint64_t sessionStart,
                                                           std::uint64_t sessionLength,
                                                           std::vector<std::uint8_t>& anchor,
                                                           std::uint64_t& location);

} // namespace fs::udf
