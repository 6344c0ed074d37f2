#pragma once
// File entries as the UDF reader meets them: a view of a File Entry or an Extended File Entry
// inside someone else's buffer, and reader nodes made from entries read from a volume.
#include "fs/udf/BlockLoaders.h"
#include "fs/udf/CFileNode.h"

#include <cstdint>
#include <memory>

namespace fs::udf {

class CPartitionSourceSet;

// Views the entry at bytes (not owned); the kind is kFileEntry or kExtendedFileEntry.
template <const EntryLayout& Kind> class TFileEntryAccessor {
public:
    explicit TFileEntryAccessor(const std::uint8_t* bytes) : bytes_(bytes) {}

    const std::uint8_t* DescriptorTag() const { return bytes_; }
    const std::uint8_t* IcbTag() const { return bytes_ + 16; }
    const std::uint8_t* InformationLength() const { return bytes_ + 56; }
    const std::uint8_t* ModificationTime() const { return bytes_ + Kind.modificationTime; }
    const std::uint8_t* AccessTime() const { return bytes_ + Kind.accessTime; }
    const std::uint8_t* AttributeTime() const { return bytes_ + Kind.attributeTime; }
    std::uint32_t ExtendedAttributesLength() const { return le32(bytes_ + Kind.lengthOfExtendedAttributes); }
    std::uint32_t AllocationDescriptorsLength() const { return le32(bytes_ + Kind.lengthOfDescriptors); }
    const std::uint8_t* AllocationDescriptors() const { return bytes_ + Kind.fixedPart + ExtendedAttributesLength(); }
    // Fixed part, extended attributes and descriptors, in 64 bits so that no sum wraps.
    std::uint64_t DescriptorLength() const
    {
        return std::uint64_t(Kind.fixedPart) + ExtendedAttributesLength() + AllocationDescriptorsLength();
    }
    // The entry of the kind, whole inside the bytes available, its tag checked over its length.
    bool IsValid(std::uint64_t available) const;
    const std::uint8_t* Entry() const { return bytes_; }

private:
    static std::uint32_t le32(const std::uint8_t* p)
    {
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    }
    const std::uint8_t* bytes_;
};

using FileEntryAccessor = TFileEntryAccessor<kFileEntry>;
using ExtendedFileEntryAccessor = TFileEntryAccessor<kExtendedFileEntry>;

// A node over an entry read into its own buffer (which it takes): File Entry or Extended File
// Entry by the tag. fs::CFilesystemCorrupt for another tag, an entry longer than the block size
// or one whose tag fails.
std::unique_ptr<CFileNode> CreateFileNode(BlockData entry, std::int32_t partition, std::uint64_t block,
                                          std::uint64_t blockSize);
// The node of the ICB at block of partition p: one block of it is read, whatever length the
// ICB claims. Null when p has no partition view; errors of the read pass on.
std::unique_ptr<CFileNode> OpenFileNode(CPartitionSourceSet& sources, std::int32_t partition, std::uint64_t block,
                                        std::uint64_t length);

} // namespace fs::udf
