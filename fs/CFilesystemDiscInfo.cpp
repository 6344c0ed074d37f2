/*
 * Analyzes a disc once and keeps the result for the getters to read. AnalyzeDiscFilesystems
 * creates the object and runs Analyze, which opens a buffered byte stream over the disc, tries ISO
 * 9660 and then UDF on it, and then settles blank discs, the disc-information file and the fixed
 * areas at the start. The steps share the region map, where a region added later cuts its blocks
 * out of earlier ones, so broad regions have to go in before narrow ones. Gaps are filled and
 * region indexes looked up last, because each insertion can shift the positions.
 */
#include "fs/CFilesystemDiscInfo.h"

#include "core/CEnumInterfaceCollHolder.h"
#include "core/ErrorBoundary.h"
#include "orbx/OrbxExports.h"
#include "orbx/ICDR.h"
#include "fs/CISOVolume.h"
#include "fs/CReadStream2BlockSource.h"
#include "fs/ElToritoCatalog.h"
#include "fs/FilesystemDetection.h"
#include "fs/CISOFilesystem.h"
#include "orbx/FilesystemExports.h"
#include "fs/udf/CLayout.h"
#include "fs/udf/UdfVolumeReader.h"
#include "fs/udf/VolumeStructure.h"
#include "orbx/IBlockReadStream.h"

#include "tavu/ByteReader.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

namespace orbx {

namespace {

constexpr std::uint64_t kBlockSize = 2048;
constexpr std::uint32_t kDataSectors = 8;     // 2048-byte user data of every sector
constexpr std::uint32_t kBufferBlocks = 256;
constexpr std::uint32_t kIsoFlags = 0x19;     // Level 1 and Joliet
constexpr std::uint64_t kSystemAreaBlocks = 16;

// ECMA-119 8.4 Primary Volume Descriptor and 8.2 Boot Record: the fields read here.
constexpr std::size_t kVolumeSpaceSize = 80, kDataPreparer = 446, kDataPreparerLength = 128, kApplication = 574,
                      kBootCatalogPointer = 71;

const char* const kIsoNames[] = {"ISO9660-Level 1", "ISO9660-Level 2", "Romeo"};
const char* const kUdfNames[] = {"UDF 1.02", "UDF 1.50", "UDF 2.00", "UDF 2.01", "UDF 2.50", "UDF 2.60"};

// A missing descriptor counts as 0 blocks, so it never wins when the larger of two sizes is taken.
// The field is recorded in both byte orders, the little-endian half first.
std::uint64_t volumeSpaceSize(const std::uint8_t* descriptor)
{
    return descriptor ? tavu::ByteReader(descriptor, kBlockSize).u32LEAt(kVolumeSpaceSize) : 0;
}

// Packs the last two decimal digits into one byte, tens in the high half: 50 becomes 0x50. The
// value must not be negative.
std::uint8_t bcd(std::int32_t value) { return std::uint8_t((value / 10 % 10) << 4 | value % 10); }

} // namespace

CFilesystemDiscInfo::CFilesystemDiscInfo(IManager* manager, IStatusDevice* status)
    : manager_(manager), status_(status)
{
    if (!status_)
        status_ = Ref<IStatusDevice>::adopt(ORBX_GetDefaultStatusDevice());
    // Without a manager filesystem_ stays null, and Analyze then returns before touching the disc.
    if (manager_)
        filesystem_ = Ref<IFilesystem>::adopt(ORBX_CreateIsoFilesystem(manager, kIsoFlags));
}

// Lets go of the file system before the status device it was used with. manager_ is the first
// member declared, so it is released after all the others.
CFilesystemDiscInfo::~CFilesystemDiscInfo()
{
    names_.clear();
    discInfoFile_.reset();
    filesystem_.reset();
    recognition_.clear();
    status_.reset();
}

void CFilesystemDiscInfo::DeletingDestructor(std::uint32_t flags)
{
    // Without the Free flag the object is only destroyed in place and its memory stays with the
    // caller.
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CFilesystemDiscInfo();
}

void CFilesystemDiscInfo::AddName(const char* name)
{
    // The first spelling stays. The check matters for blank discs, where the full lists are added
    // on top of names the analysis may already have found.
    for (const Ref<IString>& n : names_)
        if (_stricmp(n->GetA(), name) == 0)
            return;
    names_.push_back(Ref<IString>::adopt(manager_->CreateString(name, -1)));
}

// Keeps regions_ sorted by start and free of overlaps. With a volume at 0 of length 1000, adding
// one block at 256 leaves {0, 256}, {256, 1} and {257, 743}.
void CFilesystemDiscInfo::AddRegion(std::uint64_t start, std::uint64_t length, std::uint32_t kind)
{
    if (length == 0)
        return;
    const std::uint64_t end = start + length;
    std::vector<Region> kept;
    // At most one old region is split in two, and the new one comes on top, hence two more.
    kept.reserve(regions_.size() + 2);
    for (const Region& r : regions_) {
        const std::uint64_t rEnd = r.start + r.length;
        // Ends are exclusive, so regions that merely touch are kept whole.
        if (rEnd <= start || r.start >= end) {
            kept.push_back(r);
            continue;
        }
        if (r.start < start)
            kept.push_back({r.start, start - r.start, r.kind});
        if (rEnd > end)
            kept.push_back({end, rEnd - end, r.kind});
    }
    kept.push_back({start, length, kind});
    std::sort(kept.begin(), kept.end(), [](const Region& a, const Region& b) { return a.start < b.start; });
    regions_ = std::move(kept);
}

void CFilesystemDiscInfo::fillGaps()
{
    // Runs from the back because AddRegion rebuilds the vector: a gap inserted at position i
    // leaves the entries below i where they were. Regions {16, 3} and {300, 10} get the gap {19,
    // 281} between them.
    for (std::size_t i = regions_.size(); i-- > 1;) {
        const std::uint64_t end = regions_[i - 1].start + regions_[i - 1].length;
        if (end < regions_[i].start)
            AddRegion(end, regions_[i].start - end, kGap);
    }
}

// Gives the first region of that kind by position on the disc, as the map is sorted, or -1 for
// none.
std::int32_t CFilesystemDiscInfo::indexOf(std::uint32_t kind) const
{
    for (std::size_t i = 0; i < regions_.size(); ++i)
        if (regions_[i].kind == kind)
            return std::int32_t(i);
    return -1;
}

void CFilesystemDiscInfo::Analyze(ICDRom* disc)
{
    if (!disc || !manager_ || !filesystem_)
        return;
    Ref<IBlockReadStream> blocks;
    Ref<IReadStream> bytes;
    try {
        blocks = Ref<IBlockReadStream>::adopt(disc->CreateDiscReadStream(kDataSectors));
        if (blocks)
            bytes = Ref<IReadStream>::adopt(manager_->CreateBlock2NormalReadStream(blocks.get(), kBufferBlocks, status_.get()));
        if (bytes)
            bytes->Rewind();
    } catch (const std::exception&) {
        // Without the byte stream both analyses are skipped, but the blank check below still runs.
        bytes.reset();
    }
    // Stays all ones when no UDF volume can be opened.
    udfRevision_ = ~0u;

    const bool iso = bytes && analyzeIso(bytes.get(), blocks.get());
    if (bytes)
        analyzeUdf(bytes.get());

    bool blank = false;
    // A disc object that does not offer this interface counts as not blank.
    if (Ref<ICDR> state = queryAs<ICDR>(disc, iid::CDR))
        blank = guarded(false, [&] { return state->IsHeuristicallyBlank(); });
    // A blank disc reports every name known here and no regions; whatever the two analyses put
    // into the map is dropped, and the three region indexes end up -1.
    if (blank) {
        for (const char* name : kIsoNames)
            AddName(name);
        AddName("Joliet");
        for (const char* name : kUdfNames)
            AddName(name);
        regions_.clear();
    } else if (iso) {
        bool copied = false;
        try {
            fs::CReadStream2BlockSource source(bytes.get(), kBlockSize, nullptr);
            copied = fs::udf::ReadVolumeRecognitionSequence(source, 0, recognition_);
        } catch (const std::exception&) {
            copied = false;
        }
        if (!copied) {
            recognition_.clear();
            return;
        }
    }

    // Location 0 stands for no disc-information file.
    if (discInfoLocation_ && bytes) {
        try {
            const std::uint64_t size = bytes->GetSize();
            const std::uint64_t at = discInfoLocation_ * kBlockSize;
            Ref<IReadStream> file;
            // Comparing in blocks first keeps size - at from wrapping below zero. For a stream of
            // 2048000 bytes, or 1000 blocks, location 999 gives at = 2045952 and a section of 2048
            // bytes, up to the end of the stream.
            if (discInfoLocation_ < size / kBlockSize)
                file = Ref<IReadStream>::adopt(manager_->CreateSectionedReadStream(bytes.get(), at, size - at, nullptr));
            // Filled aside and moved in only on success, so discInfoFile_ never holds a half-read
            // list.
            auto sessions = std::make_unique<std::vector<DiscInfoSession>>();
            if (file && ReadDiscInfoFile(*sessions, file.get()))
                discInfoFile_ = std::move(sessions);
        } catch (const std::exception&) {
            discInfoFile_.reset();
        }
    }

    if (!blank) {
        // Added after the volume, which starts at block 0 and would otherwise cover both areas. A
        // sequence of 6144 bytes takes the three blocks 16 to 18, and an empty one adds nothing.
        AddRegion(0, kSystemAreaBlocks, kSystemArea);
        AddRegion(kSystemAreaBlocks, recognition_.size() / kBlockSize, kRecognition);
        fillGaps();
    }
    // Positions are final only now that nothing more is inserted.
    recognitionRegion_ = indexOf(kRecognition);
    firstAnchorRegion_ = indexOf(kFirstAnchor);
    secondAnchorRegion_ = indexOf(kSecondAnchor);
}

// Returns false when no ISO volume attaches or when a standard exception ends the work; names
// added before the exception stay.
bool CFilesystemDiscInfo::analyzeIso(IReadStream* bytes, IBlockReadStream* blocks)
{
    try {
        Ref<IVolume> face = Ref<IVolume>::adopt(filesystem_->AttachVolume(bytes, status_.get()));
        Ref<CISOVolume> volume = queryAs<CISOVolume>(face.get(), kCISOVolumeIdentity);
        if (!volume)
            return false;
        for (const char* name : kIsoNames)
            AddName(name);
        const std::uint8_t* primary = volume->GetPrimaryDescriptor();
        std::uint64_t space = volumeSpaceSize(primary);
        if (const std::uint8_t* joliet = volume->GetJolietDescriptor()) {
            // The two hierarchies may record different sizes, and the larger one covers both.
            space = std::max(space, volumeSpaceSize(joliet));
            AddName("Joliet");
        }
        if (std::memcmp(primary + kApplication, "VORTANIX", 8) == 0) {
            // The recorded field has a fixed length and no terminator, so it is copied into a
            // string before being parsed as C text.
            const std::string preparer(reinterpret_cast<const char*>(primary + kDataPreparer), kDataPreparerLength);
            discInfoLocation_ = ParseDifLocation(preparer.c_str());
        }
        if (const std::uint8_t* boot = volume->GetBootRecordDescriptor()) {
            const std::uint64_t catalog = tavu::ByteReader(boot, kBlockSize).u32LEAt(kBootCatalogPointer);
            IElToritoBootImage* image = nullptr;
            std::uint64_t sector = ~0ull, size = ~0ull;
            if (blocks && ReadElToritoCatalog(manager_.get(), status_.get(), blocks, catalog, &image, &sector, &size)) {
                bootImage_ = Ref<IElToritoBootImage>::adopt(image);
                bootImageSector_ = sector;
                bootImageSize_ = size;
            } else {
                // A failed read may still have handed out an image, whose reference is dropped
                // here.
                if (image)
                    image->Release();
                bootImageSector_ = bootImageSize_ = ~0ull;
            }
        }
        // Goes in first and from block 0; the UDF regions, anchors and system areas are later cut
        // out of it.
        AddRegion(0, space, kVolume);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CFilesystemDiscInfo::analyzeUdf(IReadStream* bytes)
{
    try {
        fs::CReadStream2BlockSource source(bytes, kBlockSize, nullptr);
        fs::udf::UdfVolumeReader reader;
        reader.OpenUdfVolume(&source, 0, source.GetBlockCount(), nullptr);
        mainSequenceLocation_ = reader.mainSequenceLocation;
        // Major 2 and minor 50 give 0x02 << 8 | 0x50, that is 0x0250.
        udfRevision_ = std::uint32_t(bcd(reader.majorRevision)) << 8 | bcd(reader.minorRevision);

        // A location already found through the ISO descriptor takes precedence.
        if (!discInfoLocation_ && reader.implementationIdentifier.compare(0, 9, L"*VORTANIX") == 0)
            if (const std::uint8_t* use = reader.GetPvdImplementationUse()) {
                const std::string text(reinterpret_cast<const char*>(use), 64);
                discInfoLocation_ = ParseDifLocation(text.c_str());
            }

        if (reader.partitionKind == L"PHYSICAL PARTITION" || reader.partitionKind == L"METADATA PARTITION")
            for (const char* name : kUdfNames)
                AddName(name);
        fs::udf::CLayout* layout = reader.GetLayout();
        const std::int32_t main = reader.GetMainPartitionIndex();
        std::vector<const fs::udf::CLayout::CMetadataPartition*> metadata;
        for (std::int32_t p = 0; layout && p < layout->GetPartitionCount(); ++p)
            if (auto* m = dynamic_cast<const fs::udf::CLayout::CMetadataPartition*>(layout->GetPartition(p)))
                metadata.push_back(m);
        // Without metadata partitions the whole main partition is marked as volume; with them only
        // their extents are marked. A null layout reaches the other branch with an empty list and
        // adds nothing.
        if (layout && metadata.empty()) {
            AddRegion(layout->GetPartitionStart(main), layout->GetPartitionLength(main), kVolume);
        } else {
            for (const auto* m : metadata)
                for (const auto& record : m->GetRecords())
                    for (auto runs = layout->CreateEnum(m->GetParent(), record.location, record.length);
                         runs && runs->IsValid(); runs->Next())
                        AddRegion(runs->GetStart(), runs->GetCount(), kMetadata);
        }
        // Added after the partition so that the single anchor block is cut out of it rather than
        // covered by it.
        if (reader.anchorAt256 != fs::kNoBlock)
            AddRegion(reader.anchorAt256, 1, kFirstAnchor);
        if (reader.anchorAtEnd != fs::kNoBlock)
            AddRegion(reader.anchorAtEnd, 1, kSecondAnchor);
        return true;
    } catch (const std::exception&) {
        // No usable UDF volume: no UDF names or regions; the rest of the analysis goes on.
        return false;
    }
}

std::uint64_t CFilesystemDiscInfo::GetRegionStart(std::uint32_t index)
{
    return index < regions_.size() ? regions_[index].start : 0;
}

std::uint64_t CFilesystemDiscInfo::GetRegionEnd(std::uint32_t index)
{
    // The end is exclusive: start 16 and length 3 give 19. An index past the last region gives 0 +
    // 0.
    return GetRegionStart(index) + GetRegionLength(index);
}

std::uint64_t CFilesystemDiscInfo::GetRegionLength(std::uint32_t index)
{
    return index < regions_.size() ? regions_[index].length : 0;
}

std::uint32_t CFilesystemDiscInfo::GetRegionKind(std::uint32_t index)
{
    // All ones marks a bad index because 0 is a real kind, the system area.
    return index < regions_.size() ? regions_[index].kind : ~0u;
}

const std::uint8_t* CFilesystemDiscInfo::GetRecognitionSequence()
{
    // The pointer leads into this object's own buffer and is valid only as long as the object
    // lives.
    return recognition_.empty() ? nullptr : recognition_.data();
}

IReadStream* CFilesystemDiscInfo::GetDiscInfoFile()
{
    if (!discInfoFile_)
        return nullptr;
    return guarded<IReadStream*>(nullptr, [&] { return WriteDiscInfoFile(manager_.get(), *discInfoFile_); });
}

IElToritoBootImage* CFilesystemDiscInfo::GetBootImage()
{
    if (bootImage_)
        bootImage_->AddRef();
    return bootImage_.get();
}

IEnum* CFilesystemDiscInfo::GetFilesystemNames()
{
    return guarded<IEnum*>(nullptr, [&]() -> IEnum* {
        std::vector<IInterface*> names;
        // Reserving first means that push_back cannot throw after a reference has been taken.
        names.reserve(names_.size());
        for (const Ref<IString>& n : names_) {
            n->AddRef();
            names.push_back(n.get());
        }
        return new CEnumInterfaceCollHolder<std::vector<IInterface*>>(std::move(names));
    });
}

} // namespace orbx

namespace orbx {

// The caller receives the one reference to the result. A null disc still yields an object, with no
// regions or names.
IFilesystemDiscInfo* AnalyzeDiscFilesystems(IManager* manager, IStatusDevice* status, ICDRom* disc)
{
    return guarded<IFilesystemDiscInfo*>(nullptr, [&] {
        Ref<CFilesystemDiscInfo> info = Ref<CFilesystemDiscInfo>::adopt(new CFilesystemDiscInfo(manager, status));
        info->Analyze(disc);
        return static_cast<IFilesystemDiscInfo*>(info.detach());
    });
}

} // namespace orbx
