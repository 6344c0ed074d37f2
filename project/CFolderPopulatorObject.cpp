#include "project/CFolderPopulatorObject.h"

#include "core/ErrorBoundary.h"
#include "core/Win32.h"
#include "stream/LocalTime.h"

namespace orbx {

namespace {

constexpr std::uint64_t kNsPerTick = 100;

FileTimeValue now()
{
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    std::uint64_t utc = ((std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) * kNsPerTick;
    return {static_cast<std::int64_t>(UtcToLocalNanoseconds(utc, false) - utc), utc};
}

IString* handOut(const Ref<IString>& text)
{
    if (text)
        text->AddRef();
    return text.get();
}

} // namespace

CFolderPopulatorObject::CFolderPopulatorObject(bool isFolder, IString* name, IString* uri, std::uint64_t size)
    : isFolder_(isFolder), name_(name), uri_(uri), size_(size), times_{now(), now(), now()}
{
}

IString* CFolderPopulatorObject::GetName()
{
    return handOut(name_);
}

FileTimeValue* CFolderPopulatorObject::GetTime(FileTimeValue* result, std::int32_t which)
{
    *result = times_[which == 1 ? 1 : which == 2 ? 2 : 0];
    return result;
}

IString* CFolderPopulatorObject::GetURI()
{
    return handOut(uri_);
}

IFilesystemObject* CFolderPopulatorObject::Clone()
{
    return guarded<IFilesystemObject*>(nullptr, [&]() -> IFilesystemObject* {
        return new CFolderPopulatorObject(isFolder_, name_.get(), uri_.get(), size_);
    });
}

} // namespace orbx
