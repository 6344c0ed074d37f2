/*
 * Keeps a directory entry as a snapshot, with its extents, independent of the cursor that made it.
 * Its several interfaces share one reference count, the base's, and QueryInterface chooses between
 * them. Cloning builds a new object from the same members.
 */
#include "fs/CFilesystemObject.h"

#include "orbx/IString.h"

#include <utility>

namespace orbx {

CFilesystemObject::CFilesystemObject(IString* isoName) : isoName_(isoName) {}

CFilesystemObject::CFilesystemObject(Kind kind, IString* name, IReadStreamLocator* locator, std::uint64_t size,
                                     const FileTimeValue& time, std::uint64_t blockSize, std::vector<Extent> extents,
                                     IString* isoName)
    : CFilesystemObjectBase(kind, name, locator, size, time),
      blockSize_(blockSize),
      isoName_(isoName),
      extents_(std::move(extents))
{
}

bool CFilesystemObject::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    // Each interface base may lie at a different address, so the cast has to happen before the
    // pointer becomes void.
    void* face = nullptr;
    if (interfaceNumber == iid::Main || interfaceNumber == iid::FilesystemObject)
        face = static_cast<IFilesystemObject*>(this);
    else if (interfaceNumber == iid::FilesystemObjectExtents)
        face = static_cast<IFilesystemObjectExtents*>(this);
    else if (interfaceNumber == iid::ISOFilesystemObject && isoName_)
        face = static_cast<IISOFilesystemObject*>(this);
    *out = face;
    // On failure out has already been set to null and no reference is taken.
    if (!face)
        return false;
    AddRef();
    return true;
}

IFilesystemObject* CFilesystemObject::Clone()
{
    auto* copy = new CFilesystemObject(kind_, name_.get(), locator_.get(), size_, time_, blockSize_, extents_,
                                       isoName_.get());
    return static_cast<IFilesystemObject*>(copy);
}

std::uint64_t CFilesystemObject::GetExtentLength(std::uint64_t index)
{
    // An index past the last extent gives 0, so callers should go by GetExtentCount.
    return index < extents_.size() ? extents_[std::size_t(index)].length : 0;
}

std::uint64_t CFilesystemObject::GetExtentOffset(std::uint64_t index)
{
    return index < extents_.size() ? extents_[std::size_t(index)].offset : 0;
}

IString* CFilesystemObject::GetISOName()
{
    if (isoName_)
        isoName_->AddRef();
    return isoName_.get();
}

} // namespace orbx
