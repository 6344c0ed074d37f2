/*
 * Opens a UDF volume by reading its main volume descriptor sequence and turning the partition maps
 * of the logical volume descriptor into partitions of a CLayout. OpenUdfVolume wraps open, which
 * handles physical and sparable maps in a first pass, because virtual and metadata maps are read
 * through the main partition that this pass establishes. After the maps come the file set
 * descriptor and, through it, the root directory. The map handlers share layout, mainPartition,
 * partitionKind and partitionHeader, so they depend on that order. A failure travels as an
 * exception to OpenUdfVolume, which resets the reader and rethrows.
 */
#include "fs/udf/UdfVolumeReader.h"

#include "fs/CException.h"
#include "fs/CFilesystemCorrupt.h"
#include "fs/CFilesystemNotFound.h"
#include "fs/CUserAborted.h"
#include "fs/Delegate.h"
#include "fs/udf/BlockLoaders.h"
#include "fs/udf/CEnumExtentsVector.h"
#include "fs/udf/CLongTask.h"
#include "fs/udf/CNodeIterator.h"
#include "fs/udf/CPartitionSourceSet.h"
#include "fs/udf/CompressedUnicode.h"
#include "fs/udf/DescriptorTag.h"
#include "fs/udf/IMetadataFile.h"
#include "fs/udf/ReaderFileNodes.h"
#include "fs/udf/VolumeStructure.h"
#include "tavu/ByteReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace fs::udf {

namespace {

// ECMA-167 3/10.6 Logical Volume Descriptor.
constexpr std::size_t kLvdDomainSuffix = 240;   // UDF revision, BCD minor then major
constexpr std::size_t kLvdBlockSize = 212;
constexpr std::size_t kLvdContentsUse = 248;    // long_ad of the file set descriptor
constexpr std::size_t kLvdMapTableLength = 264;
constexpr std::size_t kLvdMapCount = 268;
constexpr std::size_t kLvdImplementation = 273;
constexpr std::size_t kLvdOsClass = 296;
constexpr std::size_t kLvdImplementationValue1 = 298;
constexpr std::size_t kLvdImplementationValue2 = 300;
constexpr std::size_t kLvdMaps = 440;
// ECMA-167 3/10.1 Primary Volume Descriptor.
constexpr std::size_t kPvdApplication = 345;
constexpr std::size_t kPvdRecordingTime = 376;
constexpr std::size_t kPvdImplementationUse = 420;
// ECMA-167 3/10.5 Partition Descriptor.
constexpr std::size_t kPdNumber = 22;
constexpr std::size_t kPdContents = 25;
constexpr std::size_t kPdContentsUse = 56;
constexpr std::size_t kPdStart = 188;
constexpr std::size_t kPdLength = 192;
// ECMA-167 4/14.1 File Set Descriptor.
constexpr std::size_t kFsdLogicalVolumeIdentifier = 112;
constexpr std::size_t kFsdRootIcb = 400;
constexpr std::uint16_t kFsdTag = 256;

constexpr std::size_t kDescriptorBytes = 512;
// A regid has one flag byte before these 23 and 8 suffix bytes after them. The identifier offsets
// above already step over the flag byte, which is why they are odd numbers such as 273 and 345.
constexpr std::size_t kIdentifierBytes = 23;
// The top two bits of an extent length hold the extent's type, so they are masked off before the
// value counts as bytes: 0x40001000 gives 0x1000, that is 4096 bytes.
constexpr std::uint32_t kExtentLengthMask = 0x3FFFFFFFu;
constexpr std::uint64_t kVatSearchBlocks = 256;
// UDF 2.2.12: the reallocation table length is 16 bits.
constexpr std::uint64_t kLongestSparingTable = 56 + 8 * 0xFFFFull;

// Indexed by the descriptor's OS class byte, so the order of the entries is part of the format: 4
// gives UNIX. The lookup in open checks the index, and a byte of 10 or more becomes "Unknown".
const wchar_t* const kOsClasses[] = {L"Undefined",  L"DOS",        L"OS/2",   L"Macintosh OS", L"UNIX",
                                     L"Windows 9x", L"Windows NT", L"OS/400", L"BeOS",         L"Windows CE"};

std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
// Each byte is widened to 32 unsigned bits before its shift; a plain p[3] << 24 would be done in
// int and run into the sign bit for bytes from 0x80 up.
std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
void setLe16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
void setLe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

// The identifier bytes of a regid (ECMA-167 1/7.4) up to the first zero.
std::wstring identifierText(const std::uint8_t* bytes)
{
    std::wstring text;
    for (std::size_t i = 0; i < kIdentifierBytes && bytes[i]; ++i)
        text += wchar_t(bytes[i]);
    return text;
}

// A text of 23 characters such as "*UDF Sparable Partition" fills the field and leaves no room for
// a zero, so the comparison stops at 23 bytes instead of looking for a terminator. A shorter text
// must be followed by a zero: "+NSR03" does not match a field that holds "+NSR031".
bool identifierEquals(const std::uint8_t* bytes, const char* text)
{
    const std::size_t n = std::strlen(text);
    return std::strncmp(reinterpret_cast<const char*>(bytes), text, kIdentifierBytes) == 0 ||
           (n < kIdentifierBytes && std::memcmp(bytes, text, n) == 0 && bytes[n] == 0);
}

// The step of a progress scope: the delegate hears of every whole percent reached.
void step(SProgress& task, double delta)
{
    // Only a change of the whole part is reported. From 9.8 a delta of 0.5 gives 10.3 and one call
    // with 10; a further 0.5 gives 10.8 and no call. A jump from 3.2 to 5.7 makes a single call
    // with 5. Negative deltas count as 0 and the sum stops at 100.
    const double before = task.progress;
    task.progress = std::min(100.0, task.progress + std::max(0.0, delta));
    if (task.callback && int(task.progress) > int(before) && !task.callback->Invoke(int(task.progress))) {
        task.aborted = true;
        throw CUserAborted();
    }
}

// The first descriptor with the number wins when several carry it. The result points into the
// caller's descriptor sequence and is valid only as long as that buffer. Reading at kPdNumber
// relies on open having listed only descriptors with 512 bytes present.
const std::uint8_t* findDescriptor(const UdfVolumeReader::Descriptors& partitions, std::uint16_t number)
{
    for (const std::uint8_t* d : partitions)
        if (le16(d + kPdNumber) == number)
            return d;
    return nullptr;
}

// The metadata file handed to the layout, which reads its descriptors once.
class CMetadataFileNode final : public IMetadataFile {
public:
    explicit CMetadataFileNode(std::unique_ptr<CFileNode> node) : node_(std::move(node)) {}
    CEnumExtents* GetAllocationDescriptors(CPartitionSourceSet& sources) override
    {
        return node_->EnumAllocationDescriptors(&sources);
    }
    void Release() override { delete this; }

private:
    // The private destructor leaves Release as the way to destroy the object, so it has to be made
    // with new and can't be held by a plain unique_ptr or on the stack.
    ~CMetadataFileNode() = default;
    std::unique_ptr<CFileNode> node_;
};

} // namespace

UdfVolumeReader::UdfVolumeReader() = default;

UdfVolumeReader::~UdfVolumeReader() { Close(); }

void UdfVolumeReader::Close()
{
    // Objects that hold raw pointers go before what they point to: the bitmap references and the
    // root were given partitionSources, and both partitionSources and mainSource were given
    // layout. Keep this order when members are added.
    spaceBitmaps.clear();
    implementationUse.clear();
    root.reset();
    partitionSources.reset();
    mainSource.reset();
    layout.reset();
    blockBuffer.clear();
    blockBuffer.shrink_to_fit();
    partitionHeader.reset();
    source = nullptr;
}

void UdfVolumeReader::resetAfterFailure()
{
    description = L"UNKNOWN FILESYSTEM";
    partitionKind = L"UNKNOWN PARTITION";
    root.reset();
    partitionSources.reset();
    mainSource.reset();
    layout.reset();
    blockBuffer.clear();
    blockBuffer.shrink_to_fit();
}

void UdfVolumeReader::GetRecordingTime(std::uint8_t out[12]) const { std::memcpy(out, recordingTime, 12); }

std::uint64_t UdfVolumeReader::GetBlockSize() const
{
    // Index -1 asks the set for the medium itself rather than for a partition. Before an open, and
    // after Close, there is no set and the size is 0.
    IBlockSource* medium = partitionSources ? partitionSources->GetSource(-1) : nullptr;
    return medium ? medium->GetBlockSize() : 0;
}

SpaceBitmapRef* UdfVolumeReader::GetSpaceBitmapRef(std::int32_t p)
{
    if (p == -1)
        p = 0;
    // The subscript adds an empty entry for an index not seen before, so an unknown partition
    // yields null rather than an exception, and the method can't be const. The pointer stays owned
    // by the map.
    return spaceBitmaps[p].get();
}

CNodeIterator* UdfVolumeReader::FindPath(const std::wstring& path) { return root ? root->FindPath(path) : nullptr; }

void UdfVolumeReader::OpenUdfVolume(IBlockSource* medium, std::uint64_t first, std::uint64_t count,
                                    dg::CInterface* const* progress)
{
    description = L"UNKNOWN FILESYSTEM";
    partitionKind = L"UNKNOWN PARTITION";
    std::unique_ptr<dg::CInterface> delegate;
    if (progress && *progress) {
        // The reader works on its own clone of the host's delegate, and top.callback only borrows
        // it, so the clone has to live until open has returned. The answers to the calls with 0
        // and 100 are ignored; stopping is possible only through step.
        delegate = (*progress)->Clone();
        delegate->Invoke(0);
    }
    SProgress top;
    top.callback = delegate.get();
    try {
        open(medium, first, count, top);
    } catch (...) {
        // This runs for exceptions of every type, a user's abort included, and the rethrow keeps
        // the original type for the caller.
        resetAfterFailure();
        throw;
    }
    if (delegate)
        delegate->Invoke(100);
}

void UdfVolumeReader::open(IBlockSource* medium, std::uint64_t first, std::uint64_t count, SProgress& top)
{
    const std::uint64_t blockSize = medium->GetBlockSize();
    // The layout spans the whole medium, while first and count describe only the session being
    // opened. They are used to find the descriptors and the virtual allocation table.
    layout = std::make_unique<CLayout>(blockSize, medium->GetFirstBlock(), medium->GetBlockCount());
    blockBuffer.assign(std::size_t(blockSize), 0);
    source = medium;
    firstBlock = first;
    blockCount = count;
    // The handlers take -1 to mean that no main partition has been chosen yet, so a value left
    // from an earlier open would keep the new volume's first partition from becoming the main one.
    mainPartition = -1;
    root.reset();
    partitionHeader.reset();

    std::vector<std::uint8_t> anchor;
    // lvd, pvd, the partition list and the map pointers below all point into this buffer, so it
    // must stay alive and unchanged until open is done.
    const std::vector<std::uint8_t> sequence =
        ReadMainVolumeDescriptorSequence(*medium, first, count, anchor, mainSequenceLocation);
    if (sequence.empty())
        throw CFilesystemNotFound();
    step(top, 1);
    FindAnchors(*medium, first, count, anchorAt256, anchorAtEnd);

    // Only the first logical and primary volume descriptors count; partition descriptors in
    // sequence order, their tags unchecked.
    const std::uint8_t* const end = sequence.data() + sequence.size();
    const std::uint8_t* lvd = nullptr;
    const std::uint8_t* pvd = nullptr;
    Descriptors partitions;
    for (const std::uint8_t* d = sequence.data(); d && end - d >= kTagSize; d = GetNextDescriptor(d, end, blockSize)) {
        const std::uint16_t id = GetTagIdentifier(d, std::int32_t(end - d));
        if (id == 0 || id > tag_id::LogicalVolumeIntegrity || id == tag_id::Terminating)
            break;
        // The fixed offsets read later, up to byte 484 of the primary descriptor, are covered by
        // these 512 bytes. A descriptor cut off by the end of the sequence is passed over, as if
        // it were not there.
        const bool whole = std::size_t(end - d) >= kDescriptorBytes;
        if (id == tag_id::Partition && whole)
            partitions.push_back(d);
        else if (id == tag_id::LogicalVolume && !lvd && whole)
            lvd = d;
        else if (id == tag_id::PrimaryVolume && !pvd && whole)
            pvd = d;
    }
    if (!lvd)
        throw CFilesystemCorrupt();
    // The map table must lie inside the descriptor's block as read, not only inside the
    // block size the descriptor claims.
    const std::uint64_t lvdLength = kLvdMaps + std::uint64_t(le32(lvd + kLvdMapTableLength));
    const std::uint32_t logicalBlockSize = le32(lvd + kLvdBlockSize);
    if (lvdLength > logicalBlockSize || logicalBlockSize < kDescriptorBytes ||
        lvdLength > std::min<std::uint64_t>(std::uint64_t(end - lvd), blockSize) ||
        !CheckDescriptorTag(lvd, std::int32_t(lvdLength)))
        throw CFilesystemCorrupt();
    // Every partition and every loader reads logical blocks as whole medium blocks: a volume
    // of another block size is not one this medium can hold, and reading it as one would
    // write past the buffers sized by the medium.
    if (logicalBlockSize != blockSize)
        throw CFilesystemNotFound();

    implementationIdentifier = identifierText(lvd + kLvdImplementation);
    if (identifierEquals(lvd + kLvdImplementation, "*VORTANIX")) {
        implementationValue1 = le16(lvd + kLvdImplementationValue1);
        implementationValue2 = le16(lvd + kLvdImplementationValue2);
    }
    if (pvd) {
        if (!CheckDescriptorTag(pvd, kDescriptorBytes) || GetTagIdentifier(pvd, 2) != tag_id::PrimaryVolume)
            throw CFilesystemCorrupt();
        applicationIdentifier = identifierText(pvd + kPvdApplication);
        implementationUse.assign(pvd + kPvdImplementationUse, pvd + kPvdImplementationUse + 64);
        std::memcpy(recordingTime, pvd + kPvdRecordingTime, 12);
        hasRecordingTime = true;
    }
    const std::uint8_t os = lvd[kLvdOsClass];
    osClass = os < std::size(kOsClasses) ? kOsClasses[os] : L"Unknown";
    majorRevision = lvd[kLvdDomainSuffix + 1];
    // The minor revision is binary-coded decimal: byte 0x50 gives 5 * 10 + 0 = 50, which with a
    // major byte of 1 is shown as "UDF 1.50". The major byte is taken as it is.
    minorRevision = (lvd[kLvdDomainSuffix] >> 4) * 10 + (lvd[kLvdDomainSuffix] & 0x0F);
    step(top, 1);

    // The maps, walked inside the table only; lengths other than those of type 1 and type 2
    // maps are corrupt (a length of 0 would repeat one map for ever).
    struct Map {
        const std::uint8_t* bytes;
        // The map's position in the table is the partition reference number that addresses on the
        // volume use. Maps put off to the second pass must keep it, so it is stored here instead
        // of being counted again.
        std::int32_t index;
    };
    std::vector<Map> maps;
    const std::uint32_t mapCount = le32(lvd + kLvdMapCount);
    {
        CLongTask pass(top, 20);
        // The division is in whole numbers, so the shares never add up to more than 100: three
        // maps get 33 each, and with more than 100 maps each share is 0.
        const double share = mapCount ? double(100u / mapCount) : 0.0;
        std::uint64_t at = kLvdMaps;
        for (std::uint32_t i = 0; i < mapCount && at < lvdLength; ++i) {
            step(pass, share);
            const std::uint8_t* map = lvd + at;
            // The test for two remaining bytes comes first because map[1], the map's length, is
            // read right after it. The last test keeps a map of 64 bytes from reaching past the
            // table's end.
            if (lvdLength - at < 2 || (map[1] != 6 && map[1] != 64) || lvdLength - at < map[1])
                throw CFilesystemCorrupt();
            at += map[1];
            if (map[0] == 1)
                HandleType1Map(map, std::int32_t(i), partitions, lvd);
            else if (map[0] == 2 && identifierEquals(map + 5, "*UDF Sparable Partition"))
                HandleSparableMap(map, std::int32_t(i), partitions, lvd);
            else
                maps.push_back({map, std::int32_t(i)});
        }
    }
    // Only type 1 and sparable maps can set the main partition. Without one there is nothing
    // through which a virtual or metadata map could be read, nor a base for their blocks.
    if (mainPartition == -1)
        throw CFilesystemCorrupt();
    mainSource = std::make_unique<CLayout::CSource>(medium, mainPartition, 0, layout.get());
    // This set serves the second pass, in which the metadata file and the virtual allocation table
    // are read out of the main partition. Once the remaining partitions are in the layout, a new
    // set replaces it for the root and the bitmap reference.
    partitionSources = std::make_unique<CPartitionSourceSet>(medium, layout.get(), mainPartition);
    {
        CLongTask pass(top, 70);
        for (const Map& m : maps) {
            if (m.bytes[0] != 2)
                continue;
            if (identifierEquals(m.bytes + 5, "*UDF Virtual Partition"))
                HandleVirtualMap(m.bytes, m.index, partitions, lvd, first, count, pass);
            else if (identifierEquals(m.bytes + 5, "*UDF Metadata Partition"))
                HandleMetadataMap(m.bytes, m.index, partitions, lvd);
        }
    }
    partitionSources = std::make_unique<CPartitionSourceSet>(medium, layout.get(), mainPartition);

    if (partitionHeader) {
        const std::uint8_t* h = partitionHeader->header.data();
        // This waits until the final partitionSources exists, because the reference keeps a raw
        // pointer to it. In the header, bytes 8 to 11 hold the bitmap's length with the type bits
        // on top, and bytes 12 to 15 its block inside the partition.
        spaceBitmaps[partitionHeader->partition] = std::make_unique<SpaceBitmapRef>(
            SpaceBitmapRef{partitionSources.get(), partitionHeader->partition, le32(h + 12), le32(h + 8) & kExtentLengthMask, 1});
    }

    // One block of the file set descriptor, whatever length its descriptor claims.
    std::uint8_t fsdAd[16];
    // The address is changed in a copy, so the descriptor itself stays as read. Overwriting the
    // length field also replaces the type bits that share it.
    std::memcpy(fsdAd, lvd + kLvdContentsUse, 16);
    setLe32(fsdAd, logicalBlockSize);
    std::optional<BlockData> fsd = LoadLongAdExtent(*medium, *layout, fsdAd);
    if (!fsd || fsd->size() < kDescriptorBytes || !CheckDescriptorTag(fsd->data(), kDescriptorBytes) ||
        GetTagIdentifier(fsd->data(), 2) != kFsdTag)
        throw CFilesystemCorrupt();
    label = DecodeDString(fsd->data() + kFsdLogicalVolumeIdentifier, 128);
    // The root's ICB is a long_ad: length at byte 0, block at byte 4 and partition reference at
    // byte 8. The reference selects among the maps by their position in the table.
    const std::uint8_t* icb = fsd->data() + kFsdRootIcb;
    root = std::make_unique<CNodeIterator>(nullptr, partitionSources.get(), le16(icb + 8), le32(icb + 4),
                                           le32(icb) & kExtentLengthMask);
    root->Load();

    wchar_t text[256];
    std::swprintf(text, 255, L"UDF %d.%02d %ls", majorRevision, minorRevision, partitionKind.c_str());
    description = text;
}

void UdfVolumeReader::RecordPartitionHeader(std::int32_t p, const std::uint8_t* contentsIdentifier,
                                            const std::uint8_t* contentsUse)
{
    // An entry without a reference is made first, so that a partition with no bitmap is still
    // listed. open fills in a reference only for the header that is kept at the end; a later
    // partition that has a bitmap replaces the copy of an earlier one.
    spaceBitmaps.try_emplace(p);
    // The bitmap's extent length tells whether there is one: its position may well be 0.
    if (identifierEquals(contentsIdentifier, "+NSR03") && (le32(contentsUse + 8) & kExtentLengthMask) != 0) {
        partitionHeader = std::make_unique<PartitionHeaderCopy>();
        partitionHeader->partition = p;
        std::memcpy(partitionHeader->header.data(), contentsUse, 128);
    }
}

void UdfVolumeReader::HandleType1Map(const std::uint8_t* map, std::int32_t p, const Descriptors& partitions,
                                     const std::uint8_t* lvd)
{
    const std::uint8_t* d = findDescriptor(partitions, le16(map + 4));
    if (!d)
        throw CFilesystemCorrupt();
    layout->AddPhysicalPartition(p, le32(d + kPdStart), le32(d + kPdLength), le32(lvd + kLvdBlockSize), -1);
    // The kind is built up across the handlers. A physical map names it only while it is unknown;
    // later virtual or metadata maps then refine "PHYSICAL PARTITION" or "SPARABLE PARTITION" into
    // their own names. Combinations without a name fall back to "UNKNOWN PARTITION".
    if (partitionKind == L"UNKNOWN PARTITION")
        partitionKind = L"PHYSICAL PARTITION";
    if (mainPartition == -1)
        mainPartition = p;
    RecordPartitionHeader(p, d + kPdContents, d + kPdContentsUse);
}

void UdfVolumeReader::HandleSparableMap(const std::uint8_t* map, std::int32_t p, const Descriptors& partitions,
                                        const std::uint8_t* lvd)
{
    // Byte 42 counts the copies of the sparing table, and a map with none is refused. The copy
    // that is read is the one whose location stands at byte 48, with the size from byte 44.
    if (std::min<int>(map[42], 4) == 0)
        throw CFilesystemCorrupt();
    std::vector<std::uint8_t> table;
    if (!ReadSparingTable(le32(map + 48), le32(map + 44), table))
        throw CFilesystemCorrupt();
    const std::uint8_t* d = findDescriptor(partitions, le16(map + 38));
    if (!d)
        throw CFilesystemCorrupt();
    layout->AddSparablePartition(p, le32(d + kPdStart), le32(d + kPdLength), le32(lvd + kLvdBlockSize), -1,
                                 le16(map + 40), std::move(table));
    partitionKind = partitionKind == L"UNKNOWN PARTITION" ? L"SPARABLE PARTITION" : L"UNKNOWN PARTITION";
    RecordPartitionHeader(p, d + kPdContents, d + kPdContentsUse);
    if (mainPartition == -1)
        mainPartition = p;
}

bool UdfVolumeReader::ReadSparingTable(std::uint64_t location, std::uint64_t size, std::vector<std::uint8_t>& table)
{
    try {
        // The size comes from the volume, so it is capped at the largest table a 16-bit entry
        // count can describe, 56 + 8 * 65535 = 524336 bytes. This bounds the allocation whatever
        // the map claims.
        table = LoadBlocks(*source, location, std::min(size, kLongestSparingTable));
    } catch (const CException&) {
        table.clear();
        return false;
    }
    // Tables shorter than the 56-byte header count as having no entries, which keeps the read at
    // byte 48 inside the buffer; the test below then refuses them. Three entries make a length of
    // 56 + 24 = 80, and the tag is checked over exactly these bytes.
    const std::uint64_t entries = table.size() >= 56 ? le16(table.data() + 48) : 0;
    // The entries the table claims must be among the bytes read.
    const std::uint64_t length = 56 + 8 * entries;
    if (table.size() < 56 || length > table.size() || !CheckDescriptorTag(table.data(), std::int32_t(length)) ||
        GetTagIdentifier(table.data(), 2) != 0 || !identifierEquals(table.data() + 17, "*UDF Sparing Table")) {
        table.clear();
        return false;
    }
    return true;
}

void UdfVolumeReader::HandleMetadataMap(const std::uint8_t* map, std::int32_t p, const Descriptors& partitions,
                                        const std::uint8_t* lvd)
{
    const std::uint8_t* d = findDescriptor(partitions, le16(map + 38));
    if (!d)
        throw CFilesystemCorrupt();
    // The metadata file's entry is one block of the main partition, at the block number in byte 40
    // of the map. It is opened before the partition is added, because the layout needs the file's
    // extents to place the partition's blocks.
    std::unique_ptr<CFileNode> node = OpenFileNode(*partitionSources, mainPartition, le32(map + 40), 1);
    if (!node)
        throw CException();
    layout->AddMetadataPartition(p, le32(d + kPdStart), le32(d + kPdLength), le32(lvd + kLvdBlockSize), mainPartition,
                                 new CMetadataFileNode(std::move(node)), *partitionSources);
    if (partitionKind == L"PHYSICAL PARTITION")
        partitionKind = L"METADATA PARTITION";
    else if (partitionKind == L"SPARABLE PARTITION")
        partitionKind = L"METADATA+SPARABLE PARTITION";
    else
        partitionKind = L"UNKNOWN PARTITION";
    RecordPartitionHeader(p, d + kPdContents, d + kPdContentsUse);
}

void UdfVolumeReader::HandleVirtualMap(const std::uint8_t* map, std::int32_t p, const Descriptors& partitions,
                                       const std::uint8_t* lvd, std::uint64_t first, std::uint64_t count,
                                       SProgress& task)
{
    // The search starts from the session's last block, which can't be worked out when the block
    // count is unknown.
    if (count == kNoBlock)
        throw CFilesystemCorrupt();
    const std::uint8_t* d = findDescriptor(partitions, le16(map + 38));
    // Here a missing partition descriptor only skips the map, while the other handlers throw.
    // Addresses that refer to this partition then have no partition in the layout.
    if (!d)
        return;
    std::vector<std::uint8_t> vat;
    std::uint64_t size = 0;
    // The cheap places first: the session's last block, then the main partition's last 256
    // blocks, and only then the whole session backwards.
    bool found = count > 0 && TryReadVat(first + count - 1, vat, size);
    if (!found) {
        const std::uint64_t end = layout->GetPartitionStart(mainPartition) + layout->GetPartitionLength(mainPartition);
        // The lower bound is held at 0, because end - 256 would wrap for a partition that ends
        // before block 256. With an end of 10000 the probes run upwards from 9744 to 9999.
        for (std::uint64_t b = end < kVatSearchBlocks ? 0 : end - kVatSearchBlocks; b < end && !found; ++b)
            found = TryReadVat(b, vat, size);
    }
    for (std::uint64_t i = 0; !found && count > 1 && i < count - 1; ++i) {
        // Only this last search is long enough to report progress, and each probe counts for an
        // equal part of 100. The step also gives the host its chance to stop a slow search.
        step(task, 100.0 / double(count - 1));
        found = TryReadVat(first + count - 1 - i, vat, size);
    }
    if (!found)
        throw CFilesystemCorrupt();
    if (partitionKind == L"PHYSICAL PARTITION")
        partitionKind = L"VIRTUAL PARTITION";
    else if (partitionKind == L"SPARABLE PARTITION")
        partitionKind = L"VIRTUAL+SPARABLE PARTITION";
    else
        partitionKind = L"UNKNOWN PARTITION";
    RecordPartitionHeader(p, d + kPdContents, d + kPdContentsUse);
    layout->AddVirtualPartition(p, le32(d + kPdStart), le32(d + kPdLength), le32(lvd + kLvdBlockSize), mainPartition,
                                std::move(vat), size);
}

// Probes one block as the file entry of a virtual allocation table. Read errors and broken
// structures mean "not here", so the search can go on to the next block, and vat and size are
// written only on success. It needs blockBuffer, layout, mainPartition and mainSource to be set
// up.
bool UdfVolumeReader::TryReadVat(std::uint64_t block, std::vector<std::uint8_t>& vat, std::uint64_t& size)
{
    const std::uint64_t blockSize = blockBuffer.size();
    try {
        source->ReadBlocks(block, blockBuffer.data(), 1);
    } catch (const CException&) {
        return false;
    }
    const bool fe = FileEntryAccessor(blockBuffer.data()).IsValid(blockSize);
    if (!fe && !ExtendedFileEntryAccessor(blockBuffer.data()).IsValid(blockSize))
        return false;
    // Byte 27 is the file type in the entry's ICB tag. Type 248 marks a table whose contents are
    // handed on unchanged. Type 0 is shared with other files, so such a file counts only if its
    // trailer carries the table's identifier.
    const std::uint8_t fileType = blockBuffer[27];
    if (fileType != 248 && fileType != 0)
        return false;
    const std::uint64_t start = layout->GetPartitionStart(mainPartition);
    // The entry's block number is relative to the partition. A block before the partition's start
    // can't belong to it, and the subtraction below would wrap.
    if (block < start)
        return false;
    try {
        std::unique_ptr<CFileNode> node =
            CreateFileNode(BlockData(blockBuffer), mainPartition, block - start, mainSource->GetBlockSize());
        const std::uint64_t length = node->GetInformationLength();
        std::vector<std::uint8_t> data = node->ReadData(*partitionSources);
        if (fileType == 248) {
            size = length;
            vat = std::move(data);
            return true;
        }
        // UDF 1.50: the entries, then a 36-byte trailer; handed on in the 2.00 form.
        if (length < 36 || data.size() < length)
            return false;
        // A file of 44 bytes holds (44 - 36) / 4 = 2 entries, so the trailer starts at byte 8 and
        // its identifier at byte 9. The converted table has a header of 152 bytes followed by the
        // 8 bytes of entries, 160 in all.
        const std::uint64_t n = (length - 36) / 4;
        const std::uint8_t* trailer = data.data() + 4 * n;
        if (!identifierEquals(trailer + 1, "*UDF Virtual Alloc Tbl"))
            return false;
        std::vector<std::uint8_t> converted(std::size_t(152 + 4 * n), 0);
        setLe16(converted.data(), 152);
        // The last four bytes of the trailer give the location of the previous table, which has
        // its place at byte 132 of the newer header.
        setLe32(converted.data() + 132, le32(trailer + 32));
        for (std::size_t at : {144, 146, 148})
            setLe16(converted.data() + at, 0x0150);
        std::memcpy(converted.data() + 152, data.data(), std::size_t(4 * n));
        // The size handed on is that of the converted table, which is what the layout holds.
        size = converted.size();
        vat = std::move(converted);
        return true;
    } catch (const CException&) {
        return false;
    }
}

std::uint64_t FindBit(int value, const std::uint8_t* bitmap, std::uint64_t bits, std::uint64_t start)
{
    // A byte in which no bit has the wanted value is passed over whole, but only when i stands on
    // a byte boundary. Looking for 1 from position 0 in the bytes 00 04 jumps to 8, tests 8 and 9,
    // and returns 10. value has to be 0 or 1, as it is compared with a single bit.
    const std::uint8_t skip = value ? 0x00 : 0xFF;
    std::uint64_t i = start;
    while (i < bits) {
        if (i % 8 == 0 && bitmap[i / 8] == skip) {
            i += 8;
            continue;
        }
        if (((bitmap[i / 8] >> (i % 8)) & 1) == unsigned(value))
            return i;
        ++i;
    }
    // The jump by 8 may carry i past bits when the last byte is only partly used, so bits is
    // returned rather than i. A start at or past the end comes back unchanged.
    return start < bits ? bits : start;
}

} // namespace fs::udf
