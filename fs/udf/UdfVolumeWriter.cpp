#include "fs/udf/UdfVolumeWriter.h"

#include "fs/CNotEnoughSpace.h"
#include "fs/udf/CDirectoryNode.h"
#include "fs/udf/DescriptorTag.h"

#include <algorithm>

namespace fs::udf {

UdfVolumeWriter::UdfVolumeWriter()
{
    label = L"My Files";
    implementationIdentifier = L"*VORTANIX";
    applicationIdentifier = L"*VORTANIX";
    implementationValue1 = 2;
    implementationValue2 = 20;
}

UdfVolumeWriter::~UdfVolumeWriter()
{
    // A root that was never committed is committed on the way out; a failure there (no room
    // for its identifiers) must not leave the destructor.
    if (rootDirectory_) {
        try {
            rootDirectory_->Close();
        } catch (const CException&) {
        }
    }
    rootDirectory_.reset();
    for (auto& [id, entry] : threadBuffers_)
        if (entry.thread)
            CloseHandle(entry.thread);
}

ImplementationEntity UdfVolumeWriter::GetImplementationEntity() const
{
    return {implementationIdentifier.c_str(), osClass, osIdentifier, implementationValue1, implementationValue2};
}

void UdfVolumeWriter::SetRegions(CLayoutRegion* volume, CLayoutRegion* physical, CLayoutRegion* directory,
                                 CLayoutRegion* file)
{
    volume_ = volume;
    partitions_ = {physical, directory, file};
}

CLayoutRegion* UdfVolumeWriter::GetPartitionRegion(std::int32_t index) const
{
    if (index == -1)
        return volume_;
    return index >= 0 && index < 3 ? partitions_[std::size_t(index)] : nullptr;
}

std::uint16_t UdfVolumeWriter::GetPartitionReference(std::int32_t index) const
{
    return index == 1 && metadataPartition ? 1 : 0;
}

std::uint64_t UdfVolumeWriter::NextUniqueId()
{
    const std::uint64_t id = nextUniqueId_++;
    if ((nextUniqueId_ & 0xFFFFFFFFu) < 16)
        nextUniqueId_ = (nextUniqueId_ & ~std::uint64_t(0xFFFFFFFFu)) | 16;
    return id;
}

// A thread whose exit code cannot be asked, or is no longer STILL_ACTIVE (259), has ended.
bool UdfVolumeWriter::hasEnded(HANDLE thread)
{
    DWORD code = 0;
    return !thread || !GetExitCodeThread(thread, &code) || code != STILL_ACTIVE;
}

void UdfVolumeWriter::pruneEndedThreads()
{
    for (auto it = threadBuffers_.begin(); it != threadBuffers_.end();) {
        if (it->first != GetCurrentThreadId() && hasEnded(it->second.thread)) {
            if (it->second.thread)
                CloseHandle(it->second.thread);
            it = threadBuffers_.erase(it);
        } else {
            ++it;
        }
    }
}

std::uint8_t* UdfVolumeWriter::GetThreadBlockBuffer()
{
    const DWORD id = GetCurrentThreadId();
    {
        std::lock_guard<std::mutex> lock(threadLock_);
        pruneEndedThreads();
        auto it = threadBuffers_.find(id);
        // An entry of an ended thread whose id came round again is stale.
        if (it != threadBuffers_.end() && it->second.thread && hasEnded(it->second.thread)) {
            CloseHandle(it->second.thread);
            threadBuffers_.erase(it);
            it = threadBuffers_.end();
        }
        if (it != threadBuffers_.end() && it->second.buffer)
            return it->second.buffer->data();
    }
    // The block is allocated outside the lock; the map only takes it over.
    auto buffer = std::make_shared<std::vector<std::uint8_t>>(std::size_t(std::uint32_t(blockSize)));
    std::lock_guard<std::mutex> lock(threadLock_);
    ThreadEntry& entry = threadBuffers_[id];
    if (!entry.thread)
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &entry.thread, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
    if (!entry.buffer)
        entry.buffer = std::move(buffer);
    pruneEndedThreads();
    return entry.buffer->data();
}

std::size_t UdfVolumeWriter::GetThreadBufferCount()
{
    std::lock_guard<std::mutex> lock(threadLock_);
    return threadBuffers_.size();
}

UdfVolumeWriter::Location UdfVolumeWriter::AllocatePartitionBlocks(std::int32_t partition, std::uint64_t bytes,
                                                                   std::uint64_t lowest, bool split)
{
    CLayoutRegion* region = GetPartitionRegion(partition);
    if (!region)
        throw CNotEnoughSpace();
    IBlockBuffer* store = region->GetBuffer();
    const std::uint64_t size = store->GetBlockSize();
    const std::uint64_t count = bytes / size + (bytes % size ? 1 : 0);
    const std::uint64_t first = store->Allocate(count, block_state::Claimed, lowest, kNoBlock);
    if (first == kNoBlock)
        throw CNotEnoughSpace();
    if (split)
        store->SplitRange(first, count);
    return {partition, first};
}

CEnumExtentsVector* UdfVolumeWriter::AllocateFileExtents(std::int32_t partition, std::uint64_t bytes)
{
    CLayoutRegion* region = GetPartitionRegion(partition);
    if (!region)
        throw CNotEnoughSpace();
    IBlockBuffer* store = region->GetBuffer();
    const std::uint64_t size = store->GetBlockSize();
    const std::uint64_t longest = GetMaxExtentLength();
    auto extents = std::make_unique<CEnumExtentsVector>();
    std::uint64_t left = bytes;
    std::unique_ptr<IBlockBuffer::IEnum> runs = store->CreateEnum(block_state::Free);
    for (bool more = runs && runs->IsValid(); left > 0 && more; more = runs->Next()) {
        std::uint64_t start = runs->GetFirst();
        const std::uint64_t runBytes = runs->GetCount() > left / size ? left : runs->GetCount() * size;
        for (std::uint64_t take = runBytes; take > 0;) {
            const std::uint64_t length = std::min(take, longest);
            const std::uint64_t blocks = length / size + (length % size ? 1 : 0);
            extents->Append({partition, start, length, blocks, 0});
            start += blocks;
            take -= length;
        }
        left -= runBytes;
    }
    if (left > 0)
        throw CNotEnoughSpace();
    for (const auto& e : extents->Extents())
        store->Reserve(e.location, e.blockCount);
    extents->Reset();
    return extents.release();
}

std::uint64_t UdfVolumeWriter::GetAbsoluteBlock(const CLayoutRegion* region, std::uint64_t block) const
{
    for (const CLayoutRegion* r = region; r && r->GetParent(); r = r->GetParent())
        block += r->GetStart();
    return block;
}

UdfVolumeWriter::LogicalAddress UdfVolumeWriter::ToLogicalAddress(std::int32_t partition, std::uint64_t block) const
{
    const std::uint16_t reference = GetPartitionReference(partition);
    const CLayoutRegion* target = GetPartitionRegion(reference);
    const CLayoutRegion* physical = partitions_[0];
    std::uint64_t b = block;
    for (const CLayoutRegion* r = GetPartitionRegion(partition); r; r = r->GetParent()) {
        if (r == physical && partitionStart >= 0)
            return {reference, GetAbsoluteBlock(r, b) - std::uint64_t(partitionStart)};
        if (r == target)
            return {reference, b};
        if (!r->GetParent())
            break;
        b += r->GetStart();
    }
    return {reference, b};
}

std::uint64_t UdfVolumeWriter::GetTagLocation(const CLayoutRegion* region, std::uint64_t block) const
{
    for (std::int32_t index = 2; index >= 0; --index)
        if (region && region == partitions_[std::size_t(index)])
            return ToLogicalAddress(index, block).block;
    return GetAbsoluteBlock(region, block);
}

void UdfVolumeWriter::FinishDescriptorTag(CLayoutRegion* region, std::uint64_t block, std::uint64_t, void* writer,
                                          std::uint32_t offset)
{
    auto* self = static_cast<UdfVolumeWriter*>(writer);
    auto* bytes = static_cast<std::uint8_t*>(region->GetBuffer()->GetBlockPointer(block));
    const std::uint64_t size = region->GetBuffer()->GetBlockSize();
    if (!bytes || offset + 16u > size)
        return;
    std::uint8_t* tag = bytes + offset;
    const std::uint32_t location = std::uint32_t(self->GetTagLocation(region, block));
    for (int i = 0; i < 4; ++i)
        tag[12 + i] = std::uint8_t(location >> (8 * i));
    // The CRC covers what the tag says, as far as the block holds it.
    const std::uint64_t crcLength = std::min<std::uint64_t>(std::uint64_t(tag[10] | tag[11] << 8), size - offset - 16);
    const std::uint32_t crc = CalcDescriptorCrc(tag + 16, std::int32_t(crcLength));
    tag[8] = std::uint8_t(crc);
    tag[9] = std::uint8_t(crc >> 8);
    std::uint8_t sum = 0;
    for (int i = 0; i < 16; ++i)
        if (i != 4)
            sum = std::uint8_t(sum + tag[i]);
    tag[4] = sum;
}

void UdfVolumeWriter::AddCompletion(CLayoutRegion* region, std::uint64_t block, std::uint64_t length,
                                    std::uint32_t offset, CLayoutRegion::Callback step)
{
    region->AddCallback(block, length, offset, this, step);
}

} // namespace fs::udf
