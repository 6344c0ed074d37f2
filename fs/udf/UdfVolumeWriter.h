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
#include "fs/udf/ParkedEntries.h"
#include "fs/udf/UdfVolumeReader.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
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

    // Options of PlanVolumeLayout: Plan must be set; SystemArea adds the system area and a
    // recognition sequence of the writer's own (a bridge volume's ISO side writes both).
    enum LayoutOptions : std::uint32_t { Plan = 1, SystemArea = 8 };
    static constexpr const wchar_t* kPhysicalPartition = L"PHYSICAL PARTITION";
    static constexpr const wchar_t* kMetadataPartition = L"METADATA+PHYSICAL PARTITION";

    UdfVolumeWriter();
    // Closes and destroys the root directory, which commits it into its region if that has not
    // happened yet: the region tree given to PlanVolumeLayout must outlive the writer.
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
    // Bits 0 and 1 of the domain identifier: hard and soft write protection.
    std::uint32_t domainFlags = 0;
    std::uint64_t predecessorSequenceLocation = 0;
    std::wstring volumeSetIdentifier;

    // The revision decides entry kinds, descriptor versions and the recognition sequence; set
    // it before PlanVolumeLayout.
    void SetRevision(std::uint16_t value) { revision = value; }
    // Makes every region of the volume under root (which the caller owns and must keep until
    // the writer is gone), places those whose place is known, allocates the file set
    // descriptor, the root entry and, with the metadata partition kind, the metadata file's
    // entry, and creates the root directory. volumeStart is the volume's first block;
    // partitionOffset the partition's start after it; alignment (1 to 256) the unit of the
    // anchor group and, from revision 2.50, of the partition sizes. fs::CUnsupported for
    // options without Plan, an alignment outside 1 .. 256 or another partition kind;
    // fs::CNotEnoughSpace when a region or block finds no room. A second plan on the same
    // writer closes and destroys the first root directory; the first plan's regions stay in
    // their tree.
    void PlanVolumeLayout(CLayoutRegion* root, std::uint64_t volumeStart, std::uint64_t partitionOffset,
                          std::uint64_t predecessor, std::uint64_t alignment, std::uint32_t domainFlags,
                          std::uint32_t options, const std::wstring& partitionKind);
    // width 8 or 16: the compression of the label in every d-string that carries it.
    void SetVolumeLabel(const std::wstring& text, std::uint32_t width);
    // At most 64 bytes for the primary volume descriptor; longer is fs::CUnsupported and keeps
    // the bytes held before.
    void SetPvdImplementationUse(const void* bytes, std::int32_t length);
    // Absolute sectors of the partition's bounds; the volume structures widen them to what the
    // physical partition holds.
    void SetPartitionStart(std::uint64_t block) { partitionStart = std::int64_t(block); }
    void SetPartitionEnd(std::uint64_t block) { partitionEnd = std::int64_t(block); }

    // The first-call part of WriteVolumeStructures: the root directory committed and the
    // directory partition laid out. False when that partition cannot be laid out.
    bool PrepareVolumeLayout();
    // Writes the recognition sequence (with SystemArea), the file set descriptor, the
    // integrity sequence, both volume descriptor sequences, the anchors and the metadata
    // files, finishes the layout and then runs every completion step once. fs::CException
    // when a region cannot be laid out or placed, fs::CNotEnoughSpace when the metadata
    // mirror finds no block; nothing is undone.
    void WriteVolumeStructures();

    CDirectoryNode* GetRootDirectory() const { return rootDirectory_.get(); }
    Location GetRootLocation() const { return rootLocation_; }
    bool HasMetadataPartition() const { return metadataPartition; }
    std::int32_t GetDirectoryPartitionIndex() const { return 1; }
    std::int32_t GetFilePartitionIndex() const { return 2; }
    // The absolute sector of the main volume descriptor sequence.
    std::uint64_t GetMainSequenceLocation() const;
    // The directory partition's own start while it is the metadata partition, else the
    // partition start.
    std::int64_t GetPartitionStart(std::int32_t index) const;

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

    // Ends the node's work on its entry, as Close does, but holds a file entry of a partition
    // region as the bytes it uses instead of a whole block; its block then reads those bytes,
    // completed once the layout is final. Entries with continuation blocks, embedded data or
    // kept from the volume, those whose completion a Commit registered, and entries closed
    // after the completion ran, are closed as before.
    void ParkEntry(CFileNode& node);
    // Puts a parked entry back into its block, to be edited in place again; false when the
    // block holds no parked entry.
    bool RestoreParkedEntry(std::int32_t partition, std::uint64_t block);
    std::size_t GetParkedEntryCount() const;

    // Tag location, CRC and checksum of the descriptor at offset in a block of size bytes.
    static void FinishTag(std::uint8_t* bytes, std::uint64_t size, std::uint32_t offset, std::uint32_t location);
    // Completion step: tag location, CRC and checksum of the descriptor at offset in block.
    static void FinishDescriptorTag(CLayoutRegion* region, std::uint64_t block, std::uint64_t length, void* writer,
                                    std::uint32_t offset);
    // Registers a step on the region for the bytes given.
    void AddCompletion(CLayoutRegion* region, std::uint64_t block, std::uint64_t length, std::uint32_t offset,
                       CLayoutRegion::Callback step);

    // Completion steps of the volume descriptors.
    static void CompleteAnchor(CLayoutRegion* region, std::uint64_t block, std::uint64_t length, void* writer,
                               std::uint32_t offset);
    static void CompleteFileSetDescriptor(CLayoutRegion* region, std::uint64_t block, std::uint64_t length,
                                          void* writer, std::uint32_t offset);
    static void CompleteLogicalVolumeDescriptor(CLayoutRegion* region, std::uint64_t block, std::uint64_t length,
                                                void* writer, std::uint32_t offset);
    static void CompleteIntegrityDescriptor(CLayoutRegion* region, std::uint64_t block, std::uint64_t length,
                                            void* writer, std::uint32_t offset);
    static void CompletePrimaryVolumeDescriptor(CLayoutRegion* region, std::uint64_t block, std::uint64_t length,
                                                void* writer, std::uint32_t offset);
    static void CompletePartitionDescriptor(CLayoutRegion* region, std::uint64_t block, std::uint64_t length,
                                            void* writer, std::uint32_t offset);
    static void CompleteUnallocatedSpaceDescriptor(CLayoutRegion* region, std::uint64_t block, std::uint64_t length,
                                                   void* writer, std::uint32_t offset);

    // The planner's regions, for the tests and the volume builder (null before a plan).
    struct PlannedRegions {
        CLayoutRegion* root = nullptr;
        CLayoutRegion* volume = nullptr;
        CLayoutRegion* recognition = nullptr;
        CLayoutRegion* mainSequence = nullptr;
        CLayoutRegion* reserveSequence = nullptr;
        CLayoutRegion* integrity = nullptr;
        CLayoutRegion* mainData = nullptr;
        CLayoutRegion* followsMainData = nullptr;
        std::vector<CLayoutRegion*> anchors;
    };
    const PlannedRegions& GetPlannedRegions() const { return regions_; }
    Location GetFileSetLocation() const { return fileSetLocation_; }
    Location GetMetadataFileLocation() const { return metadataFileLocation_; }
    Location GetMetadataMirrorLocation() const { return mirrorLocation_; }

private:
    // The block of a region's store, materialised to be filled in place.
    static std::uint8_t* blockOf(CLayoutRegion* region, std::uint64_t block);
    std::uint8_t* clearedBlock(CLayoutRegion* region, std::uint64_t block);
    void registerDescriptor(CLayoutRegion* region, std::uint64_t block, CLayoutRegion::Callback step);
    void writeRecognitionSequence();
    void writeFileSetDescriptor(CLayoutRegion* region, std::uint64_t block);
    void writeTerminatingDescriptor(CLayoutRegion* region, std::uint64_t block);
    void writePrimaryVolumeDescriptor(CLayoutRegion* region, std::uint64_t block, std::uint32_t sequenceNumber);
    void writeLogicalVolumeDescriptor(CLayoutRegion* region, std::uint64_t block, std::uint32_t sequenceNumber);
    void writeUnallocatedSpaceDescriptor(CLayoutRegion* region, std::uint64_t block, std::uint32_t sequenceNumber);
    void writePartitionDescriptor(CLayoutRegion* region, std::uint64_t block, std::uint32_t sequenceNumber);
    void writeImplementationUseVolumeDescriptor(CLayoutRegion* region, std::uint64_t block,
                                                std::uint32_t sequenceNumber);
    void writeAnchor(CLayoutRegion* region);
    void writeMetadataFiles();
    void fillDomainIdentifier(std::uint8_t* out) const;
    void encodeLabel(std::uint8_t* out, std::uint64_t fieldLength) const;
    std::uint32_t partitionMapCount() const { return metadataPartition ? 2 : 1; }
    struct PartitionBounds {
        std::uint32_t start;
        std::uint32_t length;
    };
    PartitionBounds partitionBounds() const;

    // Completion step of every parked entry: descriptors resolved, tag finished.
    static void CompleteParkedEntries(CLayoutRegion* region, std::uint64_t block, std::uint64_t length, void* writer,
                                      std::uint32_t offset);
    void resetParkedEntries();

    struct ThreadEntry {
        std::shared_ptr<std::vector<std::uint8_t>> buffer;
        HANDLE thread = nullptr;
    };
    static bool hasEnded(HANDLE thread);
    void pruneEndedThreads();

    std::uint64_t nextUniqueId_ = 16;
    PlannedRegions regions_;
    std::uint64_t volumeStart_ = 0;
    std::uint64_t partitionOffset_ = 0;
    Location fileSetLocation_{-1, kNoBlock};
    Location rootLocation_{-1, kNoBlock};
    Location metadataFileLocation_{-1, kNoBlock};
    Location mirrorLocation_{-1, kNoBlock};
    bool layoutPrepared_ = false;
    std::uint8_t recordingTime_[12] = {};
    std::unique_ptr<CDirectoryNode> rootDirectory_;
    // Owned by the root region too, whose buffer reads it after the writer has gone.
    std::shared_ptr<ParkedEntries> parked_;
    bool parkedCompleted_ = false;
    std::vector<std::uint8_t> restoreBlock_;
    CLayoutRegion* volume_ = nullptr;
    std::array<CLayoutRegion*, 3> partitions_{};
    std::mutex threadLock_;
    std::map<DWORD, ThreadEntry> threadBuffers_;
};

} // namespace fs::udf
