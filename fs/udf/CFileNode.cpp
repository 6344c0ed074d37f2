/*
 * Edits a UDF file entry inside its block and keeps the chain of descriptor blocks that grows out
 * of it. Open binds the node to a block and lists the continuation blocks already there; AddExtent
 * then appends descriptors that still carry the writer's partition indexes and region block
 * numbers. Seal fills in sizes and tag fields, and Commit registers the descriptor bytes added
 * since the last Commit with static completion steps, which translate them in place later. Marks
 * for the entry and for each continuation block record how far that hand-over has got.
 */
#include "fs/udf/CFileNode.h"

#include "fs/CFilesystemCorrupt.h"
#include "fs/CNotEnoughSpace.h"
#include "fs/CUnsupported.h"
#include "fs/udf/FileIdentifier.h"
#include "fs/udf/Timestamp.h"
#include "fs/udf/UdfVolumeWriter.h"

#include <cstring>
#include <memory>
#include <set>

namespace fs::udf {

namespace {

// ECMA-167 4/14.6 ICB tag inside the entry.
constexpr std::uint32_t kStrategyType = 20, kMaximumEntries = 24, kFileType = 27, kIcbFlags = 34;
constexpr std::uint32_t kUid = 36, kGid = 40, kPermissions = 44, kLinkCount = 48, kInformationLength = 56;
constexpr std::uint32_t kAedHeader = 24, kAedLength = 20;
constexpr std::uint16_t kAedTag = 258;
// The top two bits of a descriptor's length word give the extent type, and 3 points to the next
// block of descriptors. The low 30 bits are the length, so a continuation to a 2048-byte block
// reads 0xC0000800.
constexpr std::uint32_t kContinuation = 3u << 30;

// The top byte is widened to unsigned before its shift, because a value of 0x80 or more shifted by
// 24 would not fit a signed int.
std::uint32_t le32(const std::uint8_t* p) { return std::uint32_t(p[0] | p[1] << 8 | p[2] << 16) | std::uint32_t(p[3]) << 24; }
void setLe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}
void setLe16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

void stampNow(std::uint8_t* out)
{
    Timestamp now;
    MakeCurrentTimestamp(now);
    now.store(out);
}

// Both words must be zero: a descriptor with a length but block 0 is a real extent and still gets
// translated.
bool emptyDescriptor(const std::uint8_t* d) { return le32(d) == 0 && le32(d + 4) == 0; }

} // namespace

CFileNode::CFileNode(UdfVolumeWriter* writer)
    : writer_(writer), layout_(writer->revision < 0x200 ? kFileEntry : kExtendedFileEntry)
{
}

std::uint32_t CFileNode::get32(std::uint32_t at) const { return le32(entry_ + at); }
std::uint64_t CFileNode::get64(std::uint32_t at) const { return std::uint64_t(get32(at)) | std::uint64_t(get32(at + 4)) << 32; }
void CFileNode::put16(std::uint32_t at, std::uint16_t v) { setLe16(entry_ + at, v); }
void CFileNode::put32(std::uint32_t at, std::uint32_t v) { setLe32(entry_ + at, v); }
void CFileNode::put64(std::uint32_t at, std::uint64_t v)
{
    put32(at, std::uint32_t(v));
    put32(at + 4, std::uint32_t(v >> 32));
}

// Here entry_ points into the node's own vector, not into a region's store, so ownedEntry_ must
// not be resized while the node is used.
CFileNode::CFileNode(const EntryLayout& layout, std::vector<std::uint8_t> entry, std::int32_t partition,
                     std::uint64_t location, std::uint64_t blockSize)
    : writer_(nullptr), layout_(layout), partition_(partition), location_(location), blockSize_(blockSize),
      ownedEntry_(std::move(entry))
{
    entry_ = ownedEntry_.data();
}

// The tag must match this node's own layout. An Extended File Entry (266) met by a node set up for
// File Entries (261) counts as no entry, so Open creates over it or throws, depending on the
// flags.
bool CFileNode::holdsEntry() const
{
    return entry_ && std::uint16_t(entry_[0] | entry_[1] << 8) == layout_.tag;
}

CLayoutRegion* CFileNode::entryRegion() const
{
    return writer_->GetPartitionRegion(partition_);
}

std::uint64_t CFileNode::GetInformationLength() const { return entry_ ? get64(kInformationLength) : 0; }
// Rounds up without adding to the length first, so a huge length cannot wrap: 5000 bytes in
// 2048-byte blocks give 2 + 1 = 3. A node that has no block size yet answers 0.
std::uint64_t CFileNode::GetBlockCount() const
{
    const std::uint64_t n = GetInformationLength();
    return blockSize_ ? n / blockSize_ + (n % blockSize_ ? 1 : 0) : 0;
}
std::uint64_t CFileNode::GetUniqueId() const { return entry_ ? get64(layout_.uniqueId) : 0; }
// The field is 16 bits wide; the cast drops the two bytes that get32 reads beyond it.
std::uint16_t CFileNode::GetFileLinkCount() const { return entry_ ? std::uint16_t(get32(kLinkCount)) : 0; }
std::uint8_t CFileNode::GetFileType() const { return entry_ ? entry_[kFileType] : 0; }
std::uint32_t CFileNode::GetAllocationType() const { return entry_ ? entry_[kIcbFlags] & 7u : 0; }
std::uint64_t CFileNode::GetFreeEntryBytes() const
{
    return entry_ ? blockSize_ - GetExtendedAttributesLength() - layout_.fixedPart : 0;
}

// Bytes per descriptor for the allocation type: short, long, extended. Embedded data (3) gives 0,
// which makes Open skip the chain walk and AddExtent refuse the entry.
std::size_t CFileNode::descriptorSize() const
{
    switch (GetAllocationType()) {
    case 0: return 8;
    case 1: return 16;
    case 2: return 20;
    default: return 0;
    }
}

std::uint32_t CFileNode::Open(std::int32_t partition, std::uint64_t location, std::uint32_t flags)
{
    blockSize_ = writer_->GetBlockSize();
    CLayoutRegion* region = writer_->GetPartitionRegion(partition);
    if (partition < 0 || partition > 2 || !region)
        throw CInvalidICBLocation();
    // An entry held outside its block comes back into it; none of its descriptors has been
    // completed yet.
    const bool restored = writer_->RestoreParkedEntry(partition, location);
    IBlockBuffer* store = region->GetBuffer();
    store->MaterializeBlocks(location, 1);
    partition_ = partition;
    location_ = location;
    entry_ = static_cast<std::uint8_t*>(store->GetBlockPointer(location));
    aedBlocks_.clear();
    aedLocations_.clear();
    aedMarks_.clear();
    if (!entry_)
        throw CInvalidICBLocation();
    // Taken from the caller's flags before the next step may replace them with Create alone, which
    // also drops Embedded and Unnumbered.
    keep_ = (flags & Keep) != 0;
    if ((flags & CreateUnlessPresent) && !holdsEntry())
        flags = Create;
    if (!(flags & (Create | CreateUnlessPresent)) && !holdsEntry())
        throw CInvalidICBLocation();
    if (flags & Create) {
        // Clearing the fixed part also zeroes both length fields, so the new entry starts without
        // extended attributes or descriptors. The tag stays 0 until Seal writes it, and until then
        // holdsEntry does not recognise the block.
        std::memset(entry_, 0, layout_.fixedPart);
        put32(kPermissions, 0x14A5);
        put32(kUid, 0xFFFFFFFFu);
        put32(kGid, 0xFFFFFFFFu);
        put16(kLinkCount, 1);
        entry_[kFileType] = 5;
        // Long descriptors carry a partition of their own, short ones do not; the writer's
        // metadata partition decides between them unless the data is embedded.
        const std::uint16_t type = (flags & Embedded) ? 3 : writer_->metadataPartition ? 1 : 0;
        put16(kIcbFlags, type);
        put64(layout_.uniqueId, (flags & Unnumbered) ? 0 : writer_->NextUniqueId());
        put32(layout_.checkpoint, 1);
        stampNow(entry_ + layout_.modificationTime);
        stampNow(entry_ + layout_.accessTime);
        stampNow(entry_ + layout_.attributeTime);
        if (layout_.creationTime)
            stampNow(entry_ + layout_.creationTime);
    }
    // The attribute length is tested first because GetFreeEntryBytes subtracts it unsigned; a
    // larger value would wrap and let the second test pass. Afterwards UsedBytes cannot exceed the
    // block.
    if (GetExtendedAttributesLength() > blockSize_ - layout_.fixedPart ||
        GetDescriptorLength() > GetFreeEntryBytes())
        throw CFilesystemCorrupt();
    // Descriptors already in the block count as translated, except in a restored entry. With a
    // fixed part of 216, no attributes and 32 descriptor bytes, the mark is 248 normally and 216
    // after a restore, so Commit then hands over all 32 bytes.
    descriptorMark_ = layout_.fixedPart + GetExtendedAttributesLength() + (restored ? 0 : GetDescriptorLength());
    registered_ = false;
    // The continuation blocks that the entry already has, in chain order.
    const std::size_t d = descriptorSize();
    if (d) {
        // Remembers the continuation blocks visited, so a chain that leads back to one of them
        // ends in CFilesystemCorrupt instead of looping forever.
        std::set<std::pair<std::int32_t, std::uint64_t>> seen;
        const std::uint8_t* area = entry_ + layout_.fixedPart + GetExtendedAttributesLength();
        std::size_t count = GetDescriptorLength() / d;
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint8_t* desc = area + k * d;
            if (le32(desc) >> 30 != 3)
                continue;
            const std::int32_t p = d == 16 ? std::int32_t(desc[8] | desc[9] << 8) : partition_;
            const std::uint64_t b = le32(desc + (d == 20 ? 12 : 4));
            CLayoutRegion* r = writer_->GetPartitionRegion(p);
            auto* block = r ? static_cast<std::uint8_t*>(r->GetBuffer()->GetBlockPointer(b)) : nullptr;
            const std::uint32_t length = block ? le32(block + kAedLength) : 0;
            // The length is bounded before the walk enters the block, since it sets how many
            // descriptors are read from there.
            if (!block || !seen.insert({p, b}).second || length > blockSize_ - kAedHeader)
                throw CFilesystemCorrupt();
            aedBlocks_.push_back(block);
            aedLocations_.push_back({p, b});
            aedMarks_.push_back(kAedHeader + length);
            area = block + kAedHeader;
            count = length / d;
            // The loop's increment wraps this to 0, so the walk resumes at the first descriptor of
            // the new block. Whatever followed the continuation in the old area is not read.
            k = std::size_t(-1);
        }
    }
    cursor_.InitCursor();
    offset_ = 0;
    position_ = 0;
    return flags;
}

void CFileNode::startAed()
{
    std::unique_ptr<CEnumExtentsVector> extents(writer_->AllocateFileExtents(partition_, blockSize_));
    // Both failures leave the three aed lists as they were; they grow together at the end and must
    // stay the same length, since Commit indexes them in parallel.
    if (!extents || !extents->HasCurrent())
        throw CNotEnoughSpace();
    const std::uint64_t block = extents->LocationOf();
    IBlockBuffer* store = entryRegion()->GetBuffer();
    store->SplitRange(block, 1);
    store->MaterializeBlocks(block, 1);
    auto* bytes = static_cast<std::uint8_t*>(store->GetBlockPointer(block));
    if (!bytes)
        throw CNotEnoughSpace();
    std::memset(bytes, 0, std::size_t(blockSize_));
    setLe16(bytes, kAedTag);
    setLe16(bytes + 2, writer_->GetDescriptorVersion());
    setLe16(bytes + 6, writer_->GetTagSerialNumber());
    // The CRC length: the 24-byte header less the 16-byte tag.
    setLe16(bytes + 10, 8);
    aedBlocks_.push_back(bytes);
    aedLocations_.push_back({partition_, block});
    aedMarks_.push_back(kAedHeader);
}

void CFileNode::AddExtent(std::int32_t partition, std::uint64_t block, std::uint64_t length)
{
    const std::size_t d = descriptorSize();
    if (!entry_ || (d != 8 && d != 16))
        throw CUnsupported();
    const std::uint32_t areaStart = layout_.fixedPart + GetExtendedAttributesLength();
    auto entryFree = [&] { return blockSize_ - areaStart - GetDescriptorLength(); };
    auto aedFits = [&] {
        // Keeps spare slots at the end of a block. With 2048-byte blocks and 8-byte descriptors
        // there are 253 slots; the 251st descriptor still goes in because 3 are free before it,
        // and the 252nd starts another block.
        return !aedBlocks_.empty() && (blockSize_ - kAedHeader - le32(aedBlocks_.back() + kAedLength)) / d > 2;
    };
    // Area: the bytes of its descriptors and where its L_AD is kept.
    std::uint8_t* area = nullptr;
    std::uint8_t* areaLength = nullptr;
    std::uint8_t* previousArea = nullptr;
    std::uint32_t previousLength = 0;
    // Once a chain exists, the entry takes no more descriptors, as the order of extents is the
    // order of the chain. With 1832 free bytes and 8-byte descriptors the entry accepts 228; the
    // 229th finds only 8 bytes left and goes to a continuation block.
    if (aedBlocks_.empty() && entryFree() >= 2 * d) {
        area = entry_ + areaStart;
        areaLength = entry_ + layout_.lengthOfDescriptors;
    } else if (aedFits()) {
        area = aedBlocks_.back() + kAedHeader;
        areaLength = aedBlocks_.back() + kAedLength;
    } else {
        // The old tail is noted before startAed, which makes the new block the last one in the
        // list.
        if (aedBlocks_.empty()) {
            previousArea = entry_ + areaStart;
            previousLength = GetDescriptorLength();
        } else {
            previousArea = aedBlocks_.back() + kAedHeader;
            previousLength = le32(aedBlocks_.back() + kAedLength);
        }
        // Nothing in the old area has changed yet, so a throw for lack of space leaves the
        // existing descriptors intact.
        startAed();
        area = aedBlocks_.back() + kAedHeader;
        areaLength = aedBlocks_.back() + kAedLength;
        // The last descriptor of the area before moves here; a continuation takes its place.
        if (previousLength >= d) {
            std::uint8_t* last = previousArea + previousLength - d;
            if (!emptyDescriptor(last)) {
                std::memcpy(area, last, d);
                setLe32(areaLength, std::uint32_t(d));
            }
            std::memset(last, 0, d);
            // The old area keeps its length, as the continuation fills the slot of the descriptor
            // moved out. It holds an index and a region block number like any other descriptor,
            // and is translated by the same completion step.
            setLe32(last, std::uint32_t(blockSize_) | kContinuation);
            setLe32(last + 4, std::uint32_t(aedLocations_.back().second));
            if (d == 16)
                setLe16(last + 8, std::uint16_t(partition_));
        }
    }
    const std::uint32_t used = le32(areaLength);
    std::uint8_t* desc = area + used;
    std::memset(desc, 0, d);
    setLe32(desc, std::uint32_t(length & 0x3FFFFFFFu));
    setLe32(desc + 4, std::uint32_t(block));
    if (d == 16)
        setLe16(desc + 8, std::uint16_t(partition));
    setLe32(areaLength, std::uint32_t(used + d));
    put64(kInformationLength, GetInformationLength() + length);
    // Every data extent but the last covers whole blocks.
    std::uint8_t* before = nullptr;
    if (used >= d)
        before = desc - d;
    else if (aedBlocks_.size() >= 2)
        before = aedBlocks_[aedBlocks_.size() - 2] + kAedHeader + le32(aedBlocks_[aedBlocks_.size() - 2] + kAedLength) - d;
    else if (!aedBlocks_.empty() && GetDescriptorLength() >= d)
        before = entry_ + areaStart + GetDescriptorLength() - d;
    // The bytes added by rounding also join the information length, so it stays in step with the
    // extents. A previous extent of 3000 bytes in 2048-byte blocks becomes 4096 and adds 1096. The
    // type bits are kept, and a continuation found here already covers one whole block and does
    // not change.
    if (before) {
        const std::uint32_t word = le32(before);
        const std::uint64_t old = word & 0x3FFFFFFFu;
        const std::uint64_t whole = (old + blockSize_ - 1) / blockSize_ * blockSize_;
        setLe32(before, (word & ~0x3FFFFFFFu) | std::uint32_t(whole));
        put64(kInformationLength, GetInformationLength() + (whole - old));
    }
}

// Starts where the sequence stands, without a Reset, and leaves it past its end. If AddExtent
// throws midway, the extents added before stay in the entry.
void CFileNode::AddExtents(CEnumExtents& extents)
{
    for (; extents.HasCurrent(); extents.MoveNext())
        AddExtent(extents.PartitionOf(), extents.LocationOf(), extents.LengthBytes());
}

void CFileNode::Seal()
{
    if (!entry_)
        return;
    // Gathered writes go out before the lengths below are read.
    FlushPendingBlock();
    if (layout_.objectSize)
        put64(layout_.objectSize, GetInformationLength());
    put16(kStrategyType, 4);
    put16(kMaximumEntries, 1);
    // Embedded data lives in the entry's own block, so no data blocks are recorded for it.
    put64(layout_.logicalBlocksRecorded, GetAllocationType() == 3 ? 0 : GetBlockCount());
    WriteImplementationEntity(writer_->GetImplementationEntity(), entry_ + layout_.implementationIdentifier);
    put16(0, layout_.tag);
    put16(2, writer_->GetDescriptorVersion());
    entry_[5] = 0;
    put16(6, writer_->GetTagSerialNumber());
    // The CRC length covers everything after the 16-byte tag: 216 + 16 - 16 = 216 for an extended
    // entry with two short descriptors. The checksum and CRC themselves are left to the tag step
    // that Commit registers.
    put16(10, std::uint16_t(UsedBytes() - 16));
}

void CFileNode::Commit()
{
    if (!entry_)
        return;
    Seal();
    const std::uint32_t end = UsedBytes();
    CLayoutRegion* region = entryRegion();
    // A kept entry and its continuation blocks are imported as existing blocks, and no step is
    // registered that would rewrite them.
    if (keep_) {
        region->ImportExistingBlocks(location_, 1);
        for (const auto& [p, b] : aedLocations_)
            writer_->GetPartitionRegion(p)->ImportExistingBlocks(b, 1);
        return;
    }
    registered_ = true;
    const std::uint32_t type = GetAllocationType();
    // Only short and long descriptors have a translation step. For embedded data the same area
    // holds file bytes, which must not be taken for addresses.
    CLayoutRegion::Callback step = type == 0 ? &CompleteShortAds : type == 1 ? &CompleteLongAds : nullptr;
    if (step && end > descriptorMark_)
        writer_->AddCompletion(region, location_, end - descriptorMark_, descriptorMark_, step);
    // Registered after the descriptor step because the tag's CRC covers the bytes that step
    // rewrites. Moving the mark next lets a later Commit hand over only what is new: after a first
    // end of 232, an end of 248 gives 16 bytes at offset 232.
    writer_->AddCompletion(region, location_, blockSize_, 0, &UdfVolumeWriter::FinishDescriptorTag);
    descriptorMark_ = end;
    // Continuation blocks are descriptors of their own: their new descriptors are completed
    // and their tags finished like the entry's.
    for (std::size_t k = 0; k < aedBlocks_.size(); ++k) {
        CLayoutRegion* r = writer_->GetPartitionRegion(aedLocations_[k].first);
        const std::uint32_t aedEnd = kAedHeader + le32(aedBlocks_[k] + kAedLength);
        if (step && aedEnd > aedMarks_[k])
            writer_->AddCompletion(r, aedLocations_[k].second, aedEnd - aedMarks_[k], aedMarks_[k], step);
        writer_->AddCompletion(r, aedLocations_[k].second, blockSize_, 0, &UdfVolumeWriter::FinishDescriptorTag);
        aedMarks_[k] = aedEnd;
    }
}

CEnumAllocationDescriptors* CFileNode::EnumAllocationDescriptors(CPartitionSourceSet* sources) const
{
    if (!entry_)
        return nullptr;
    return CreateAllocationDescriptorEnum(GetAllocationType(), entry_,
                                          layout_.fixedPart + GetExtendedAttributesLength(), GetDescriptorLength(),
                                          blockSize_, partition_, location_, sources);
}

namespace {

std::int32_t partitionIndexOf(UdfVolumeWriter* writer, CLayoutRegion* region)
{
    // The search runs downwards, so if two indexes share a region the higher one is returned.
    for (std::int32_t index = 2; index >= 0; --index)
        if (writer->GetPartitionRegion(index) == region)
            return index;
    return -1;
}

} // namespace

// Rewrites block numbers in place, so it must run just once over a descriptor: a second pass would
// take the translated block for a region block. A short descriptor has no partition field, so the
// reference is dropped. Trailing bytes short of a full descriptor are ignored.
void CFileNode::ResolveShortAds(const UdfVolumeWriter& writer, std::int32_t partition, std::uint8_t* area,
                                std::uint64_t length)
{
    for (std::uint64_t k = 0; k + 8 <= length; k += 8) {
        std::uint8_t* d = area + k;
        if (emptyDescriptor(d))
            continue;
        setLe32(d + 4, std::uint32_t(writer.ToLogicalAddress(partition, le32(d + 4)).block));
    }
}

void CFileNode::ResolveLongAds(const UdfVolumeWriter& writer, std::uint8_t* area, std::uint64_t length)
{
    for (std::uint64_t k = 0; k + 16 <= length; k += 16) {
        std::uint8_t* d = area + k;
        if (emptyDescriptor(d))
            continue;
        // Index and block are both read before either is overwritten, as the translation needs the
        // pair.
        const auto address = writer.ToLogicalAddress(std::int32_t(d[8] | d[9] << 8), le32(d + 4));
        setLe32(d + 4, std::uint32_t(address.block));
        setLe16(d + 8, address.reference);
    }
}

void CFileNode::ResolveEntryAds(const UdfVolumeWriter& writer, std::int32_t partition, std::uint8_t* entry,
                                std::uint32_t used)
{
    // The tag picks the layout, so it must be in place already; an entry with another tag is read
    // as a File Entry.
    const EntryLayout& layout =
        (entry[0] | entry[1] << 8) == kExtendedFileEntry.tag ? kExtendedFileEntry : kFileEntry;
    const std::uint64_t areaStart = std::uint64_t(layout.fixedPart) + le32(entry + layout.lengthOfExtendedAttributes);
    const std::uint64_t areaLength = le32(entry + layout.lengthOfDescriptors);
    // Testing the start first keeps the subtraction from wrapping.
    if (areaStart > used || areaLength > used - areaStart)
        return;
    const std::uint32_t type = entry[kIcbFlags] & 7u;
    if (type == 0)
        ResolveShortAds(writer, partition, entry + areaStart, areaLength);
    else if (type == 1)
        ResolveLongAds(writer, entry + areaStart, areaLength);
}

// Finds the block again by region and number and uses nothing of the node, so it can run after the
// node is closed. The writer argument must be the UdfVolumeWriter. A block without memory, or a
// range that passes its end, is left untouched.
void CFileNode::CompleteShortAds(CLayoutRegion* region, std::uint64_t block, std::uint64_t length, void* writer,
                                 std::uint32_t offset)
{
    auto* w = static_cast<UdfVolumeWriter*>(writer);
    auto* bytes = static_cast<std::uint8_t*>(region->GetBuffer()->GetBlockPointer(block));
    const std::uint64_t size = region->GetBuffer()->GetBlockSize();
    if (!bytes || offset > size || length > size - offset)
        return;
    ResolveShortAds(*w, partitionIndexOf(w, region), bytes + offset, length);
}

void CFileNode::CompleteLongAds(CLayoutRegion* region, std::uint64_t block, std::uint64_t length, void* writer,
                                std::uint32_t offset)
{
    auto* w = static_cast<UdfVolumeWriter*>(writer);
    auto* bytes = static_cast<std::uint8_t*>(region->GetBuffer()->GetBlockPointer(block));
    const std::uint64_t size = region->GetBuffer()->GetBlockSize();
    if (!bytes || offset > size || length > size - offset)
        return;
    ResolveLongAds(*w, bytes + offset, length);
}

} // namespace fs::udf

namespace fs::udf {

// This and the setters below write straight through entry_ without testing it, so an entry must be
// bound first.
void CFileNode::SetFileLinkCount(std::uint16_t count) { put16(48, count); }
void CFileNode::SetFileType(std::uint8_t type) { entry_[27] = type; }
void CFileNode::SetPermissions(std::uint32_t permissions) { put32(44, permissions); }
void CFileNode::SetUid(std::uint32_t uid) { put32(36, uid); }
void CFileNode::SetGid(std::uint32_t gid) { put32(40, gid); }
void CFileNode::SetUniqueId(std::uint64_t id) { put64(layout_.uniqueId, id); }
void CFileNode::SetAccessTime(const std::uint8_t time[12]) { std::memcpy(entry_ + layout_.accessTime, time, 12); }
void CFileNode::SetModificationTime(const std::uint8_t time[12])
{
    std::memcpy(entry_ + layout_.modificationTime, time, 12);
}
void CFileNode::SetAttributeTime(const std::uint8_t time[12]) { std::memcpy(entry_ + layout_.attributeTime, time, 12); }
void CFileNode::SetCreationTime(const std::uint8_t time[12])
{
    // Offset 0 means that the layout lacks the field; writing there would overwrite the tag.
    if (!layout_.creationTime)
        throw CUnsupported();
    std::memcpy(entry_ + layout_.creationTime, time, 12);
}

void CFileNode::Close()
{
    Commit();
    ClearAllocation();
}

} // namespace fs::udf

namespace fs::udf {

void CFileNode::Discard()
{
    if (!entry_)
        return;
    SetSize(0);
    // Copied while the node is still bound, because the block is released only after
    // ClearAllocation.
    const std::int32_t partition = partition_;
    const std::uint64_t location = location_;
    // Not committed on the way out: a completion step registered now would write a tag into
    // the freed block, over whatever takes it next.
    ClearAllocation();
    if (CLayoutRegion* region = writer_->GetPartitionRegion(partition))
        region->GetBuffer()->ReleaseBlocks(location, 1);
}

void CFileNode::SetEmbeddedDataFromStream(IBlockSource& source, std::uint64_t block, std::uint32_t offset,
                                          std::uint64_t length)
{
    std::vector<std::uint8_t> bytes(std::size_t(source.GetBlockSize()));
    // Checked before the read, with the offset first so that the subtraction cannot wrap. In a
    // 2048-byte block, offset 216 allows up to 1832 bytes.
    if (offset > bytes.size() || length > bytes.size() - offset)
        throw CFilesystemCorrupt();
    source.ReadBlocks(block, bytes.data(), 1);
    SetEmbeddedData(bytes.data() + offset, length);
}

} // namespace fs::udf
