#pragma once
// The writer object of the UDF side of one volume build: its settings, the partition regions
// that the layout planner makes, unique ids, block allocation in a partition region, a
// block-sized scratch buffer per thread and the tag completion that runs once the layout is
// final.
//
// Partition indexes: 0 the physical partition region, 1 the directory partition, 2 the file
// partition, -1 the whole volume.
#include "core/Win32.h"
#include "fs/CLayoutRegion.h"
#include "fs/udf/CEnumExtentsVector.h"
#include "fs/udf/FileIdentifier.h"
#include "fs/udf/UdfVolumeReader.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace fs::udf {

class CDirectoryNode;
class CFileNode;

class UdfVolumeWriter : public UdfVolumeReader {
public:
    struct Location {
        std::int32_t partition;
        std::uint64_t block;
    };
    struct LogicalAddress {
        std::uint16_t reference;
        std::uint64_t block;
    };

    UdfVolumeWriter();
    ~UdfVolumeWriter();
    UdfVolumeWriter(const UdfVolumeWriter&) = delete;
    UdfVolumeWriter& operator=(const UdfVolumeWriter&) = delete;

    // Settings with their defaults.
    std::uint16_t revision = 0x102;
    std::uint64_t blockSize = 2048;
    std::uint32_t labelCharacterWidth = 16;
    std::uint8_t osClass = 1;
    std::uint8_t osIdentifier = 0;
    std::int64_t alignmentUnit = 1;
    std::uint32_t accessType = 1;
    std::uint8_t duplicateMetadata = 0;
    bool metadataPartition = false;
    std::int64_t partitionStart = -1;
    std::int64_t partitionEnd = -1;
    std::uint64_t fileCount = 0;
    std::uint64_t directoryCount = 0;

    // 2 below revision 2.00, else 3; serial number 1 below 2.01, else 0.
    std::uint16_t GetDescriptorVersion() const { return revision < 0x200 ? 2 : 3; }
    std::uint16_t GetTagSerialNumber() const { return revision < 0x201 ? 1 : 0; }
    // File Entries below 2.00, Extended File Entries from it.
    std::uint16_t GetEntryTagIdentifier() const { return revision < 0x200 ? 261 : 266; }
    std::uint64_t GetBlockSize() const { return blockSize; }
    // The longest extent of whole blocks that the 30-bit length holds.
    std::uint64_t GetMaxExtentLength() const { return 0x40000000u - blockSize; }
    ImplementationEntity GetImplementationEntity() const;

    // New unbound nodes of the kind the revision asks for, owned by the caller.
    CFileNode* CreateFile();
    CDirectoryNode* CreateDirectory();

    // The planner's regions (not owned): the whole volume and the three partitions.
    void SetRegions(CLayoutRegion* volume, CLayoutRegion* physical, CLayoutRegion* directory, CLayoutRegion* file);
    CLayoutRegion* GetPartitionRegion(std::int32_t index) const;
    // 0 -> 0; 1 -> 1 with the metadata partition, else 0; 2 -> 0.
    std::uint16_t GetPartitionReference(std::int32_t index) const;

    // The next id; a low half below 16 is raised to 16, so 0-15 never come out.
    std::uint64_t NextUniqueId();
    void SetNextUniqueId(std::uint64_t id) { nextUniqueId_ = id; }

    // The calling thread's scratch buffer of one block; entries of ended threads are swept
    // away on every call.
    std::uint8_t* GetThreadBlockBuffer();
    std::size_t GetThreadBufferCount();

    // Whole blocks for the bytes in one run, first fit at or after lowest (kNoBlock: the
    // start); fs::CNotEnoughSpace when the region has no such run.
    Location AllocatePartitionBlocks(std::int32_t partition, std::uint64_t bytes, std::uint64_t lowest = kNoBlock,
                                     bool split = true);
    // Extents over the free runs of the partition region, first fit, each at most
    // GetMaxExtentLength, all whole blocks but the last; reserved only when all the bytes
    // found room, else fs::CNotEnoughSpace with the region unchanged. Owned by the caller.
    CEnumExtentsVector* AllocateFileExtents(std::int32_t partition, std::uint64_t bytes);

    // The block plus the starts of the region and of every region above it.
    std::uint64_t GetAbsoluteBlock(const CLayoutRegion* region, std::uint64_t block) const;
    LogicalAddress ToLogicalAddress(std::int32_t partition, std::uint64_t block) const;
    // A partition region's blocks are tagged with their logical block, any other region's
    // with their sector.
    std::uint64_t GetTagLocation(const CLayoutRegion* region, std::uint64_t block) const;

    // Completion step: tag location, CRC and checksum of the descriptor at offset in block.
    static void FinishDescriptorTag(CLayoutRegion* region, std::uint64_t block, std::uint64_t length, void* writer,
                                    std::uint32_t offset);
    // Registers a step on the region for the bytes given.
    void AddCompletion(CLayoutRegion* region, std::uint64_t block, std::uint64_t length, std::uint32_t offset,
                       CLayoutRegion::Callback step);

private:
    struct ThreadEntry {
        std::shared_ptr<std::vector<std::uint8_t>> buffer;
        HANDLE thread = nullptr;
    };
    static bool hasEnded(HANDLE thread);
    void pruneEndedThreads();

    std::uint64_t nextUniqueId_ = 16;
    CLayoutRegion* volume_ = nullptr;
    std::array<CLayoutRegion*, 3> partitions_{};
    std::mutex threadLock_;
    std::map<DWORD, ThreadEntry> threadBuffers_;
};

} // namespace fs::udf
