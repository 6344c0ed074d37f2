#pragma once
// A file of the UDF writer's tree, bound to its entry block in a partition region's block
// store and edited in place there: a File Entry (ECMA-167 4/14.9, tag 261) below revision
// 2.00, an Extended File Entry (4/14.17, tag 266) from it. Allocation descriptors go into the
// entry while there is room, then into Allocation Extent Descriptor blocks (4/14.5).
//
// Commit fills what is known now and registers completion steps on the regions; they turn
// partition indexes into references and finish the tags once the layout is final.
#include "fs/CException.h"
#include "fs/CLayoutRegion.h"
#include "fs/udf/CAllocationCursor.h"
#include "fs/udf/CEnumAllocationDescriptors.h"

#include <cstdint>
#include <vector>

namespace fs::udf {

class CPartitionSourceSet;
class UdfVolumeWriter;

// Where the two entry kinds keep their fields.
struct EntryLayout {
    std::uint16_t tag;
    std::uint32_t fixedPart;
    std::uint32_t lengthOfExtendedAttributes, lengthOfDescriptors;
    std::uint32_t logicalBlocksRecorded;
    std::uint32_t objectSize;  // 0: none
    std::uint32_t accessTime, modificationTime, attributeTime, creationTime;  // creation 0: none
    std::uint32_t checkpoint, implementationIdentifier, uniqueId;
};
inline constexpr EntryLayout kFileEntry{261, 176, 168, 172, 64, 0, 72, 84, 96, 0, 108, 128, 160};
inline constexpr EntryLayout kExtendedFileEntry{266, 216, 208, 212, 72, 64, 80, 92, 116, 104, 128, 168, 200};

class CFileNode {
public:
    // The block holds no entry of the kind and creation was not asked.
    class CInvalidICBLocation : public CException {
    public:
        const char* what() const noexcept override { return "fs::udf::CInvalidICBLocation"; }
    };

    // Unnumbered: a created entry outside the directory tree (the metadata file and its
    // mirror) gets unique id 0 and takes none from the volume's counter.
    enum OpenFlags : std::uint32_t { Create = 1, CreateUnlessPresent = 2, Keep = 4, Embedded = 16, Unnumbered = 32 };

    // The kind follows the writer's revision.
    explicit CFileNode(UdfVolumeWriter* writer);
    // A reader's node over its own copy of an entry read from a volume: nothing of it is
    // written back, and the writer's operations are not for it.
    CFileNode(const EntryLayout& layout, std::vector<std::uint8_t> entry, std::int32_t partition,
              std::uint64_t location, std::uint64_t blockSize);
    virtual ~CFileNode() = default;
    CFileNode(const CFileNode&) = delete;
    CFileNode& operator=(const CFileNode&) = delete;

    // Binds the node to the entry at block location of the partition region; answers the
    // flags used: 2 on a block without an entry of the kind becomes exactly 1 (the keep flag
    // still comes from the flags given).
    virtual std::uint32_t Open(std::int32_t partition, std::uint64_t location, std::uint32_t flags);
    // Appends an extent of length bytes at block (in partition); the descriptor before it is
    // rounded to whole blocks. fs::CNotEnoughSpace when a continuation block is needed and none
    // can be had.
    void AddExtent(std::int32_t partition, std::uint64_t block, std::uint64_t length);
    void AddExtents(CEnumExtents& extents);
    virtual void Commit();
    // The fields Commit fills (sizes, strategy, identifier, tag header), without registering
    // a completion step: for an entry whose completion its holder runs itself.
    void Seal();
    // The fixed part, extended attributes and descriptors: the bytes of the block that are
    // not zero padding.
    std::uint32_t UsedBytes() const
    {
        return layout_.fixedPart + GetExtendedAttributesLength() + GetDescriptorLength();
    }

    std::uint16_t GetTagIdentifier() const { return layout_.tag; }
    bool HasEntry() const { return entry_ != nullptr; }
    // Opened with Keep: the entry stays as the volume has it.
    bool IsKept() const { return keep_; }
    // A Commit registered completion steps for the entry (they run on its block in the
    // region once the layout is final).
    bool HasRegisteredCompletion() const { return registered_; }
    std::uint8_t* GetEntry() const { return entry_; }
    std::int32_t GetPartitionIndex() const { return partition_; }
    std::uint64_t GetLocation() const { return location_; }
    std::uint64_t GetInformationLength() const;
    std::uint64_t GetBlockCount() const;
    std::uint64_t GetUniqueId() const;
    std::uint16_t GetFileLinkCount() const;
    std::uint8_t GetFileType() const;
    std::uint32_t GetAllocationType() const;
    // Block size minus L_EA minus the fixed part: room for descriptors or embedded data.
    std::uint64_t GetFreeEntryBytes() const;
    std::uint32_t GetDescriptorLength() const { return get32(layout_.lengthOfDescriptors); }
    std::uint32_t GetExtendedAttributesLength() const { return get32(layout_.lengthOfExtendedAttributes); }
    const EntryLayout& Layout() const { return layout_; }
    // The continuation blocks made or found, in chain order.
    const std::vector<std::uint8_t*>& GetAedBlocks() const { return aedBlocks_; }
    // The entry's descriptors walked as extents; the caller releases it.
    CEnumAllocationDescriptors* EnumAllocationDescriptors(CPartitionSourceSet* sources) const;

    // The data as a byte stream (positions and lengths in bytes). Whole blocks move straight
    // between the caller and the region's store; partial ones through the thread's scratch
    // block; Write gathers small writes in a pending block.
    std::uint64_t Read(void* buffer, std::uint64_t length);
    void Write(const void* data, std::uint64_t length);
    void WriteDirect(const void* data, std::uint64_t length);
    void FlushPendingBlock();
    // origin 0 start, 1 current, 2 end; a target outside 0 .. the size is fs::CException.
    void Seek(std::int64_t offset, int origin);
    std::uint64_t Tell() const { return position_; }
    // Allocates or frees whole blocks from the end; embedded data that outgrows the entry
    // moves into extents, its bytes first.
    void SetSize(std::uint64_t size);
    // Another kind drops the descriptors or bytes (blocks are not freed); the position is 0.
    void SetAllocationType(std::uint32_t type);
    void SetEmbeddedData(const void* data, std::uint64_t length);
    void ClearAllocation();
    // The whole data read through the partition sources, as a reader would. Sizes above 2^30
    // bytes, and extents that pass the information length, are fs::CFilesystemCorrupt.
    std::vector<std::uint8_t> ReadData(CPartitionSourceSet& sources) const;

    // Entry fields, written into the entry at once; timestamps are 12-byte ECMA-167 records.
    void SetFileLinkCount(std::uint16_t count);
    void SetFileType(std::uint8_t type);
    void SetPermissions(std::uint32_t permissions);
    void SetUid(std::uint32_t uid);
    void SetGid(std::uint32_t gid);
    void SetUniqueId(std::uint64_t id);
    void SetAccessTime(const std::uint8_t time[12]);
    void SetModificationTime(const std::uint8_t time[12]);
    void SetAttributeTime(const std::uint8_t time[12]);
    // Extended File Entries only: fs::CUnsupported on a File Entry.
    void SetCreationTime(const std::uint8_t time[12]);
    // Commit, then the allocation state goes.
    virtual void Close();
    // Empties the data, leaves the entry and frees its block; nothing is registered for
    // completion on the way.
    void Discard();
    // Embedded data of length bytes from offset of one block read from the source;
    // fs::CFilesystemCorrupt when they pass the block.
    void SetEmbeddedDataFromStream(IBlockSource& source, std::uint64_t block, std::uint32_t offset,
                                   std::uint64_t length);

    // Completion steps for descriptor areas.
    static void CompleteShortAds(CLayoutRegion* region, std::uint64_t block, std::uint64_t length, void* writer,
                                 std::uint32_t offset);
    static void CompleteLongAds(CLayoutRegion* region, std::uint64_t block, std::uint64_t length, void* writer,
                                std::uint32_t offset);
    // Their work on a descriptor area of length bytes: partition indexes (short descriptors:
    // all of the partition given) become logical blocks and references.
    static void ResolveShortAds(const UdfVolumeWriter& writer, std::int32_t partition, std::uint8_t* area,
                                std::uint64_t length);
    static void ResolveLongAds(const UdfVolumeWriter& writer, std::uint8_t* area, std::uint64_t length);
    // The same for the descriptors inside a file entry (or extended one) of used bytes that
    // stood in partition; an entry whose lengths reach past used is left as it is.
    static void ResolveEntryAds(const UdfVolumeWriter& writer, std::int32_t partition, std::uint8_t* entry,
                                std::uint32_t used);

protected:
    std::uint32_t get32(std::uint32_t at) const;
    std::uint64_t get64(std::uint32_t at) const;
    void put16(std::uint32_t at, std::uint16_t v);
    void put32(std::uint32_t at, std::uint32_t v);
    void put64(std::uint32_t at, std::uint64_t v);
    bool holdsEntry() const;
    CLayoutRegion* entryRegion() const;

    UdfVolumeWriter* writer_;
    EntryLayout layout_;
    std::int32_t partition_ = -1;
    std::uint64_t location_ = 0;
    std::uint64_t blockSize_ = 0;
    std::uint8_t* entry_ = nullptr;
    bool keep_ = false;
    bool registered_ = false;
    std::vector<std::uint8_t> ownedEntry_;
    // Offset in the entry of the first descriptor byte not yet handed to a completion step.
    std::uint32_t descriptorMark_ = 0;

private:
    std::size_t descriptorSize() const;
    void startAed();
    std::uint64_t readAtPosition(std::uint8_t* out, std::uint64_t length);
    template <class Run>
    std::uint64_t walkRuns(std::uint64_t n, Run&& run);
    void writeAtPosition(const std::uint8_t* data, std::uint64_t length);
    void freeFromEnd(std::uint64_t blocks);
    IBlockBuffer* storeOf(std::int32_t partition) const;
    // The cursor after descriptors were added behind the node's back: the window's new
    // L_AD, and off a descriptor that moved into a new continuation block.
    void settleCursor();
    // The cursor by d bytes from where it stands; forward it rests at the end of the last
    // extent when the data ends, backward it passes continuation descriptors.
    void walkForward(std::uint64_t d);
    void walkBackward(std::uint64_t d);
    // The cursor onto target, walked from the start or from where it stands, whichever is
    // nearer; the position is target.
    void placeCursor(std::uint64_t target);

    std::uint64_t position_ = 0;
    // On the descriptor that holds the position (at the end: the last one, offset equal to
    // its length), offset_ bytes into its extent.
    CAllocationCursor cursor_{this};
    std::uint64_t offset_ = 0;
    std::vector<std::uint8_t> pending_;
    std::int64_t pendingPosition_ = -1;
    std::uint64_t pendingLength_ = 0;

    std::vector<std::uint8_t*> aedBlocks_;
    std::vector<std::pair<std::int32_t, std::uint64_t>> aedLocations_;
    // Per continuation block: the end of the bytes already handed to a completion step.
    std::vector<std::uint32_t> aedMarks_;
};

} // namespace fs::udf
