/*
 * Produces the directory extent of one directory in two passes over its children. Build measures
 * the extent, gives each child directory a table and queues it, and creates a deferred stream;
 * when that stream is produced, writeRecords collects the children again and writes the bytes.
 * Both passes go through the virtual CollectEntries, so a Joliet table differs only in how it
 * gathers and orders names. Block numbers arrive in between through SetLocation and
 * SetEntryLocation, so they must be set, and the children left unchanged, before the stream is
 * produced.
 */
#include "fs/CISODirectoryRecordTable.h"

#include "orbx/IEnum.h"
#include "fs/CISODirectory.h"
#include "fs/CISODirectoryHierachy.h"
#include "fs/CISOFile.h"
#include "fs/CXAReadStream.h"
#include "orbx/IXAFile.h"
#include "fs/ISORecords.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <new>

namespace orbx {

namespace {

// The dot and dot-dot records have one-byte identifiers: 33 + 1 = 34 bytes each, so 68 for the
// pair, and 2 * (34 + 14) = 96 with the XA system-use field.
constexpr std::uint32_t kDotRecords = 68, kXADotRecords = 96;
constexpr std::int32_t kXASystemUse = 14;
constexpr std::uint32_t kRecordsXAFlags = 0x104;
// ECMA-119 9.1.6: a file section is at most this long when more follow (a whole number of
// blocks below 4 GiB).
constexpr std::uint64_t kSectionBytes = 0xFFFFF800ull;
constexpr std::uint8_t kDirectoryFlag = 0x02, kMultiExtentFlag = 0x80;

std::uint32_t keyOf(CISONode* node) { return std::uint32_t(reinterpret_cast<std::uintptr_t>(node)); }

// Writes the both-byte-order form of ECMA-119, little-endian in p[0..3] and big-endian in p[4..7]:
// 0x800 becomes 00 08 00 00 00 00 08 00.
void putBoth32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = std::uint8_t(v >> (8 * i));
        p[7 - i] = std::uint8_t(v >> (8 * i));
    }
}

std::uint32_t recordLength(std::uint32_t identifierLength, std::int32_t systemUse)
{
    // A pad byte follows an identifier of even length, so that a record always has an even length:
    // 12 identifier bytes give 33 + 12 + 1 = 46, or 60 with 14 bytes of system use.
    return 33 + identifierLength + (identifierLength % 2 == 0 ? 1 : 0) + std::uint32_t(systemUse);
}

bool isXADirectory(CISONode* node)
{
    void* p = nullptr;
    if (!node->QueryInterface(iid::XADirectory, &p))
        return false;
    // Only the answer matters, so the reference that QueryInterface added is given back at once.
    static_cast<IInterface*>(p)->Release();
    return true;
}

// The XA system-use field that describes node.
void fillXA(std::uint8_t* record, std::uint8_t identifierLength, CISONode* node)
{
    void* p = nullptr;
    if (node->QueryInterface(iid::XAFile, &p)) {
        IXAFile* file = static_cast<IXAFile*>(p);
        // Bit 0x02 of the file's XA flags selects the Form 2 entry; the file number is narrowed to
        // one byte.
        const XAEntry kind = (file->GetXAFlags() & 0x02) ? XAEntry::Form2File : XAEntry::File;
        FillXASystemUse(record, identifierLength, kind, std::uint8_t(file->GetXAFileNumber()));
        file->Release();
        return;
    }
    FillXASystemUse(record, identifierLength, isXADirectory(node) ? XAEntry::Directory : XAEntry::Other, 0);
}

void recordDate(CISONode* node, std::int32_t dateKind, std::uint8_t out[7])
{
    ZonedTime t;
    node->GetTime(&t, dateKind);
    FormatRecordDate(out, t);
}

} // namespace

CISOVolume::CISODirectoryRecordTable::~CISODirectoryRecordTable() = default;

std::uint32_t CISOVolume::CISODirectoryRecordTable::SectionCount(std::uint64_t size)
{
    // Anything that fits the 32-bit length field, an empty file included, takes one record. 4 GiB
    // exactly is the first size that is split, into 2 sections.
    if (size <= 0xFFFFFFFFull)
        return 1;
    return std::uint32_t((size + kSectionBytes - 1) / kSectionBytes);
}

void CISOVolume::CISODirectoryRecordTable::SetIdentifier(const std::uint8_t* bytes, std::int32_t length)
{
    // A negative length becomes 0 and one above 260 is cut, so the copy stays inside identifier_.
    identifierLength_ = std::clamp(length, 0, std::int32_t(sizeof identifier_));
    std::memcpy(identifier_, bytes, std::size_t(identifierLength_));
}

IReadStream* CISOVolume::CISODirectoryRecordTable::GetDataStream()
{
    if (data_)
        data_->AddRef();
    return data_.get();
}

CISOVolume::CISODirectoryRecordTable::ChildEntry* CISOVolume::CISODirectoryRecordTable::findEntry(CISONode* node)
{
    // The binary search relies on children_ being sorted by address, which Build does near its
    // end. A node that is not a child gives null.
    const auto it = std::lower_bound(children_.begin(), children_.end(), node,
                                     [](const ChildEntry& e, CISONode* n) { return std::less<CISONode*>()(e.node, n); });
    return it != children_.end() && it->node == node ? &*it : nullptr;
}

void CISOVolume::CISODirectoryRecordTable::SetLocation(std::uint32_t block)
{
    location_ = block;
    // A root can be its own parent and has no entry to update. For other directories the parent
    // must have been built already, otherwise findEntry finds nothing there and the parent's
    // record for this directory keeps block 0.
    if (parent_ && parent_ != this)
        parent_->SetEntryLocation(directory_.get(), block);
}

void CISOVolume::CISODirectoryRecordTable::SetEntryLocation(CISONode* node, std::uint32_t block)
{
    if (ChildEntry* e = findEntry(node))
        e->location = block;
}

bool CISOVolume::CISODirectoryRecordTable::CollectEntries(INameConverter* converter, Entries& entries,
                                                          bool directoriesOnly)
{
    if (!collectIdentifiers(converter, entries, directoriesOnly, true))
        return false;
    for (Entry& entry : entries.list) {
        const std::uint8_t* id = entries.identifier(entry);
        const std::uint32_t n = entry.length;
        // A negative result from these helpers counts as an absent part of length 0.
        const std::int32_t base = std::max(GetIdentifierBase(id, n, nullptr), 0);
        const std::int32_t extension = std::max(GetIdentifierExtension(id, n, nullptr), 0);
        const std::int32_t versionLength = std::max(GetIdentifierVersion(id, n, nullptr), 0);
        // The extension starts at the dot that ends the name.
        entry.baseEnd = std::uint16_t(base);
        entry.extensionEnd = std::uint16_t(base + extension);
        // The version is read from the last versionLength bytes, passing over whatever is not a
        // digit: ";12" gives 1, then 12. Without digits it stays 0.
        for (std::uint32_t k = n - std::uint32_t(versionLength); k < n; ++k)
            if (id[k] >= '0' && id[k] <= '9')
                entry.version = entry.version * 10 + std::uint32_t(id[k] - '0');
    }
    // Name parts, then extensions, as NUL-terminated unsigned bytes (a proper prefix first);
    // then the higher version. Compared in place: a sort makes n log n comparisons.
    const std::uint8_t* bytes = entries.bytes.data();
    // Three-way comparison that stops at the first NUL of either side. "AB" against "ABC" runs out
    // first and gives -1.
    auto order = [](const std::uint8_t* a, std::size_t aLength, const std::uint8_t* b, std::size_t bLength) {
        const std::uint8_t* aEnd = std::find(a, a + aLength, std::uint8_t(0));
        const std::uint8_t* bEnd = std::find(b, b + bLength, std::uint8_t(0));
        const auto [x, y] = std::mismatch(a, aEnd, b, bEnd);
        if (x == aEnd)
            return y == bEnd ? 0 : -1;
        if (y == bEnd)
            return 1;
        return *x < *y ? -1 : 1;
    };
    // Names are compared before extensions because a plain byte comparison differs for characters
    // below the dot: A.X has to precede A-.X, although '-' sorts before '.'. Equal entries keep
    // the enumeration order, which lets both passes arrive at the same sequence.
    std::stable_sort(entries.list.begin(), entries.list.end(), [&](const Entry& a, const Entry& b) {
        if (const int names = order(bytes + a.at, a.baseEnd, bytes + b.at, b.baseEnd))
            return names < 0;
        if (const int extensions = order(bytes + a.at + a.baseEnd, a.extensionEnd - a.baseEnd,
                                         bytes + b.at + b.baseEnd, b.extensionEnd - b.baseEnd))
            return extensions < 0;
        // Of two entries alike in name and extension, version 2 comes before version 1.
        return a.version > b.version;
    });
    return true;
}

bool CISOVolume::CISODirectoryRecordTable::collectIdentifiers(INameConverter* converter, Entries& entries,
                                                              bool directoriesOnly, bool counted)
{
    entries.clear();
    // The mask 1 asks for directories alone, 3 for files as well.
    Ref<IEnum> e = Ref<IEnum>::adopt(directory_->directoryFace()->EnumChildren(directoriesOnly ? 1 : 3));
    if (!e)
        return false;
    const std::int32_t count = e->GetCount();
    entries.list.reserve(std::size_t(std::max(count, 0)));
    // With counted set, the loop ends at the count taken beforehand even if the enumerator has
    // more; without it, only HasMore ends the loop. Children passed over below still use up a step
    // of i.
    for (std::int32_t i = 0; (!counted || i < count) && e->HasMore(); ++i) {
        Ref<IInterface> child = Ref<IInterface>::adopt(e->Next(iid::Node));
        CISONode* node = NodeOf(child.get());
        if (!node)
            continue;
        Entry entry;
        entry.node = node;
        entry.isFile = FileOf(node) != nullptr;
        Ref<IString> name = Ref<IString>::adopt(node->GetName());
        const std::int32_t mode = entry.isFile ? 0 : 1;
        const std::uint32_t n = converter->GetConvertedLength(keyOf(node), name.get(), mode);
        // The identifier length is a single byte in a directory record, so 255 is the limit. One
        // child that fails here fails the whole directory.
        if (n == 0xFFFFFFFFu || n > 255)
            return false;
        // An offset is kept rather than a pointer, because later growth of bytes may move the
        // buffer.
        entry.at = std::uint32_t(entries.bytes.size());
        entry.length = std::uint16_t(n);
        entries.bytes.resize(entries.bytes.size() + n);
        if (!converter->ConvertName(keyOf(node), entries.bytes.data() + entry.at, name.get(), mode))
            return false;
        entries.list.push_back(entry);
    }
    return true;
}

bool CISOVolume::CISOJolietDirectoryRecordTable::CollectEntries(INameConverter* converter, Entries& entries,
                                                                bool directoriesOnly)
{
    if (!collectIdentifiers(converter, entries, directoriesOnly, false))
        return false;
    // Unsigned bytes (big-endian UCS-2: code-unit order); a proper prefix first.
    const std::uint8_t* bytes = entries.bytes.data();
    std::stable_sort(entries.list.begin(), entries.list.end(), [bytes](const Entry& a, const Entry& b) {
        return std::lexicographical_compare(bytes + a.at, bytes + a.at + a.length, bytes + b.at,
                                            bytes + b.at + b.length);
    });
    return true;
}

// The full collection must come before the directories-only one: writeRecords makes a single full
// pass with a new converter, so this first pass has to start from the same state for the lengths
// to agree.
bool CISOVolume::CISODirectoryRecordTable::Build(IManager* manager, CISOFilesystem*, CISODirectoryHierachy* hierarchy,
                                                 CISODirectoryRecordTable* parent, CISODirectory* directory,
                                                 INameConverterFactory* factory, std::int32_t dateKind,
                                                 std::uint16_t directoryNumber, std::deque<CISODirectory*>& pending)
{
    manager_ = Ref<IManager>(manager);
    hierarchy_ = hierarchy;
    parent_ = parent;
    directory_ = Ref<CISODirectory>(directory);
    factory_ = Ref<INameConverterFactory>(factory);
    dateKind_ = dateKind;
    directoryNumber_ = directoryNumber;
    xa_ = isXADirectory(directory);
    const std::int32_t systemUse = xa_ ? kXASystemUse : 0;
    std::uint64_t size = xa_ ? kXADotRecords : kDotRecords;

    Ref<INameConverter> converter = Ref<INameConverter>::adopt(factory->CreateNameConverter());
    if (!converter)
        return false;
    Entries entries;
    if (!CollectEntries(converter.get(), entries, false))
        return false;
    children_.clear();
    children_.reserve(entries.list.size());
    for (const Entry& entry : entries.list) {
        const std::uint32_t length = recordLength(entry.length, systemUse);
        const std::uint32_t records = entry.isFile ? SectionCount(entry.node->GetSize()) : 1;
        // Records never straddle a sector: at size 2040 a 42-byte record moves to 2048 and leaves
        // size at 2090, while one ending exactly at 2048 stays. writeRecords repeats this
        // arithmetic, so the two loops must change together.
        for (std::uint32_t k = 0; k < records; ++k) {
            // A record that would cross a sector end starts the next sector.
            if (size % kIsoBlockSize + length > kIsoBlockSize)
                size += kIsoBlockSize - size % kIsoBlockSize;
            size += length;
        }
        // The block is a placeholder until SetEntryLocation fills it in.
        children_.push_back({entry.node, 0});
    }

    if (!CollectEntries(converter.get(), entries, true))
        return false;
    for (const Entry& entry : entries.list) {
        void* p = nullptr;
        if (!entry.node->QueryInterface(kCISODirectoryIdentity, &p))
            continue;
        // The pointer is read back as a CISONode first and then downcast, so that the cast can
        // adjust the address if the base does not lie at the start.
        CISODirectory* child = static_cast<CISODirectory*>(static_cast<CISONode*>(p));
        child->Release();
        // Tables are handed out in sorted order and children queued at the back in that same
        // order, which keeps table order and queue order in step.
        CISODirectoryRecordTable* table = hierarchy->NextRecordTable();
        if (!table)
            return false;
        hierarchy->SetRecordTable(child, table);
        table->SetIdentifier(entries.identifier(entry), entry.length);
        pending.push_back(child);
    }

    // Re-sorted by address for findEntry. The record order is lost here, but writeRecords gets it
    // anew from CollectEntries.
    std::sort(children_.begin(), children_.end(),
              [](const ChildEntry& a, const ChildEntry& b) { return std::less<CISONode*>()(a.node, b.node); });
    // The extent fills whole sectors: 2049 bytes become 4096. The dot records alone already make
    // it at least 2048.
    size = (size + kIsoBlockSize - 1) / kIsoBlockSize * kIsoBlockSize;
    if (size > 0xFFFFFFFFull)
        return false;
    size_ = std::uint32_t(size);
    // xa_ decides on the system-use field of the records, whereas the hierarchy's IsXA decides
    // whether the stream delivers XA sectors. size_ stays the 2048-byte-block size that goes into
    // the records.
    const std::uint64_t streamSize = hierarchy->IsXA() ? size_ / kIsoBlockSize * kXASectorBytes : size_;
    // The table itself is the callback context, so it must stay alive for as long as the records
    // may still be produced.
    data_ = Ref<IReadStream>::adopt(manager->CreateOnDemandStream(&produce, &release, this, streamSize, nullptr));
    return bool(data_);
}

IReadStream* CISOVolume::CISODirectoryRecordTable::produce(void* context)
{
    return static_cast<CISODirectoryRecordTable*>(context)->writeRecords();
}

void CISOVolume::CISODirectoryRecordTable::release(IReadStream* stream, void*)
{
    // The records go with their stream, which owns them: a stream that outlives its table
    // leaves nothing of the table to touch.
    if (stream)
        stream->Release();
}

IReadStream* CISOVolume::CISODirectoryRecordTable::writeRecords()
{
    Ref<INameConverter> converter = Ref<INameConverter>::adopt(factory_->CreateNameConverter());
    if (!converter)
        return nullptr;
    // Zeroed memory supplies the gaps before sector boundaries and the tail of the last sector.
    // Until the stream takes the buffer over, each early return frees it.
    std::unique_ptr<std::uint8_t, void (*)(void*)> records(static_cast<std::uint8_t*>(std::calloc(1, size_)), &std::free);
    if (!records)
        return nullptr;
    std::uint8_t* out = records.get();
    const std::int32_t systemUse = xa_ ? kXASystemUse : 0;
    std::uint8_t date[7];

    recordDate(directory_.get(), dateKind_, date);
    FillDotRecord(out, 0, date, systemUse);
    // Offsets 2 and 10 of a record hold the extent's block and its byte length; they are written
    // after FillDotRecord has set up the rest.
    putBoth32(out + 2, location_);
    putBoth32(out + 10, size_);
    if (xa_)
        fillXA(out, 1, directory_.get());
    // The first byte of a record is its own length, so the dot-dot record begins directly behind
    // this one.
    std::uint32_t at = out[0];

    // parent_ must be set by now, for a root to the root itself, since its dot-dot record
    // describes the root again. The parent's block and size must also be final.
    CISODirectory* parentNode = parent_->GetDirectory();
    recordDate(parentNode, dateKind_, date);
    FillDotRecord(out + at, 1, date, systemUse);
    putBoth32(out + at + 2, parent_->GetLocation());
    putBoth32(out + at + 10, parent_->GetSize());
    if (xa_)
        fillXA(out + at, 1, parentNode);
    at += out[at];

    Entries entries;
    if (!CollectEntries(converter.get(), entries, false))
        return nullptr;
    for (const Entry& entry : entries.list) {
        CISONode* node = entry.node;
        const ChildEntry* place = findEntry(node);
        const std::uint32_t location = place ? place->location : 0;
        Ref<IString> name = Ref<IString>::adopt(node->GetName());
        const std::uint32_t length = recordLength(entry.length, systemUse);
        CISODirectoryRecordTable* childTable = entry.isFile ? nullptr : hierarchy_->FindRecordTable(node);
        const std::uint64_t fileSize = entry.isFile ? node->GetSize() : 0;
        const std::uint32_t sections = entry.isFile ? SectionCount(fileSize) : 1;
        recordDate(node, dateKind_, date);
        for (std::uint32_t k = 0; k < sections; ++k) {
            if (at % kIsoBlockSize + length > kIsoBlockSize)
                at += kIsoBlockSize - at % kIsoBlockSize;
            // Should the children have grown since Build measured them, production fails here
            // instead of writing past the buffer.
            if (at + length > size_)
                return nullptr;
            std::uint8_t* r = out + at;
            if (!FillDirectoryRecord(r, converter.get(), keyOf(node), name.get(), entry.isFile, date, systemUse))
                return nullptr;
            if (entry.isFile) {
                const bool last = k + 1 == sections;
                // A 5 GiB file (5368709120 bytes) gets a first section of 4294965248 bytes and a
                // last one of 1073743872. The second record starts 4294965248 / 2048 = 2097151
                // blocks after the first.
                const std::uint64_t section =
                    sections == 1 ? (fileSize & 0xFFFFFFFFull) : last ? fileSize - k * kSectionBytes : kSectionBytes;
                putBoth32(r + 2, location + k * std::uint32_t(kSectionBytes / kIsoBlockSize));
                putBoth32(r + 10, std::uint32_t(section));
                // The multi-extent flag marks every section but the last, which is how a reader
                // knows that the next record continues the same file.
                r[25] = last ? 0 : kMultiExtentFlag;
            } else {
                putBoth32(r + 2, location);
                putBoth32(r + 10, childTable ? childTable->GetSize() : 0);
                r[25] = kDirectoryFlag;
            }
            // Byte 32 holds the identifier length, from which the position of the system-use field
            // follows.
            if (xa_)
                fillXA(r, r[32], node);
            at += length;
        }
    }
    IReadStream* stream = manager_->CreateBufferReadStream2(out, size_, 1, nullptr);
    if (!stream)
        return nullptr;
    // Ownership is given up only once the stream exists; had its creation failed, the buffer would
    // still be freed here.
    records.release();
    if (hierarchy_->IsXA()) {
        IReadStream* xa = new CXAReadStream(stream, kRecordsXAFlags, 0);
        stream->Release();
        stream = xa;
    }
    return stream;
}

} // namespace orbx
