#include "tavu/win32/CFileSystemFileObject.h"

#include "tavu/CFileNotFoundError.h"
#include "tavu/CMethodNotImplementedError.h"
#include "tavu/win32/CFileSystem.h"
#include "tavu/IFileTypesManager.h"
#include "tavu/IPathes.h"
#include "tavu/stringConv.h"
#include "tavu/win32/FileHandle.h"
#include "tavu/win32/FindHandle.h"
#include "tavu/win32/fileTime.h"
#include "tavu/win32/findData.h"
#include "tavu/win32/win32Error.h"

#include <algorithm>
#include <cwchar>

namespace tavu::win32 {

namespace {

constexpr DWORD VolumeLabelLength = 260;
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

String windowsPathOf(const IURI& uri)
{
    return toWChar(getPathes()->toWindowsPath(uri, false));
}

bool isDriveRoot(const String& path)
{
    return path.length() == 3 && wideText(path)[1] == L':';
}

bool hasWildcardInLastName(const String& path)
{
    const wchar_t* p = wideText(path);
    for (std::int32_t i = path.length() - 1; i >= 0 && p[i] != L'\\' && p[i] != L'/'; --i)
        if (p[i] == L'*' || p[i] == L'?') return true;
    return false;
}

} // namespace

CFileSystemFileObject::CFileSystemFileObject(const IURI& uri) : uri_(uri.clone())
{
    String path = windowsPathOf(uri);
    if (isDriveRoot(path)) {
        snapshotDriveRoot(path);
        return;
    }
    std::int32_t n = path.length();
    if (n > 0 && (wideText(path)[n - 1] == L'\\' || wideText(path)[n - 1] == L'/')) path = toWChar(path.substring(0, n - 1));
    if (path.isEmpty() || hasWildcardInLastName(path)) throw CFileNotFoundError(uri_.get());
    FindHandle search(FindFirstFileW(wideText(path), &findData_));
    if (!search.isValid()) throwWin32Error(GetLastError(), String(), uri_.get());
}

void CFileSystemFileObject::snapshotDriveRoot(const String& path)
{
    DWORD attributes = GetFileAttributesW(wideText(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) throwWin32Error(GetLastError(), String(), uri_.get());
    findData_.dwFileAttributes = attributes;

    String drive = toWChar(uri_->getName());
    String name = drive;
    wchar_t label[VolumeLabelLength + 1] = {};
    String root = toWChar(drive + L"\\");
    if (GetVolumeInformationW(wideText(root), label, VolumeLabelLength, nullptr, nullptr, nullptr, nullptr, 0) &&
        label[0] != L'\0')
        name = toWChar(fromWChar(label) + L" (" + drive + L")");
    std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(name.length()), MAX_PATH - 1);
    std::wmemcpy(findData_.cFileName, wideText(name), length);
    findData_.cFileName[length] = L'\0';

    String device = toWChar(String(L"\\\\.\\") + drive);
    FileHandle volume(CreateFileW(wideText(device), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (volume.isValid()) {
        findData_.nFileSizeLow = GetFileSize(volume.get(), &findData_.nFileSizeHigh);
        GetFileTime(volume.get(), &findData_.ftCreationTime, &findData_.ftLastAccessTime, &findData_.ftLastWriteTime);
    }
}

std::uint32_t CFileSystemFileObject::applyFlags(const IURI& uri, FileObjectFlags flags)
{
    String path = windowsPathOf(uri);
    DWORD attributes = GetFileAttributesW(wideText(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) throwWin32Error(GetLastError(), String(), nullptr);
    attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    if (hasFlag(flags, FileObjectFlags::hidden)) attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (hasFlag(flags, FileObjectFlags::readOnly)) attributes |= FILE_ATTRIBUTE_READONLY;
    if (!SetFileAttributesW(wideText(path), attributes)) throwWin32Error(GetLastError(), String(), nullptr);
    return attributes;
}

void CFileSystemFileObject::applyCreationTime(const IURI& uri, std::int64_t time)
{
    String path = windowsPathOf(uri);
    // Folders open only with backup semantics.
    FileHandle file(CreateFileW(wideText(path), FILE_WRITE_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.isValid()) throwWin32Error(GetLastError(), String(), nullptr);
    FILETIME creation;
    microsecondsToFileTime(time, creation);
    BOOL ok = SetFileTime(file.get(), &creation, nullptr, nullptr);
    DWORD error = GetLastError();
    file.close();
    if (!ok) throwWin32Error(error, String(), nullptr);
}

std::uint32_t CFileSystemFileObject::getType()
{
    return isFolderEntry(findData_) ? 1 : 0;
}

bool CFileSystemFileObject::isFile()
{
    return !isFolderEntry(findData_);
}

bool CFileSystemFileObject::isFolder()
{
    return isFolderEntry(findData_);
}

bool CFileSystemFileObject::isBrowsable()
{
    return isFolder();
}

bool CFileSystemFileObject::isContainer()
{
    return isFolder();
}

String CFileSystemFileObject::getName()
{
    return entryName(findData_);
}

std::int64_t CFileSystemFileObject::getSize()
{
    return entrySize(findData_);
}

std::int64_t CFileSystemFileObject::getLastAccessTime()
{
    return fileTimeToMicroseconds(findData_.ftLastAccessTime);
}

std::int64_t CFileSystemFileObject::getLastWriteTime()
{
    return fileTimeToMicroseconds(findData_.ftLastWriteTime);
}

std::int64_t CFileSystemFileObject::getCreationTime()
{
    return fileTimeToMicroseconds(findData_.ftCreationTime);
}

void CFileSystemFileObject::setCreationTime(std::int64_t time)
{
    applyCreationTime(*uri_, time);
    microsecondsToFileTime(time, findData_.ftCreationTime);
}

FileObjectFlags CFileSystemFileObject::getFlags()
{
    return entryFlags(findData_);
}

void CFileSystemFileObject::setFlags(FileObjectFlags flags)
{
    findData_.dwFileAttributes = applyFlags(*uri_, flags);
}

P<IURI> CFileSystemFileObject::getURI()
{
    return uri_;
}

P<IURI> CFileSystemFileObject::getIcon(bool open)
{
    bool& fetched = open ? openIconFetched_ : iconFetched_;
    P<IURI>& icon = open ? openIcon_ : icon_;
    if (!fetched) {
        icon = CFileSystem::getShellIcon(*getURI(), open);
        fetched = true;
    }
    return icon;
}

String CFileSystemFileObject::getTypeName()
{
    String extension = uri_->hasExtension() ? uri_->getExtension() : String("");
    P<IFileType> type = getFileTypesManager()->getFileTypeByExtension(extension);
    return type ? type->getDescription() : String("");
}

} // namespace tavu::win32
