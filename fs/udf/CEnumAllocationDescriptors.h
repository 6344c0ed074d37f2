#pragma once
// The allocation descriptors of one UDF entry (ECMA-167 4/14.14) walked as extents: short,
// long and extended descriptors, which may continue in Allocation Extent Descriptor blocks
// (4/14.5), and data embedded in the entry, which is one extent.
//
// A continuation block is read when the walk reaches it; only the current one is kept. A
// block whose tag does not check, whose L_AD passes its block, or that the chain met before
// (or a chain longer than its partition) is damage: fs::CFilesystemCorrupt.
#include "fs/udf/CEnumExtents.h"

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace fs::udf {

class CPartitionSourceSet;

class CEnumAllocationDescriptors : public CEnumExtents {
public:
    // The current continuation block's copy (header and descriptors); null in the entry.
    virtual const std::uint8_t* CurrentAedBuffer() = 0;
    // Where the current continuation block lies; untouched in the entry's own area.
    virtual void CurrentAedLocation(std::int32_t& partition, std::uint64_t& block) = 0;
};

class CEnumAllocationDescriptorsBase : public CEnumAllocationDescriptors {
public:
    virtual ~CEnumAllocationDescriptorsBase() = default;
    // The same entry area from its start, continuation followed at once.
    virtual CEnumAllocationDescriptorsBase* CreateFresh() = 0;

    CEnumExtents* Clone() override;
    void Reset() override;
    void Release() override { delete this; }
    bool HasCurrent() override;
    bool MoveNext() override;
    std::uint64_t OffsetInBlock() override { return 0; }
    std::uint64_t LengthBytes() override { return extentLength(); }
    std::uint64_t BlockCount() override;
    const std::uint8_t* CurrentAedBuffer() override { return aed_.empty() ? nullptr : aed_.data(); }
    void CurrentAedLocation(std::int32_t& partition, std::uint64_t& block) override;

protected:
    // area: the entry's descriptors (L_AD bytes), borrowed from the entry block.
    CEnumAllocationDescriptorsBase(const std::uint8_t* area, std::uint32_t length, std::uint64_t blockSize,
                                   std::int32_t partition, CPartitionSourceSet* sources, std::size_t descriptorSize);
    // Copies the walk's position into a fresh enumerator of the same area.
    void copyStateTo(CEnumAllocationDescriptorsBase& other) const;

    std::uint32_t u32(std::size_t at) const;
    std::uint16_t u16(std::size_t at) const;
    // Low 30 bits of the first word.
    std::uint64_t extentLength() const { return u32(0) & 0x3FFFFFFFu; }
    std::uint32_t extentType() const { return u32(0) >> 30; }

    // Each kind calls it when made: it reads the descriptors through the kind's own fields.
    void loadContinuation();

    const std::uint8_t* area_;
    std::uint32_t areaLength_;
    std::uint64_t blockSize_;
    std::int32_t partition_;
    CPartitionSourceSet* sources_;

private:
    std::size_t descriptorSize_;
    // The current descriptor: an offset into the entry area or, with a continuation block,
    // into that block.
    std::size_t at_ = 0;
    std::int32_t remaining_ = 0;
    std::vector<std::uint8_t> aed_;
    std::pair<std::int32_t, std::uint64_t> aedLocation_{-1, 0};
    std::set<std::pair<std::int32_t, std::uint64_t>> visited_;
};

// ECMA-167 4/14.14.1 short_ad: length at 0, block at 4, in the entry's own partition.
class CEnumAllocationShortDescriptors final : public CEnumAllocationDescriptorsBase {
public:
    CEnumAllocationShortDescriptors(const std::uint8_t* area, std::uint32_t length, std::uint64_t blockSize,
                                    std::int32_t partition, CPartitionSourceSet* sources)
        : CEnumAllocationDescriptorsBase(area, length, blockSize, partition, sources, 8) { loadContinuation(); }
    std::int32_t PartitionOf() override { return partition_; }
    std::uint64_t LocationOf() override { return u32(4); }
    CEnumAllocationDescriptorsBase* CreateFresh() override;
};

// ECMA-167 4/14.14.2 long_ad: length at 0, block at 4, partition reference at 8.
class CEnumAllocationLongDescriptors final : public CEnumAllocationDescriptorsBase {
public:
    CEnumAllocationLongDescriptors(const std::uint8_t* area, std::uint32_t length, std::uint64_t blockSize,
                                   std::int32_t partition, CPartitionSourceSet* sources)
        : CEnumAllocationDescriptorsBase(area, length, blockSize, partition, sources, 16) { loadContinuation(); }
    std::int32_t PartitionOf() override { return u16(8); }
    std::uint64_t LocationOf() override { return u32(4); }
    CEnumAllocationDescriptorsBase* CreateFresh() override;
};

// ECMA-167 4/14.14.3 ext_ad: extent length at 0, recorded length at 4, block at 12,
// partition reference at 16.
class CEnumAllocationExtentedDescriptors final : public CEnumAllocationDescriptorsBase {
public:
    CEnumAllocationExtentedDescriptors(const std::uint8_t* area, std::uint32_t length, std::uint64_t blockSize,
                                       std::int32_t partition, CPartitionSourceSet* sources)
        : CEnumAllocationDescriptorsBase(area, length, blockSize, partition, sources, 20) { loadContinuation(); }
    std::int32_t PartitionOf() override { return u16(16); }
    std::uint64_t LocationOf() override { return u32(12); }
    std::uint64_t LengthBytes() override { return u32(4) & 0x3FFFFFFFu; }
    CEnumAllocationDescriptorsBase* CreateFresh() override;
};

// Data embedded in the entry: one extent at the entry's own block.
class CEnumAllocationEmbeddedDescriptors final : public CEnumAllocationDescriptors {
public:
    CEnumAllocationEmbeddedDescriptors(const std::uint8_t* data, std::uint32_t length, std::int32_t partition,
                                       std::uint64_t entryLocation, std::uint32_t offsetInBlock)
        : data_(data), length_(length), partition_(partition), location_(entryLocation), offset_(offsetInBlock) {}
    virtual ~CEnumAllocationEmbeddedDescriptors() = default;

    CEnumExtents* Clone() override { return new CEnumAllocationEmbeddedDescriptors(*this); }
    void Reset() override { remaining_ = 1; }
    void Release() override { delete this; }
    bool HasCurrent() override { return remaining_ != 0; }
    bool MoveNext() override;
    std::int32_t PartitionOf() override { return partition_; }
    std::uint64_t LocationOf() override { return location_; }
    std::uint64_t OffsetInBlock() override { return offset_; }
    std::uint64_t LengthBytes() override { return length_; }
    std::uint64_t BlockCount() override { return 1; }
    const std::uint8_t* CurrentAedBuffer() override { return nullptr; }
    void CurrentAedLocation(std::int32_t&, std::uint64_t&) override {}
    const std::uint8_t* Data() const { return data_; }

private:
    CEnumAllocationEmbeddedDescriptors(const CEnumAllocationEmbeddedDescriptors&) = default;

    const std::uint8_t* data_;
    std::uint32_t length_;
    std::int32_t partition_;
    std::uint64_t location_;
    std::uint32_t offset_;
    int remaining_ = 1;
};

// The enumerator of an entry's allocation descriptor type (ICB tag flags bits 0-2) over the
// L_AD bytes at areaOffset of the entry block; the caller releases it. Types 4 to 7, and an
// area that passes the entry block, are fs::CFilesystemCorrupt.
CEnumAllocationDescriptors* CreateAllocationDescriptorEnum(std::uint32_t type, const std::uint8_t* entry,
                                                           std::uint32_t areaOffset, std::uint32_t length,
                                                           std::uint64_t blockSize, std::int32_t partition,
                                                           std::uint64_t entryLocation, CPartitionSourceSet* sources);

} // namespace fs::udf
