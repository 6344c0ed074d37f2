#pragma once
// Whole blocks of a UDF volume read into buffers of their own.
#include "fs/udf/CLayout.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace fs::udf {

class CPartitionSourceSet;

using BlockData = std::vector<std::uint8_t>;

// ceil(bytes / block size) blocks from location; errors of the source pass on.
// fs::CFilesystemCorrupt when the blocks cannot be held in memory at all, or are more than the
// source holds.
BlockData LoadBlocks(IBlockSource& source, std::uint64_t location, std::uint64_t bytes);
// LoadBlocks on the source of partition p (-1: the medium); none when the set has no source.
std::optional<BlockData> LoadPartitionBlocks(CPartitionSourceSet& sources, std::int32_t p, std::uint64_t location,
                                             std::uint64_t bytes);
// Every run of the enumeration, in order, into consecutive parts of the buffer, as long as
// each fits into capacity bytes; the bytes read.
std::uint64_t ReadEnumBlocks(IBlockSource& source, CLayout::CEnum& runs, std::uint8_t* buffer, std::uint64_t capacity);
// The extent of a long_ad, whole blocks; none when it cannot be mapped or reads short.
std::optional<BlockData> LoadLongAdExtent(IBlockSource& source, const CLayout& layout, const std::uint8_t longAd[16]);

} // namespace fs::udf
