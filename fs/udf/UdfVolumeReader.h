#pragma once
// A UDF volume opened for reading (ECMA-167 parts 3 and 4, OSTA UDF 1.02 to 2.60): what the
// open finds (identification, anchors, partitions, root directory), and the settings part of
// the writer object, which begins with it.
#include "fs/IBlockSource.h"
#include "fs/udf/CLayout.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace fs::dg {
class CInterface;
}

namespace fs::udf {

class CEnumExtentsVector;
class CLongTask;
class CNodeIterator;
class CPartitionSourceSet;
struct SProgress;

// The partition header descriptor (ECMA-167 4/14.3) of a "+NSR03" partition with an
// unallocated space bitmap.
struct PartitionHeaderCopy {
    std::int32_t partition;
    std::array<std::uint8_t, 128> header;
};

// Where a partition's unallocated space bitmap lies.
struct SpaceBitmapRef {
    CPartitionSourceSet* sources;
    std::int32_t partition;
    std::uint64_t location;  // block inside the partition
    std::uint64_t length;    // bytes
    std::uint32_t kind;      // 1: unallocated space bitmap
};

// The free runs of the bitmap in ascending order, owned by the caller. fs::CUnsupported for a
// reference of another kind, fs::CFilesystemCorrupt for a bitmap that fails its tag.
CEnumExtentsVector* EnumerateFreeSpace(const SpaceBitmapRef& reference);
// The first position from start whose bit (least significant first) has the value; bits when
// there is none.
std::uint64_t FindBit(int value, const std::uint8_t* bitmap, std::uint64_t bits, std::uint64_t start);

struct UdfVolumeReader {
    UdfVolumeReader();
    ~UdfVolumeReader();
    UdfVolumeReader(const UdfVolumeReader&) = delete;
    UdfVolumeReader& operator=(const UdfVolumeReader&) = delete;

    // Opens the volume of the session [firstBlock, firstBlock + blockCount) of source, which
    // must outlive the reader (blockCount kNoBlock: unknown). progress may point to a host
    // delegate, which sees percentages and may stop the open (fs::CUserAborted). Any failure
    // resets the reader and passes on: fs::CFilesystemNotFound without UDF, fs::CFilesystemCorrupt
    // for broken structures.
    void OpenUdfVolume(IBlockSource* source, std::uint64_t firstBlock, std::uint64_t blockCount,
                       dg::CInterface* const* progress);
    // Gives back everything the open built; the texts stay.
    void Close();

    std::int32_t GetMainPartitionIndex() const { return mainPartition; }
    std::int32_t GetMajorRevision() const { return majorRevision; }
    std::wstring GetImplementationIdentifier() const { return implementationIdentifier; }
    std::wstring GetPartitionKind() const { return partitionKind; }
    std::wstring GetLogicalVolumeIdentifier() const { return label; }
    std::uint64_t GetAnchor256Location() const { return anchorAt256; }
    std::uint64_t GetEndAnchorLocation() const { return anchorAtEnd; }
    const std::uint8_t* GetPvdImplementationUse() const { return implementationUse.empty() ? nullptr : implementationUse.data(); }
    void GetRecordingTime(std::uint8_t out[12]) const;
    std::uint64_t GetBlockSize() const;
    // The bitmap of partition p (kNoBlock... all bits set: 0); null when it has none.
    SpaceBitmapRef* GetSpaceBitmapRef(std::int32_t p);
    CNodeIterator* GetRoot() const { return root.get(); }
    CLayout* GetLayout() const { return layout.get(); }
    CPartitionSourceSet* GetPartitionSources() const { return partitionSources.get(); }
    // A new iterator from the root, owned by the caller; null when the path names nothing.
    CNodeIterator* FindPath(const std::wstring& path);

    // Partition map handlers; each throws on failure.
    using Descriptors = std::vector<const std::uint8_t*>;
    void HandleType1Map(const std::uint8_t* map, std::int32_t p, const Descriptors& partitions,
                        const std::uint8_t* lvd);
    void HandleSparableMap(const std::uint8_t* map, std::int32_t p, const Descriptors& partitions,
                           const std::uint8_t* lvd);
    void HandleMetadataMap(const std::uint8_t* map, std::int32_t p, const Descriptors& partitions,
                           const std::uint8_t* lvd);
    void HandleVirtualMap(const std::uint8_t* map, std::int32_t p, const Descriptors& partitions,
                          const std::uint8_t* lvd, std::uint64_t first, std::uint64_t count, SProgress& task);
    bool ReadSparingTable(std::uint64_t location, std::uint64_t size, std::vector<std::uint8_t>& table);
    bool TryReadVat(std::uint64_t block, std::vector<std::uint8_t>& vat, std::uint64_t& size);
    void RecordPartitionHeader(std::int32_t p, const std::uint8_t* contentsIdentifier, const std::uint8_t* contentsUse);

    std::wstring description = L"UNKNOWN FILESYSTEM";
    std::wstring partitionKind = L"UNKNOWN PARTITION";
    std::wstring label;  // the logical volume identifier of the file set
    std::wstring implementationIdentifier;
    std::wstring applicationIdentifier;
    std::wstring implementationUseText;
    std::wstring osClass;
    std::uint64_t anchorAt256 = kNoBlock;
    std::uint64_t anchorAtEnd = kNoBlock;
    std::uint64_t mainSequenceLocation = kNoBlock;
    std::int32_t mainPartition = -1;
    std::int32_t minorRevision = 0;
    std::int32_t majorRevision = 0;
    std::uint16_t implementationValue1 = 0;
    std::uint16_t implementationValue2 = 0;
    bool hasRecordingTime = false;
    std::uint8_t recordingTime[12] = {};
    std::vector<std::uint8_t> implementationUse;

    std::unique_ptr<PartitionHeaderCopy> partitionHeader;
    std::unique_ptr<CNodeIterator> root;
    std::vector<std::uint8_t> blockBuffer;
    IBlockSource* source = nullptr;
    std::uint64_t firstBlock = 0;
    std::uint64_t blockCount = kNoBlock;
    std::unique_ptr<CLayout> layout;
    std::unique_ptr<CPartitionSourceSet> partitionSources;
    std::unique_ptr<CLayout::CSource> mainSource;
    std::map<std::int32_t, std::unique_ptr<SpaceBitmapRef>> spaceBitmaps;

private:
    void open(IBlockSource* source, std::uint64_t first, std::uint64_t count, SProgress& top);
    void resetAfterFailure();
};

} // namespace fs::udf
