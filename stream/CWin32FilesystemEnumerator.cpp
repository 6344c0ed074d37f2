#include "stream/CWin32FilesystemEnumerator.h"

#include "core/CString_Impl.h"
#include "core/CodePage.h"
#include "core/ErrorBoundary.h"
#include "core/FilePathFunctions.h"
#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "core/UrlEscape.h"
#include "core/UrlFunctions.h"
#include "stream/CReadStreamLocatorMap_Impl.h"
#include "stream/LocalTime.h"
#include "stream/StreamMessage.h"

#include <cstring>
#include <string>

namespace orbx {

namespace {

const FILETIME& pick(const WIN32_FIND_DATAW& data, std::int32_t which)
{
    switch (static_cast<FileTimeKind>(which)) {
    case FileTimeKind::Creation: return data.ftCreationTime;
    case FileTimeKind::LastAccess: return data.ftLastAccessTime;
    default: return data.ftLastWriteTime;
    }
}

std::uint64_t sizeOf(const WIN32_FIND_DATAW& data)
{
    return (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool isFolder(const WIN32_FIND_DATAW& data)
{
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A junction or link: entering it can lead back up the tree, so a walk never ends.
bool isReparsePoint(const WIN32_FIND_DATAW& data)
{
    return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool isDotEntry(const wchar_t* name)
{
    return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0;
}

IString* utf8String(const std::string& text)
{
    return CString_Impl::fromNarrow(text.c_str(), static_cast<std::uint32_t>(CodePage::Utf8),
                                    static_cast<std::uint32_t>(text.size()));
}

// The name in UTF-8, in the ANSI code page when that fails.
std::string narrowName(const wchar_t* name)
{
    for (UINT codePage : {UINT(CP_UTF8), UINT(CP_ACP)}) {
        int n = WideCharToMultiByte(codePage, 0, name, -1, nullptr, 0, nullptr, nullptr);
        if (n > 0) {
            std::string s(std::size_t(n), '\0');
            WideCharToMultiByte(codePage, 0, name, -1, s.data(), n, nullptr, nullptr);
            s.pop_back();
            return s;
        }
    }
    return {};
}

std::string produce(std::int32_t (*f)(const char*, char*), const char* text)
{
    std::int32_t n = f(text, nullptr);
    if (n <= 0)
        return {};
    std::string s(std::size_t(n), '\0');
    f(text, s.data());
    s.resize(std::strlen(s.c_str()));
    return s;
}

bool servesScheme(IString* uri)
{
    return uri && UrlHasScheme(uri->GetA(), "file");
}

} // namespace

namespace {

struct FirstFind {
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_SUCCESS;
    Ref<IString> path;
};

FirstFind findFirst(IString* uri, WIN32_FIND_DATAW* data)
{
    FirstFind find;
    find.path = Ref<IString>::adopt(FileUriToPath(uri));
    if (!find.path) {
        find.error = ERROR_INVALID_NAME;
        return find;
    }
    find.handle = LongPathFindFirstFile(find.path->GetW(), data);
    if (find.handle == INVALID_HANDLE_VALUE)
        find.error = GetLastError();
    return find;
}

void reportFailedFind(IManager* manager, const FirstFind& find)
{
    Ref<IStatusDevice> device = queryAs<IStatusDevice>(manager, iid::StatusDevice);
    reportFileError(device.get(), find.path.get(), find.error);
}

// The system says "no match" only after it has opened the folder and read it through; any
// other failure (no such path, a file where the folder should be, a name it refuses, no
// access) leaves nothing that could be listed, and an empty listing would pass it off as an
// empty folder.
bool folderHadNoMatch(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES;
}

} // namespace

HANDLE startFileSearch(IManager* manager, IString* uri, WIN32_FIND_DATAW* data)
{
    FirstFind find = findFirst(uri, data);
    if (find.handle == INVALID_HANDLE_VALUE)
        reportFailedFind(manager, find);
    return find.handle;
}

CWin32FilesystemEnumerator::CWin32FilesystemEnumerator(IManager* manager)
    : manager_(manager), map_(Ref<IReadStreamLocatorMap>::adopt(new CReadStreamLocatorMap_Impl(nullptr)))
{
}

IFilesystemCursor* CWin32FilesystemEnumerator::OpenCursor(IString* uri)
{
    if (!servesScheme(uri))
        return nullptr;
    return guarded<IFilesystemCursor*>(nullptr, [&]() -> IFilesystemCursor* {
        // The cursor stays before its first entry, so the search only looks whether there is
        // a folder to list; its first Next searches again.
        WIN32_FIND_DATAW data{};
        FirstFind find = findFirst(uri, &data);
        if (find.handle != INVALID_HANDLE_VALUE) {
            FindClose(find.handle);
        } else if (!folderHadNoMatch(find.error)) {
            reportFailedFind(manager_, find);
            return nullptr;
        }
        return new CFilesystemCursorW(manager_, uri, map_.get());
    });
}

IFilesystemObject* CWin32FilesystemEnumerator::GetObject(IString* uri)
{
    if (!servesScheme(uri))
        return nullptr;
    return guarded<IFilesystemObject*>(nullptr, [&]() -> IFilesystemObject* {
        Ref<IReadStreamLocator> locator = Ref<IReadStreamLocator>::adopt(map_->GetLocator(uri));
        WIN32_FIND_DATAW data{};
        HANDLE h = startFileSearch(manager_, uri, &data);
        if (h == INVALID_HANDLE_VALUE)
            return nullptr;
        FindClose(h);
        return new CFilesystemObject(data, locator.get());
    });
}

// Objects.

CWin32FilesystemEnumerator::CFilesystemObject::CFilesystemObject() = default;

CWin32FilesystemEnumerator::CFilesystemObject::CFilesystemObject(const WIN32_FIND_DATAW& data,
                                                                 IReadStreamLocator* locator)
    : kind_(isFolder(data) ? Kind::Folder : Kind::File), locator_(locator), size_(sizeOf(data)),
      times_{FileTimeValueOf(data.ftLastWriteTime), FileTimeValueOf(data.ftCreationTime), FileTimeValueOf(data.ftLastAccessTime)}
{
}

IString* CWin32FilesystemEnumerator::CFilesystemObject::GetName()
{
    if (!locator_)
        return nullptr;
    return guarded<IString*>(nullptr, [&]() -> IString* {
        Ref<IString> full = Ref<IString>::adopt(locator_->GetFullName());
        if (!full)
            return nullptr;
        std::string text = full->GetA();
        std::string part = text.substr(0, text.find('?'));
        std::size_t sep = part.find_last_of("/\\");
        if (sep != std::string::npos)
            part.erase(0, sep + 1);
        return utf8String(produce(UrlUnescape, part.c_str()));
    });
}

FileTimeValue* CWin32FilesystemEnumerator::CFilesystemObject::GetTime(FileTimeValue* result, std::int32_t which)
{
    auto kind = static_cast<FileTimeKind>(which);
    *result = times_[kind == FileTimeKind::Creation ? 1 : kind == FileTimeKind::LastAccess ? 2 : 0];
    return result;
}

IString* CWin32FilesystemEnumerator::CFilesystemObject::GetURI()
{
    return locator_ ? locator_->GetFullName() : nullptr;
}

std::uint64_t CWin32FilesystemEnumerator::CFilesystemObject::GetSize() { return size_; }
bool CWin32FilesystemEnumerator::CFilesystemObject::IsFolder() { return kind_ == Kind::Folder; }
bool CWin32FilesystemEnumerator::CFilesystemObject::IsEnd() { return kind_ == Kind::None; }

IFilesystemObject* CWin32FilesystemEnumerator::CFilesystemObject::Clone()
{
    return guarded<IFilesystemObject*>(nullptr, [&] {
        auto* copy = new CFilesystemObject;
        copy->kind_ = kind_;
        copy->locator_ = locator_;
        copy->size_ = size_;
        std::copy(std::begin(times_), std::end(times_), copy->times_);
        return copy;
    });
}

// Cursors.

CWin32FilesystemEnumerator::CFilesystemCursorW::CFilesystemCursorW(IManager* manager, IString* searchUri,
                                                                   IReadStreamLocatorMap* map)
    : manager_(manager), searchUri_(searchUri), map_(map)
{
}

CWin32FilesystemEnumerator::CFilesystemCursorW::~CFilesystemCursorW()
{
    Close();
}

bool CWin32FilesystemEnumerator::CFilesystemCursorW::IsEnd() { return find_ == INVALID_HANDLE_VALUE; }

IString* CWin32FilesystemEnumerator::CFilesystemCursorW::GetName()
{
    if (IsEnd())
        return nullptr;
    return CString_Impl::fromWide(data_.cFileName, static_cast<std::uint32_t>(CodePage::Utf8), -1);
}

FileTimeValue* CWin32FilesystemEnumerator::CFilesystemCursorW::GetTime(FileTimeValue* result, std::int32_t which)
{
    *result = IsEnd() ? FileTimeValue{} : FileTimeValueOf(pick(data_, which));
    return result;
}

std::string CWin32FilesystemEnumerator::CFilesystemCursorW::entryUri()
{
    const char* search = searchUri_->GetA();
    const char* path = UrlFindPath(search);
    std::string uri = path ? std::string(search, std::size_t(path - search)) : std::string();
    uri += produce(UrlGetDirectory, search);
    if (uri.empty() || (uri.back() != '/' && uri.back() != '\\'))
        uri += '/';
    uri += produce(UrlEscape, narrowName(data_.cFileName).c_str());
    return uri;
}

IString* CWin32FilesystemEnumerator::CFilesystemCursorW::GetURI()
{
    if (IsEnd())
        return nullptr;
    return guarded<IString*>(nullptr, [&] { return utf8String(entryUri()); });
}

std::uint64_t CWin32FilesystemEnumerator::CFilesystemCursorW::GetSize() { return IsEnd() ? 0 : sizeOf(data_); }
bool CWin32FilesystemEnumerator::CFilesystemCursorW::IsFolder() { return !IsEnd() && isFolder(data_); }

IFilesystemObject* CWin32FilesystemEnumerator::CFilesystemCursorW::Clone()
{
    return guarded<IFilesystemObject*>(nullptr, [&]() -> IFilesystemObject* {
        if (IsEnd())
            return new CFilesystemObject;
        Ref<IString> uri = Ref<IString>::adopt(GetURI());
        Ref<IReadStreamLocator> locator = Ref<IReadStreamLocator>::adopt(map_->GetLocator(uri.get()));
        return new CFilesystemObject(data_, locator.get());
    });
}

bool CWin32FilesystemEnumerator::CFilesystemCursorW::Reset()
{
    Close();
    return true;
}

IFilesystemCursor* CWin32FilesystemEnumerator::CFilesystemCursorW::OpenChildren()
{
    if (!IsFolder() || isReparsePoint(data_))
        return nullptr;
    return guarded<IFilesystemCursor*>(nullptr, [&] {
        std::string uri = entryUri() + "/" + produce(UrlGetFileName, searchUri_->GetA());
        Ref<IString> childUri = Ref<IString>::adopt(utf8String(uri));
        return new CFilesystemCursorW(manager_, childUri.get(), map_.get());
    });
}

bool CWin32FilesystemEnumerator::CFilesystemCursorW::Next()
{
    if (IsEnd()) {
        find_ = startFileSearch(manager_, searchUri_.get(), &data_);
        if (IsEnd())
            return false;
    } else if (!LongPathFindNextFile(find_, &data_)) {
        Close();
        return false;
    }
    while (isDotEntry(data_.cFileName)) {
        if (!LongPathFindNextFile(find_, &data_)) {
            Close();
            return false;
        }
    }
    return true;
}

void CWin32FilesystemEnumerator::CFilesystemCursorW::Close()
{
    if (find_ != INVALID_HANDLE_VALUE) {
        FindClose(find_);
        find_ = INVALID_HANDLE_VALUE;
    }
}

} // namespace orbx
