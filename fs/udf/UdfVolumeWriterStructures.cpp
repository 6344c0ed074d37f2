// The volume structures of a UDF volume as the writer records them: recognition sequence
// (ECMA-167 2/9), anchors (3/10.2), both volume descriptor sequences (3/10), the integrity
// sequence (3/10.10), the file set descriptor (4/14.1) and the metadata files (OSTA UDF 2.2.13).
// Each descriptor is filled in place with what is known now; the fields that depend on the
// final layout, and every tag, are filled by completion steps once WriteVolumeStructures has
// placed the last regions.
#include "fs/CNotEnoughSpace.h"
#include "fs/udf/CDirectoryNode.h"
#include "fs/udf/DescriptorTag.h"
#include "fs/udf/Timestamp.h"
#include "fs/udf/UdfVolumeWriter.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace fs::udf {

namespace {

constexpr std::uint16_t kFileSetTag = 256;
// The CRC starts behind the 16-byte tag, so a full descriptor gives 512 - 16 = 496.
constexpr std::uint16_t kDescriptorCrcLength = 496;  // a 512-byte descriptor
// Bytes 16 to 23, the sequence number and the count of extents: 24 - 16 = 8, as no extents follow
// them.
constexpr std::uint16_t kUnallocatedSpaceCrcLength = 8;
constexpr std::uint32_t kMetadataFileType = 250, kMetadataMirrorType = 251;
constexpr std::uint32_t kNoBitmap = 0xFFFFFFFFu;
// A 32-byte entity identifier, two 32-bit counts and three 16-bit revisions: 32 + 8 + 6 = 46.
// CompleteIntegrityDescriptor must write exactly this much behind its tables.
constexpr std::uint32_t kIntegrityImplementationUse = 46;

void put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
// Least significant byte first whatever the host's byte order: 0x00000250 is stored as 50 02 00
// 00. The target needs no alignment, which the map fields at odd places rely on.
void put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}
void put64(std::uint8_t* p, std::uint64_t v)
{
    put32(p, std::uint32_t(v));
    put32(p + 4, std::uint32_t(v >> 32));
}

// ECMA-167 1/7.4 entity identifier: flags 0, the identifier (at most 23 bytes), the suffix.
void putEntity(std::uint8_t* out, const char* identifier, const std::uint8_t suffix[8])
{
    std::memset(out, 0, 32);
    // A longer identifier is cut at 23 bytes so that it cannot run into the suffix at 24. "*UDF
    // Metadata Partition" fills the 23 bytes exactly, without a closing zero.
    std::memcpy(out + 1, identifier, std::min<std::size_t>(std::strlen(identifier), 23));
    std::memcpy(out + 24, suffix, 8);
}

// ECMA-167 1/7.2.1 charspec: CS0 with OSTA compressed Unicode (OSTA UDF 2.1.2).
void putCharset(std::uint8_t* out)
{
    static constexpr char kOsta[] = "OSTA Compressed Unicode";
    std::memset(out, 0, 64);
    std::memcpy(out + 1, kOsta, sizeof kOsta - 1);
}

// ECMA-167 4/14.14.2 long_ad of one block.
void putLongAd(std::uint8_t* out, std::uint64_t length, std::uint32_t block, std::uint16_t reference)
{
    std::memset(out, 0, 16);
    // The upper two bits of the length word hold the extent's type, so the mask keeps the length
    // to 30 bits and leaves the type 0, recorded and allocated.
    put32(out, std::uint32_t(length & 0x3FFFFFFFu));
    put32(out + 4, block);
    put16(out + 8, reference);
}

} // namespace

// The block is materialized before its pointer is asked for. The result can be null, and callers
// must test it: the writing methods throw CNotEnoughSpace, the completion steps return without a
// change.
std::uint8_t* UdfVolumeWriter::blockOf(CLayoutRegion* region, std::uint64_t block)
{
    IBlockBuffer* store = region->GetBuffer();
    store->MaterializeBlocks(block, 1);
    return static_cast<std::uint8_t*>(store->GetBlockPointer(block));
}

// Zeroing the whole block lets the writers skip reserved fields and those a completion step fills
// later, and removes what an earlier call left there.
std::uint8_t* UdfVolumeWriter::clearedBlock(CLayoutRegion* region, std::uint64_t block)
{
    std::uint8_t* bytes = blockOf(region, block);
    if (!bytes)
        throw CNotEnoughSpace();
    std::memset(bytes, 0, std::size_t(blockSize));
    return bytes;
}

// The step is registered ahead of FinishDescriptorTag because the tag's CRC covers the bytes the
// step still has to fill. With the order turned round, the recorded CRC would belong to the
// unfinished descriptor. A null step means that the content is complete already.
void UdfVolumeWriter::registerDescriptor(CLayoutRegion* region, std::uint64_t block, CLayoutRegion::Callback step)
{
    if (step)
        AddCompletion(region, block, blockSize, 0, step);
    AddCompletion(region, block, blockSize, 0, &FinishDescriptorTag);
}

namespace {

// The tag's fixed fields; location, CRC and checksum come with FinishDescriptorTag.
void startTag(std::uint8_t* d, std::uint16_t identifier, std::uint16_t version, std::uint16_t serial,
              std::uint16_t crcLength)
{
    put16(d, identifier);
    put16(d + 2, version);
    put16(d + 6, serial);
    put16(d + 10, crcLength);
}

} // namespace

void UdfVolumeWriter::encodeLabel(std::uint8_t* out, std::uint64_t fieldLength) const
{
    EncodeDString(label.c_str(), int(labelCharacterWidth), out, fieldLength);
}

void UdfVolumeWriter::fillDomainIdentifier(std::uint8_t* out) const
{
    // The revision goes in low byte first, so 0x0250 becomes 50 02. The third byte keeps the two
    // low flag bits, and the remaining five bytes are zero.
    const std::uint8_t suffix[8] = {std::uint8_t(revision), std::uint8_t(revision >> 8), std::uint8_t(domainFlags & 3)};
    putEntity(out, "*OSTA UDF Compliant", suffix);
}

// Commits the directory tree and then lays out the directory partition, whose size depends on it.
// On failure layoutPrepared_ stays false, so WriteVolumeStructures tries again instead of going on
// with an unfinished layout.
bool UdfVolumeWriter::PrepareVolumeLayout()
{
    rootDirectory_->Commit();
    if (!partitions_[1]->LayOut())
        return false;
    // No metadata bitmap file is ever recorded.
    layoutPrepared_ = true;
    return true;
}

// Works in three stages: descriptors are filled with what is known and their completion steps
// registered, then the regions are placed and the partition's bounds settled, and last the steps
// run. A value that depends on a region's final place belongs in a completion step, because the
// first stage runs before those places are fixed.
void UdfVolumeWriter::WriteVolumeStructures()
{
    rootDirectory_->Commit();
    if (!layoutPrepared_ && !PrepareVolumeLayout())
        throw CException();
    rootDirectory_->Commit();
    if (regions_.recognition)
        writeRecognitionSequence();

    // Taken once, before the first descriptor copies it, so that the file set, primary and
    // integrity descriptors and the metadata files carry the same time.
    Timestamp now;
    MakeCurrentTimestamp(now);
    now.store(recordingTime_);

    // The file set takes two consecutive blocks, the descriptor and its terminator, so the block
    // behind fileSetLocation_ must belong to it as well.
    CLayoutRegion* fileSet = GetPartitionRegion(fileSetLocation_.partition);
    writeFileSetDescriptor(fileSet, fileSetLocation_.block);
    writeTerminatingDescriptor(fileSet, fileSetLocation_.block + 1);

    // This block is merely cleared here. CompleteIntegrityDescriptor writes its tag fields and
    // content too, as the partition sizes are not known before the layout is done.
    clearedBlock(regions_.integrity, 0);
    registerDescriptor(regions_.integrity, 0, &CompleteIntegrityDescriptor);
    writeTerminatingDescriptor(regions_.integrity, 1);

    // Main and reserve sequence get the same descriptors at the same blocks, 0 to 4, with the
    // terminator in block 5, so each region needs at least six blocks. Their tags still differ,
    // since a tag records its own location.
    CLayoutRegion* sequences[2] = {regions_.mainSequence, regions_.reserveSequence};
    for (CLayoutRegion* s : sequences)
        writePrimaryVolumeDescriptor(s, 0, 0);
    for (CLayoutRegion* s : sequences)
        writeLogicalVolumeDescriptor(s, 1, 1);
    for (CLayoutRegion* s : sequences)
        writeUnallocatedSpaceDescriptor(s, 2, 2);
    for (CLayoutRegion* s : sequences)
        writePartitionDescriptor(s, 3, 3);
    for (CLayoutRegion* s : sequences)
        writeImplementationUseVolumeDescriptor(s, 4, 4);
    for (CLayoutRegion* s : sequences)
        writeTerminatingDescriptor(s, 5);

    for (CLayoutRegion* anchor : regions_.anchors)
        writeAnchor(anchor);

    if (!regions_.mainData->Place())
        throw CException();

    // The used end is relative to the physical partition, and adding the region's start makes it
    // an absolute sector. With start 272 and used end 1000, partitionEnd becomes at least 1272. An
    // empty partition reports kNoBlock and leaves the value alone.
    CLayoutRegion* physical = partitions_[0];
    const std::uint64_t usedEnd = physical->GetUsedEnd();
    if (usedEnd != kNoBlock)
        partitionEnd = std::max(partitionEnd, std::int64_t(usedEnd + physical->GetStart()));

    if (metadataPartition) {
        // The partition end is an absolute sector already, as the physical part's blocks are.
        // A repeated call keeps the mirror of the first: the partition's size is fixed by then.
        const std::uint64_t from = partitionEnd >= 0 ? std::uint64_t(partitionEnd) : kNoBlock;
        // The mirror's place must be settled before writeMetadataFiles opens a node there, and
        // CompleteLogicalVolumeDescriptor later records the same location.
        if (mirrorLocation_.block == kNoBlock)
            mirrorLocation_ = AllocatePartitionBlocks(0, blockSize, from, true);
        writeMetadataFiles();
    }

    // The order matters: the region behind the partition can be placed only when the physical
    // part's length is final, and the root is laid out over both. The first failure stops the
    // chain and throws before any completion step has run.
    if (!physical->LayOut() || !regions_.followsMainData->LayOut() ||
        !regions_.followsMainData->PlaceAtOrAfter(physical->GetStart() + physical->GetLength()) ||
        !regions_.root->LayOut())
        throw CException();
    // Taken again because the layout may have moved the end, for instance through the metadata
    // mirror. The maximum keeps a larger end that was set before.
    partitionEnd = std::max(partitionEnd, std::int64_t(GetAbsoluteBlock(physical, physical->GetLength())));
    const std::uint64_t firstUsed = physical->GetUsedFirst();
    const std::int64_t first = firstUsed == kNoBlock ? std::int64_t(volumeStart_ + partitionOffset_)
                                                     : std::int64_t(GetAbsoluteBlock(physical, firstUsed));
    // The start can only move down. A negative, unknown start stays negative through the minimum,
    // and partitionBounds then uses the physical region instead.
    partitionStart = std::min(partitionStart, first);

    // From here places and lengths are final, which the steps rely on for absolute addresses. They
    // are cleared afterwards because a repeated call registers its own, and the old ones would
    // otherwise run a second time.
    regions_.root->RunCallbacks();
    regions_.root->ClearCallbacks();
}

// Fills four blocks: three structure descriptors and a zeroed block behind them. Byte 0, the
// structure type, stays 0 and byte 6 is the structure version. These blocks carry no descriptor
// tag, so nothing is registered for completion.
void UdfVolumeWriter::writeRecognitionSequence()
{
    const char* identifiers[3] = {"BEA01", GetDescriptorVersion() == 2 ? "NSR02" : "NSR03", "TEA01"};
    for (std::uint64_t b = 0; b < 4; ++b) {
        std::uint8_t* bytes = clearedBlock(regions_.recognition, b);
        if (b < 3) {
            std::memcpy(bytes + 1, identifiers[b], 5);
            bytes[6] = 1;
        }
    }
}

void UdfVolumeWriter::writeTerminatingDescriptor(CLayoutRegion* region, std::uint64_t block)
{
    std::uint8_t* d = clearedBlock(region, block);
    startTag(d, tag_id::Terminating, GetDescriptorVersion(), GetTagSerialNumber(), kDescriptorCrcLength);
    // A terminator has no content besides its tag, so there is no step to run ahead of it.
    registerDescriptor(region, block, nullptr);
}

// ECMA-167 4/14.1 File Set Descriptor.
void UdfVolumeWriter::writeFileSetDescriptor(CLayoutRegion* region, std::uint64_t block)
{
    std::uint8_t* d = clearedBlock(region, block);
    startTag(d, kFileSetTag, GetDescriptorVersion(), GetTagSerialNumber(), kDescriptorCrcLength);
    std::memcpy(d + 16, recordingTime_, 12);
    put16(d + 28, 3);
    put16(d + 30, 3);
    put32(d + 32, 1);
    put32(d + 36, 1);
    putCharset(d + 48);
    // The label is encoded twice, for a field of 128 bytes and for one of 32, so the length passed
    // must match the room at each offset.
    encodeLabel(d + 112, 128);
    putCharset(d + 240);
    encodeLabel(d + 304, 32);
    fillDomainIdentifier(d + 416);
    // Bytes 400 to 415, the address of the root directory, are still zero and are filled by the
    // step.
    registerDescriptor(region, block, &CompleteFileSetDescriptor);
}

// ECMA-167 3/10.1 Primary Volume Descriptor.
void UdfVolumeWriter::writePrimaryVolumeDescriptor(CLayoutRegion* region, std::uint64_t block,
                                                   std::uint32_t sequenceNumber)
{
    std::uint8_t* d = clearedBlock(region, block);
    startTag(d, tag_id::PrimaryVolume, GetDescriptorVersion(), GetTagSerialNumber(), kDescriptorCrcLength);
    put32(d + 16, sequenceNumber);
    encodeLabel(d + 24, 32);
    put16(d + 56, 1);
    put16(d + 58, 1);
    put16(d + 60, 2);
    put16(d + 62, 3);
    put32(d + 64, 1);
    put32(d + 68, 1);
    EncodeDString(volumeSetIdentifier.c_str(), 8, d + 72, 128);
    putCharset(d + 200);
    putCharset(d + 264);
    // The 32-byte identifier ends at 376, where the time starts, and the 12-byte time ends at 388,
    // where the next identifier starts. These fields leave no gap, so none may grow.
    WriteImplementationEntity({applicationIdentifier.c_str(), 0, 0, 0, 0}, d + 344);
    std::memcpy(d + 376, recordingTime_, 12);
    WriteImplementationEntity(GetImplementationEntity(), d + 388);
    put32(d + 484, std::uint32_t(predecessorSequenceLocation));
    // The 64 bytes from 420, just before the predecessor location at 484, are left to the step.
    registerDescriptor(region, block, &CompletePrimaryVolumeDescriptor);
}

// ECMA-167 3/10.6 Logical Volume Descriptor with a type 1 map and, for the metadata partition,
// the metadata partition map of OSTA UDF 2.2.10.
void UdfVolumeWriter::writeLogicalVolumeDescriptor(CLayoutRegion* region, std::uint64_t block,
                                                   std::uint32_t sequenceNumber)
{
    // The type 1 map takes 6 bytes and the metadata partition map 64, so the table is 6 or 70
    // bytes long. The CRC length follows from it: 440 + 6 - 16 = 430, or 440 + 70 - 16 = 494.
    const std::uint32_t mapTableLength = metadataPartition ? 70 : 6;
    std::uint8_t* d = clearedBlock(region, block);
    startTag(d, tag_id::LogicalVolume, GetDescriptorVersion(), GetTagSerialNumber(),
             std::uint16_t(440 + mapTableLength - 16));
    put32(d + 16, sequenceNumber);
    putCharset(d + 20);
    encodeLabel(d + 84, 128);
    put32(d + 212, std::uint32_t(blockSize));
    fillDomainIdentifier(d + 216);
    put32(d + 264, mapTableLength);
    put32(d + 268, partitionMapCount());
    WriteImplementationEntity(GetImplementationEntity(), d + 272);
    std::uint8_t* map = d + 440;
    map[0] = 1;
    map[1] = 6;
    put16(map + 2, 1);
    // Both maps name partition number 0, the number writePartitionDescriptor records, because the
    // metadata partition lies inside the physical one.
    put16(map + 4, 0);
    if (metadataPartition) {
        // The second map starts right behind the first, at 440 + 6. Its fields at 40, 44 and 48,
        // the file locations, wait for CompleteLogicalVolumeDescriptor.
        map = d + 446;
        map[0] = 2;
        map[1] = 64;
        const std::uint8_t suffix[8] = {std::uint8_t(revision), std::uint8_t(revision >> 8), osClass, osIdentifier};
        putEntity(map + 4, "*UDF Metadata Partition", suffix);
        put16(map + 36, 1);
        put16(map + 38, 0);
        // The unit is at least 32 blocks: an alignmentUnit of 16 gives 32, one of 64 stays 64. It
        // serves both as allocation unit, in 32 bits, and as alignment unit, in 16.
        const auto unit = std::uint16_t(std::max<std::int64_t>(alignmentUnit, 32));
        put32(map + 52, unit);
        put16(map + 56, unit);
        map[58] = duplicateMetadata;
    }
    registerDescriptor(region, block, &CompleteLogicalVolumeDescriptor);
}

// ECMA-167 3/10.8 Unallocated Space Descriptor: no extents.
void UdfVolumeWriter::writeUnallocatedSpaceDescriptor(CLayoutRegion* region, std::uint64_t block,
                                                      std::uint32_t sequenceNumber)
{
    std::uint8_t* d = clearedBlock(region, block);
    // The short CRC length ends with the extent count, so a field added behind it would not be
    // covered unless the constant grows too.
    startTag(d, tag_id::UnallocatedSpace, GetDescriptorVersion(), GetTagSerialNumber(), kUnallocatedSpaceCrcLength);
    put32(d + 16, sequenceNumber);
    registerDescriptor(region, block, &CompleteUnallocatedSpaceDescriptor);
}

// ECMA-167 3/10.5 Partition Descriptor.
void UdfVolumeWriter::writePartitionDescriptor(CLayoutRegion* region, std::uint64_t block,
                                               std::uint32_t sequenceNumber)
{
    std::uint8_t* d = clearedBlock(region, block);
    startTag(d, tag_id::Partition, GetDescriptorVersion(), GetTagSerialNumber(), kDescriptorCrcLength);
    put32(d + 16, sequenceNumber);
    put16(d + 20, 1);
    put16(d + 22, 0);
    const std::uint8_t none[8] = {};
    // The identifier must agree with the one in the recognition sequence, so both are chosen by
    // the same descriptor version.
    putEntity(d + 24, GetDescriptorVersion() == 2 ? "+NSR02" : "+NSR03", none);
    put32(d + 184, accessType);
    WriteImplementationEntity(GetImplementationEntity(), d + 196);
    // The partition's start and length at 188 and 192 are missing until the bounds are final.
    registerDescriptor(region, block, &CompletePartitionDescriptor);
}

// ECMA-167 3/10.4 Implementation Use Volume Descriptor with the LV information of OSTA UDF 2.2.7.
void UdfVolumeWriter::writeImplementationUseVolumeDescriptor(CLayoutRegion* region, std::uint64_t block,
                                                             std::uint32_t sequenceNumber)
{
    std::uint8_t* d = clearedBlock(region, block);
    startTag(d, tag_id::ImplementationUseVolume, GetDescriptorVersion(), GetTagSerialNumber(), kDescriptorCrcLength);
    put32(d + 16, sequenceNumber);
    const std::uint8_t suffix[8] = {std::uint8_t(revision), std::uint8_t(revision >> 8), osClass, osIdentifier};
    putEntity(d + 20, "*UDF LV Info", suffix);
    putCharset(d + 52);
    // The character set takes 64 bytes from 52, so the label begins at 116 and ends at 244. The
    // bytes from there to 352 stay zero.
    encodeLabel(d + 116, 128);
    WriteImplementationEntity(GetImplementationEntity(), d + 352);
    registerDescriptor(region, block, nullptr);
}

// ECMA-167 3/10.2 Anchor Volume Descriptor Pointer: only its first 512 bytes are the
// descriptor, and only they are touched.
void UdfVolumeWriter::writeAnchor(CLayoutRegion* region)
{
    std::uint8_t* d = blockOf(region, 0);
    if (!d)
        throw CNotEnoughSpace();
    // Clearing from byte 2 is enough, since startTag overwrites the identifier in bytes 0 and 1; 2
    // + 510 = 512.
    std::memset(d + 2, 0, 510);
    startTag(d, tag_id::AnchorVolumePointer, GetDescriptorVersion(), GetTagSerialNumber(), kDescriptorCrcLength);
    registerDescriptor(region, 0, &CompleteAnchor);
}

// OSTA UDF 2.2.13: the metadata file and its mirror both cover the directory partition, which
// is the metadata partition. They are no files of the namespace: their unique id is 0 and the
// counter the LVID hands on is the tree's alone.
void UdfVolumeWriter::writeMetadataFiles()
{
    // The directory partition must be laid out by now, as its start and length become the extent
    // of both files. The length is in bytes: 64 blocks of 2048 give 131072.
    CLayoutRegion* directory = partitions_[1];
    const std::uint64_t start = directory->GetStart();
    const std::uint64_t length = directory->GetLength() * blockSize;
    std::unique_ptr<CFileNode> node(CreateFile());
    const std::pair<Location, std::uint8_t> files[2] = {{metadataFileLocation_, std::uint8_t(kMetadataFileType)},
                                                        {mirrorLocation_, std::uint8_t(kMetadataMirrorType)}};
    for (const auto& [location, type] : files) {
        // One node object serves both files in turn, so each round sets all its values and commits
        // before the next Open moves the node to another block.
        node->Open(location.partition, location.block, CFileNode::Create | CFileNode::Unnumbered);
        node->SetAllocationType(0);
        node->SetFileType(type);
        node->SetFileLinkCount(0);
        node->SetAccessTime(recordingTime_);
        node->SetModificationTime(recordingTime_);
        node->SetAttributeTime(recordingTime_);
        // Not each entry layout has a creation time, so it is set only where the field exists.
        if (node->Layout().creationTime)
            node->SetCreationTime(recordingTime_);
        node->AddExtent(0, start, length);
        node->Commit();
    }
}

void UdfVolumeWriter::CompleteAnchor(CLayoutRegion* region, std::uint64_t, std::uint64_t, void* writer,
                                     std::uint32_t)
{
    auto* w = static_cast<UdfVolumeWriter*>(writer);
    std::uint8_t* d = blockOf(region, 0);
    if (!d)
        return;
    const PlannedRegions& r = w->regions_;
    // Extent lengths are recorded in bytes but locations in absolute blocks: a sequence of 16
    // blocks of 2048 bytes gets the length 32768. The reader in VolumeStructure.cpp takes the four
    // values from these same offsets.
    put32(d + 16, std::uint32_t(w->blockSize * r.mainSequence->GetLength()));
    put32(d + 20, std::uint32_t(w->GetAbsoluteBlock(r.mainSequence, 0)));
    put32(d + 24, std::uint32_t(w->blockSize * r.reserveSequence->GetLength()));
    put32(d + 28, std::uint32_t(w->GetAbsoluteBlock(r.reserveSequence, 0)));
}

void UdfVolumeWriter::CompleteFileSetDescriptor(CLayoutRegion* region, std::uint64_t block, std::uint64_t,
                                                void* writer, std::uint32_t offset)
{
    auto* w = static_cast<UdfVolumeWriter*>(writer);
    std::uint8_t* d = blockOf(region, block);
    if (!d)
        return;
    // The root's place is translated to a partition-relative block and a partition reference. The
    // 16 bytes end at 416, where the domain identifier begins.
    const LogicalAddress root = w->ToLogicalAddress(w->rootLocation_.partition, w->rootLocation_.block);
    putLongAd(d + offset + 400, w->blockSize, std::uint32_t(root.block), root.reference);
}

void UdfVolumeWriter::CompleteLogicalVolumeDescriptor(CLayoutRegion* region, std::uint64_t block, std::uint64_t,
                                                      void* writer, std::uint32_t offset)
{
    auto* w = static_cast<UdfVolumeWriter*>(writer);
    std::uint8_t* d = blockOf(region, block);
    if (!d)
        return;
    d += offset;
    const LogicalAddress fileSet = w->ToLogicalAddress(w->fileSetLocation_.partition, w->fileSetLocation_.block);
    putLongAd(d + 248, w->blockSize, std::uint32_t(fileSet.block), fileSet.reference);
    CLayoutRegion* integrity = w->regions_.integrity;
    // The integrity extent, again as bytes and absolute block, fills the last 8 bytes before the
    // partition maps at 440.
    put32(d + 432, std::uint32_t(w->blockSize * integrity->GetLength()));
    put32(d + 436, std::uint32_t(w->GetAbsoluteBlock(integrity, 0)));
    if (w->metadataPartition) {
        // These offsets lie in the metadata map at 446: 446 + 40, 44 and 48. Both file locations
        // are looked up through partition 0, the physical one, since the metadata partition cannot
        // be read before its own file is found.
        put32(d + 486, std::uint32_t(w->ToLogicalAddress(0, w->metadataFileLocation_.block).block));
        put32(d + 490, std::uint32_t(w->ToLogicalAddress(0, w->mirrorLocation_.block).block));
        put32(d + 494, kNoBitmap);
    }
}

// A partition start that is not known gives way to the physical part's own place. Block 0 is
// a start like any other: a volume laid out from the disc's first block begins there.
UdfVolumeWriter::PartitionBounds UdfVolumeWriter::partitionBounds() const
{
    CLayoutRegion* physical = partitions_[0];
    // With start 272 and end 10272 the result is 272 and 10000. An end at or before the start
    // counts as unknown too, which keeps the difference from turning negative in the unsigned
    // length.
    if (partitionStart >= 0 && partitionEnd > partitionStart)
        return {std::uint32_t(partitionStart), std::uint32_t(partitionEnd - partitionStart)};
    return {std::uint32_t(GetAbsoluteBlock(physical, 0)), std::uint32_t(physical->GetLength())};
}

// ECMA-167 3/10.10 Logical Volume Integrity Descriptor, closed, with the implementation use of
// OSTA UDF 2.2.6.4.
void UdfVolumeWriter::CompleteIntegrityDescriptor(CLayoutRegion* region, std::uint64_t block, std::uint64_t,
                                                  void* writer, std::uint32_t offset)
{
    auto* w = static_cast<UdfVolumeWriter*>(writer);
    std::uint8_t* d = blockOf(region, block);
    if (!d)
        return;
    d += offset;
    // The map count shifts what follows: two tables of n 32-bit entries start at 80, then comes
    // the implementation use. The CRC length is 80 + 8 + 46 - 16 = 118 for one partition and 126
    // for two.
    const std::uint32_t n = w->partitionMapCount();
    startTag(d, tag_id::LogicalVolumeIntegrity, w->GetDescriptorVersion(), w->GetTagSerialNumber(),
             std::uint16_t(80 + 8 * n + kIntegrityImplementationUse - 16));
    std::memcpy(d + 16, w->recordingTime_, 12);
    put32(d + 28, 1);
    put64(d + 40, w->nextUniqueId_);
    put32(d + 72, n);
    put32(d + 76, kIntegrityImplementationUse);
    // The free space table at 80 stays zero, so no block is reported free. The size table behind
    // it starts at 84 or 88, and its first entry comes from partitionBounds to agree with the
    // partition descriptor.
    std::uint8_t* sizes = d + 80 + 4 * n;
    put32(sizes, w->partitionBounds().length);
    if (n == 2)
        put32(sizes + 4, std::uint32_t(w->partitions_[1]->GetLength()));
    std::uint8_t* use = d + 80 + 8 * n;
    WriteImplementationEntity(w->GetImplementationEntity(), use);
    put32(use + 32, std::uint32_t(w->fileCount));
    put32(use + 36, std::uint32_t(w->directoryCount));
    // The lowest revision needed for reading is the volume's own, except that a 0x260 volume names
    // 0x250. The other two fields, for writing, take the revision unchanged.
    put16(use + 40, w->revision == 0x260 ? 0x250 : w->revision);
    put16(use + 42, w->revision);
    put16(use + 44, w->revision);
}

void UdfVolumeWriter::CompletePrimaryVolumeDescriptor(CLayoutRegion* region, std::uint64_t block, std::uint64_t,
                                                      void* writer, std::uint32_t offset)
{
    auto* w = static_cast<UdfVolumeWriter*>(writer);
    std::uint8_t* d = blockOf(region, block);
    if (!d || w->implementationUse.empty())
        return;
    // At most 64 bytes are copied, as the predecessor location follows at 484. Ten bytes leave 54
    // zeros behind them, a hundred are cut to 64.
    std::memcpy(d + offset + 420, w->implementationUse.data(), std::min<std::size_t>(w->implementationUse.size(), 64));
}

void UdfVolumeWriter::CompletePartitionDescriptor(CLayoutRegion* region, std::uint64_t block, std::uint64_t,
                                                  void* writer, std::uint32_t offset)
{
    auto* w = static_cast<UdfVolumeWriter*>(writer);
    std::uint8_t* d = blockOf(region, block);
    if (!d)
        return;
    d += offset;
    // Uses the same bounds as the integrity descriptor, so the partition's length agrees in both.
    const PartitionBounds bounds = w->partitionBounds();
    put32(d + 188, bounds.start);
    put32(d + 192, bounds.length);
}

void UdfVolumeWriter::CompleteUnallocatedSpaceDescriptor(CLayoutRegion* region, std::uint64_t block, std::uint64_t,
                                                         void* writer, std::uint32_t offset)
{
    (void)writer;
    // The extent count at 20 is the last field the CRC covers, and zero means that no extents
    // follow.
    if (std::uint8_t* d = blockOf(region, block))
        put32(d + offset + 20, 0);
}

} // namespace fs::udf
