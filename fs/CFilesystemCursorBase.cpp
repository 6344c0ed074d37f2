/*
 * Walks the records of one directory and answers questions about the entry it stands on. Next
 * opens the directory on its first call, steps through buffer_ from record to record and copies an
 * accepted one into entry_, which the getters read. The copy is needed because gathering further
 * extents can load another block over the buffer. at_ and pending_ carry the position from one
 * call to the next. Reset keeps the buffer and stream for another pass, while Close drops them, so
 * that the following Next opens the directory anew.
 */
#include "fs/CFilesystemCursorBase.h"

#include "orbx/IString.h"
#include "core/UrlEscape.h"
#include "fs/ISODate.h"
#include "fs/ISORecords.h"
#include "fs/ISOVolumeParts.h"

#include "tavu/ByteReader.h"

#include <algorithm>
#include <string>

namespace orbx {

namespace {

// ECMA-119 9.1 Directory Record: the fields the cursor reads.
constexpr std::size_t kLengthAt = 0, kExtentAt = 2, kDataLengthAt = 10, kDateAt = 18, kFlagsAt = 25,
                      kInterleaveAt = 27, kIdentifierLengthAt = 32, kIdentifierAt = 33;
constexpr std::uint8_t kDirectory = 0x02, kAssociated = 0x04, kMultiExtent = 0x80;

} // namespace

CFilesystemCursorBase::CFilesystemCursorBase(const Where& where)
    : filesystem_(where.filesystem),
      volume_(where.volume),
      locators_(where.locators),
      flatSlicePrefix_(where.flatSlicePrefix),
      directoryUrl_(where.directoryUrl),
      patternText_(where.pattern),
      flags_(where.flags),
      volumeStartBlock_(where.volume ? where.volume->GetBaseSector() : 0),
      directoryBlock_(where.directoryBlock),
      volumeStream_(where.volumeStream),
      blockSize_(where.blockSize)
{
    if (volume_)
        manager_ = Ref<IManager>::adopt(volume_->GetManager());
    // A missing pattern is compiled as the empty one.
    pattern_ = CompileNamePattern(patternText_ ? std::wstring(patternText_->GetW()) : std::wstring());
}

CFilesystemCursorBase::~CFilesystemCursorBase() = default;

std::int32_t CFilesystemCursorBase::Release()
{
    if (--count_ > 0)
        return count_;
    delete this;
    return 0;
}

bool CFilesystemCursorBase::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    // Each cast picks the base that the caller will use. The three bases lie at different
    // addresses in the object, so a void pointer to the wrong one would call through the wrong
    // table.
    void* face = nullptr;
    if (interfaceNumber == iid::Main || interfaceNumber == iid::FilesystemObject ||
        interfaceNumber == iid::FilesystemCursor)
        face = static_cast<IFilesystemCursor*>(this);
    else if (interfaceNumber == iid::FilesystemObjectExtents)
        face = static_cast<IFilesystemObjectExtents*>(this);
    else if (interfaceNumber == iid::ISOFilesystemObject)
        face = static_cast<IISOFilesystemObject*>(this);
    *out = face;
    // The out pointer is written before this test, so a refused request leaves it null.
    if (!face)
        return false;
    AddRef();
    return true;
}

void CFilesystemCursorBase::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CFilesystemCursorBase();
}

FileTimeValue* CFilesystemCursorBase::GetTime(FileTimeValue* result, std::int32_t)
{
    *result = {};
    if (entry_) {
        const ZonedTime t = ParseRecordDate(entry_->record.data() + kDateAt);
        *result = {t.offset, t.utc};
    }
    return result;
}

IString* CFilesystemCursorBase::GetURI()
{
    if (!entry_ || !manager_)
        return nullptr;
    std::string uri;
    if (entry_->folder) {
        const std::string name = UrlName();
        // The first call only measures and the second fills the string; the last character counted
        // is cut off again below.
        std::string escaped(std::size_t(UrlEscapePath(name.c_str(), nullptr)), '\0');
        UrlEscapePath(name.c_str(), escaped.data());
        escaped.resize(escaped.size() - 1);
        uri = std::string(directoryUrl_ ? directoryUrl_->GetA() : "") + "/" + escaped;
    } else {
        uri = flatSlicePrefix_ ? flatSlicePrefix_->GetA() : "";
        // An empty file has no extents, yet its URI keeps its place with length 0. Extents of 2048
        // bytes at block 20 and 100 bytes at block 25 give "(40960,2048)slice(51200,100)" after
        // the prefix.
        if (entry_->extents.empty())
            uri += "(" + std::to_string(entry_->firstOffset) + ",0)";
        for (std::size_t k = 0; k < entry_->extents.size(); ++k) {
            const auto& e = entry_->extents[k];
            uri += (k ? "slice(" : "(") + std::to_string(e.offset) + "," + std::to_string(e.length) + ")";
        }
    }
    return manager_->CreateString(uri.c_str(), std::int32_t(uri.size()));
}

std::uint64_t CFilesystemCursorBase::GetSize()
{
    return entry_ && !entry_->folder ? entry_->size : 0;
}

bool CFilesystemCursorBase::IsFolder()
{
    return entry_ && entry_->folder;
}

IFilesystemObject* CFilesystemCursorBase::Clone()
{
    if (!entry_)
        return new CFilesystemObject();
    Ref<IString> uri = Ref<IString>::adopt(GetURI());
    if (!uri || !locators_)
        return nullptr;
    Ref<IReadStreamLocator> locator = Ref<IReadStreamLocator>::adopt(locators_->GetLocator(uri.get()));
    if (!locator)
        return nullptr;
    Ref<IString> name = Ref<IString>::adopt(GetName());
    Ref<IString> isoName = Ref<IString>::adopt(GetISOName());
    FileTimeValue time{};
    GetTime(&time, 0);
    std::vector<CFilesystemObject::Extent> extents = entry_->extents;
    // The snapshot gets at least one extent, so the offset of an empty file is not lost.
    if (extents.empty())
        extents.push_back({entry_->firstOffset, 0});
    auto* snapshot = new CFilesystemObject(
        entry_->folder ? CFilesystemObject::Kind::Folder : CFilesystemObject::Kind::File, name.get(), locator.get(),
        entry_->size, time, blockSize_, std::move(extents), isoName.get());
    return static_cast<IFilesystemObject*>(snapshot);
}

bool CFilesystemCursorBase::Reset()
{
    entry_.reset();
    // With the buffer kept, kNone tells Next to read the first block again instead of opening the
    // directory.
    at_ = kNone;
    pending_ = false;
    return directoryStream_ ? directoryStream_->Rewind() : true;
}

void CFilesystemCursorBase::Close()
{
    // The stream goes before Reset is called, which then has nothing to rewind.
    buffer_.reset();
    directoryStream_.reset();
    Reset();
}

CFilesystemCursorBase::Where CFilesystemCursorBase::childWhere(std::uint64_t directoryBlock,
                                                               IString* directoryUrl) const
{
    // These pointers are borrowed; the child takes its own references when it is constructed. The
    // ancestors are not part of Where, so OpenChildren copies them afterwards.
    return Where{filesystem_.get(),   volume_.get(),          locators_.get(),    volumeStream_.get(),
                 blockSize_,          directoryBlock,         flatSlicePrefix_.get(), directoryUrl,
                 patternText_.get(),  flags_};
}

IFilesystemCursor* CFilesystemCursorBase::OpenChildren()
{
    if (!entry_ || !entry_->folder)
        return nullptr;
    Ref<IString> url = Ref<IString>::adopt(GetURI());
    if (!url)
        return nullptr;
    tavu::ByteReader r(entry_->record.data(), entry_->record.size());
    const std::uint64_t extent = r.u32LEAt(kExtentAt);
    // With directory 20 opened first and 25 below it, the cursor on 25 has ancestors {20}, so a
    // folder there with extent 20 or 25 is refused.
    if (extent == directoryBlock_ || std::find(ancestors_.begin(), ancestors_.end(), extent) != ancestors_.end())
        return nullptr;
    CFilesystemCursorBase* child = MakeChild(childWhere(extent, url.get()));
    child->ancestors_ = ancestors_;
    child->ancestors_.push_back(directoryBlock_);
    return child;
}

std::uint64_t CFilesystemCursorBase::GetExtentCount()
{
    return entry_ ? entry_->extents.size() : 0;
}

std::uint64_t CFilesystemCursorBase::GetExtentLength(std::uint64_t index)
{
    return entry_ && index < entry_->extents.size() ? entry_->extents[std::size_t(index)].length : 0;
}

std::uint64_t CFilesystemCursorBase::GetExtentOffset(std::uint64_t index)
{
    return entry_ && index < entry_->extents.size() ? entry_->extents[std::size_t(index)].offset : 0;
}

// A record at the offset is taken when its length byte is at least 33 and the record, with
// its whole identifier, lies inside the block.
bool CFilesystemCursorBase::recordFits(std::size_t at) const
{
    tavu::ByteReader block(buffer_.get(), kIsoBlockSize);
    const std::size_t length = block.u8At(at + kLengthAt);
    const std::size_t identifierLength = block.u8At(at + kIdentifierLengthAt);
    // A length of 34 holds an identifier of 1 byte (33 + 1) but not one of 2. A length of 0, as in
    // the unused rest of a block, fails too, which is how step notices the end of a block's
    // records.
    return block.ok() && length >= kIdentifierAt && block.has(at, length) && kIdentifierAt + identifierLength <= length;
}

bool CFilesystemCursorBase::readNextBlock()
{
    return directoryStream_ && directoryStream_->ReadExact(buffer_.get(), kIsoBlockSize);
}

// The directory's own "." record must come first, with identifier 0x00 and without
// interleaving; its data length bounds the directory stream.
bool CFilesystemCursorBase::openDirectory()
{
    buffer_ = std::make_unique<std::uint8_t[]>(kIsoBlockSize);
    // directoryBlock_ is absolute, but the stream begins at the volume's start: block 300 of a
    // volume starting at 280 is stream block 20. The first test keeps that unsigned subtraction
    // from wrapping. Each failure here ends in Close, which frees the buffer, so a later Next
    // tries to open again.
    if (directoryBlock_ < volumeStartBlock_ || !volumeStream_ || !manager_ ||
        !SkipToBlock(volumeStream_.get(), directoryBlock_ - volumeStartBlock_) ||
        !volumeStream_->ReadExact(buffer_.get(), kIsoBlockSize)) {
        Close();
        return false;
    }
    tavu::ByteReader block(buffer_.get(), kIsoBlockSize);
    if (!recordFits(0) || block.u8At(kIdentifierLengthAt) != 1 || block.u8At(kIdentifierAt) != 0 ||
        block.u8At(kInterleaveAt) != 0) {
        Close();
        return false;
    }
    // Rounds up to whole blocks, as the walk reads nothing smaller: 2049 bytes become 4096, and
    // 2048 stay 2048. Widening first keeps the sum from overflowing for lengths near 4 GB.
    const std::uint64_t length = (std::uint64_t(block.u32LEAt(kDataLengthAt)) + kIsoBlockSize - 1) / kIsoBlockSize *
                                 kIsoBlockSize;
    directoryStream_ = Ref<IReadStream>::adopt(manager_->CreateSectionedReadStream(
        volumeStream_.get(), (directoryBlock_ - volumeStartBlock_) * kIsoBlockSize, length, nullptr));
    if (!directoryStream_) {
        Close();
        return false;
    }
    // The first block is in the buffer already.
    directoryStream_->Skip(kIsoBlockSize);
    return true;
}

// Serves a walk that starts over: the buffer may hold a later block by then, so the first one is
// read and checked again. Unlike in openDirectory, a failure keeps the stream.
bool CFilesystemCursorBase::readFirstBlock()
{
    tavu::ByteReader block(buffer_.get(), kIsoBlockSize);
    if (!directoryStream_ || !directoryStream_->Rewind() ||
        !directoryStream_->ReadExact(buffer_.get(), kIsoBlockSize) || !recordFits(0) ||
        block.u8At(kIdentifierLengthAt) != 1 || block.u8At(kIdentifierAt) != 0) {
        Reset();
        return false;
    }
    return true;
}

// Moves to the record after the current one; a record that does not fit ends its block,
// and the walk goes on at the start of the next block. False at the end of the directory.
bool CFilesystemCursorBase::step()
{
    // The first byte of a record is its length, so a record of 34 bytes at 0 leads to offset 34.
    // If nothing fits there, blocks are read until one begins with a record that does.
    std::size_t next = at_ + buffer_[at_];
    while (next >= kIsoBlockSize || !recordFits(next)) {
        if (!readNextBlock())
            return false;
        next = 0;
    }
    at_ = next;
    return true;
}

// From the "." record onto the first entry after "..".
bool CFilesystemCursorBase::skipParentRecord()
{
    at_ = 0;
    if (!step())
        return false;
    // If the second record is not "..", it is an ordinary entry; pending_ makes Next examine it
    // instead of stepping over it.
    pending_ = !IsParentRecord(buffer_.get() + at_);
    return true;
}

bool CFilesystemCursorBase::sameIdentifier(std::size_t at) const
{
    const std::uint8_t* a = entry_->record.data();
    const std::uint8_t* b = buffer_.get() + at;
    // Lengths are compared first, so the bytes are compared only over a range both records have.
    // The version counts as part of the identifier.
    return a[kIdentifierLengthAt] == b[kIdentifierLengthAt] &&
           std::equal(a + kIdentifierAt, a + kIdentifierAt + a[kIdentifierLengthAt], b + kIdentifierAt);
}

void CFilesystemCursorBase::addExtent(std::size_t at)
{
    tavu::ByteReader r(buffer_.get() + at, buffer_[at]);
    // The product needs 64 bits: block 3000000 lies at byte 6144000000.
    const std::uint64_t offset = std::uint64_t(r.u32LEAt(kExtentAt)) * blockSize_;
    const std::uint64_t length = r.u32LEAt(kDataLengthAt);
    // Once a record with data has been taken, the offset stays fixed.
    if (entry_->extents.empty() && entry_->size == 0)
        entry_->firstOffset = offset;
    entry_->size += length;
    if (length)
        entry_->extents.push_back({offset, length});
}

// A file's extents are read through the container: one that ends past it would read short.
bool CFilesystemCursorBase::insideContainer() const
{
    // Extent offsets count from the container's start, whereas volumeStream_ begins at the
    // volume's, so the bytes before the volume are added.
    const std::uint64_t end = volumeStartBlock_ * blockSize_ + volumeStream_->GetSize();
    for (const auto& e : entry_->extents)
        if (e.offset > end || e.length > end - e.offset)
            return false;
    return true;
}

// The current record becomes the entry; the records that carry on a file recorded in
// several extents (same identifier, all but the last flagged) are taken into it.
void CFilesystemCursorBase::takeEntry()
{
    const std::uint8_t* r = buffer_.get() + at_;
    entry_ = std::make_unique<Entry>();
    // Copied before any step, since a step may refill the buffer and r would then point at other
    // data.
    entry_->record.assign(r, r + r[kLengthAt]);
    entry_->folder = (r[kFlagsAt] & kDirectory) != 0;
    addExtent(at_);
    bool more = (r[kFlagsAt] & kMultiExtent) != 0 && !entry_->folder;
    while (more) {
        // The directory ended although more records were announced; the entry keeps the extents
        // gathered so far.
        if (!step())
            return;
        if (!sameIdentifier(at_)) {
            // The record belongs to another entry. It has been stepped onto already, so the next
            // call must examine it before moving.
            pending_ = true;
            return;
        }
        addExtent(at_);
        // Read through at_ because the record may be in a new block. The last record has the flag
        // clear, and the walk stays on it until the next step.
        more = (buffer_[at_ + kFlagsAt] & kMultiExtent) != 0;
    }
}

bool CFilesystemCursorBase::Next()
{
    // Dropped first, so that after a false result IsEnd holds.
    entry_.reset();
    if (!buffer_) {
        if (!openDirectory())
            return false;
        if (!skipParentRecord())
            return Reset(), false;
    } else if (at_ == kNone) {
        // The buffer is there but the position is not: the cursor was reset, or the last walk
        // reached its end.
        if (!readFirstBlock())
            return false;
        if (!skipParentRecord())
            return Reset(), false;
    }
    for (;;) {
        if (!pending_ && !step())
            break;
        pending_ = false;
        const std::uint8_t* r = buffer_.get() + at_;
        // HasName is asked before the pattern, so that a pattern matching everything still cannot
        // bring up "." or "..".
        if (!(r[kFlagsAt] & kAssociated) && HasName(r + kIdentifierAt, r[kIdentifierLengthAt]) &&
            MatchName(r + kIdentifierAt, r[kIdentifierLengthAt])) {
            takeEntry();
            // Folders skip the check, as their data is not listed in a file URI. A refused file
            // has had its continuation records consumed already, so the loop goes on behind them.
            if (entry_->folder || insideContainer())
                return true;
            entry_.reset();
        }
    }
    Reset();
    return false;
}

} // namespace orbx
