/*
 * Translates block ranges of a volume's partitions into runs of blocks on the medium, and reads
 * through them. Each partition kind turns a range of its own numbering into an enumeration of
 * runs, and walkParents passes that up the chain of parents until partition -1, the medium itself.
 * Partitions have to be added before ranges in them can be looked up. A null enumeration means
 * that the range has no mapping; it is handed upward unchanged, and the block source turns it into
 * an exception. Resolving a file's descriptors uses the same path and yields extents that name
 * medium blocks directly.
 */
#include "fs/udf/CLayout.h"

#include "fs/CFilesystemCorrupt.h"
#include "fs/udf/CEnumExtentsVector.h"
#include "fs/udf/IMetadataFile.h"

#include "tavu/ByteReader.h"

#include <algorithm>

namespace fs::udf {

namespace {

// Rounds up: 5000 bytes in 2048-byte blocks take 3. A block size of 0, which GetPartitionBlockSize
// gives for an unknown partition, yields 0 instead of a division by zero.
std::uint64_t blocksFor(std::uint64_t bytes, std::uint64_t blockSize)
{
    return blockSize ? bytes / blockSize + (bytes % blockSize ? 1 : 0) : 0;
}

} // namespace

// --- partitions ---

CLayout::EnumPtr CLayout::CPartition::TranslateEnum(EnumPtr inner)
{
    // A range refused further down stays refused on its way up the chain.
    if (!inner)
        return nullptr;
    return std::make_unique<COffsetEnum>(std::move(inner), start_);
}

CLayout::EnumPtr CLayout::CPartition::CreateEnum(std::uint64_t first, std::uint64_t count)
{
    // The partition's start is already added here: with a start of 257, block 10 becomes 267. That
    // is why the walk afterwards begins at the parent and not at this partition.
    return std::make_unique<CFlatEnum>(start_ + first, count);
}

CLayout::EnumPtr CLayout::CPartition::CreateByteEnum(std::uint64_t location, std::uint64_t bytes)
{
    return CreateEnum(location, blocksFor(bytes, blockSize_));
}

// Reads the table of replaced packets once, into entries_. A packet length of 0 becomes 1, because
// MapBlock divides by it.
CLayout::CSparingPartition::CSparingPartition(std::uint64_t start, std::uint64_t length, std::uint64_t blockSize,
                                              std::int32_t parent, std::uint64_t packetLength,
                                              std::vector<std::uint8_t> sparingTable)
    : CPartition(start, length, blockSize, parent), packetLength_(packetLength ? packetLength : 1),
      table_(std::move(sparingTable))
{
    // UDF 2.2.12: u16 reallocation table length at 48, map entries of 8 bytes from 56.
    tavu::ByteReader r(table_.data(), table_.size());
    const std::size_t recorded = r.u16LEAt(48);
    // A table too short for its length field leaves no entries, and each block then maps to its
    // ordinary place.
    if (r.failed())
        return;
    const std::size_t held = table_.size() > 56 ? (table_.size() - 56) / 8 : 0;
    // The recorded count is limited to what the table holds: 100 bytes have room for (100 - 56) /
    // 8 = 5 entries, even if 10 are recorded.
    const std::size_t count = std::min(recorded, held);
    entries_.reserve(count);
    for (std::size_t k = 0; k < count; ++k)
        entries_.push_back({r.u32LEAt(56 + 8 * k), r.u32LEAt(60 + 8 * k)});
}

CLayout::EnumPtr CLayout::CSparingPartition::TranslateEnum(EnumPtr inner)
{
    if (!inner)
        return nullptr;
    return std::make_unique<CSparingEnum>(std::move(inner), entries_, start_, packetLength_);
}

CLayout::EnumPtr CLayout::CSparingPartition::CreateEnum(std::uint64_t first, std::uint64_t count)
{
    if (!inside(first, count))
        return nullptr;
    // The flat range counts from the partition's beginning; the translation adds the start or the
    // replacement address.
    return TranslateEnum(std::make_unique<CFlatEnum>(first, count));
}

// The entries begin after a fixed 152 bytes and the implementation use area, whose length is the
// 16-bit word at 2. A table of 1000 bytes without such an area holds (1000 - 152) / 4 = 212
// entries.
CLayout::CVirtualPartition::CVirtualPartition(std::uint64_t start, std::uint64_t length, std::uint64_t blockSize,
                                              std::int32_t parent, std::vector<std::uint8_t> vat,
                                              std::uint64_t vatLength)
    : CPartition(start, length, blockSize, parent), vat_(std::move(vat)), vatLength_(vatLength)
{
    tavu::ByteReader r(vat_.data(), vat_.size());
    const std::size_t implementationUse = r.u16LEAt(2);
    entriesAt_ = 152 + implementationUse;
    if (r.ok() && entriesAt_ <= vat_.size())
        entryCount_ = (vat_.size() - entriesAt_) / 4;
}

CLayout::EnumPtr CLayout::CVirtualPartition::TranslateEnum(EnumPtr inner)
{
    // Ranges handed in from another partition are only shifted by the start; the VAT is applied in
    // CreateEnum alone.
    return CPartition::TranslateEnum(std::move(inner));
}

// The count is compared with entryCount_ first, so that the subtraction in the last test cannot
// wrap.
CLayout::EnumPtr CLayout::CVirtualPartition::CreateEnum(std::uint64_t first, std::uint64_t count)
{
    // Blocks past the VAT's entries have no mapping: refused like those past the length.
    if (!inside(first, count) || count > entryCount_ || first > entryCount_ - count)
        return nullptr;
    // The enumeration points into vat_, so this partition must outlive it.
    return std::make_unique<CVirtualEnum>(vat_.data() + entriesAt_, first, count);
}

// The records must be in ascending order of offset, since CreateEnum searches them by halves;
// AddMetadataPartition builds them that way.
CLayout::CMetadataPartition::CMetadataPartition(std::uint64_t start, std::uint64_t length, std::uint64_t blockSize,
                                                std::int32_t parent, std::vector<Record> records)
    : CPartition(start, length, blockSize, parent), records_(std::move(records))
{
}

CLayout::EnumPtr CLayout::CMetadataPartition::TranslateEnum(EnumPtr)
{
    // No partition can have a metadata partition as its parent: its ranges are refused here.
    return nullptr;
}

// Finds the records holding the first and the last block and enumerates from one to the other.
CLayout::EnumPtr CLayout::CMetadataPartition::CreateEnum(std::uint64_t first, std::uint64_t count)
{
    if (!inside(first, count))
        return nullptr;
    // The first record whose end lies beyond the block holds it.
    auto holder = [&](std::uint64_t block) {
        // With records of 4 and 6 blocks at offsets 0 and 4, the ends are 4 and 10, so block 3 is
        // in record 0 and block 4 in record 1. An empty record ends where the one before it does
        // and is therefore not chosen.
        return std::size_t(std::upper_bound(records_.begin(), records_.end(), block,
                                            [](std::uint64_t b, const Record& r) { return b < r.offset + r.length; }) -
                           records_.begin());
    };
    // An empty range gets a valid enumeration without runs; looking for its last block would
    // compute first - 1.
    if (count == 0)
        return std::make_unique<CMetadataEnum>(records_, first, 0, 0, 0);
    const std::size_t a = holder(first);
    const std::size_t b = holder(first + count - 1);
    // Refuses blocks past the last record, and a first block that falls into a gap before the
    // record found.
    if (a >= records_.size() || b >= records_.size() || records_[a].offset > first)
        return nullptr;
    return std::make_unique<CMetadataEnum>(records_, first, count, a, b + 1);
}

// --- enumerations ---

CLayout::CSparingEnum::CSparingEnum(EnumPtr inner, const std::vector<CSparingPartition::MapEntry>& entries,
                                    std::uint64_t partitionStart, std::uint64_t packetLength)
    : inner_(std::move(inner)), entries_(entries), partitionStart_(partitionStart), packetLength_(packetLength),
      position_(inner_->IsValid() ? inner_->GetStart() : 0)
{
    // The first run is formed at once, so a new enumeration can be read before Next is called on
    // it.
    Next();
}

// Maps one partition block to the medium. With packets of 32, block 70 is place 6 of the packet at
// 64: an entry from 64 to 5000 gives 5006, and without an entry a partition starting at 1000 gives
// 1070. Mapped addresses are used as they are, without the partition's start. The entries must be
// sorted by their original packet.
std::uint64_t CLayout::CSparingEnum::MapBlock(std::uint64_t b)
{
    const std::uint64_t r = b % packetLength_;
    const std::uint64_t p = b - r;
    const std::size_t n = entries_.size();
    auto original = [&](std::size_t i) { return std::uint64_t(entries_[i].original); };
    auto found = [&](std::size_t i) {
        remembered_ = i;
        return std::uint64_t(entries_[i].mapped) + r;
    };
    const std::uint64_t self = partitionStart_ + b;
    if (n == 0)
        return self;
    // Blocks are mostly asked for in rising order, so the search starts at the entry it last
    // looked at, or in the middle the first time.
    const std::size_t start = remembered_ != kNone && remembered_ < n ? remembered_ : n / 2;
    if (original(start) == p)
        return found(start);
    // Consecutive packets: the remembered entry or the ones just after it settle it.
    if (start == n - 1 && original(start) < p)
        return self;
    // If the remembered entry is for 64 and the next ones are for 96 and 160, packet 128 lies
    // between two entries and is not replaced, which is known without a search.
    if (start + 1 < n && original(start + 1) < p) {
        if (start + 2 >= n || original(start + 2) > p)
            return self;
        if (original(start + 2) == p)
            return found(start + 2);
    }
    std::size_t low = 0, high = n, probe = start;
    while (low < high) {
        // Remembered on a miss too, so that the following lookup starts close by.
        remembered_ = probe;
        if (original(probe) == p)
            return found(probe);
        if (original(probe) < p)
            low = probe + 1;
        else
            high = probe;
        probe = low + (high - low) / 2;
    }
    return self;
}

// Gathers blocks whose mapped addresses follow one another. With packets of 32, a start of 1000
// and packet 64 moved to 5000, blocks 62 to 65 give two runs: 1062 and 1063, then 5000 and 5001.
bool CLayout::CSparingEnum::Next()
{
    runCount_ = 0;
    if (!inner_->IsValid())
        return false;
    // A run ends with the inner run it comes from, even if the next one would continue it on the
    // medium.
    const std::uint64_t end = inner_->GetEnd();
    runStart_ = MapBlock(position_);
    while (position_ < end && MapBlock(position_) == runStart_ + runCount_) {
        ++runCount_;
        ++position_;
    }
    // The inner enumeration moves on as soon as its run is used up, so the next call begins at a
    // fresh start.
    if (position_ >= end && inner_->Next())
        position_ = inner_->GetStart();
    return runCount_ != 0;
}

CLayout::CVirtualEnum::CVirtualEnum(const std::uint8_t* entries, std::uint64_t first, std::uint64_t count)
    : entries_(entries), current_(first), end_(first + count)
{
    formRun();
}

std::uint64_t CLayout::CVirtualEnum::entry(std::uint64_t block) const
{
    const std::uint8_t* e = entries_ + 4 * block;
    return std::uint64_t(e[0]) | std::uint64_t(e[1]) << 8 | std::uint64_t(e[2]) << 16 | std::uint64_t(e[3]) << 24;
}

// Takes the block at current_ and extends the run while each entry is one more than the last:
// entries 50, 51, 52, 90 give a run of 3 and then a run of 1.
void CLayout::CVirtualEnum::formRun()
{
    runLength_ = 0;
    if (current_ >= end_)
        return;
    runLength_ = 1;
    while (current_ + runLength_ < end_ && entry(current_ + runLength_) == entry(current_ + runLength_ - 1) + 1)
        ++runLength_;
}

bool CLayout::CVirtualEnum::Next()
{
    // At the end runLength_ is 0, so further calls stay where they are and keep returning false.
    current_ += runLength_;
    formRun();
    return runLength_ != 0;
}

CLayout::CMetadataEnum::CMetadataEnum(const std::vector<CMetadataPartition::Record>& records, std::uint64_t first,
                                      std::uint64_t count, std::size_t firstRecord, std::size_t endRecord)
    : records_(records), first_(first), count_(count), current_(firstRecord), end_(endRecord)
{
    // Stands on the first record that gives blocks, so a reader does not meet an empty run.
    skipEmpty();
}

void CLayout::CMetadataEnum::skipEmpty()
{
    while (current_ < end_ && GetCount() == 0)
        ++current_;
}

bool CLayout::CMetadataEnum::Next()
{
    // The test keeps current_ from passing end_ when Next is called after the end.
    if (current_ < end_)
        ++current_;
    skipEmpty();
    return IsValid();
}

// The first record may be entered partway: for a record at offset 4 with location 800, a range
// starting at block 7 begins at 803. Later records begin at their own location.
std::uint64_t CLayout::CMetadataEnum::GetStart()
{
    if (!IsValid())
        return 0;
    const auto& r = records_[current_];
    return r.location + (std::max(first_, r.offset) - r.offset);
}

// The part of the record inside the requested range. For blocks 7 to 16 and a record of 6 blocks
// at offset 4, it is 7 to 9, a count of 3.
std::uint64_t CLayout::CMetadataEnum::GetCount()
{
    if (current_ >= end_)
        return 0;
    const auto& r = records_[current_];
    const std::uint64_t from = std::max(first_, r.offset);
    const std::uint64_t to = std::min(first_ + count_, r.offset + r.length);
    // Compared before subtracting, because a record outside the range would make the unsigned
    // difference wrap.
    return to > from ? to - from : 0;
}

// --- the layout ---

CLayout::CLayout(std::uint64_t blockSize, std::uint64_t firstBlock, std::uint64_t blockCount)
    : blockSize_(blockSize), firstBlock_(firstBlock), blockCount_(blockCount)
{
}

CLayout::~CLayout() = default;

// Numbers may arrive in any order: slots skipped by the resize stay null and count as unknown
// partitions. A second partition with the same number replaces and destroys the first, and a
// negative number is ignored.
void CLayout::place(std::int32_t p, std::unique_ptr<CPartition> partition)
{
    if (p < 0)
        return;
    if (std::size_t(p) >= partitions_.size())
        partitions_.resize(std::size_t(p) + 1);
    partitions_[std::size_t(p)] = std::move(partition);
}

void CLayout::AddPhysicalPartition(std::int32_t p, std::uint64_t start, std::uint64_t length, std::uint64_t blockSize,
                                   std::int32_t parent)
{
    place(p, std::make_unique<CPartition>(start, length, blockSize, parent));
}

void CLayout::AddSparablePartition(std::int32_t p, std::uint64_t start, std::uint64_t length, std::uint64_t blockSize,
                                   std::int32_t parent, std::uint64_t packetLength,
                                   std::vector<std::uint8_t> sparingTable)
{
    place(p, std::make_unique<CSparingPartition>(start, length, blockSize, parent, packetLength,
                                                 std::move(sparingTable)));
}

void CLayout::AddVirtualPartition(std::int32_t p, std::uint64_t start, std::uint64_t length, std::uint64_t blockSize,
                                  std::int32_t parent, std::vector<std::uint8_t> vat, std::uint64_t vatLength)
{
    place(p, std::make_unique<CVirtualPartition>(start, length, blockSize, parent, std::move(vat), vatLength));
}

// Takes over metadataFile and releases it on each way out, exceptions included. Without a file or
// its descriptors there are no records, and the partition refuses ranges that are not empty.
void CLayout::AddMetadataPartition(std::int32_t p, std::uint64_t start, std::uint64_t length, std::uint64_t blockSize,
                                   std::int32_t parent, IMetadataFile* metadataFile, CPartitionSourceSet& sources)
{
    std::vector<CMetadataPartition::Record> records;
    if (metadataFile) {
        struct Releaser {
            IMetadataFile* file;
            ~Releaser() { file->Release(); }
        } releaseFile{metadataFile};
        if (CEnumExtents* descriptors = metadataFile->GetAllocationDescriptors(sources)) {
            // Declared after the guard for the file, so it is destroyed first: the descriptors are
            // released before the file they came from.
            struct Freer {
                CEnumExtents* e;
                ~Freer() { e->Release(); }
            } freeDescriptors{descriptors};
            std::uint64_t offset = 0;
            for (; descriptors->HasCurrent(); descriptors->MoveNext()) {
                const std::uint64_t blocks = descriptors->BlockCount();
                // Offsets are running sums, so extents of 4 and 6 blocks are recorded at 0 and 4.
                // This gives the ascending order, without gaps, that the search relies on.
                records.push_back({offset, descriptors->LocationOf(), blocks});
                offset += blocks;
            }
        }
    }
    place(p, std::make_unique<CMetadataPartition>(start, length, blockSize, parent, std::move(records)));
}

// Returns null for -1, for numbers past the end and for empty slots, so callers handle the medium
// separately and test the result.
CLayout::CPartition* CLayout::GetPartition(std::int32_t p) const
{
    return p >= 0 && std::size_t(p) < partitions_.size() ? partitions_[std::size_t(p)].get() : nullptr;
}

std::uint64_t CLayout::GetPartitionStart(std::int32_t p) const
{
    // -1 stands for the whole medium here and in the two methods below; an unknown partition
    // reports 0.
    if (p == -1)
        return firstBlock_;
    const CPartition* partition = GetPartition(p);
    return partition ? partition->GetStart() : 0;
}

std::uint64_t CLayout::GetPartitionLength(std::int32_t p) const
{
    if (p == -1)
        return blockCount_;
    const CPartition* partition = GetPartition(p);
    return partition ? partition->GetLength() : 0;
}

std::uint64_t CLayout::GetPartitionBlockSize(std::int32_t p) const
{
    if (p == -1)
        return blockSize_;
    const CPartition* partition = GetPartition(p);
    return partition ? partition->GetBlockSize() : 0;
}

// Up the parent chain to the medium; a chain longer than the array loops back on itself.
CLayout::EnumPtr CLayout::walkParents(std::int32_t parent, EnumPtr enumeration) const
{
    for (std::size_t steps = 0; enumeration && parent != -1; ++steps) {
        CPartition* partition = GetPartition(parent);
        // Also stops a parent number that no partition has.
        if (!partition || steps > partitions_.size())
            return nullptr;
        enumeration = partition->TranslateEnum(std::move(enumeration));
        parent = partition->GetParent();
    }
    return enumeration;
}

CLayout::EnumPtr CLayout::CreateEnum(std::int32_t p, std::uint64_t first, std::uint64_t count) const
{
    // The medium's own numbering needs no translation, and the range is not compared with
    // blockCount_ here.
    if (p == -1)
        return std::make_unique<CFlatEnum>(first, count);
    CPartition* partition = GetPartition(p);
    if (!partition)
        return nullptr;
    // The partition has mapped the range out of its own numbering, so the walk starts at its
    // parent.
    return walkParents(partition->GetParent(), partition->CreateEnum(first, count));
}

CLayout::EnumPtr CLayout::CreateByteEnum(std::int32_t p, std::uint64_t location, std::uint64_t bytes) const
{
    return CreateEnum(p, location, blocksFor(bytes, GetPartitionBlockSize(p)));
}

CLayout::EnumPtr CLayout::CreateLongAdEnum(const std::uint8_t longAd[16]) const
{
    tavu::ByteReader r(longAd, 16);
    // The upper two bits of the length word are not part of the length: 0x80000800 means 2048
    // bytes.
    const std::uint32_t bytes = r.u32LEAt(0) & 0x3FFFFFFFu;
    const std::uint32_t location = r.u32LEAt(4);
    // Read as 16 bits without sign, so a descriptor cannot name -1, the medium.
    const std::uint16_t partition = r.u16LEAt(8);
    return CreateByteEnum(partition, location, bytes);
}

CLayout::EnumPtr CLayout::MapToVolume(std::int32_t p, EnumPtr enumeration) const
{
    if (p == -1)
        return enumeration;
    CPartition* partition = GetPartition(p);
    if (!partition)
        return nullptr;
    // Unlike in CreateEnum, the enumeration is still in the numbering of p, so the walk starts
    // with p itself.
    return walkParents(p, std::move(enumeration));
}

// Replaces each descriptor with one extent per run on the medium. The caller owns the result. One
// descriptor without a mapping makes the whole result null, and the descriptors are rewound in
// either case.
CEnumExtentsVector* CLayout::ResolveExtents(CEnumExtents& descriptors) const
{
    auto extents = std::make_unique<CEnumExtentsVector>();
    descriptors.Reset();
    for (; descriptors.HasCurrent(); descriptors.MoveNext()) {
        const std::uint64_t length = descriptors.LengthBytes();
        EnumPtr runs = CreateByteEnum(descriptors.PartitionOf(), descriptors.LocationOf(), length);
        if (!runs) {
            descriptors.Reset();
            return nullptr;
        }
        std::uint64_t remaining = length;
        for (bool first = true; runs->IsValid(); runs->Next(), first = false) {
            const std::uint64_t count = runs->GetCount();
            // A product too large for 64 bits is held at the largest value, so that the min below
            // still picks the remaining bytes.
            const std::uint64_t room = blockSize_ && count > ~std::uint64_t(0) / blockSize_ ? ~std::uint64_t(0)
                                                                                           : count * blockSize_;
            // Only the last run comes out partly filled: 5000 bytes over runs of 2 and 1 blocks of
            // 2048 give 4096 and 904.
            const std::uint64_t bytes = std::min(remaining, room);
            remaining -= bytes;
            // The data's offset within its block applies to the descriptor's first block only, so
            // later runs get 0.
            extents->Append({-1, runs->GetStart(), bytes, count, first ? descriptors.OffsetInBlock() : 0});
        }
    }
    descriptors.Reset();
    return extents.release();
}

// --- one partition as a block source ---

std::uint64_t CLayout::CSource::GetFirstBlock()
{
    return layout_->GetPartitionStart(partition_);
}

std::uint64_t CLayout::CSource::GetBlockCount()
{
    return layout_->GetPartitionLength(partition_);
}

std::uint64_t CLayout::CSource::GetBlockSize()
{
    return layout_->GetPartitionBlockSize(partition_);
}

void CLayout::CSource::ReadBlocks(std::uint64_t first, void* buffer, std::uint64_t count)
{
    // The range is resolved before the medium is touched, so one without a mapping throws with the
    // buffer unchanged.
    EnumPtr runs = layout_->CreateEnum(partition_, first, count);
    if (!runs)
        throw CFilesystemCorrupt();
    auto* out = static_cast<std::uint8_t*>(buffer);
    const std::uint64_t blockSize = GetBlockSize();
    std::uint64_t read = 0;
    for (; runs->IsValid(); runs->Next()) {
        const std::uint64_t n = runs->GetCount();
        // The caller's buffer holds count blocks: a layout that gives more is damaged.
        if (n > count - read)
            throw CFilesystemCorrupt();
        medium_->ReadBlocks(runs->GetStart(), out, n);
        out += blockSize * n;
        read += n;
    }
    // Runs that cover less than the request would leave the end of the buffer unfilled; this
    // throws instead, though earlier runs are already in the buffer.
    if (read != count)
        throw CFilesystemCorrupt();
}

} // namespace fs::udf
