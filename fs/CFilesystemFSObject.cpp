/*
 * Holds the name, locator, size and times of one file system entry, answering from these members
 * except for the URI, which it asks of the locator.
 */
#include "fs/CFilesystemFSObject.h"

#include "orbx/IString.h"

namespace orbx {

CFilesystemFSObject::CFilesystemFSObject(IString* name, IReadStreamLocator* locator, std::uint64_t size,
                                         const FileTimeValue* times)
    : name_(name), locator_(locator), size_(size)
{
    // A non-null pointer must lead to three values; otherwise the times stay zero.
    if (times)
        for (int k = 0; k < 3; ++k)
            times_[k] = times[k];
}

IString* CFilesystemFSObject::GetName()
{
    // The caller gets a reference of its own.
    if (name_)
        name_->AddRef();
    return name_.get();
}

FileTimeValue* CFilesystemFSObject::GetTime(FileTimeValue* result, std::int32_t which)
{
    *result = which >= 0 && which < 3 ? times_[which] : FileTimeValue{};
    return result;
}

IString* CFilesystemFSObject::GetURI() { return locator_ ? locator_->GetFullName() : nullptr; }

IFilesystemObject* CFilesystemFSObject::Clone()
{
    return new CFilesystemFSObject(name_.get(), locator_.get(), size_, times_);
}

} // namespace orbx
