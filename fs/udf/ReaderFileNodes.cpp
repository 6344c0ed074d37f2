#include "fs/udf/ReaderFileNodes.h"

#include "fs/CException.h"
#include "fs/CFilesystemCorrupt.h"
#include "fs/udf/CPartitionSourceSet.h"
#include "fs/udf/DescriptorTag.h"

#include <limits>

namespace fs::udf {

template <const EntryLayout& Kind> bool TFileEntryAccessor<Kind>::IsValid(std::uint64_t available) const
{
    if (available < Kind.fixedPart)
        return false;
    const std::uint64_t length = DescriptorLength();
    if (length > available || length > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
        return false;
    return CheckDescriptorTag(bytes_, std::int32_t(length)) && GetTagIdentifier(bytes_, 2) == Kind.tag;
}

template class TFileEntryAccessor<kFileEntry>;
template class TFileEntryAccessor<kExtendedFileEntry>;

std::unique_ptr<CFileNode> CreateFileNode(BlockData entry, std::int32_t partition, std::uint64_t block,
                                          std::uint64_t blockSize)
{
    if (entry.size() < 2)
        throw CException();
    const std::uint16_t tag = GetTagIdentifier(entry.data(), std::int32_t(entry.size() < 16 ? entry.size() : 16));
    const EntryLayout* layout = tag == kFileEntry.tag ? &kFileEntry : tag == kExtendedFileEntry.tag ? &kExtendedFileEntry
                                                                                                   : nullptr;
    if (!layout)
        throw CFilesystemCorrupt();
    // The entry must fit in one logical block, and in the bytes read.
    const std::uint64_t available = std::min<std::uint64_t>(blockSize, entry.size());
    const bool valid = layout == &kFileEntry ? FileEntryAccessor(entry.data()).IsValid(available)
                                             : ExtendedFileEntryAccessor(entry.data()).IsValid(available);
    if (!valid)
        throw CFilesystemCorrupt();
    return std::make_unique<CFileNode>(*layout, std::move(entry), partition, block, blockSize);
}

std::unique_ptr<CFileNode> OpenFileNode(CPartitionSourceSet& sources, std::int32_t partition, std::uint64_t block,
                                        std::uint64_t length)
{
    (void)length;
    IBlockSource* view = sources.GetSource(partition);
    if (!view)
        return nullptr;
    const std::uint64_t blockSize = view->GetBlockSize();
    BlockData entry(static_cast<std::size_t>(blockSize));
    view->ReadBlocks(block, entry.data(), 1);
    return CreateFileNode(std::move(entry), partition, block, blockSize);
}

} // namespace fs::udf
