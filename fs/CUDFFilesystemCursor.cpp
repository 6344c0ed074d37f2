/*
 * Walks one directory of a UDF volume and presents its current entry as name, times, size, URI and
 * byte runs in the container. Next moves the node iterator on to the next entry that listed
 * accepts, and the getters then describe that entry. runs turns the allocation descriptors into
 * byte ranges, on which uri, Clone, listed and PrepareExtents build. OpenChildren makes a separate
 * cursor for a subfolder that shares the context and remembers the folders above it.
 */
#include "fs/CUDFFilesystemCursor.h"

#include "core/ErrorBoundary.h"
#include "orbx/IString.h"
#include "core/UrlEscape.h"
#include "fs/CException.h"
#include "fs/udf/CEnumExtents.h"
#include "fs/udf/CEnumExtentsVector.h"
#include "fs/udf/CNodeIterator.h"

#include "tavu/utfConversion.h"

#include <algorithm>
#include <string>

namespace orbx {

namespace {

// The enumerators are given back through Release, so the unique_ptr needs this deleter in place of
// delete.
struct ExtentsRelease {
    void operator()(fs::udf::CEnumExtents* e) const
    {
        if (e)
            e->Release();
    }
};
using ExtentsPtr = std::unique_ptr<fs::udf::CEnumExtents, ExtentsRelease>;

} // namespace

CUDFFilesystemCursor::CUDFFilesystemCursor(IManager* manager, UdfVolumeContext* context,
                                           IReadStreamLocatorMap* locators, fs::udf::CNodeIterator* directory,
                                           IString* directoryUrl, IString* pattern, IString* flatSlicePrefix)
    : manager_(manager),
      patternText_(pattern),
      context_(context),
      locators_(locators),
      directoryUrl_(directoryUrl),
      directory_(directory),
      flatSlicePrefix_(flatSlicePrefix)
{
    // context_ is a bare pointer, so this reference is paired by hand with the Release in the
    // destructor.
    context_->AddRef();
    pattern_ = CompileNamePattern(patternText_ ? std::wstring(patternText_->GetW()) : std::wstring());
}

CUDFFilesystemCursor::~CUDFFilesystemCursor()
{
    // Members are destroyed only after this body ends, so the iterator is dropped here while the
    // context is still held.
    pattern_.reset();
    directory_.reset();
    context_->Release();
}

std::int32_t CUDFFilesystemCursor::Release()
{
    if (--count_ > 0)
        return count_;
    delete this;
    return 0;
}

void CUDFFilesystemCursor::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CUDFFilesystemCursor();
}

bool CUDFFilesystemCursor::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    // Each interface needs its own cast, because with two bases the addresses of the two faces can
    // differ. An unknown number leaves null in out.
    void* face = nullptr;
    if (interfaceNumber == iid::Main || interfaceNumber == iid::FilesystemObject ||
        interfaceNumber == iid::FilesystemCursor)
        face = static_cast<IFilesystemCursor*>(this);
    else if (interfaceNumber == iid::FilesystemObjectExtents)
        face = static_cast<IFilesystemObjectExtents*>(this);
    *out = face;
    if (!face)
        return false;
    AddRef();
    return true;
}

bool CUDFFilesystemCursor::current() const { return directory_ && directory_->HasCurrent(); }

IString* CUDFFilesystemCursor::GetName()
{
    return guarded<IString*>(nullptr, [&]() -> IString* {
        if (!current())
            return nullptr;
        const std::wstring name = directory_->GetName();
        return manager_->CreateStringW(name.c_str(), std::int32_t(name.size()));
    });
}

FileTimeValue* CUDFFilesystemCursor::GetTime(FileTimeValue* result, std::int32_t which)
{
    *result = {};
    guardedVoid([&] {
        if (!current())
            return;
        // A selector other than 0, 1 or 2 keeps the zero time set above.
        const std::uint8_t* stamp = which == 0   ? directory_->GetModificationTimePtr()
                                    : which == 1 ? directory_->GetAttributeTimePtr()
                                    : which == 2 ? directory_->GetAccessTimePtr()
                                                 : nullptr;
        if (stamp)
            *result = UdfTimestampToFileTime(stamp);
    });
    return result;
}

// Maps the descriptors to byte ranges in the container, cut to the file's length and with
// adjoining ranges merged. For 5000 bytes in blocks of 2048, 4096 bytes at block 100 and 4096 at
// block 102 become the single run (204800, 5000): the second is cut to 904 and starts where the
// first ends.
std::vector<CFilesystemObject::Extent> CUDFFilesystemCursor::runs()
{
    std::vector<CFilesystemObject::Extent> out;
    ExtentsPtr descriptors(directory_->EnumAllocationDescriptors());
    if (!descriptors)
        return out;
    ExtentsPtr medium(context_->Reader().GetLayout()->ResolveExtents(*descriptors));
    if (!medium)
        return out;
    const std::uint64_t blockSize = context_->Reader().GetBlockSize();
    std::uint64_t left = directory_->GetInformationLength();
    if (left == fs::kNoBlock)
        return out;
    for (; medium->HasCurrent() && left > 0; medium->MoveNext()) {
        const std::uint64_t length = std::min(medium->LengthBytes(), left);
        if (length == 0)
            continue;
        left -= length;
        const std::uint64_t offset = medium->LocationOf() * blockSize + medium->OffsetInBlock();
        if (!out.empty() && out.back().offset + out.back().length == offset)
            out.back().length += length;
        else
            out.push_back({offset, length});
    }
    return out;
}

IString* CUDFFilesystemCursor::uri()
{
    if (!current())
        return nullptr;
    std::string text;
    if (directory_->IsDirectory()) {
        const std::string name = tavu::wstringToUtf8(directory_->GetName());
        // The first call only measures, and its count includes the terminating null, which the
        // resize below cuts off.
        std::string escaped(std::size_t(UrlEscapePath(name.c_str(), nullptr)), '\0');
        UrlEscapePath(name.c_str(), escaped.data());
        escaped.resize(escaped.size() - 1);
        text = std::string(directoryUrl_ ? directoryUrl_->GetA() : "") + "/" + escaped;
    } else {
        // A file is addressed by its data, not its name: runs (2048, 100) and (8192, 50) give the
        // prefix followed by (2048,100)slice(8192,50).
        text = flatSlicePrefix_ ? flatSlicePrefix_->GetA() : "";
        const std::vector<CFilesystemObject::Extent> data = runs();
        if (data.empty())
            text += "(0,0)";
        for (std::size_t k = 0; k < data.size(); ++k)
            text += (k ? "slice(" : "(") + std::to_string(data[k].offset) + "," + std::to_string(data[k].length) + ")";
    }
    return manager_->CreateString(text.c_str(), std::int32_t(text.size()));
}

IString* CUDFFilesystemCursor::GetURI()
{
    return guarded<IString*>(nullptr, [&] { return uri(); });
}

std::uint64_t CUDFFilesystemCursor::GetSize()
{
    return guarded<std::uint64_t>(0, [&]() -> std::uint64_t {
        if (!current())
            return 0;
        const std::uint64_t length = directory_->GetInformationLength();
        return length == fs::kNoBlock ? 0 : length;
    });
}

bool CUDFFilesystemCursor::IsFolder()
{
    return guarded(false, [&] { return current() && directory_->IsDirectory(); });
}

bool CUDFFilesystemCursor::IsEnd() { return !current(); }

IFilesystemObject* CUDFFilesystemCursor::Clone()
{
    return guarded<IFilesystemObject*>(nullptr, [&]() -> IFilesystemObject* {
        // Past the end the caller gets an empty object, not null.
        if (!current())
            return new CFilesystemObject();
        Ref<IString> link = Ref<IString>::adopt(uri());
        Ref<IReadStreamLocator> locator;
        if (link && locators_)
            locator = Ref<IReadStreamLocator>::adopt(locators_->GetLocator(link.get()));
        Ref<IString> name = Ref<IString>::adopt(GetName());
        FileTimeValue time{};
        GetTime(&time, 0);
        const bool folder = directory_->IsDirectory();
        return new CFilesystemObject(folder ? CFilesystemObject::Kind::Folder : CFilesystemObject::Kind::File,
                                     name.get(), locator.get(), GetSize(), time, GetBlockSize(), runs(), nullptr);
    });
}

bool CUDFFilesystemCursor::Reset()
{
    guardedVoid([&] { directory_->Rewind(); });
    // Tells the following Next to use Load in place of MoveNext, so the walk begins at the rewound
    // position.
    restart_ = true;
    return true;
}

IFilesystemCursor* CUDFFilesystemCursor::OpenChildren()
{
    return guarded<IFilesystemCursor*>(nullptr, [&]() -> IFilesystemCursor* {
        if (!current() || !directory_->IsDirectory())
            return nullptr;
        Ref<IString> url = Ref<IString>::adopt(uri());
        std::unique_ptr<fs::udf::CNodeIterator> child(directory_->OpenChild());
        if (!url || !child)
            return nullptr;
        const Place here{directory_->GetDirectoryPartition(), directory_->GetDirectoryBlock()};
        const Place there{child->GetDirectoryPartition(), child->GetDirectoryBlock()};
        // Folders are compared by partition and block. One that leads back to this folder or to
        // one above it is refused, so a recursive walk ends even when the directory tree loops.
        if (there == here || std::find(ancestors_.begin(), ancestors_.end(), there) != ancestors_.end())
            return nullptr;
        auto* cursor = new CUDFFilesystemCursor(manager_.get(), context_, locators_.get(), child.release(), url.get(),
                                                patternText_.get(), flatSlicePrefix_.get());
        cursor->ancestors_ = ancestors_;
        // The child gets this cursor's chain plus this folder; siblings are not in it, so the same
        // folder may be opened from two branches.
        cursor->ancestors_.push_back(here);
        return cursor;
    });
}

bool CUDFFilesystemCursor::Next()
{
    return guarded(false, [&] {
        if (restart_) {
            restart_ = false;
            directory_->Load();
        } else {
            directory_->MoveNext();
        }
        while (current() && !listed())
            directory_->MoveNext();
        return current();
    });
}

// A file is listed when its data is all there: extents that hold less than its length, or
// that end past the container, would give a stream shorter than its size.
bool CUDFFilesystemCursor::listed()
{
    const std::wstring name = directory_->GetName();
    if (name.empty() || name[0] == L'\0' || !(pattern_ && pattern_->match(name)))
        return false;
    if (directory_->IsDirectory())
        return true;
    IReadStream* container = context_->Container();
    const std::uint64_t end = container ? container->GetSize() : 0;
    std::uint64_t size = 0;
    std::vector<CFilesystemObject::Extent> data;
    // Caught per entry, so one file whose extents cannot be read is skipped and the walk goes on
    // to the next.
    try {
        size = directory_->GetInformationLength();
        if (size == fs::kNoBlock)
            return true;  // no entry to read: its slots answer 0 and null
        data = runs();
    } catch (const fs::CException&) {
        return false;  // its data cannot be named
    }
    std::uint64_t held = 0;
    for (const CFilesystemObject::Extent& e : data) {
        // Testing the offset first keeps end - e.offset from wrapping below zero, and the
        // subtraction avoids a sum of offset and length that could overflow. Without a container
        // end is 0 and a file with data is left out.
        if (e.offset > end || e.length > end - e.offset)
            return false;
        held += e.length;
    }
    // runs never returns more than the size, so a difference means missing data. An empty file
    // holds 0 of 0 bytes and is listed.
    return held == size;
}

bool CUDFFilesystemCursor::PrepareExtents()
{
    return guarded(false, [&] {
        // The extent getters read this snapshot, and neither Next nor Reset renews it, so it must
        // be prepared again after each move.
        extents_ = current() ? runs() : std::vector<CFilesystemObject::Extent>();
        return true;
    });
}

std::uint64_t CUDFFilesystemCursor::GetBlockSize() { return context_->Reader().GetBlockSize(); }

std::uint64_t CUDFFilesystemCursor::GetExtentLength(std::uint64_t index)
{
    // runs stores no run of length 0, so a 0 here marks the end of the list.
    return index < extents_.size() ? extents_[std::size_t(index)].length : 0;
}

std::uint64_t CUDFFilesystemCursor::GetExtentOffset(std::uint64_t index)
{
    return index < extents_.size() ? extents_[std::size_t(index)].offset : 0;
}

} // namespace orbx
