#include "tavu/win32/CFileSystemFolderCursor.h"

#include "tavu/CError.h"
#include "tavu/CMethodNotImplementedError.h"
#include "tavu/win32/CFileSystem.h"
#include "tavu/IPathes.h"
#include "tavu/stringConv.h"
#include "tavu/win32/CFileSystemFileObject.h"
#include "tavu/win32/fileTime.h"
#include "tavu/win32/findData.h"

#include <cwchar>

namespace tavu::win32 {

namespace {

bool isDotEntry(const WIN32_FIND_DATAW& data)
{
    return isFolderEntry(data) && (std::wcscmp(data.cFileName, L".") == 0 || std::wcscmp(data.cFileName, L"..") == 0);
}

// The entries' URIs are resolved against the folder, which needs its closing "/" for that.
CURI asFolderURI(const IURI& folder)
{
    if (folder.isFolder() || !folder.hasName()) return CURI(folder);
    CURI last(String(), folder.getName() + L"/", String(), String(), String(), String(), String());
    return CURI(folder, last);
}

} // namespace

CFileSystemFolderCursor::CFileSystemFolderCursor(const IURI& folder, const String& pattern) : folderURI_(asFolderURI(folder))
{
    String path = getPathes()->toWindowsPath(folder, false);
    std::int32_t n = path.length();
    // A URI without a path names no folder; searched as it stands, it would list the root of
    // the current drive under entry URIs that name other things.
    if (n == 0) return;
    String w = toWChar(path);
    if (wideText(w)[n - 1] != L'\\' && wideText(w)[n - 1] != L'/') path = path + L"\\";
    path = toWChar(path + (pattern.isEmpty() ? String(L"*") : pattern));
    handle_ = FindHandle(FindFirstFileW(wideText(path), &findData_));
    skipDotEntries();
}

bool CFileSystemFolderCursor::moveNext()
{
    if (!handle_.isValid()) return false;
    if (FindNextFileW(handle_.get(), &findData_)) return true;
    handle_.close();
    return false;
}

void CFileSystemFolderCursor::skipDotEntries()
{
    while (handle_.isValid() && isDotEntry(findData_)) moveNext();
}

bool CFileSystemFolderCursor::next()
{
    iconFetched_ = openIconFetched_ = false;
    if (first_) {
        first_ = false;
        return handle_.isValid();
    }
    if (!moveNext()) return false;
    skipDotEntries();
    return handle_.isValid();
}

P<IFileObjectCursor> CFileSystemFolderCursor::getFolderCursor()
{
    if (!isFolder()) throw CError(String("The file object is not a folder."), String());
    return createFolderCursor(*getURI());
}

std::uint32_t CFileSystemFolderCursor::getType()
{
    return isFolderEntry(findData_) ? 1 : 0;
}

bool CFileSystemFolderCursor::isFile()
{
    return !isFolderEntry(findData_);
}

bool CFileSystemFolderCursor::isFolder()
{
    return isFolderEntry(findData_);
}

bool CFileSystemFolderCursor::isBrowsable()
{
    return isFolder();
}

bool CFileSystemFolderCursor::isContainer()
{
    return isFolder();
}

String CFileSystemFolderCursor::getName()
{
    return entryName(findData_);
}

std::int64_t CFileSystemFolderCursor::getSize()
{
    return entrySize(findData_);
}

std::int64_t CFileSystemFolderCursor::getLastAccessTime()
{
    return fileTimeToMicroseconds(findData_.ftLastAccessTime);
}

std::int64_t CFileSystemFolderCursor::getLastWriteTime()
{
    return fileTimeToMicroseconds(findData_.ftLastWriteTime);
}

std::int64_t CFileSystemFolderCursor::getCreationTime()
{
    return fileTimeToMicroseconds(findData_.ftCreationTime);
}

void CFileSystemFolderCursor::setCreationTime(std::int64_t time)
{
    CFileSystemFileObject::applyCreationTime(*getURI(), time);
    microsecondsToFileTime(time, findData_.ftCreationTime);
}

FileObjectFlags CFileSystemFolderCursor::getFlags()
{
    return entryFlags(findData_);
}

void CFileSystemFolderCursor::setFlags(FileObjectFlags flags)
{
    findData_.dwFileAttributes = CFileSystemFileObject::applyFlags(*getURI(), flags);
}

P<IURI> CFileSystemFolderCursor::getURI()
{
    String name = getName();
    if (isFolder()) name = name + L"/";
    CURI entry(String(), name, String(), String(), String(), String(), String());
    return P<IURI>::adopt(new CURI(folderURI_, entry));
}

P<IURI> CFileSystemFolderCursor::getIcon(bool open)
{
    bool& fetched = open ? openIconFetched_ : iconFetched_;
    P<IURI>& icon = open ? openIcon_ : icon_;
    if (!fetched) {
        icon = CFileSystem::getShellIcon(*getURI(), open);
        fetched = true;
    }
    return icon;
}

String CFileSystemFolderCursor::getTypeName()
{
    return String(L"");
}

P<IFileObjectCursor> createFolderCursor(const IURI& folder)
{
    return P<IFileObjectCursor>::adopt(new CFileSystemFolderCursor(folder, String(L"")));
}

} // namespace tavu::win32
