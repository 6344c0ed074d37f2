/*
 * Reads extents into memory in whole blocks, from one position or along the runs of a layout. The
 * loaders that allocate check the block count against what the source holds before they size a
 * buffer, while ReadEnumBlocks() fills memory of the caller's. Lengths that are too large end in
 * an exception when a location is given directly, but in an empty result for a long_ad.
 */
#include "fs/udf/BlockLoaders.h"

#include "fs/CFilesystemCorrupt.h"
#include "fs/udf/CPartitionSourceSet.h"

#include "tavu/ByteReader.h"

#include <algorithm>
#include <limits>

namespace fs::udf {

namespace {

// ceil(bytes / block size) × block size, when the source holds that many blocks: a length
// read from the volume never sizes a buffer larger than the medium it came from.
std::size_t wholeBlockBytes(std::uint64_t bytes, std::uint64_t blockSize, std::uint64_t blocksHeld)
{
    if (blockSize == 0)
        throw CFilesystemCorrupt();
    // Dividing first keeps a length near the 64-bit limit from wrapping, as adding a block size
    // minus one would. 5000 bytes in blocks of 2048 make 3 blocks, 6144 bytes.
    const std::uint64_t blocks = bytes / blockSize + (bytes % blockSize ? 1 : 0);
    if (blocks > blocksHeld || blocks > std::numeric_limits<std::size_t>::max() / blockSize)
        throw CFilesystemCorrupt();
    return std::size_t(blocks * blockSize);
}

BlockData loadBlocks(IBlockSource& source, std::uint64_t location, std::uint64_t bytes, std::uint64_t blocksHeld)
{
    const std::uint64_t blockSize = source.GetBlockSize();
    BlockData data(wholeBlockBytes(bytes, blockSize, blocksHeld));
    // A length of 0 yields an empty buffer and no read.
    if (!data.empty())
        source.ReadBlocks(location, data.data(), data.size() / blockSize);
    return data;
}

} // namespace

BlockData LoadBlocks(IBlockSource& source, std::uint64_t location, std::uint64_t bytes)
{
    return loadBlocks(source, location, bytes, source.GetBlockCount());
}

std::optional<BlockData> LoadPartitionBlocks(CPartitionSourceSet& sources, std::int32_t p, std::uint64_t location,
                                             std::uint64_t bytes)
{
    IBlockSource* source = sources.GetSource(p);
    IBlockSource* medium = sources.GetSource(-1);
    if (!source || !medium)
        return std::nullopt;
    // A partition's length is the descriptor's word, not the medium's: both bound the read.
    return loadBlocks(*source, location, bytes, std::min(source->GetBlockCount(), medium->GetBlockCount()));
}

std::uint64_t ReadEnumBlocks(IBlockSource& source, CLayout::CEnum& runs, std::uint8_t* buffer, std::uint64_t capacity)
{
    const std::uint64_t blockSize = source.GetBlockSize();
    std::uint64_t read = 0;
    for (; runs.IsValid(); runs.Next()) {
        const std::uint64_t n = runs.GetCount();
        // The division avoids overflow in n times blockSize, and read never exceeds capacity, so
        // the difference cannot wrap. A run that does not fit is not read in part; the enumeration
        // stays on it.
        if (blockSize == 0 || n > (capacity - read) / blockSize)
            break;
        source.ReadBlocks(runs.GetStart(), buffer + read, n);
        read += n * blockSize;
    }
    return read;
}

std::optional<BlockData> LoadLongAdExtent(IBlockSource& source, const CLayout& layout, const std::uint8_t longAd[16])
{
    CLayout::EnumPtr runs = layout.CreateLongAdEnum(longAd);
    if (!runs)
        return std::nullopt;
    tavu::ByteReader r(longAd, 16);
    // The top two bits of the length word hold the extent type, not length.
    const std::uint64_t bytes = r.u32LEAt(0) & 0x3FFFFFFFu;
    const std::uint64_t blockSize = source.GetBlockSize();
    // An extent longer than the medium would read short anyway.
    if (blockSize == 0 || bytes / blockSize + (bytes % blockSize ? 1 : 0) > source.GetBlockCount())
        return std::nullopt;
    BlockData data(wholeBlockBytes(bytes, blockSize, source.GetBlockCount()));
    // Runs that cover too little, or a run too long for the rest, leave the total short.
    if (ReadEnumBlocks(source, *runs, data.data(), data.size()) != data.size())
        return std::nullopt;
    return data;
}

} // namespace fs::udf
