#pragma once
// The partitions of a UDF logical volume (ECMA-167 3/10.7 partition maps; UDF 2.2.8-2.2.10):
// a partition reference and a logical block inside it become runs of sectors of the medium.
// Physical partitions add their start; sparable ones take relocated packets from their
// sparing table; virtual ones look blocks up in the VAT; metadata ones lie in the extents of
// the metadata file. Index -1 is the medium itself.
//
// Runs come out as extent enumerations (CEnum), each owned by whoever asked for it and
// positioned on its first run. A request outside a sparable, virtual or metadata partition
// gives no enumeration.
#include "fs/IBlockSource.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fs::udf {

class CEnumExtents;
class CEnumExtentsVector;
class CPartitionSourceSet;
class IMetadataFile;

class CLayout {
public:
    class CEnum {
    public:
        virtual ~CEnum() = default;
        virtual bool IsValid() = 0;
        // To the next run; IsValid after the move.
        virtual bool Next() = 0;
        virtual std::uint64_t GetStart() = 0;
        std::uint64_t GetEnd() { return GetStart() + GetCount(); }
        virtual std::uint64_t GetCount() = 0;
    };
    using EnumPtr = std::unique_ptr<CEnum>;

    class CFlatEnum;
    class COffsetEnum;
    class CSparingEnum;
    class CVirtualEnum;
    class CMetadataEnum;

    // A physical partition; the base of the other kinds. Its numbers count in its parent's
    // blocks (medium sectors for parent -1).
    class CPartition {
    public:
        CPartition(std::uint64_t start, std::uint64_t length, std::uint64_t blockSize, std::int32_t parent)
            : start_(start), length_(length), blockSize_(blockSize), parent_(parent) {}
        virtual ~CPartition() = default;
        std::uint64_t GetStart() const { return start_; }
        std::uint64_t GetEnd() const { return start_ + length_; }
        std::uint64_t GetLength() const { return length_; }
        std::uint64_t GetBlockSize() const { return blockSize_; }
        std::int32_t GetParent() const { return parent_; }
        // The enumeration of this partition's blocks in the parent's numbering; null when
        // the partition cannot be a parent.
        virtual EnumPtr TranslateEnum(EnumPtr inner);
        // Blocks first .. first + count - 1 in the parent's numbering; no range check.
        virtual EnumPtr CreateEnum(std::uint64_t first, std::uint64_t count);
        EnumPtr CreateByteEnum(std::uint64_t location, std::uint64_t bytes);

    protected:
        bool inside(std::uint64_t first, std::uint64_t count) const { return count <= length_ && first <= length_ - count; }

        std::uint64_t start_;
        std::uint64_t length_;
        std::uint64_t blockSize_;
        std::int32_t parent_;
    };

    // UDF 2.2.12 Sparing Table: entries from byte 56, as many as the u16 at byte 48 says.
    class CSparingPartition final : public CPartition {
    public:
        struct MapEntry {
            std::uint32_t original;
            std::uint32_t mapped;  // a sector of the medium, as UDF records it
        };
        CSparingPartition(std::uint64_t start, std::uint64_t length, std::uint64_t blockSize, std::int32_t parent,
                          std::uint64_t packetLength, std::vector<std::uint8_t> sparingTable);
        EnumPtr TranslateEnum(EnumPtr inner) override;
        EnumPtr CreateEnum(std::uint64_t first, std::uint64_t count) override;

    private:
        std::uint64_t packetLength_;
        std::vector<std::uint8_t> table_;
        std::vector<MapEntry> entries_;  // those of the recorded count that the table holds
    };

    // UDF 2.2.11 Virtual Allocation Table, 2.00 form: u16 header length, u16 length of
    // implementation use, entries from byte 152 + that length.
    class CVirtualPartition final : public CPartition {
    public:
        CVirtualPartition(std::uint64_t start, std::uint64_t length, std::uint64_t blockSize, std::int32_t parent,
                          std::vector<std::uint8_t> vat, std::uint64_t vatLength);
        EnumPtr TranslateEnum(EnumPtr inner) override;
        // Null also for blocks past the VAT's entries.
        EnumPtr CreateEnum(std::uint64_t first, std::uint64_t count) override;
        std::uint64_t GetEntryCount() const { return entryCount_; }

    private:
        std::vector<std::uint8_t> vat_;
        std::uint64_t vatLength_;
        std::size_t entriesAt_ = 0;
        std::uint64_t entryCount_ = 0;
    };

    class CMetadataPartition final : public CPartition {
    public:
        struct Record {
            std::uint64_t offset;    // blocks of the metadata file before this record
            std::uint64_t location;  // first block in the parent partition
            std::uint64_t length;    // blocks
        };
        CMetadataPartition(std::uint64_t start, std::uint64_t length, std::uint64_t blockSize, std::int32_t parent,
                           std::vector<Record> records);
        // Never a parent.
        EnumPtr TranslateEnum(EnumPtr inner) override;
        EnumPtr CreateEnum(std::uint64_t first, std::uint64_t count) override;
        const std::vector<Record>& GetRecords() const { return records_; }

    private:
        std::vector<Record> records_;
    };

    class CSource;

    CLayout(std::uint64_t blockSize, std::uint64_t firstBlock, std::uint64_t blockCount);
    ~CLayout();
    CLayout(const CLayout&) = delete;
    CLayout& operator=(const CLayout&) = delete;

    // Each replaces what stands at index p and grows the array to p + 1 when needed.
    void AddPhysicalPartition(std::int32_t p, std::uint64_t start, std::uint64_t length, std::uint64_t blockSize,
                              std::int32_t parent);
    void AddSparablePartition(std::int32_t p, std::uint64_t start, std::uint64_t length, std::uint64_t blockSize,
                              std::int32_t parent, std::uint64_t packetLength, std::vector<std::uint8_t> sparingTable);
    // The layout owns the VAT from now on.
    void AddVirtualPartition(std::int32_t p, std::uint64_t start, std::uint64_t length, std::uint64_t blockSize,
                             std::int32_t parent, std::vector<std::uint8_t> vat, std::uint64_t vatLength);
    // Reads the records from the metadata file's allocation descriptors at once, then releases
    // the file (which may be null: no records).
    void AddMetadataPartition(std::int32_t p, std::uint64_t start, std::uint64_t length, std::uint64_t blockSize,
                              std::int32_t parent, IMetadataFile* metadataFile, CPartitionSourceSet& sources);

    std::int32_t GetPartitionCount() const { return std::int32_t(partitions_.size()); }
    // The partition at p; null for -1, an index outside the array or an empty index.
    CPartition* GetPartition(std::int32_t p) const;
    // For -1 the medium's first block, block count and block size.
    std::uint64_t GetPartitionStart(std::int32_t p) const;
    std::uint64_t GetPartitionLength(std::int32_t p) const;
    std::uint64_t GetPartitionBlockSize(std::int32_t p) const;

    // The medium sectors of blocks first .. first + count - 1 of partition p; null for an
    // unknown index or when a partition on the way refuses the range.
    EnumPtr CreateEnum(std::int32_t p, std::uint64_t first, std::uint64_t count) const;
    EnumPtr CreateByteEnum(std::int32_t p, std::uint64_t location, std::uint64_t bytes) const;
    // ECMA-167 4/14.14.2 long_ad: length (top two bits the type) at 0, block at 4, partition at 8.
    EnumPtr CreateLongAdEnum(const std::uint8_t longAd[16]) const;
    // Re-expresses an enumeration of partition p's blocks in medium sectors.
    EnumPtr MapToVolume(std::int32_t p, EnumPtr enumeration) const;
    // The medium extents of a file's allocation descriptors, owned by the caller; null when a
    // descriptor cannot be mapped. The descriptors are left rewound.
    CEnumExtentsVector* ResolveExtents(CEnumExtents& descriptors) const;

    std::uint64_t GetBlockSize() const { return blockSize_; }
    std::uint64_t GetFirstBlock() const { return firstBlock_; }
    std::uint64_t GetBlockCount() const { return blockCount_; }

private:
    void place(std::int32_t p, std::unique_ptr<CPartition> partition);
    EnumPtr walkParents(std::int32_t parent, EnumPtr enumeration) const;

    std::uint64_t blockSize_;
    std::uint64_t firstBlock_;
    std::uint64_t blockCount_;
    std::vector<std::unique_ptr<CPartition>> partitions_;
};

class CLayout::CFlatEnum final : public CEnum {
public:
    CFlatEnum(std::uint64_t start, std::uint64_t count) : start_(start), count_(count) {}
    bool IsValid() override { return valid_; }
    bool Next() override { valid_ = false; return false; }
    std::uint64_t GetStart() override { return start_; }
    std::uint64_t GetCount() override { return count_; }

private:
    std::uint64_t start_;
    std::uint64_t count_;
    bool valid_ = true;
};

class CLayout::COffsetEnum final : public CEnum {
public:
    COffsetEnum(EnumPtr inner, std::uint64_t offset) : inner_(std::move(inner)), offset_(offset) {}
    bool IsValid() override { return inner_->IsValid(); }
    bool Next() override { return inner_->Next(); }
    std::uint64_t GetStart() override { return inner_->GetStart() + offset_; }
    std::uint64_t GetCount() override { return inner_->GetCount(); }

private:
    EnumPtr inner_;
    std::uint64_t offset_;
};

// Runs of partition blocks mapped through the sparing table: blocks of packets that are not
// relocated count from the partition start, those of a relocated packet from its mapped
// sector. A run never crosses from one to the other.
class CLayout::CSparingEnum final : public CEnum {
public:
    CSparingEnum(EnumPtr inner, const std::vector<CSparingPartition::MapEntry>& entries, std::uint64_t partitionStart,
                 std::uint64_t packetLength);
    bool IsValid() override { return runCount_ != 0; }
    bool Next() override;
    std::uint64_t GetStart() override { return runStart_; }
    std::uint64_t GetCount() override { return runCount_; }
    // The medium sector of partition block b.
    std::uint64_t MapBlock(std::uint64_t b);

private:
    static constexpr std::size_t kNone = ~std::size_t(0);
    EnumPtr inner_;
    const std::vector<CSparingPartition::MapEntry>& entries_;
    std::size_t remembered_ = kNone;
    std::uint64_t partitionStart_;
    std::uint64_t packetLength_;
    std::uint64_t position_;
    std::uint64_t runStart_ = 0;
    std::uint64_t runCount_ = 0;
};

// Runs of virtual blocks whose VAT entries ascend by one.
class CLayout::CVirtualEnum final : public CEnum {
public:
    CVirtualEnum(const std::uint8_t* entries, std::uint64_t first, std::uint64_t count);
    bool IsValid() override { return runLength_ != 0; }
    bool Next() override;
    std::uint64_t GetStart() override { return entry(current_); }
    std::uint64_t GetCount() override { return runLength_; }

private:
    std::uint64_t entry(std::uint64_t block) const;
    void formRun();

    const std::uint8_t* entries_;
    std::uint64_t current_;
    std::uint64_t end_;
    std::uint64_t runLength_ = 0;
};

// The pieces of a range of metadata blocks, one per record of the metadata file it touches.
class CLayout::CMetadataEnum final : public CEnum {
public:
    CMetadataEnum(const std::vector<CMetadataPartition::Record>& records, std::uint64_t first, std::uint64_t count,
                  std::size_t firstRecord, std::size_t endRecord);
    bool IsValid() override { return current_ < end_; }
    bool Next() override;
    std::uint64_t GetStart() override;
    std::uint64_t GetCount() override;

private:
    void skipEmpty();

    const std::vector<CMetadataPartition::Record>& records_;
    std::uint64_t first_;
    std::uint64_t count_;
    std::size_t current_;
    std::size_t end_;
};

// One partition (or, for -1, the medium) read as a block source of its own.
class CLayout::CSource final : public IBlockSource {
public:
    // kind: 0 for the main partition's source, 1 for a per-partition one; kept only.
    CSource(IBlockSource* medium, std::int32_t partition, std::int32_t kind, const CLayout* layout)
        : partition_(partition), kind_(kind), medium_(medium), layout_(layout) {}
    virtual ~CSource() = default;

    std::uint64_t GetFirstBlock() override;
    std::uint64_t GetBlockCount() override;
    std::uint64_t GetBlockSize() override;
    // Partition-relative blocks; fs::CFilesystemCorrupt when the layout cannot map all of them.
    void ReadBlocks(std::uint64_t first, void* buffer, std::uint64_t count) override;
    std::int32_t GetPartition() const { return partition_; }
    std::int32_t GetKind() const { return kind_; }

private:
    std::int32_t partition_;
    std::int32_t kind_;
    IBlockSource* medium_;
    const CLayout* layout_;
};

} // namespace fs::udf
