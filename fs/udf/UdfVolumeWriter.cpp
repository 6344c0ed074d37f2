/*
 * Allocates blocks for a UDF volume being written and completes its descriptors once their places
 * are known. Space comes from up to three partition regions, which may be nested in one another,
 * and blocks are kept relative to a region until ToLogicalAddress or GetTagLocation adds up the
 * region starts. Descriptor tags are therefore finished in callbacks registered with the regions.
 * Finished file entries can be parked in a shared store instead, which one callback on the root
 * region completes together. Block buffers are kept per thread under a lock.
 */
#include "fs/udf/UdfVolumeWriter.h"

#include "fs/CNotEnoughSpace.h"
#include "fs/udf/CDirectoryNode.h"
#include "fs/udf/DescriptorTag.h"

#include <cstring>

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
    // The handles are duplicates made by GetThreadBlockBuffer and owned by this map, so each has
    // to be closed here. Entries whose duplication failed hold none.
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
    // The position is the partition index used everywhere else: 0 physical, 1 directory, 2 file.
    // The writer keeps the pointers without owning the regions.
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
    // Only directory data has a partition reference of its own, and only on a volume with a
    // metadata partition. File data at index 2 is addressed through the physical partition,
    // reference 0.
    return index == 1 && metadataPartition ? 1 : 0;
}

std::uint64_t UdfVolumeWriter::NextUniqueId()
{
    const std::uint64_t id = nextUniqueId_++;
    // Ids whose low 32 bits are 0 to 15 are reserved by UDF, so the counter steps over them at
    // each wrap of the low half: after 0xFFFFFFFF comes 0x100000010, not 0x100000000.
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
        // The caller must hold threadLock_. The calling thread's own entry is spared even without
        // a handle, because GetThreadBlockBuffer prunes just before it returns that entry's
        // buffer.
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
    // The lock was given up in between, but the key is the calling thread's own id, so no other
    // thread can have added this entry meanwhile. GetCurrentThread returns a pseudo handle that
    // means "the caller" in whichever thread uses it, hence the duplicate, which other threads can
    // query.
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
    // Rounds up without adding to bytes first, which could overflow near the top of the range:
    // 5000 bytes in blocks of 2048 give 2 + 1 = 3.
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
        // Comparing blocks before multiplying keeps a huge free run from overflowing. With 5000
        // bytes left and blocks of 2048, a run of 2 blocks gives 4096 bytes and leaves 904; a
        // following run of 10 blocks is asked only for those 904, which take one block.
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
    // Blocks are reserved only after enough have been found, so running out of space throws with
    // the store unchanged, and the enumeration of free runs is not disturbed while it is under
    // way.
    for (const auto& e : extents->Extents())
        store->Reserve(e.location, e.blockCount);
    extents->Reset();
    return extents.release();
}

std::uint64_t UdfVolumeWriter::GetAbsoluteBlock(const CLayoutRegion* region, std::uint64_t block) const
{
    // The root's own start is not added, since it has no parent to be placed in. Block 5 of a
    // region at 100, inside a region at 32 of the root, becomes 5 + 100 + 32 = 137. A null region
    // returns the block as given.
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
    // Climbs from the block's region towards the one its reference stands for, adding each start
    // on the way. Reaching the physical region with partitionStart set gives the absolute block
    // less that start: absolute block 310 with a start of 257 becomes 53. The physical test comes
    // first because that region may also be the target.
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
    // Tags inside a partition carry partition-relative locations, all others absolute blocks. The
    // search runs downwards so that a region used under several indexes takes the highest one, and
    // with it that index's partition reference.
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
    FinishTag(bytes, size, offset, std::uint32_t(self->GetTagLocation(region, block)));
}

void UdfVolumeWriter::FinishTag(std::uint8_t* bytes, std::uint64_t size, std::uint32_t offset, std::uint32_t location)
{
    // The order matters: the checksum in byte 4 covers the other 15 tag bytes, among them the CRC
    // and the location, so it is made last. At least 16 bytes must follow offset, or the length
    // left for the CRC would wrap.
    std::uint8_t* tag = bytes + offset;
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
    // The region receives this as a plain pointer, so the writer must still exist when the step
    // runs.
    region->AddCallback(block, length, offset, this, step);
}

namespace {

// Parked entries are found by their block in the root region's buffer, which stays the same
// only while every region above the entry's is a window onto its parent.
bool windowedUpToRoot(const CLayoutRegion* region)
{
    for (; region && region->GetParent(); region = region->GetParent())
        if (!region->IsWindowed())
            return false;
    return region != nullptr;
}

} // namespace

void UdfVolumeWriter::resetParkedEntries()
{
    // This gives up only the writer's share of the store; the root region it was handed to may
    // still hold another. Clearing the flag lets entries be parked again.
    parked_.reset();
    parkedCompleted_ = false;
}

void UdfVolumeWriter::ParkEntry(CFileNode& node)
{
    const std::int32_t partition = node.GetPartitionIndex();
    CLayoutRegion* region = node.HasEntry() && partition >= 0 ? GetPartitionRegion(partition) : nullptr;
    const std::uint32_t type = node.GetAllocationType();
    // Entries that can't be completed from their own bytes and block key alone are closed in the
    // ordinary way. So are those that arrive after the completion has run, as nothing would finish
    // their tags any more.
    if (!region || !regions_.root || parkedCompleted_ || (type != 0 && type != 1) || !node.GetAedBlocks().empty() ||
        node.IsKept() || node.HasRegisteredCompletion() || !windowedUpToRoot(region)) {
        node.Close();
        return;
    }
    node.Seal();
    if (!parked_) {
        // The first parked entry creates the store and registers one completion for all of them.
        // The root region shares ownership because mapped blocks refer to the store by plain
        // pointer.
        parked_ = std::make_shared<ParkedEntries>(blockSize);
        regions_.root->KeepAlive(parked_);
        AddCompletion(regions_.root, 0, 0, 0, &CompleteParkedEntries);
    }
    const std::uint64_t block = node.GetLocation();
    const std::uint64_t key = GetAbsoluteBlock(region, block);
    parked_->Keep(key, partition, node.GetEntry(), node.UsedBytes());
    // The block's bytes go; it reads the parked copy from now on.
    region->GetBuffer()->MapBlocks(parked_.get(), key, block, 1, block_state::MappedWritten);
    node.ClearAllocation();
}

bool UdfVolumeWriter::RestoreParkedEntry(std::int32_t partition, std::uint64_t block)
{
    CLayoutRegion* region = GetPartitionRegion(partition);
    if (!parked_ || parked_->Count() == 0 || !region || partition < 0)
        return false;
    // The scratch block is a member reused by each call, so two threads must not restore at the
    // same time.
    restoreBlock_.resize(std::size_t(blockSize));
    if (!parked_->Take(GetAbsoluteBlock(region, block), restoreBlock_.data()))
        return false;
    // Writing the bytes back makes the block hold its own data again instead of reading from the
    // store.
    region->GetBuffer()->WriteBlocks(block, restoreBlock_.data(), 1);
    return true;
}

std::size_t UdfVolumeWriter::GetParkedEntryCount() const
{
    return parked_ ? parked_->Count() : 0;
}

void UdfVolumeWriter::CompleteParkedEntries(CLayoutRegion*, std::uint64_t, std::uint64_t, void* writer, std::uint32_t)
{
    auto* w = static_cast<UdfVolumeWriter*>(writer);
    if (!w->parked_)
        return;
    w->parked_->ForEach([&](std::uint64_t key, std::int32_t partition, std::uint8_t* bytes, std::uint32_t used) {
        CLayoutRegion* region = w->GetPartitionRegion(partition);
        // The allocation descriptors have to be resolved before the tag is finished, because its
        // CRC covers them.
        CFileNode::ResolveEntryAds(*w, partition, bytes, used);
        // Reverses the key made in ParkEntry: for a region whose block 0 is absolute block 300,
        // key 312 is block 12.
        const std::uint64_t block = key - w->GetAbsoluteBlock(region, 0);
        FinishTag(bytes, used, 0, std::uint32_t(w->GetTagLocation(region, block)));
    });
    w->parkedCompleted_ = true;
}

} // namespace fs::udf
