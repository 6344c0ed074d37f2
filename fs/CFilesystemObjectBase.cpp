/*
 * Answers questions about one file system entry from stored values; a clone is built from the same
 * name and locator objects and from copies of the size and time.
 */
#include "fs/CFilesystemObjectBase.h"

#include "orbx/IString.h"

namespace orbx {

CFilesystemObjectBase::CFilesystemObjectBase(Kind kind, IString* name, IReadStreamLocator* locator,
                                             std::uint64_t size, const FileTimeValue& time)
    : kind_(kind), name_(name), locator_(locator), size_(size), time_(time)
{
}

IString* CFilesystemObjectBase::GetName()
{
    // The caller gets a reference of its own to release; an entry without a name gives null.
    if (name_)
        name_->AddRef();
    return name_.get();
}

FileTimeValue* CFilesystemObjectBase::GetTime(FileTimeValue* result, std::int32_t)
{
    *result = time_;
    return result;
}

IString* CFilesystemObjectBase::GetURI()
{
    if (kind_ == Kind::Empty || !locator_)
        return nullptr;
    return locator_->GetFullName();
}

IFilesystemObject* CFilesystemObjectBase::Clone()
{
    return new CFilesystemObjectBase(kind_, name_.get(), locator_.get(), size_, time_);
}

} // namespace orbx
