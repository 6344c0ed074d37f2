// The layout plan of a UDF volume: every region of the volume made in one pass, the regions
// whose place is known placed at once, the first structures of the partition allocated and
// the root directory created. The regions after the partition are placed by
// WriteVolumeStructures, once the partition's size is known.
//
// Block map of a volume at S (ECMA-167 3/8.4.2, OSTA UDF 2.2.3):
//   S + 0 .. 15        system area (options SystemArea only; a bridge volume's ISO side)
//   S + 16 .. 19       recognition sequence (the same)
//   first fit          main volume descriptor sequence (16), integrity sequence (4)
//   S + 256            the first anchor
//   partition          "PHYSICAL PART" from block 0 of the root, with "DIR PART" and "FILE PART"
//                      as windows at D onto it
//   after the partition  reserve sequence (16), then the anchor group of A + 256 blocks whose
//                      first 2A blocks are anchors, so that one lies 256 blocks before any last
//                      block a reader may find up to A blocks off the group's end.
#include "fs/CNotEnoughSpace.h"
#include "fs/CUnsupported.h"
#include "fs/udf/CDirectoryNode.h"
#include "fs/udf/UdfVolumeWriter.h"

#include <algorithm>
#include <ctime>
#include <cwchar>
#include <random>

namespace fs::udf {

namespace {

// Sort keys: the fixed structures of the volume first, the windows above everything.
constexpr std::int32_t kKeyFixed = 0xFFFF;
constexpr std::int32_t kKeyMainSequence = 0xFFFE;
constexpr std::int32_t kKeyIntegrity = 0xFFF1;
constexpr std::int32_t kKeyFollowsMainData = -1;
constexpr std::int32_t kKeyReserveSequence = -2;
constexpr std::int32_t kKeyAnchorGroup = -65535;

constexpr std::uint64_t kAnchorBlock = 256;
constexpr std::uint64_t kSequenceBlocks = 16;
constexpr std::uint64_t kIntegrityBlocks = 4;
constexpr std::uint64_t kMaxAlignment = 256;
// The metadata partition starts at least this far into the physical one.
constexpr std::uint64_t kMetadataOffset = 32;

// A plain child with its first count blocks reserved, of which the first split stand apart.
CLayoutRegion* reservedChild(CLayoutRegion* parent, const char* name, std::int32_t key, std::uint64_t count,
                             std::uint64_t split)
{
    CLayoutRegion* region = parent->AddChild(name, 0, key);
    region->SetRequestedLength(count);
    region->GetBuffer()->Reserve(0, count);
    if (split)
        region->GetBuffer()->SplitRange(0, split);
    return region;
}

void place(CLayoutRegion* region)
{
    if (!region->Place())
        throw CNotEnoughSpace();
}

} // namespace

void UdfVolumeWriter::PlanVolumeLayout(CLayoutRegion* root, std::uint64_t volumeStart, std::uint64_t partitionOffset,
                                       std::uint64_t predecessor, std::uint64_t alignment, std::uint32_t flags,
                                       std::uint32_t options, const std::wstring& kind)
{
    if (rootDirectory_) {
        rootDirectory_->Close();
        rootDirectory_.reset();
    }
    regions_ = PlannedRegions{};
    resetParkedEntries();
    partitions_ = {};
    volume_ = nullptr;
    fileSetLocation_ = rootLocation_ = metadataFileLocation_ = mirrorLocation_ = {-1, kNoBlock};

    regions_.root = root;
    blockSize = root->GetBuffer()->GetBlockSize();
    domainFlags = flags;
    alignmentUnit = std::int64_t(alignment);
    predecessorSequenceLocation = predecessor;
    nextUniqueId_ = 16;
    directoryCount = fileCount = 0;
    metadataPartition = false;
    layoutPrepared_ = false;
    partitionStart = partitionEnd = -1;

    // The anchor group holds 2A anchors in its A + 256 blocks: a larger A would put anchors
    // over the blocks after it.
    if (!(options & Plan) || alignment < 1 || alignment > kMaxAlignment)
        throw CUnsupported();

    partitionKind = kind;
    metadataPartition = kind == kMetadataPartition;
    partitionOffset_ = partitionOffset;
    volumeStart_ = volumeStart;

    const auto seconds = std::uint32_t(std::time(nullptr));
    std::mt19937 generator(seconds);
    wchar_t identifier[17];
    std::swprintf(identifier, 17, L"%08X%08X", unsigned(seconds), unsigned(generator()));
    volumeSetIdentifier = identifier;

    if (!root->FixStart(0))
        throw CNotEnoughSpace();
    CLayoutRegion* volume = root->AddWindowedChild("VOLUME", 0, volumeStart, kNoBlock);
    regions_.volume = volume_ = volume;

    CLayoutRegion* anchor = reservedChild(volume, "ANCHOR256", kKeyFixed, 1, 1);
    anchor->SetRequestedStart(kAnchorBlock);
    place(anchor);
    regions_.anchors.push_back(anchor);

    if (options & SystemArea) {
        CLayoutRegion* systemArea = reservedChild(volume, "SYSTEMAREA", kKeyFixed, 16, 0);
        systemArea->SetRequestedStart(0);
        place(systemArea);
        regions_.recognition = reservedChild(volume, "VOLREC", kKeyFixed, 4, 4);
        regions_.recognition->SetRequestedStart(16);
        place(regions_.recognition);
    }

    regions_.mainSequence = reservedChild(volume, "VOLDESCSEQ", kKeyMainSequence, kSequenceBlocks, kSequenceBlocks);
    place(regions_.mainSequence);
    regions_.integrity = reservedChild(volume, "INTEGRITYSEQ", kKeyIntegrity, kIntegrityBlocks, 2);
    place(regions_.integrity);

    regions_.mainData = root->AddWindowedChild("MAINDATA", 0, 0, kNoBlock);
    regions_.followsMainData = root->AddChild("FOLLOWS MAINDATA", 0, kKeyFollowsMainData);
    regions_.reserveSequence = reservedChild(regions_.followsMainData, "SECONDARY VOLDESCSEQ", kKeyReserveSequence,
                                             kSequenceBlocks, kSequenceBlocks);
    CLayoutRegion* group = reservedChild(regions_.followsMainData, "ANCHOR GROUP N-256", kKeyAnchorGroup,
                                         alignment + kAnchorBlock, alignment + kAnchorBlock);
    for (std::uint64_t i = 0; i < 2 * alignment; ++i)
        regions_.anchors.push_back(group->AddWindowedChild("ANCHOR N-256", 0, i, kNoBlock));

    if (kind != kPhysicalPartition && kind != kMetadataPartition)
        throw CUnsupported();

    CLayoutRegion* physical = root->AddWindowedChild("PHYSICAL PART", 0, 0, kNoBlock);
    partitionStart = std::int64_t(volumeStart + partitionOffset);
    const std::uint64_t d = std::uint64_t(partitionStart) +
                            (metadataPartition ? std::max<std::uint64_t>(alignment, kMetadataOffset) : 0);
    CLayoutRegion* directory = physical->AddWindowedChild("DIR PART", 0, d, kNoBlock);
    CLayoutRegion* file = physical->AddWindowedChild("FILE PART", 0, d, kNoBlock);
    partitions_ = {physical, directory, file};
    if (revision >= 0x250) {
        physical->SetAlignment(alignment);
        directory->SetAlignment(alignment);
    }

    if (metadataPartition)
        metadataFileLocation_ = AllocatePartitionBlocks(0, blockSize, std::uint64_t(partitionStart), true);
    fileSetLocation_ = AllocatePartitionBlocks(1, 2 * blockSize, kNoBlock, true);
    rootLocation_ = AllocatePartitionBlocks(1, blockSize, kNoBlock, true);

    rootDirectory_.reset(CreateDirectory());
    ++directoryCount;
    rootDirectory_->Open(rootLocation_.partition, rootLocation_.block, CFileNode::Create);
    rootDirectory_->SetUniqueId(0);
}

void UdfVolumeWriter::SetVolumeLabel(const std::wstring& text, std::uint32_t width)
{
    label = text;
    labelCharacterWidth = width;
}

void UdfVolumeWriter::SetPvdImplementationUse(const void* bytes, std::int32_t length)
{
    if (length < 0 || length > 64)
        throw CUnsupported();
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    implementationUse.assign(p, p + (p ? length : 0));
}

std::uint64_t UdfVolumeWriter::GetMainSequenceLocation() const
{
    return regions_.mainSequence ? GetAbsoluteBlock(regions_.mainSequence, 0) : kNoBlock;
}

std::int64_t UdfVolumeWriter::GetPartitionStart(std::int32_t index) const
{
    if (index == 1 && metadataPartition && partitions_[1])
        return std::int64_t(GetAbsoluteBlock(partitions_[1], 0));
    return partitionStart;
}

} // namespace fs::udf
