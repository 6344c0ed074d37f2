#include "fs/CISOVolume.h"

#include "fs/ElTorito.h"

#include "orbx/IProperties.h"
#include "orbx/IString.h"
#include "orbx/MessageId.h"
#include "core/MessageReport.h"
#include "orbx/OrbxExports.h"
#include "orbx/ITrack.h"
#include "fs/CISODirectory.h"
#include "fs/CISODirectoryHierachy.h"
#include "fs/CISOFile.h"
#include "fs/CNodeListEnum.h"
#include "fs/CXADirectory.h"
#include "fs/CXAFile.h"
#include "fs/CXAReadStream.h"
#include "fs/CISOFilesystem.h"
#include "fs/CLayoutRegion.h"
#include "fs/DiscInfoFile.h"
#include "fs/ElToritoCatalog.h"
#include "fs/FilePlacement.h"
#include "fs/XAGapStream.h"
#include "fs/ISORecords.h"
#include "fs/udf/UdfVolumeWriter.h"
#include "orbx/IReadStream.h"
#include "fs/IDVDVideoFolderLayout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <new>
#include <string>

namespace orbx {

namespace {

constexpr std::size_t kCreationDate = 813, kModificationDate = 830, kEffectiveDate = 864;
constexpr char kStandardId[] = "CD001";

void putBoth16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v), p[1] = std::uint8_t(v >> 8), p[2] = std::uint8_t(v >> 8), p[3] = std::uint8_t(v);
}

std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }

bool hasStandardId(const IsoRecord& d) { return d.size() >= kIsoBlockSize && std::memcmp(&d[1], kStandardId, 5) == 0; }

bool isJolietDescriptor(const IsoRecord& d)
{
    return hasStandardId(d) && d[88] == 0x25 && d[89] == 0x2F && (d[90] == 0x40 || d[90] == 0x43 || d[90] == 0x45);
}

bool isBootRecord(const IsoRecord& d)
{
    return hasStandardId(d) && std::memcmp(&d[7], kElToritoSystemId, sizeof kElToritoSystemId) == 0;  // with its zero byte
}

std::uint16_t asciiLower(std::uint16_t c) { return c >= 'A' && c <= 'Z' ? std::uint16_t(c + 32) : c; }

// Path-table record fields (ECMA-119 9.4).
struct PathRecord {
    std::uint8_t idLength;
    std::uint32_t extent;
    std::uint16_t parent;
    const std::uint8_t* id;
};

PathRecord pathRecord(const IsoRecord& r)
{
    return {r[0], le32(&r[2]), std::uint16_t(r[6] | r[7] << 8), r.data() + 8};
}

// The path-table walk of both hierarchies. compare(component, record) answers <0, 0, >0 for
// component before, equal to or after the identifier over the identifier's length; matches
// tells an equal identifier that is the whole component.
template <class Component, class Compare, class Matches>
bool walkPathTable(const std::vector<IsoRecord>& table, std::uint32_t rootExtent, const std::vector<Component>& path,
                   bool greaterEnds, Compare compare, Matches matches, std::uint32_t* extent)
{
    std::uint32_t directory = 1;
    std::uint32_t current = rootExtent;
    std::size_t i = 0;
    for (const Component& component : path) {
        bool found = false;
        for (; i < table.size(); ++i) {
            const PathRecord r = pathRecord(table[i]);
            if (r.parent < directory)
                continue;
            if (r.parent > directory)
                return false;
            const int c = compare(component, r);
            if (c < 0 && greaterEnds)
                return false;
            if (c == 0 && matches(component, r)) {
                directory = std::uint32_t(i + 1);
                current = r.extent;
                found = true;
                ++i;
                break;
            }
        }
        if (!found)
            return false;
    }
    *extent = current;
    return true;
}

template <class C> std::vector<std::basic_string<C>> splitPath(const C* path)
{
    std::vector<std::basic_string<C>> parts;
    std::basic_string<C> part;
    for (const C* p = path;; ++p) {
        if (*p == C('/') || *p == C(0)) {
            if (!part.empty())
                parts.push_back(std::move(part));
            part.clear();
            if (*p == C(0))
                break;
        } else {
            part.push_back(*p);
        }
    }
    return parts;
}

} // namespace

CISOVolume::CISOVolume(IManager* manager, IStatusDevice* status, IFilesystem* filesystem, std::uint32_t flags,
                       std::uint32_t baseSector)
    : flags_(flags), manager_(manager), status_(status), filesystem_(filesystem), baseSector_(baseSector)
{
    initCommon();
    label_ = Ref<IString>::adopt(manager_->CreateString("", 0));
    const ZonedTime now = CurrentZonedTime();
    newDescriptor(ownPrimary_, 1, now);
    newDescriptor(ownJoliet_, 2, now);
    primary_ = ownPrimary_.data();
    joliet_ = ownJoliet_.data();
    bootRecord_ = std::make_unique<Descriptor>();
    Descriptor& boot = *bootRecord_;
    std::memcpy(&boot[1], kStandardId, 5);
    boot[6] = 1;
    std::memcpy(&boot[7], kElToritoSystemId, sizeof kElToritoSystemId - 1);
    root_ = Ref<CISODirectory>::adopt((flags_ & fsflags::XA) ? new CXADirectory(this, nullptr)
                                                            : new CISODirectory(this, nullptr));
}

CISOVolume::CISOVolume(IManager* manager, IStatusDevice* status, IFilesystem* filesystem, IReadStream* content,
                       AttachedVolumeParts&& parts, std::uint32_t flags, std::uint32_t baseSector)
    : locked_(true), attached_(true), flags_(flags), manager_(manager), status_(status),
      descriptors_(std::move(parts.descriptors)), filesystem_(filesystem), content_(content),
      pathTable_(std::move(parts.pathTable)), baseSector_(baseSector)
{
    initCommon();
    primary_ = descriptors_.at(parts.primary).data();
    for (std::size_t i = 0; i < descriptors_.size(); ++i) {
        IsoRecord& d = descriptors_[i];
        if (i != parts.primary && isJolietDescriptor(d)) {
            joliet_ = d.data();
            break;  // what follows the Joliet descriptor is not looked at
        }
        if (isBootRecord(d)) {
            bootRecord_ = std::make_unique<Descriptor>();
            std::memcpy(bootRecord_->data(), d.data(), kIsoBlockSize);
        }
    }

    if ((flags_ & fsflags::Joliet) && joliet_) {
        std::wstring text;
        for (int c = 0; c < 16; ++c)
            text.push_back(wchar_t(joliet_[40 + 2 * c] << 8 | joliet_[41 + 2 * c]));
        while (!text.empty() && (text.back() == L' ' || text.back() == L'\0'))
            text.pop_back();
        label_ = Ref<IString>::adopt(manager_->CreateStringW(text.c_str(), std::int32_t(text.size())));
    } else {
        std::size_t n = 32;
        while (n > 0 && (primary_[40 + n - 1] == ' ' || primary_[40 + n - 1] == 0))
            --n;
        label_ = Ref<IString>::adopt(
            manager_->CreateString(reinterpret_cast<const char*>(primary_ + 40), std::int32_t(n)));
    }
    volumeBytes_ = std::int64_t(le32(primary_ + 80)) * kIsoBlockSize;
    const std::uint8_t* rootRecord = (HasJoliet() ? joliet_ : primary_) + 156;
    root_ = Ref<CISODirectory>::adopt(new CISODirectory(this, nullptr, content_.get(), rootRecord, true));
}

void CISOVolume::initCommon()
{
    if (!status_)
        status_ = Ref<IStatusDevice>::adopt(ORBX_GetDefaultStatusDevice());
    terminator_[0] = 255;
    std::memcpy(&terminator_[1], kStandardId, 5);
    terminator_[6] = 1;
    // The UDF volume recognition sequence is written into it where the volume is laid out.
    recognition_.assign(4 * kIsoBlockSize, 0);
    allocator_ = std::make_unique<CSectorSpaceAllocator>(manager_.get(), status_.get());
    dvdLayout_ = CreateDVDVideoFolderLayout();
}

void CISOVolume::newDescriptor(Descriptor& d, std::uint8_t type, const ZonedTime& now)
{
    d[0] = type;
    std::memcpy(&d[1], kStandardId, 5);
    d[6] = 1;
    putBoth16(&d[120], 1);
    putBoth16(&d[124], 1);
    putBoth16(&d[128], std::uint16_t(kIsoBlockSize));
    d[188] = 1;
    FormatVolumeDate(&d[kCreationDate], now);
    FormatVolumeDate(&d[kModificationDate], now);
    FormatVolumeDate(&d[kEffectiveDate], now);
    d[881] = 1;
    if (flags_ & fsflags::XA) {
        std::memcpy(&d[8], "CD-RTOS CD-BRIDGE", 17);
        std::memcpy(&d[1024], "CD-XA001", 9);
    }
}

CISOVolume::~CISOVolume()
{
    udfWriter_.reset();
    udfRoot_.reset();
    // The nodes point back at the volume: they go first.
    hierarchies_.clear();
    directories_.clear();
    standaloneFiles_.clear();
    root_.reset();
}

std::int32_t CISOVolume::AddRef() { return CInterface_Impl::AddRef(); }
std::int32_t CISOVolume::Release() { return CInterface_Impl::Release(); }

bool CISOVolume::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    void* face = nullptr;
    switch (interfaceNumber) {
    case iid::Main:
    case iid::Volume:
    case iid::ISOVolume:
        face = static_cast<IXAVolume*>(this);
        break;
    case iid::UDFVolume:
        if (flags_ & fsflags::AnyUdf)
            face = static_cast<IUDFVolume*>(this);
        break;
    case iid::XAVolume:
        if (flags_ & fsflags::XA)
            face = static_cast<IXAVolume*>(this);
        break;
    case kCISOVolumeIdentity:
        face = this;
        break;
    default:
        break;
    }
    *out = face;
    if (!face)
        return false;
    AddRef();
    return true;
}

namespace {

constexpr std::int32_t kNotEnoughSpace = -107, kUnexpectedBlockSize = -112;
constexpr std::int32_t kWarningSeverity = 4;
// ECMA-119 6.8.2.1: the root is level 1 and a hierarchy holds at most 8 levels.
constexpr std::int32_t kMaxIsoLevels = 8;
constexpr std::uint32_t kSystemAreaBytes = 32768;
constexpr std::uint32_t kSystemAreaXAFlags = 0x108, kTerminatorXAFlags = 0x104, kBootRecordXAFlags = 0x10C;
constexpr std::size_t kBootCatalogField = 71;

// The text of the one file of the ISO tree that a UDF-only bootable volume shows, stored
// with its terminating zero.
constexpr char kReadmeText[] = "This disc only contains an UDF file-system. You need an operating system that "
                               "supports the UDF file-system to access the files on this disc.";

IReadStream* xaGapFiller(void* context, std::int64_t first, std::int64_t length, std::int64_t blockSize)
{
    CISOVolume* volume = static_cast<CISOVolume*>(context);
    return CreateXAGapStream(volume, std::uint64_t(first), std::uint64_t(length), std::uint64_t(blockSize),
                             volume->statusDevice());
}

} // namespace

bool CISOVolume::Build(std::uint32_t placementFlags)
{
    built_ = true;
    locked_ = true;
    if (content_)
        return true;
    if (buildSteps(placementFlags))
        return true;
    Unbuild();
    return false;
}

void CISOVolume::report(bool capped)
{
    if (!status_)
        return;
    progress_ += 1;
    if (capped)
        progress_ = std::min(progress_, 100.0);
    status_->SetProgress(4, std::int32_t(progress_));
}

bool CISOVolume::aborted() { return status_ && status_->IsAborted(4); }

bool CISOVolume::placeOrReport(IReadStream* item, std::int32_t sector, std::int32_t kind)
{
    if (item && allocator_->AllocateAt(item, sector, kind))
        return true;
    ReportError(kNotEnoughSpace, 1);
    return false;
}

IReadStream* CISOVolume::asVolumeSectors(IReadStream* stream, std::uint32_t xaFlags)
{
    if (!stream || !(flags_ & fsflags::XA))
        return stream;
    IReadStream* wrapped = new CXAReadStream(stream, xaFlags, 0);
    stream->Release();
    return wrapped;
}

void CISOVolume::FillRecognitionSequence()
{
    std::fill(recognition_.begin(), recognition_.end(), std::uint8_t(0));
    const char* ids[3] = {"BEA01", GetUDFRevision() >= 0x200 ? "NSR03" : "NSR02", "TEA01"};
    for (std::size_t i = 0; i < 3; ++i) {
        std::uint8_t* d = recognition_.data() + i * kIsoBlockSize;
        std::memcpy(d + 1, ids[i], 5);
        d[6] = 1;
    }
}

bool CISOVolume::makeReadmeRoot()
{
    readmeRoot_.reset();
    readmeRoot_ = Ref<CISODirectory>::adopt((flags_ & fsflags::XA) ? new CXADirectory(this, nullptr)
                                                                   : new CISODirectory(this, nullptr));
    // The stream owns the copy: it lives as long as the stream reading it.
    void* text = std::malloc(sizeof kReadmeText);
    if (!text)
        return false;
    std::memcpy(text, kReadmeText, sizeof kReadmeText);
    Ref<IReadStream> data = Ref<IReadStream>::adopt(manager_->CreateBufferReadStream2(text, sizeof kReadmeText, 1, nullptr));
    if (!data)
        return false;
    Ref<IString> name = Ref<IString>::adopt(manager_->CreateString("README.TXT", -1));
    Ref<IFile> file = Ref<IFile>::adopt(readmeRoot_->directoryFace()->AddFile(name.get(), data.get()));
    return bool(file);
}

bool CISOVolume::makeHierarchies()
{
    hierarchies_.clear();
    readmeRoot_.reset();
    CISOFilesystem* fs = static_cast<CISOFilesystem*>(filesystem_.get());
    if (!fs)
        return false;
    Ref<INameConverterFactory> factory;
    if (flags_ & fsflags::Level1)
        factory = Ref<INameConverterFactory>::adopt(fs->CreateLevel1NameConverterFactory());
    else if (flags_ & fsflags::Level2)
        factory = Ref<INameConverterFactory>::adopt(fs->CreateLevel2NameConverterFactory());
    else if (flags_ & fsflags::Romeo)
        factory = Ref<INameConverterFactory>::adopt(fs->CreateRomeoNameConverterFactory());
    else if (!(flags_ & fsflags::AnyUdf))
        return false;
    else if (flags_ & fsflags::Joliet) {
        // A Joliet descriptor is supplementary: ISO 9660 readers look for the primary one
        // first and find no volume without it, so the whole tree is given in Level 1 too.
        factory = Ref<INameConverterFactory>::adopt(fs->CreateLevel1NameConverterFactory());
    } else if (bootImage_) {
        if (!makeReadmeRoot())
            return false;
        factory = Ref<INameConverterFactory>::adopt(fs->CreateLevel1NameConverterFactory());
    }
    if (factory)
        hierarchies_.push_back(std::make_unique<CISODirectoryHierachy>(manager_.get(), fs, this, 0, factory.get(), primary_, 0));
    Ref<INameConverterFactory> joliet;
    if ((flags_ & 0x18) == 0x18)
        joliet = Ref<INameConverterFactory>::adopt(fs->CreateJolietRestrictedNameConverterFactory());
    else if (flags_ & fsflags::Joliet)
        joliet = Ref<INameConverterFactory>::adopt(fs->CreateJolietNameConverterFactory());
    if (joliet)
        hierarchies_.push_back(
            std::make_unique<CISOJolietDirectoryHierachy>(manager_.get(), fs, this, 1, joliet.get(), joliet_, 0));
    return true;
}

bool CISOVolume::PlaceDescriptors(std::int32_t& s)
{
    const bool boot = bool(bootImage_);
    std::int32_t bootSlot = -1;
    for (std::size_t i = 0; i < hierarchies_.size(); ++i) {
        if (boot && i == 1)
            bootSlot = s++;
        if (!hierarchies_[i]->PlaceVolumeDescriptor(s))
            return false;
        ++s;
    }
    if (boot && bootSlot < 0)
        bootSlot = s++;
    if (boot) {
        IReadStream* record = asVolumeSectors(CreateSectorCopyStream(bootRecord_->data(), kIsoBlockSize), kBootRecordXAFlags);
        Ref<IReadStream> held = Ref<IReadStream>::adopt(record);
        if (!placeOrReport(held.get(), bootSlot, CSectorSpaceAllocator::Structures))
            return false;
    }
    // Every descriptor set ends in a terminator, also the one of the README tree of a
    // UDF-only volume: readers walk the set until they find it.
    if (!hierarchies_.empty()) {
        Ref<IReadStream> terminator = Ref<IReadStream>::adopt(
            asVolumeSectors(CreateSectorCopyStream(terminator_.data(), kIsoBlockSize), kTerminatorXAFlags));
        if (!placeOrReport(terminator.get(), s, CSectorSpaceAllocator::Structures))
            return false;
        ++s;
    }
    if (flags_ & fsflags::AnyUdf) {
        FillRecognitionSequence();
        Ref<IReadStream> four = Ref<IReadStream>::adopt(CreateSectorCopyStream(recognition_.data(), 4 * kIsoBlockSize));
        if (four && allocator_->AllocateAt(four.get(), s, CSectorSpaceAllocator::Structures)) {
            s += 4;
        } else {
            Ref<IReadStream> three = Ref<IReadStream>::adopt(CreateSectorCopyStream(recognition_.data(), 3 * kIsoBlockSize));
            if (!placeOrReport(three.get(), s, CSectorSpaceAllocator::Structures))
                return false;
            s += 3;
        }
    }
    return true;
}

IReadStream* CISOVolume::CreateSectorCopyStream(const std::uint8_t* source, std::uint32_t bytes)
{
    auto* copy = static_cast<std::uint8_t*>(std::malloc(bytes));
    if (!copy)
        return nullptr;
    std::memcpy(copy, source, bytes);
    IReadStream* stream = manager_->CreateBufferReadStream2(copy, bytes, 1, nullptr);
    if (!stream) {
        std::free(copy);
        return nullptr;
    }
    // The entry holds the stream, so that the copy is there to refresh also when a
    // placement let go of it.
    sectorCopies_.push_back({Ref<IReadStream>(stream), source, copy, bytes});
    return stream;
}

void CISOVolume::refreshSectorCopies()
{
    for (const SectorCopy& c : sectorCopies_)
        std::memcpy(c.copy, c.source, c.bytes);
    sectorCopies_.clear();
}

void CISOVolume::fillAreaExtents()
{
    for (auto& list : areaExtents_)
        list.clear();
    std::vector<std::int32_t> order(std::size_t(allocator_->GetAllocationCount()));
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = std::int32_t(i);
    std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return allocator_->GetAllocationStart(a) < allocator_->GetAllocationStart(b);
    });
    std::int32_t kind = -1;
    std::uint32_t start = 0, length = 0;
    auto flush = [&] {
        if ((kind == 0 || kind == 1) && length > 0)
            areaExtents_[std::size_t(kind)].push_back({start, length});
    };
    for (std::int32_t i : order) {
        const std::int32_t k = allocator_->GetAllocationKind(i);
        if (k == CSectorSpaceAllocator::ReservedSpace)
            continue;
        const std::uint32_t s = std::uint32_t(allocator_->GetAllocationStart(i));
        const std::uint32_t n = std::uint32_t(allocator_->GetAllocationLength(i));
        if (k == kind && s == start + length) {
            length += n;
            continue;
        }
        flush();
        kind = k, start = s, length = n;
    }
    flush();
}

bool CISOVolume::placeContinuedRegions(std::int32_t blockSize)
{
    // The disc's own structures stay where they are; the anchor, the recognition sequence
    // and the metadata extents are space the new session may take over.
    IFilesystemDiscInfo* info = continuedDiscInfo_.get();
    const std::uint32_t n = info->GetRegionCount();
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t kind = info->GetRegionKind(i);
        if (kind == 1 || kind == 3 || kind == 5)
            continue;
        Ref<IReadStream> zeros = Ref<IReadStream>::adopt(
            manager_->CreateNullStream(info->GetRegionLength(i) * std::uint64_t(blockSize), status_.get()));
        if (zeros)
            allocator_->AllocateAt(zeros.get(), std::int32_t(info->GetRegionStart(i)), CSectorSpaceAllocator::ReservedSpace);
    }
    return true;
}

bool CISOVolume::placeDescriptorCopy()
{
    std::int32_t at = std::int32_t(baseSector_ + std::uint32_t(startSector_));
    if (!allocator_->Probe(std::int32_t(descriptorCopyLength_), at)) {
        descriptorCopyStart_ = descriptorCopyLength_ = 0;
        return false;
    }
    descriptorCopyStart_ = at;
    if (!PlaceDescriptors(at)) {
        descriptorCopyStart_ = descriptorCopyLength_ = 0;
        return false;
    }
    descriptorCopyLength_ = at - descriptorCopyStart_;
    return true;
}

bool CISOVolume::placeDiscInfoFile()
{
    std::vector<DiscInfoSession> sessions = CollectDiscInfoSessions(continuedDiscInfo_.get());
    const std::int32_t start = std::int32_t(baseSector_ + std::uint32_t(startSector_));
    const std::int32_t blockSize = (flags_ & fsflags::XA) ? 2336 : std::int32_t(kIsoBlockSize);
    if (!sessions.empty() && sessions.back().isoDescriptorPosition <= 0) {
        // The earlier session's recognition sequence is kept again in the new one, ended by
        // a zero block, so that it can still be found.
        const std::uint8_t* sequence = continuedDiscInfo_->GetRecognitionSequence();
        const std::int32_t size = continuedDiscInfo_->GetRecognitionSequenceSize();
        std::size_t bytes = sequence && size > 0 ? std::size_t(size) : 0;
        bool appendZero = false;
        if (bytes > 0) {
            const std::size_t tail = bytes >= std::size_t(blockSize) ? bytes - std::size_t(blockSize) : 0;
            appendZero = bytes <= std::size_t(blockSize) ||
                         std::any_of(sequence + tail, sequence + bytes, [](std::uint8_t b) { return b != 0; });
        }
        const std::size_t total = bytes + (appendZero ? std::size_t(blockSize) : 0);
        void* copy = std::calloc(1, std::max<std::size_t>(total, 1));
        if (!copy)
            return false;
        if (bytes)
            std::memcpy(copy, sequence, bytes);
        Ref<IReadStream> stream = Ref<IReadStream>::adopt(manager_->CreateBufferReadStream2(copy, std::uint32_t(total), 1, nullptr));
        if (!stream) {
            std::free(copy);
            return false;
        }
        std::int32_t at = start;
        if (descriptorCopyLength_ > 0 && start < descriptorCopyStart_ + descriptorCopyLength_ + 64)
            at = std::int32_t(descriptorCopyStart_ + descriptorCopyLength_ + 64);
        if (!allocator_->AllocateAfter(stream.get(), at, CSectorSpaceAllocator::FileData)) {
            ReportError(kNotEnoughSpace, 1);
            return false;
        }
        sessions.back().isoDescriptorPosition = at;
    }
    DiscInfoSession added;
    if (descriptorCopyLength_ > 0)
        added.isoDescriptorPosition = descriptorCopyStart_;
    if (udfSequenceLocation_ > 0)
        added.udfSequenceLocation = udfSequenceLocation_;
    sessions.push_back(added);

    Ref<IReadStream> file = Ref<IReadStream>::adopt(WriteDiscInfoFile(manager_.get(), sessions));
    std::int32_t at = start;
    if (!file || !allocator_->AllocateAfter(file.get(), at, CSectorSpaceAllocator::FileData)) {
        ReportError(kNotEnoughSpace, 1);
        return false;
    }
    discInfoLocation_ = at;
    discInfoSectors_ = std::int64_t((file->GetSize() + std::uint64_t(blockSize) - 1) / std::uint64_t(blockSize));
    return true;
}

bool CISOVolume::buildSteps(std::uint32_t placementFlags)
{
    if (status_)
        status_->SetProgress(4, 0);
    descriptorCopyStart_ = descriptorCopyLength_ = 0;
    udfSequenceLocation_ = 0;
    for (auto& list : areaExtents_)
        list.clear();
    discInfoLocation_ = -1;
    discInfoSectors_ = 0;
    sectorCopies_.clear();
    const bool xa = (flags_ & fsflags::XA) != 0;
    if (xa && (flags_ & fsflags::AnyUdf)) {
        // UDF's logical block is 2,048 bytes; laid out over the 2,336-byte XA sectors its
        // addresses would point into the middle of other sectors.
        ReportError(kUnexpectedBlockSize, 1);
        return false;
    }
    const std::int32_t blockSize = xa ? 2336 : std::int32_t(kIsoBlockSize);
    allocator_->Init(blockSize, std::int32_t(baseSector_), -1);

    for (const auto& [start, length] : extraExtents_) {
        Ref<IReadStream> zeros = Ref<IReadStream>::adopt(
            manager_->CreateNullStream(std::uint64_t(length) * std::uint64_t(blockSize), status_.get()));
        if (zeros)
            allocator_->AllocateAt(zeros.get(), std::int32_t(start), CSectorSpaceAllocator::ReservedSpace);
    }
    if (continuedDiscInfo_)
        placeContinuedRegions(blockSize);
    if (!makeHierarchies())
        return false;
    udfWriter_.reset();
    udfRoot_.reset();
    if (flags_ & fsflags::AnyUdf) {
        RaiseUDFDataStart();
        udfRoot_ = std::make_unique<fs::CLayoutRegion>("ROOT", std::uint64_t(blockSize));
        udfWriter_ = std::make_unique<fs::udf::UdfVolumeWriter>();
    }
    CollectDirectories();
    // Readers that hold to the rule may not show the deeper folders; moving them would change
    // every path a reader shows, so the tree stays as it is and the user is told.
    if (firstTooDeep_ && (flags_ & (fsflags::Level1 | fsflags::Level2 | fsflags::Romeo)))
        tellFolderTooDeep(firstTooDeep_.get());

    progress_ = 0;
    report(false);
    if (aborted())
        return false;
    for (const auto& h : hierarchies_)
        h->AllocateRecordTables();
    report(false);
    if (aborted())
        return false;

    Ref<IReadStream> systemArea = Ref<IReadStream>::adopt(
        asVolumeSectors(manager_->CreateNullStream(kSystemAreaBytes, status_.get()), kSystemAreaXAFlags));
    if (!systemArea || !allocator_->AllocateAt(systemArea.get(), std::int32_t(baseSector_), CSectorSpaceAllocator::ReservedSpace))
        if (xa || !continuedDiscInfo_)
            return false;
    std::int32_t s = std::int32_t(baseSector_ + 16);
    if (!PlaceDescriptors(s))
        return false;
    if (continuedDiscInfo_) {
        descriptorCopyLength_ = s - std::int32_t(baseSector_ + 16);
        if (!placeDescriptorCopy())
            return false;
    }
    report(false);
    if (aborted())
        return false;

    for (const Ref<CISOFile>& f : standaloneFiles_) {
        Ref<IReadStream> data = Ref<IReadStream>::adopt(f->GetDataStream());
        std::int32_t sector = f->GetPresetSector();
        const bool placed = data && (sector < 0 ? allocator_->Allocate(data.get(), sector, CSectorSpaceAllocator::FileData)
                                                : allocator_->AllocateAt(data.get(), sector, CSectorSpaceAllocator::FileData));
        if (!placed) {
            ReportError(kNotEnoughSpace, 1);
            return false;
        }
        f->SetLocation(sector);
    }

    previousMainSequence_ = 0;
    if (continuedDiscInfo_)
        previousMainSequence_ = std::int64_t(continuedDiscInfo_->GetMainSequenceLocation());
    if (previousMainSequence_ < 0)
        previousMainSequence_ = 0;

    std::int64_t files = 0;
    for (const Ref<CISODirectory>& d : directories_)
        for (const Ref<CISONode>& child : d->GetChildren())
            if (child && !child->IsRemoved() && FileOf(child.get()))
                ++files;
    progressStep_ = 94.0 / double(std::max<std::int64_t>(files, 1)) * ((flags_ & fsflags::AnyUdf) ? 0.25 : 0.5);
    if ((flags_ & fsflags::AnyUdf) && !BuildUDFTree())
        return false;

    if (bootImage_) {
        // Read before the image is placed: the placing leaves the stream at the start the
        // content stream reads it from.
        const std::uint8_t systemType = ElToritoSystemType(bootImage_.get(), bootImageStream_.get());
        std::int32_t imageSector = 0;
        if (!PlaceElToritoBootImage(this, &imageSector))
            return false;
        Ref<IReadStream> catalog = Ref<IReadStream>::adopt(
            CreateElToritoCatalog(manager_.get(), bootImage_.get(), std::uint32_t(imageSector), systemType));
        std::int32_t catalogSector = -1;
        if (!catalog || !allocator_->Allocate(catalog.get(), catalogSector, CSectorSpaceAllocator::FileData)) {
            ReportError(kNotEnoughSpace, 1);
            return false;
        }
        std::uint8_t* field = bootRecord_->data() + kBootCatalogField;
        for (int i = 0; i < 4; ++i)
            field[i] = std::uint8_t(std::uint32_t(catalogSector) >> (8 * i));
    }

    if (continuedDiscInfo_ && !placeDiscInfoFile())
        return false;

    for (const auto& h : hierarchies_)
        if (!h->BuildTables())
            return false;
    report(false);
    if (aborted())
        return false;

    if (readmeRoot_ && !PlaceDirectoryFiles(this, readmeRoot_.get(), placementFlags))
        return false;
    for (const Ref<CISODirectory>& d : directories_)
        if (!PlaceDirectoryFiles(this, d.get(), placementFlags))
            return false;
    if ((flags_ & fsflags::AnyUdf) && !WriteUDFDescriptors())
        return false;
    if (aborted())
        return false;

    fillAreaExtents();
    if (!allocator_->Compose(xa ? &xaGapFiller : nullptr, this))
        return false;
    report(true);
    volumeBytes_ = allocator_->GetTotalBytes();
    report(true);
    for (const auto& h : hierarchies_)
        h->FillVolumeDescriptor();
    refreshSectorCopies();
    report(true);
    content_ = Ref<IReadStream>::adopt(allocator_->GetComposedStream());
    allocator_->Reset();
    if (!content_)
        return false;
    progress_ = 100;
    if (status_)
        status_->SetProgress(4, 100);
    return true;
}

IReadStream* CISOVolume::GetContentStream()
{
    if (content_)
        content_->AddRef();
    return content_.get();
}

bool CISOVolume::Unbuild()
{
    sectorCopies_.clear();
    if (!attached_) {
        content_.reset();
        for (const Ref<CISOFile>& f : standaloneFiles_)
            f->ResetLocation();
        for (const Ref<CISODirectory>& d : directories_)
            for (const Ref<CISONode>& child : d->GetChildren())
                if (CISOFile* f = child ? FileOf(child.get()) : nullptr)
                    f->ResetLocation();
        directories_.clear();
        hierarchies_.clear();
        udfWriter_.reset();
        udfRoot_.reset();
    }
    locked_ = attached_;
    built_ = false;
    return true;
}

CISOVolume::BuildResult::~BuildResult()
{
    // The stream reads the hierarchies' records: it goes first.
    content.reset();
    hierarchies.clear();
    udfRoot.reset();
}

bool CISOVolume::TakeBuildResult(void** out)
{
    if (out)
        *out = nullptr;
    if (!attached_) {
        directories_.clear();
        if (content_ && out) {
            auto* result = new (std::nothrow) BuildResult;
            if (result) {
                result->content = content_;
                result->hierarchies = std::move(hierarchies_);
                udfWriter_.reset();
                result->udfRoot = std::move(udfRoot_);
                *out = result;
            }
        }
        hierarchies_.clear();
        content_.reset();
        udfWriter_.reset();
        udfRoot_.reset();
        locked_ = false;
    }
    built_ = false;
    return true;
}

IDirectory* CISOVolume::GetRootDirectory()
{
    if (!root_)
        return nullptr;
    IDirectory* face = root_->directoryFace();
    face->AddRef();
    return face;
}

IString* CISOVolume::GetLabel()
{
    if (label_)
        label_->AddRef();
    return label_.get();
}

bool CISOVolume::SetLabel(IString* label)
{
    if (locked_)
        return false;
    label_ = Ref<IString>(label);
    return true;
}

std::uint32_t CISOVolume::GetUDFRevision() const
{
    static constexpr std::pair<std::uint32_t, std::uint32_t> kRevisions[] = {
        {0x80, 0x102}, {0x100, 0x150}, {0x200, 0x200}, {0x400, 0x201}, {0x800, 0x250}, {0x1000, 0x260}};
    for (const auto& [bit, revision] : kRevisions)
        if (flags_ & bit)
            return revision;
    return 0;
}

std::int64_t CISOVolume::EstimateSize(std::int32_t extraEntries, std::int32_t extraDirectories)
{
    if (content_)
        return std::int64_t(content_->GetSize());
    const std::int64_t a = extraEntries, b = extraDirectories;
    const std::int64_t e = fileCount + a;
    const std::int64_t d = directoryCount + b;
    const std::int64_t p = EntryRecordBytes(255, flags_);
    const std::int64_t q = DirectoryRecordBytes(255, flags_);
    const std::int64_t rootBytes = root_ ? std::int64_t(root_->GetRoundedMetadataSize()) : 0;
    const std::int64_t s = rootBytes + a * p + b * q;
    const std::int64_t t = (s + kIsoBlockSize - 1) / kIsoBlockSize * p + fileBytes;
    const bool udf = (flags_ & fsflags::AnyUdf) != 0;
    std::int64_t n = a + 1 + 32;
    // The ISO tree is also written beside a Joliet tree without a level of its own.
    if (flags_ & (0x07 | fsflags::Joliet))
        n += 3 + d;
    if (flags_ & 0x18)
        n += 3 + d;
    if (udf)
        n += 4 + std::int64_t(alignment_) + 257 + 2 * d + e;
    std::int64_t total = s + t + n * std::int64_t(kIsoBlockSize) + 32768;
    if (udf) {
        if (GetUDFRevision() >= 0x250)
            total += 2 * std::int64_t(std::max<std::uint32_t>(alignment_, 32)) + 4;
        total = std::max<std::int64_t>(total, 524288) + 589824;
    }
    if ((flags_ & 0x4000) && dvdLayout_)
        total += std::int64_t(dvdLayout_->GetGapSectors()) * kIsoBlockSize;
    return (total + kIsoBlockSize - 1) / kIsoBlockSize * kIsoBlockSize;
}

bool CISOVolume::SetBaseFromArea(ITrack* area)
{
    if (locked_ || built_ || !area || area->IsRecorded())
        return false;
    baseSector_ = std::uint32_t(area->GetStart());
    return true;
}

bool CISOVolume::IsBaseOfArea(ITrack* area) { return area && std::uint32_t(area->GetStart()) == baseSector_; }

void CISOVolume::SetBaseSector(std::uint32_t sector)
{
    if (!locked_ && !built_)
        baseSector_ = sector;
}

INameConverterFactory* CISOVolume::CreateNameConverterFactory()
{
    if (!filesystem_)
        return nullptr;
    if ((flags_ & 0x18) == 0x18)
        return filesystem_->CreateJolietRestrictedNameConverterFactory();
    if (flags_ & fsflags::Joliet)
        return filesystem_->CreateJolietNameConverterFactory();
    if (flags_ & fsflags::Level1)
        return filesystem_->CreateLevel1NameConverterFactory();
    if (flags_ & fsflags::Level2)
        return filesystem_->CreateLevel2NameConverterFactory();
    if (flags_ & fsflags::Romeo)
        return filesystem_->CreateRomeoNameConverterFactory();
    return filesystem_->CreateLevel1NameConverterFactory();
}

bool CISOVolume::HasJoliet() { return joliet_ && (flags_ & fsflags::Joliet); }

IFile* CISOVolume::CreateFile(IString* name, std::int32_t presetSector, IReadStream* data)
{
    if (locked_)
        return nullptr;
    if (flags_ & fsflags::XA)
        return CreateXAFile(name, presetSector, data, 0x100, 0);
    return registerFile(new CISOFile(this, nullptr, CISOFile::Standalone(data, presetSector)), name);
}

IFile* CISOVolume::CreateXAFile(IString* name, std::int32_t presetSector, IReadStream* data, std::uint32_t xaFlags,
                                std::uint32_t fileNumber)
{
    if (locked_)
        return nullptr;
    return registerFile(
        new CXAFile(this, nullptr, CISOFile::Standalone(data, presetSector), xaFlags, fileNumber, true), name);
}

IFile* CISOVolume::registerFile(CISOFile* file, IString* name)
{
    Ref<CISOFile> held = Ref<CISOFile>::adopt(file);
    fileBytes += file->RoundedSize();
    // Before the first file placed further on; equal places keep the order of creation.
    const auto at = std::find_if(standaloneFiles_.begin(), standaloneFiles_.end(), [&](const Ref<CISOFile>& f) {
        return f->GetPresetSector() > file->GetPresetSector();
    });
    standaloneFiles_.insert(at, held);
    file->SetName(name);
    IFile* face = file->fileFace();
    face->AddRef();
    return face;
}

void CISOVolume::CollectDirectories()
{
    directories_.clear();
    firstTooDeep_.reset();
    if (!root_)
        return;
    directories_.push_back(root_);
    // The root is level 1; the directories of the current level end at levelEnd.
    std::int32_t level = 1;
    std::size_t levelEnd = 1;
    for (std::size_t i = 0; i < directories_.size(); ++i) {
        if (i == levelEnd) {
            ++level;
            levelEnd = directories_.size();
        }
        for (const Ref<CISONode>& child : directories_[i]->GetChildren()) {
            void* p = nullptr;
            if (child && !child->IsRemoved() && child->QueryInterface(kCISODirectoryIdentity, &p)) {
                directories_.push_back(Ref<CISODirectory>::adopt(static_cast<CISODirectory*>(static_cast<CISONode*>(p))));
                if (level + 1 > kMaxIsoLevels && !firstTooDeep_)
                    firstTooDeep_ = directories_.back();
            }
        }
    }
}

void CISOVolume::tellFolderTooDeep(CISODirectory* folder)
{
    if (!status_ || status_->IsFiltered(MessageId::IsoFolderTooDeep))
        return;
    std::vector<Ref<IString>> names;
    for (CISODirectory* d = folder; d && d != root_.get(); d = d->GetParentDirectory())
        names.push_back(Ref<IString>::adopt(d->GetName()));
    std::wstring path;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        const wchar_t* w = *name ? (*name)->GetW() : nullptr;
        path.append(1, L'/').append(w ? w : L"");
    }
    Ref<IString> text = Ref<IString>::adopt(manager_->CreateStringW(path.c_str(), std::int32_t(path.size())));
    Ref<IProperties> parameters = Ref<IProperties>::adopt(status_->CreateProperties());
    if (!text || !parameters)
        return;
    const auto value = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(text.get()));
    for (const char* key : {"%_FOLDER%", "FOLDER"})
        parameters->SetProperty(key, value, static_cast<std::int32_t>(PropertyType::Interface));
    status_->Message(0x20, kWarningSeverity, MessageId::IsoFolderTooDeep, parameters.get());
}

std::int32_t CISOVolume::GetDirectoryCount(std::int32_t hierarchy) const
{
    if (hierarchy < 2 && readmeRoot_)
        return 1;
    return std::int32_t(directories_.size());
}

CISODirectory* CISOVolume::GetDirectory(std::int32_t hierarchy, std::int32_t i) const
{
    if (hierarchy < 2 && readmeRoot_)
        return readmeRoot_.get();
    return i >= 0 && std::size_t(i) < directories_.size() ? directories_[std::size_t(i)].get() : nullptr;
}

void CISOVolume::AddHierarchy(std::unique_ptr<CISODirectoryHierachy> hierarchy)
{
    hierarchies_.push_back(std::move(hierarchy));
}

void CISOVolume::SetDVDVideoFolderLayout(std::unique_ptr<IDVDVideoFolderLayout> layout)
{
    dvdLayout_ = std::move(layout);
}

void CISOVolume::AdvanceProgress(std::int32_t files)
{
    progress_ = std::min(100.0, progress_ + progressStep_ * files);
    if (status_)
        status_->SetProgress(4, std::int32_t(progress_));
}

void CISOVolume::ReportError(std::int32_t messageId, std::int32_t severity)
{
    reportMessage(status_.get(), 0x20, severity, messageId, {});
}

IEnum* CISOVolume::EnumerateFiles()
{
    std::vector<Ref<CISONode>> nodes;
    for (const Ref<CISOFile>& f : standaloneFiles_)
        nodes.emplace_back(f.get());
    return new (std::nothrow) CNodeListEnum(std::move(nodes));
}

void CISOVolume::RemoveFile(IFile* file)
{
    CISOFile* f = FileOf(file);
    const auto at = std::find_if(standaloneFiles_.begin(), standaloneFiles_.end(),
                                 [&](const Ref<CISOFile>& g) { return g.get() == f; });
    if (!f || at == standaloneFiles_.end())
        return;
    fileBytes -= f->RoundedSize();
    standaloneFiles_.erase(at);
}

std::uint32_t CISOVolume::GetAreaExtentCount(std::uint32_t list) const
{
    return list < areaExtents_.size() ? std::uint32_t(areaExtents_[list].size()) : 0;
}

std::uint32_t CISOVolume::GetAreaExtentStart(std::uint32_t list, std::uint32_t i) const
{
    return i < GetAreaExtentCount(list) ? areaExtents_[list][i].first : 0;
}

std::uint32_t CISOVolume::GetAreaExtentLength(std::uint32_t list, std::uint32_t i) const
{
    return i < GetAreaExtentCount(list) ? areaExtents_[list][i].second : 0;
}

bool CISOVolume::SetBootImage(IElToritoBootImage* image)
{
    if (built_)
        return false;
    bootImage_ = Ref<IElToritoBootImage>(image);
    return true;
}

bool CISOVolume::SetBootImageStream(IReadStream* stream)
{
    if (built_)
        return false;
    bootImageStream_ = Ref<IReadStream>(stream);
    return true;
}

IElToritoBootImage* CISOVolume::GetBootImage()
{
    if (bootImage_)
        bootImage_->AddRef();
    return bootImage_.get();
}

IReadStream* CISOVolume::GetBootImageStream()
{
    if (bootImageStream_)
        bootImageStream_->AddRef();
    return bootImageStream_.get();
}

void CISOVolume::SetEmptyMediaLabel()
{
    terminator_[7] = 0;
    std::memcpy(&terminator_[8], "EMPTY MEDIA", 11);
    emptyMediaLabel_ = true;
}

IFilesystem* CISOVolume::GetFilesystem()
{
    if (filesystem_)
        filesystem_->AddRef();
    return filesystem_.get();
}

IManager* CISOVolume::GetManager()
{
    manager_->AddRef();
    return manager_.get();
}

ZonedTime CISOVolume::descriptorDate(std::size_t offset) const
{
    const std::uint8_t* d = (joliet_ && (flags_ & fsflags::Joliet)) ? joliet_ : primary_;
    return ParseVolumeDate(d + offset);
}

ZonedTime CISOVolume::GetCreationTime() const { return descriptorDate(kCreationDate); }
ZonedTime CISOVolume::GetModificationTime() const { return descriptorDate(kModificationDate); }

bool CISOVolume::LookupPath(const char* path, std::uint32_t* extent) const
{
    if (!path || !extent)
        return false;
    const auto parts = splitPath(path);
    auto compare = [](const std::string& component, const PathRecord& r) {
        for (std::size_t k = 0; k < r.idLength; ++k) {
            const int a = k < component.size() ? std::tolower(std::uint8_t(component[k])) : 0;
            const int b = std::tolower(r.id[k]);
            if (a != b)
                return a < b ? -1 : 1;
        }
        return 0;
    };
    auto matches = [](const std::string& component, const PathRecord& r) { return component.size() == r.idLength; };
    return walkPathTable(pathTable_, le32(primary_ + 158), parts, true, compare, matches, extent);
}

bool CISOVolume::LookupJolietPath(const wchar_t* path, std::uint32_t* extent)
{
    if (!path || !extent || !joliet_ || !content_)
        return false;
    const std::uint32_t tableBlock = le32(joliet_ + 140);
    if (tableBlock < baseSector_)
        return false;
    std::vector<IsoRecord> table;
    if (!SkipToBlock(content_.get(), tableBlock - baseSector_) || !ReadPathTable(content_.get(), le32(joliet_ + 132), table))
        return false;
    const auto parts = splitPath(path);
    auto compare = [](const std::wstring& component, const PathRecord& r) {
        for (std::size_t k = 0; k < r.idLength / 2u; ++k) {
            const std::uint16_t a = k < component.size() ? asciiLower(std::uint16_t(component[k])) : 0;
            const std::uint16_t b = asciiLower(std::uint16_t(r.id[2 * k] << 8 | r.id[2 * k + 1]));
            if (a != b)
                return a < b ? -1 : 1;
        }
        return 0;
    };
    auto matches = [](const std::wstring& component, const PathRecord& r) {
        return r.idLength == 2 * component.size();
    };
    return walkPathTable(table, le32(joliet_ + 158), parts, false, compare, matches, extent);
}

IString* CISOVolume::MakeRecordName(const std::uint8_t* record, bool joliet, bool utf8)
{
    const std::uint8_t length = record[32];
    const std::uint8_t* id = record + 33;
    if (!joliet) {
        std::size_t n = length;
        for (std::size_t k = n; k > 0; --k)
            if (id[k - 1] == ';') {
                n = k - 1;
                break;
            }
        return manager_->CreateString(reinterpret_cast<const char*>(id), std::int32_t(n));
    }
    std::wstring text;
    for (std::size_t k = 0; k + 1 < length; k += 2)
        text.push_back(wchar_t(id[k] << 8 | id[k + 1]));
    const std::size_t semicolon = text.rfind(L';');
    if (semicolon != std::wstring::npos)
        text.resize(semicolon);
    return utf8 ? manager_->CreateStringWUTF8(text.c_str(), std::int32_t(text.size()))
                : manager_->CreateStringW(text.c_str(), std::int32_t(text.size()));
}

} // namespace orbx
