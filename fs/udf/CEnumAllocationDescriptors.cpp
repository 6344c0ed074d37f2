#include "fs/udf/CEnumAllocationDescriptors.h"

#include "fs/CFilesystemCorrupt.h"
#include "fs/udf/CPartitionSourceSet.h"
#include "fs/udf/DescriptorTag.h"

#include "tavu/ByteReader.h"

namespace fs::udf {

namespace {

// ECMA-167 4/14.5 Allocation Extent Descriptor: tag, previous location, L_AD at 20.
constexpr std::size_t kAedHeader = 24;
constexpr std::size_t kAedLengthAt = 20;

} // namespace

CEnumAllocationDescriptorsBase::CEnumAllocationDescriptorsBase(const std::uint8_t* area, std::uint32_t length,
                                                               std::uint64_t blockSize, std::int32_t partition,
                                                               CPartitionSourceSet* sources,
                                                               std::size_t descriptorSize)
    : area_(area), areaLength_(length), blockSize_(blockSize), partition_(partition), sources_(sources),
      descriptorSize_(descriptorSize), remaining_(std::int32_t(length / descriptorSize))
{
}

std::uint32_t CEnumAllocationDescriptorsBase::u32(std::size_t at) const
{
    tavu::ByteReader r = aed_.empty() ? tavu::ByteReader(area_, areaLength_) : tavu::ByteReader(aed_.data(), aed_.size());
    return r.u32LEAt(at_ + at);
}

std::uint16_t CEnumAllocationDescriptorsBase::u16(std::size_t at) const
{
    tavu::ByteReader r = aed_.empty() ? tavu::ByteReader(area_, areaLength_) : tavu::ByteReader(aed_.data(), aed_.size());
    return r.u16LEAt(at_ + at);
}

bool CEnumAllocationDescriptorsBase::HasCurrent()
{
    return remaining_ != 0 && extentLength() != 0;
}

bool CEnumAllocationDescriptorsBase::MoveNext()
{
    if (remaining_ > 0) {
        at_ += descriptorSize_;
        --remaining_;
        if (remaining_ > 0)
            loadContinuation();
    }
    return HasCurrent();
}

std::uint64_t CEnumAllocationDescriptorsBase::BlockCount()
{
    const std::uint64_t length = extentLength();
    return blockSize_ ? length / blockSize_ + (length % blockSize_ ? 1 : 0) : 0;
}

void CEnumAllocationDescriptorsBase::CurrentAedLocation(std::int32_t& partition, std::uint64_t& block)
{
    partition = aedLocation_.first;
    block = aedLocation_.second;
}

// Follows continuation descriptors (extent type 3) until the current descriptor is data or
// the list ends; a continuation block that begins with another continuation is followed at once.
void CEnumAllocationDescriptorsBase::loadContinuation()
{
    while (remaining_ > 0 && extentType() == 3) {
        const std::pair<std::int32_t, std::uint64_t> location{PartitionOf(), LocationOf()};
        IBlockSource* source = sources_ ? sources_->GetSource(location.first) : nullptr;
        if (!source || source->GetBlockSize() != blockSize_ || blockSize_ < kAedHeader ||
            !visited_.insert(location).second || visited_.size() > source->GetBlockCount())
            throw CFilesystemCorrupt();
        std::vector<std::uint8_t> block(static_cast<std::size_t>(blockSize_));
        source->ReadBlocks(location.second, block.data(), 1);
        tavu::ByteReader r(block.data(), block.size());
        const std::uint32_t length = r.u32LEAt(kAedLengthAt);
        if (length > blockSize_ - kAedHeader ||
            !CheckDescriptorTag(block.data(), std::int32_t(kAedHeader + length)))
            throw CFilesystemCorrupt();
        aed_ = std::move(block);
        aedLocation_ = location;
        at_ = kAedHeader;
        remaining_ = std::int32_t(length / descriptorSize_);
    }
}

void CEnumAllocationDescriptorsBase::Reset()
{
    aed_.clear();
    aedLocation_ = {-1, 0};
    visited_.clear();
    at_ = 0;
    remaining_ = std::int32_t(areaLength_ / descriptorSize_);
    loadContinuation();
}

void CEnumAllocationDescriptorsBase::copyStateTo(CEnumAllocationDescriptorsBase& other) const
{
    other.at_ = at_;
    other.remaining_ = remaining_;
    other.aed_ = aed_;
    other.aedLocation_ = aedLocation_;
    other.visited_ = visited_;
}

CEnumExtents* CEnumAllocationDescriptorsBase::Clone()
{
    CEnumAllocationDescriptorsBase* copy = CreateFresh();
    copyStateTo(*copy);
    return copy;
}

CEnumAllocationDescriptorsBase* CEnumAllocationShortDescriptors::CreateFresh()
{
    return new CEnumAllocationShortDescriptors(area_, areaLength_, blockSize_, partition_, sources_);
}

CEnumAllocationDescriptorsBase* CEnumAllocationLongDescriptors::CreateFresh()
{
    return new CEnumAllocationLongDescriptors(area_, areaLength_, blockSize_, partition_, sources_);
}

CEnumAllocationDescriptorsBase* CEnumAllocationExtentedDescriptors::CreateFresh()
{
    return new CEnumAllocationExtentedDescriptors(area_, areaLength_, blockSize_, partition_, sources_);
}

bool CEnumAllocationEmbeddedDescriptors::MoveNext()
{
    const int was = remaining_;
    if (remaining_ != 0)
        --remaining_;
    return was >= 2;
}

CEnumAllocationDescriptors* CreateAllocationDescriptorEnum(std::uint32_t type, const std::uint8_t* entry,
                                                           std::uint32_t areaOffset, std::uint32_t length,
                                                           std::uint64_t blockSize, std::int32_t partition,
                                                           std::uint64_t entryLocation, CPartitionSourceSet* sources)
{
    if (!entry || areaOffset > blockSize || length > blockSize - areaOffset)
        throw CFilesystemCorrupt();
    const std::uint8_t* area = entry + areaOffset;
    switch (type) {
    case 0:
        return new CEnumAllocationShortDescriptors(area, length, blockSize, partition, sources);
    case 1:
        return new CEnumAllocationLongDescriptors(area, length, blockSize, partition, sources);
    case 2:
        return new CEnumAllocationExtentedDescriptors(area, length, blockSize, partition, sources);
    case 3:
        return new CEnumAllocationEmbeddedDescriptors(area, length, partition, entryLocation, areaOffset);
    default:
        throw CFilesystemCorrupt();
    }
}

} // namespace fs::udf
