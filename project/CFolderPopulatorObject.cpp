#include "project/CFolderPopulatorObject.h"

#include "core/ErrorBoundary.h"
#include "core/Win32.h"
#include "stream/LocalTime.h"

namespace orbx {

CFolderPopulatorObject::CFolderPopulatorObject(bool isFolder, IString* name, IString* uri, std::uint64_t size)
    : isFolder_(isFolder), name_(name), uri_(uri), size_(size),
      times_{CurrentFileTimeValue(), CurrentFileTimeValue(), CurrentFileTimeValue()}
{
}

IString* CFolderPopulatorObject::GetName()
{
    return Ref<IString>(name_).detach();
}

FileTimeValue* CFolderPopulatorObject::GetTime(FileTimeValue* result, std::int32_t which)
{
    *result = times_[which == 1 ? 1 : which == 2 ? 2 : 0];
    return result;
}

IString* CFolderPopulatorObject::GetURI()
{
    return Ref<IString>(uri_).detach();
}

IFilesystemObject* CFolderPopulatorObject::Clone()
{
    return guarded<IFilesystemObject*>(nullptr, [&]() -> IFilesystemObject* {
        return new CFolderPopulatorObject(isFolder_, name_.get(), uri_.get(), size_);
    });
}

} // namespace orbx
