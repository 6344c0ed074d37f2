/*
 * Lays out one directory tree of a volume: a record table for each directory, two path tables and
 * the volume descriptor. AllocateRecordTables must run first, because BuildTables takes the root's
 * table from its list. BuildTables then works from the root downwards, gives each table its
 * sectors, and builds, places and fills the path tables. FillVolumeDescriptor writes the sizes and
 * blocks found on the way, so it needs a finished BuildTables. The Joliet variant makes its own
 * kind of record table and rewrites the text fields in two-byte characters.
 */
#include "fs/CISODirectoryHierachy.h"

#include "fs/CISODirectory.h"
#include "fs/CISODirectoryRecordTable.h"
#include "fs/CISOPathTable.h"
#include "fs/CSectorSpaceAllocator.h"
#include "fs/CXAReadStream.h"
#include "fs/DiscInfoFile.h"
#include "orbx/INameConverter.h"
#include "fs/ISODate.h"
#include "fs/ISORecords.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

namespace orbx {

namespace {

constexpr std::int32_t kNotEnoughSpace = -107;
constexpr std::uint32_t kDescriptorXAFlags = 0x10C;
constexpr char kApplicationId[] = "VORTANIX";

// Descriptor field offsets (ECMA-119 8.4).
constexpr std::size_t kSystemId = 8, kVolumeId = 40, kSpaceSize = 80, kEscapes = 88, kPathTableSize = 132,
                      kTypeLLocation = 140, kTypeMLocation = 148, kRootRecord = 156, kVolumeSetId = 190,
                      kPublisherId = 318, kPreparerId = 446, kApplicationIdField = 574, kCopyrightId = 702,
                      kAbstractId = 739, kBibliographicId = 776;

// Stores the value twice, little-endian and then big-endian, as ISO 9660 asks for numbers in both
// byte orders: 0x800 becomes 00 08 00 00 00 00 08 00.
void putBoth32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = std::uint8_t(v >> (8 * i));
        p[7 - i] = std::uint8_t(v >> (8 * i));
    }
}

void putLE32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

void putBE32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[3 - i] = std::uint8_t(v >> (8 * i));
}

// The label through a fresh converter of the tree, over a field already filled with spaces:
// what the converter gives, cut to the field.
void convertLabel(INameConverterFactory* factory, std::uint32_t key, IString* label, std::uint8_t* field,
                  std::size_t fieldBytes)
{
    if (!factory || !label)
        return;
    Ref<INameConverter> converter = Ref<INameConverter>::adopt(factory->CreateNameConverter());
    if (!converter)
        return;
    const std::uint32_t n = converter->GetConvertedLength(key, label, 2);
    // In both cases the field keeps the spaces it was filled with.
    if (n == 0xFFFFFFFFu || n == 0)
        return;
    // The converted label may be longer than the field, so it goes through a buffer of its full
    // length: of 40 bytes for a 32-byte field, the first 32 are copied.
    std::vector<std::uint8_t> converted(n);
    if (converter->ConvertName(key, converted.data(), label, 2))
        std::memcpy(field, converted.data(), std::min<std::size_t>(n, fieldBytes));
}

// The count is in characters of two bytes: 16 fill a 32-byte field, and 64, the most that callers
// here ask for, fill 128 bytes.
void widenSpaces(std::uint8_t* field, std::uint32_t characters)
{
    static const char spaces[128 + 1] = "                                                                "
                                        "                                                                ";
    WidenToUCS2BE(spaces, field, characters);
}

} // namespace

CISOVolume::CISODirectoryHierachy::CISODirectoryHierachy(IManager* manager, CISOFilesystem* filesystem,
                                                         CISOVolume* volume, std::int32_t kind,
                                                         INameConverterFactory* factory, std::uint8_t* descriptor,
                                                         std::int32_t dateKind)
    : xa_((volume->GetFlags() & fsflags::XA) != 0), kind_(kind), manager_(manager), filesystem_(filesystem),
      volume_(volume), factory_(factory), descriptor_(descriptor), dateKind_(dateKind)
{
    typeL_ = std::make_unique<CISOPathTable>(manager, filesystem, this, true);
    typeM_ = std::make_unique<CISOPathTable>(manager, filesystem, this, false);
}

CISOVolume::CISODirectoryHierachy::~CISODirectoryHierachy()
{
    // The map only points at tables that tables_ owns, so its pointers go before the tables do.
    map_.clear();
    tables_.clear();
}

std::unique_ptr<CISOVolume::CISODirectoryRecordTable> CISOVolume::CISODirectoryHierachy::makeTable()
{
    return std::make_unique<CISODirectoryRecordTable>();
}

std::unique_ptr<CISOVolume::CISODirectoryRecordTable> CISOVolume::CISOJolietDirectoryHierachy::makeTable()
{
    return std::make_unique<CISOJolietDirectoryRecordTable>();
}

// Starts a new layout with one empty table per directory and the cursor back at the first.
// makeTable is virtual, and a call from the base constructor would not reach the Joliet override,
// so the tables have to be made after construction.
void CISOVolume::CISODirectoryHierachy::AllocateRecordTables()
{
    tables_.clear();
    map_.clear();
    const std::int32_t n = GetDirectoryCount();
    for (std::int32_t i = 0; i < n; ++i)
        tables_.push_back(makeTable());
    cursor_ = 0;
}

CISOVolume::CISODirectoryRecordTable* CISOVolume::CISODirectoryHierachy::GetRecordTable(std::int32_t index)
{
    return index >= 0 && std::size_t(index) < tables_.size() ? tables_[std::size_t(index)].get() : nullptr;
}

// Hands out each table once, in list order, and null when all are taken. BuildTables draws the
// first for the root, which is why GetRecordTable(0) gives the root's table in
// FillVolumeDescriptor.
CISOVolume::CISODirectoryRecordTable* CISOVolume::CISODirectoryHierachy::NextRecordTable()
{
    return cursor_ < tables_.size() ? tables_[cursor_++].get() : nullptr;
}

// Numbers start at 1, as in an ISO 9660 path table: the table at index 2 is number 3. 0 means that
// the table is not in this tree.
std::int32_t CISOVolume::CISODirectoryHierachy::GetDirectoryNumber(CISODirectoryRecordTable* table)
{
    for (std::size_t i = 0; i < tables_.size(); ++i)
        if (tables_[i].get() == table)
            return std::int32_t(i + 1);
    return 0;
}

std::int32_t CISOVolume::CISODirectoryHierachy::GetDirectoryCount() { return volume_->GetDirectoryCount(kind_); }

CISODirectory* CISOVolume::CISODirectoryHierachy::GetDirectory(std::int32_t index)
{
    return volume_->GetDirectory(kind_, index);
}

CISOVolume::CISODirectoryRecordTable* CISOVolume::CISODirectoryHierachy::FindRecordTable(CISONode* node)
{
    const auto it = map_.find(node);
    return it == map_.end() ? nullptr : it->second;
}

void CISOVolume::CISODirectoryHierachy::SetRecordTable(CISONode* node, CISODirectoryRecordTable* table)
{
    map_[node] = table;
}

void CISOVolume::CISODirectoryHierachy::SetFileLocation(CISONode* file, std::uint32_t block)
{
    // A file whose parent directory has no table in this tree is passed over.
    if (CISODirectoryRecordTable* table = FindRecordTable(file->GetParentDirectory()))
        table->SetEntryLocation(file, block);
}

// Finds sectors for a directory's records and returns the first through block. With UDF the search
// is given a starting point, the volume's base plus its start sector; otherwise block goes in as
// -1, which names no sector. A failure is reported here, so callers only need to return false.
bool CISOVolume::CISODirectoryHierachy::placeStructure(IReadStream* stream, std::int32_t& block)
{
    CSectorSpaceAllocator* space = volume_->GetAllocator();
    bool placed;
    if (volume_->GetFlags() & fsflags::AnyUdf) {
        block = std::int32_t(volume_->GetBaseSector() + volume_->GetStartSector());
        placed = space->AllocateAfter(stream, block, CSectorSpaceAllocator::FileData);
    } else {
        block = -1;
        placed = space->Allocate(stream, block, CSectorSpaceAllocator::FileData);
    }
    if (!placed)
        volume_->ReportError(kNotEnoughSpace, 1);
    return placed;
}

bool CISOVolume::CISODirectoryHierachy::BuildTables()
{
    CISODirectory* root = GetDirectory(0);
    CISODirectoryRecordTable* rootTable = NextRecordTable();
    if (!root || !rootTable)
        return false;
    // ISO 9660 identifies the root directory by a single zero byte.
    const std::uint8_t rootId = 0;
    rootTable->SetIdentifier(&rootId, 1);
    SetRecordTable(root, rootTable);
    // The queue makes the walk breadth-first. Build receives it to add subdirectories, and a
    // queued directory must have its table in the map by the time it is taken out, or the whole
    // build fails.
    std::deque<CISODirectory*> pending{root};
    while (!pending.empty()) {
        CISODirectory* d = pending.front();
        pending.pop_front();
        CISODirectoryRecordTable* table = FindRecordTable(d);
        // The root serves as its own parent, so its table is passed in both roles.
        CISODirectoryRecordTable* parent = d == root ? table : FindRecordTable(d->GetParentDirectory());
        if (!table || !parent)
            return false;
        if (!table->Build(manager_.get(), filesystem_.get(), this, parent, d, factory_.get(), dateKind_,
                          std::uint16_t(GetDirectoryNumber(table)), pending))
            return false;
        Ref<IReadStream> data = Ref<IReadStream>::adopt(table->GetDataStream());
        std::int32_t block;
        if (!placeStructure(data.get(), block))
            return false;
        // The location is known only after placement; path tables and descriptor are filled later
        // and can rely on it.
        table->SetLocation(std::uint32_t(block));
    }

    if (!typeL_->BuildPathTable() || !typeM_->BuildPathTable())
        return false;
    CSectorSpaceAllocator* space = volume_->GetAllocator();
    for (CISOPathTable* t : {typeL_.get(), typeM_.get()}) {
        Ref<IReadStream> data = Ref<IReadStream>::adopt(t->GetDataStream());
        // This is a reference to the member, so the block that the allocator picks is kept for
        // FillVolumeDescriptor.
        std::int32_t& block = t->IsTypeL() ? typeLBlock_ : typeMBlock_;
        block = -1;
        if (!space->Allocate(data.get(), block, CSectorSpaceAllocator::FileData)) {
            volume_->ReportError(kNotEnoughSpace, 1);
            return false;
        }
    }
    // Filling waits until all the directories and both path tables have their sectors.
    typeL_->FillPathTable();
    typeM_->FillPathTable();
    return true;
}

// The descriptor goes to the exact block the caller names, unlike the other structures, whose
// place the allocator finds.
bool CISOVolume::CISODirectoryHierachy::PlaceVolumeDescriptor(std::int32_t block)
{
    Ref<IReadStream> stream = Ref<IReadStream>::adopt(volume_->CreateSectorCopyStream(descriptor_, kIsoBlockSize));
    // On an XA volume the descriptor's sector is wrapped in an XA stream as well.
    if (stream && xa_)
        stream = Ref<IReadStream>::adopt(new CXAReadStream(stream.get(), kDescriptorXAFlags, 0));
    if (!stream || !volume_->GetAllocator()->AllocateAt(stream.get(), block, CSectorSpaceAllocator::Structures)) {
        volume_->ReportError(kNotEnoughSpace, 1);
        return false;
    }
    return true;
}

void CISOVolume::CISODirectoryHierachy::FillVolumeDescriptor()
{
    std::uint8_t* d = descriptor_;
    // The address of this object, cut to 32 bits, serves only as a key for the converter.
    const std::uint32_t key = std::uint32_t(reinterpret_cast<std::uintptr_t>(this));
    Ref<IString> label = Ref<IString>::adopt(volume_->GetLabel());
    std::memset(d + kVolumeId, ' ', 32);
    // The fixed text is used only in the tree of kind 0; other kinds convert the volume's label.
    if (kind_ == 0 && volume_->HasEmptyMediaLabel())
        std::memcpy(d + kVolumeId, "EMPTY MEDIA", 11);
    else
        convertLabel(factory_.get(), key, label.get(), d + kVolumeId, 32);

    // Text fields are padded with spaces and carry no terminating zero, so each is blanked before
    // a shorter text is copied in: here 17 of 32 bytes.
    std::memset(d + kSystemId, ' ', 32);
    if (xa_)
        std::memcpy(d + kSystemId, "CD-RTOS CD-BRIDGE", 17);
    for (std::size_t field : {kVolumeSetId, kPublisherId, kPreparerId, kApplicationIdField})
        std::memset(d + field, ' ', 128);
    for (std::size_t field : {kBibliographicId, kCopyrightId, kAbstractId})
        std::memset(d + field, ' ', 37);
    std::memcpy(d + kApplicationIdField, kApplicationId, 8);

    const std::int64_t difLocation = volume_->GetDiscInfoLocation();
    char tag[64];
    // The tag has at most 63 characters and overwrites only the start of the 128-byte field.
    if (difLocation > 0 && FormatDifLocation(tag, sizeof tag, std::uint64_t(difLocation)))
        std::memcpy(d + kPreparerId, tag, std::strlen(tag));

    // The sectors of the volume: an XA sector carries 2048 bytes of user data, so the count
    // of sectors, not the bytes over 2048, is the space an ISO reader must see. Extents are
    // addresses on the whole disc, so a volume of a later session reaches from sector 0 to
    // its own end: the sectors below its base belong to it as far as a reader can tell.
    const std::int64_t blockBytes = xa_ ? 2336 : kIsoBlockSize;
    // Rounds up to whole sectors: on an XA volume, 4673 bytes take 3 sectors of 2336, and with a
    // base sector of 1000 the field holds 1003.
    const std::int64_t blocks = (volume_->GetVolumeBytes() + blockBytes - 1) / blockBytes;
    putBoth32(d + kSpaceSize, std::uint32_t(volume_->GetBaseSector() + blocks));

    // The size field holds both byte orders, its little-endian half taken from the type L table
    // and its big-endian half from type M. Each location field has only the byte order of its own
    // table.
    putLE32(d + kPathTableSize, typeL_->GetSize());
    putBE32(d + kPathTableSize + 4, typeM_->GetSize());
    putLE32(d + kTypeLLocation, std::uint32_t(typeLBlock_));
    putBE32(d + kTypeMLocation, std::uint32_t(typeMBlock_));

    std::uint8_t* root = d + kRootRecord;
    // The date stays all zeros when the tree has no root directory.
    std::uint8_t date[7] = {};
    if (CISODirectory* rootDirectory = GetDirectory(0)) {
        ZonedTime time{};
        rootDirectory->GetTime(&time, 1);
        FormatRecordDate(date, time);
    }
    // The record is laid out first with zeros for location and size; the real values then go into
    // bytes 2 and 10, so the order cannot be swapped.
    FillDotRecord(root, 0, date, 0);
    if (CISODirectoryRecordTable* rootTable = GetRecordTable(0)) {
        putBoth32(root + 2, rootTable->GetLocation());
        putBoth32(root + 10, rootTable->GetSize());
    }
}

// Lets the base class write numbers, locations and the root record, then replaces its single-byte
// texts.
void CISOVolume::CISOJolietDirectoryHierachy::FillVolumeDescriptor()
{
    CISODirectoryHierachy::FillVolumeDescriptor();
    std::uint8_t* d = GetVolumeDescriptor();
    std::memset(d + kEscapes, 0, 32);
    // This escape sequence announces UCS-2 level 3, by which readers recognise a Joliet
    // descriptor; the rest of the field must be zero.
    std::memcpy(d + kEscapes, "%/E", 3);

    // The base class left one-byte text here. Wide spaces have to come before the conversion, so
    // that a short label is followed by two-byte padding.
    widenSpaces(d + kVolumeId, 16);
    Ref<IString> label = Ref<IString>::adopt(GetVolume()->GetLabel());
    convertLabel(factory(), std::uint32_t(reinterpret_cast<std::uintptr_t>(this)), label.get(), d + kVolumeId, 32);
    widenSpaces(d + kSystemId, 16);
    for (std::size_t field : {kVolumeSetId, kPublisherId, kPreparerId, kApplicationIdField})
        widenSpaces(d + field, 64);
    for (std::size_t field : {kAbstractId, kBibliographicId, kCopyrightId}) {
        widenSpaces(d + field, 18);
        // A 37-byte field holds 18 two-byte characters, which leaves the last byte to be set by
        // itself.
        d[field + 36] = ' ';
    }
    static const char application[128 + 1] = "VORTANIX                                                        "
                                             "                                                                ";
    // The text is padded to 64 characters, so it covers the whole 128-byte field; its first letter
    // becomes 00 56.
    WidenToUCS2BE(application, d + kApplicationIdField, 64);
}

} // namespace orbx
