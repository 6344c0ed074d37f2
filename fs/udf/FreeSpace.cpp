// The free runs of a partition's unallocated space bitmap (ECMA-167 4/14.12).
#include "fs/CFilesystemCorrupt.h"
#include "fs/CUnsupported.h"
#include "fs/udf/BlockLoaders.h"
#include "fs/udf/CEnumExtentsVector.h"
#include "fs/udf/CPartitionSourceSet.h"
#include "fs/udf/DescriptorTag.h"
#include "fs/udf/UdfVolumeReader.h"
#include "tavu/ByteReader.h"

#include <memory>

namespace fs::udf {

namespace {

constexpr std::uint16_t kSpaceBitmapTag = 264;
constexpr std::uint64_t kBitmapHeader = 24;

} // namespace

CEnumExtentsVector* EnumerateFreeSpace(const SpaceBitmapRef& reference)
{
    if (reference.kind != 1)
        throw CUnsupported();
    IBlockSource* view = reference.sources->GetSource(reference.partition);
    if (!view)
        throw CFilesystemCorrupt();
    const std::uint64_t blockSize = view->GetBlockSize();
    // A bitmap needs no more bytes than one bit per block of its partition.
    const std::uint64_t partitionBlocks = view->GetBlockCount();
    const std::uint64_t needed = kBitmapHeader + partitionBlocks / 8 + 1;
    std::optional<BlockData> data = LoadPartitionBlocks(*reference.sources, reference.partition, reference.location,
                                                        std::min(reference.length, needed));
    if (!data || data->size() < kBitmapHeader || !CheckDescriptorTag(data->data(), std::int32_t(kBitmapHeader)) ||
        GetTagIdentifier(data->data(), 2) != kSpaceBitmapTag)
        throw CFilesystemCorrupt();
    tavu::ByteReader r(data->data(), data->size());
    // Only the bits that were read count, whatever number the descriptor claims.
    const std::uint64_t bits = std::min<std::uint64_t>(r.u32LEAt(16), 8 * (data->size() - kBitmapHeader));
    const std::uint8_t* bitmap = data->data() + kBitmapHeader;
    auto list = std::make_unique<CEnumExtentsVector>();
    for (std::uint64_t i = FindBit(1, bitmap, bits, 0); i < bits; i = FindBit(1, bitmap, bits, i)) {
        const std::uint64_t j = FindBit(0, bitmap, bits, i + 1);
        list->Append({reference.partition, i, (j - i) * blockSize, j - i, 0});
        i = j;
    }
    return list.release();
}

} // namespace fs::udf
