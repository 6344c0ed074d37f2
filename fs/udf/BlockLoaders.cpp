#include "fs/udf/BlockLoaders.h"

#include "fs/CFilesystemCorrupt.h"
#include "fs/udf/CPartitionSourceSet.h"

#include "tavu/ByteReader.h"

#include <limits>

namespace fs::udf {

namespace {

// ceil(bytes / block size) × block size, when a buffer of that many bytes can exist.
std::size_t wholeBlockBytes(std::uint64_t bytes, std::uint64_t blockSize)
{
    if (blockSize == 0)
        throw CFilesystemCorrupt();
    const std::uint64_t blocks = bytes / blockSize + (bytes % blockSize ? 1 : 0);
    if (blocks > std::numeric_limits<std::size_t>::max() / blockSize)
        throw CFilesystemCorrupt();
    return std::size_t(blocks * blockSize);
}

} // namespace

BlockData LoadBlocks(IBlockSource& source, std::uint64_t location, std::uint64_t bytes)
{
    const std::uint64_t blockSize = source.GetBlockSize();
    BlockData data(wholeBlockBytes(bytes, blockSize));
    if (!data.empty())
        source.ReadBlocks(location, data.data(), data.size() / blockSize);
    return data;
}

std::optional<BlockData> LoadPartitionBlocks(CPartitionSourceSet& sources, std::int32_t p, std::uint64_t location,
                                             std::uint64_t bytes)
{
    IBlockSource* source = sources.GetSource(p);
    if (!source)
        return std::nullopt;
    return LoadBlocks(*source, location, bytes);
}

std::uint64_t ReadEnumBlocks(IBlockSource& source, CLayout::CEnum& runs, std::uint8_t* buffer, std::uint64_t capacity)
{
    const std::uint64_t blockSize = source.GetBlockSize();
    std::uint64_t read = 0;
    for (; runs.IsValid(); runs.Next()) {
        const std::uint64_t n = runs.GetCount();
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
    BlockData data(wholeBlockBytes(r.u32LEAt(0) & 0x3FFFFFFFu, source.GetBlockSize()));
    if (ReadEnumBlocks(source, *runs, data.data(), data.size()) != data.size())
        return std::nullopt;
    return data;
}

} // namespace fs::udf
