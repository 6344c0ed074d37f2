#include "tavu/win32/CFileOperations.h"

#include "tavu/CError.h"
#include "tavu/CFileError.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/CMethodNotImplementedError.h"
#include "tavu/CStringFormat.h"
#include "tavu/ICopyProgressListener.h"
#include "tavu/localize.h"
#include "tavu/stringConv.h"
#include "tavu/win32/versionTests.h"
#include "tavu/win32/win32Error.h"
#include "tavu/win32/windowsApi.h"

#include <shellapi.h>

#include <memory>
#include <string>
#include <utility>

namespace tavu::win32 {

namespace {

// Listened copies move this much between two progress calls.
constexpr DWORD CopyBlockSize = 1u << 20;
// Names tried for the file beside an overwritten target before giving up.
constexpr std::uint32_t MaxSiblingAttempts = 100;
constexpr FILEOP_FLAGS SilentUndoableDelete = FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOERRORUI;
constexpr std::wstring_view ShellWildcards = L"*?";

struct SearchCloser {
    void operator()(HANDLE search) const { FindClose(search); }
};
// Ends a FindFirstFileW search with its scope, also when a deletion inside the walk throws.
using SearchHandle = std::unique_ptr<void, SearchCloser>;

SearchHandle startSearch(const std::wstring& pattern, WIN32_FIND_DATAW& entry)
{
    HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
    return SearchHandle(search == INVALID_HANDLE_VALUE ? nullptr : search);
}

std::wstring wide(const String& text)
{
    if (text.isNull() || text.isEmpty()) return std::wstring();
    String utf16 = toWChar(text);
    return std::wstring(wideText(utf16), static_cast<std::size_t>(utf16.byteLength()) / sizeof(wchar_t));
}

String fromWide(const std::wstring& text)
{
    return fromWChar(text.c_str(), static_cast<std::int32_t>(text.size()));
}

String message(const char* key, const char* defaultText)
{
    return localize(String(key), String(defaultText));
}

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

OwnedHandle openFile(const std::wstring& path, DWORD access, DWORD share, DWORD creation, DWORD flags)
{
    HANDLE handle = CreateFileW(path.c_str(), access, share, nullptr, creation, flags, nullptr);
    return OwnedHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// The file a listened copy writes into. Unless it is kept, it is removed again with its scope,
// so a stopped, failed or thrown-out copy leaves nothing half written behind.
struct PartialFile {
    std::wstring path;
    OwnedHandle handle;
    bool keep = false;
    ~PartialFile()
    {
        handle.reset();
        if (!keep && !path.empty()) DeleteFileW(path.c_str());
    }
};

struct CopyOutcome {
    bool completed;
    DWORD error;
};

// Opens the file that receives the bytes: the target itself when it must not exist yet, else
// a new file beside it that replaces the target only once it is complete, so that the old
// target survives a copy that stops or fails half-way.
DWORD openReceiver(const std::wstring& targetPath, bool overwrite, PartialFile& receiver)
{
    if (!overwrite) {
        receiver.handle = openFile(targetPath, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
        if (!receiver.handle) return GetLastError();
        receiver.path = targetPath;
        return ERROR_SUCCESS;
    }
    DWORD error = ERROR_FILE_EXISTS;
    const DWORD stamp = GetTickCount() ^ (GetCurrentThreadId() << 16);
    for (std::uint32_t attempt = 0; attempt < MaxSiblingAttempts && error == ERROR_FILE_EXISTS; ++attempt) {
        std::wstring candidate = targetPath + L"." + std::to_wstring(stamp + attempt) + L".partial";
        receiver.handle = openFile(candidate, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
        if (receiver.handle) {
            receiver.path = candidate;
            return ERROR_SUCCESS;
        }
        error = GetLastError();
    }
    return error;
}

bool stopped(ICopyProgressListener& listener, std::uint64_t done, std::uint64_t total, const std::int32_t* cancelFlag)
{
    if (cancelFlag && *static_cast<const volatile std::int32_t*>(cancelFlag) != 0) return true;
    return !listener.progress(done, total);
}

// A copy in large blocks that tells the listener before the first block and after each one.
CopyOutcome copyInBlocks(const std::wstring& sourcePath, const std::wstring& targetPath, bool overwrite,
                         ICopyProgressListener& listener, const std::int32_t* cancelFlag)
{
    OwnedHandle source = openFile(sourcePath, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
    if (!source) return {false, GetLastError()};
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(source.get(), &size)) return {false, GetLastError()};
    const std::uint64_t total = static_cast<std::uint64_t>(size.QuadPart);

    PartialFile receiver;
    if (DWORD error = openReceiver(targetPath, overwrite, receiver)) return {false, error};
    if (stopped(listener, 0, total, cancelFlag)) return {false, ERROR_REQUEST_ABORTED};

    std::unique_ptr<char[]> buffer(new char[CopyBlockSize]);
    std::uint64_t done = 0;
    while (true) {
        DWORD got = 0;
        if (!ReadFile(source.get(), buffer.get(), CopyBlockSize, &got, nullptr)) return {false, GetLastError()};
        if (got == 0) break;
        for (DWORD written = 0, offset = 0; offset < got; offset += written)
            if (!WriteFile(receiver.handle.get(), buffer.get() + offset, got - offset, &written, nullptr))
                return {false, GetLastError()};
        done += got;
        if (stopped(listener, done, total, cancelFlag)) return {false, ERROR_REQUEST_ABORTED};
    }
    FILETIME created, accessed, written;
    if (GetFileTime(source.get(), &created, &accessed, &written))
        SetFileTime(receiver.handle.get(), &created, &accessed, &written);
    receiver.handle.reset();
    if (receiver.path != targetPath &&
        !MoveFileExW(receiver.path.c_str(), targetPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
        return {false, GetLastError()};
    receiver.keep = true;
    DWORD attributes = GetFileAttributesW(sourcePath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && attributes != FILE_ATTRIBUTE_NORMAL)
        SetFileAttributesW(targetPath.c_str(), attributes);
    return {true, ERROR_SUCCESS};
}

// The shell's name list: names separated by NUL and closed by an empty name.
int shellDelete(std::wstring list)
{
    list += L'\0';  // c_str() adds the second NUL
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = list.c_str();
    operation.fFlags = SilentUndoableDelete;
    return SHFileOperationW(&operation);
}

// Systems outside the NT family have only the code-page form.
int shellDeleteAnsi(const String& narrow)
{
    std::string list(narrowText(narrow), static_cast<std::size_t>(narrow.byteLength()));
    list += '\0';
    SHFILEOPSTRUCTA operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = list.c_str();
    operation.fFlags = SilentUndoableDelete;
    return SHFileOperationA(&operation);
}

// Only such a path names the item itself: Windows reads an empty path, made "\" by a walk,
// as the current drive's root and a relative one against the current folder.
bool isAbsolutePath(const std::wstring& path)
{
    if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/'))
        return (path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z');
    return path.size() > 2 && path[0] == L'\\' && path[1] == L'\\';
}

// A drive, share or volume root, judged on the path as Windows reads it ("." and ".." resolved,
// trailing dots and blanks dropped): deleting one as a tree would empty the whole volume.
bool isRootPath(const std::wstring& path)
{
    std::wstring full = path;
    if (DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr)) {
        std::wstring buffer(needed, L'\0');
        DWORD got = GetFullPathNameW(path.c_str(), needed, buffer.data(), nullptr);
        if (got > 0 && got < needed) full.assign(buffer.data(), got);
    }
    std::size_t at = 0;
    bool share = false;
    if (full.compare(0, 4, L"\\\\?\\") == 0 || full.compare(0, 4, L"\\\\.\\") == 0) {
        at = 4;
        if (full.size() >= 8 && CompareStringOrdinal(full.c_str() + 4, 4, L"UNC\\", 4, TRUE) == CSTR_EQUAL) {
            at = 8;
            share = true;
        }
    } else if (full.compare(0, 2, L"\\\\") == 0) {
        at = 2;
        share = true;
    }
    std::size_t names = 0;
    while (at < full.size()) {
        std::size_t end = full.find_first_of(L"\\/", at);
        if (end == std::wstring::npos) end = full.size();
        const std::wstring name = full.substr(at, end - at);
        if (name == L"..") names -= names > 0 ? 1 : 0;
        else if (!name.empty() && name != L".") ++names;
        at = end + 1;
    }
    // A server and its share, or a drive or volume name, are the root itself.
    return names <= (share ? 2u : 1u);
}

bool hasShellWildcard(const std::wstring& path)
{
    // The long form's own "?" ("\\?\C:\...") is no wildcard.
    std::size_t start = path.compare(0, 4, L"\\\\?\\") == 0 ? 4 : 0;
    return path.find_first_of(ShellWildcards, start) != std::wstring::npos;
}

std::wstring withSeparator(std::wstring path)
{
    if (path.empty() || (path.back() != L'\\' && path.back() != L'/')) path += L'\\';
    return path;
}

std::wstring withoutTrailingSeparators(std::wstring path)
{
    while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

DWORD attributesOf(const std::wstring& path)
{
    return GetFileAttributesW(withoutTrailingSeparators(path).c_str());
}

[[noreturn]] void throwCreateFolderError(const String& folderText, DWORD code)
{
    throw CError(message("tavu.CFileSystem.CreateFolderFailed", "Error creating folder '%DIR%' (%MSG%).")
                     .replaceAll(String("%DIR%"), folderText)
                     .replaceAll(String("%MSG%"), getWin32ErrorText(code)));
}

} // namespace

CFileOperations::CFileOperations(P<IPathes> pathes) : pathes_(std::move(pathes)) {}

std::wstring CFileOperations::pathOf(const IURI& uri) const
{
    return wide(pathes_->toWindowsPath(uri, false));
}

bool CFileOperations::isDeletable(const IURI& uri)
{
    return !uri.isEmpty() && (!uri.hasScheme() || uri.isScheme(String("file")));
}

bool CFileOperations::copyFile(const IURI& source, const IURI& target, bool overwrite, ICopyProgressListener* listener,
                               const std::int32_t* cancelFlag)
{
    if (source.isEmpty() || source.isFolder() || target.isEmpty() || target.isFolder())
        throw CInvalidArgError(String(), String());
    if (!source.isScheme(String("file")) || !target.isScheme(String("file")))
        throw CMethodNotImplementedError(String("CFileSystem::copyFile"));
    P<ICopyProgressListener> hold(listener);
    const std::wstring sourcePath = pathOf(source);
    const std::wstring targetPath = pathOf(target);
    if (sourcePath.empty() || targetPath.empty()) throw CInvalidArgError(String(), String());

    DWORD code = ERROR_SUCCESS;
    if (!listener) {
        if (CopyFileW(sourcePath.c_str(), targetPath.c_str(), overwrite ? FALSE : TRUE)) return true;
        code = GetLastError();
    } else {
        CopyOutcome outcome = copyInBlocks(sourcePath, targetPath, overwrite, *listener, cancelFlag);
        if (outcome.completed) return true;
        if (outcome.error == ERROR_REQUEST_ABORTED) return false;
        code = outcome.error;
    }
    throw CFileError(message("tavu.CFileSystem.CopyFileFailed", "Error copying file '%SRC%' to '%DEST%' (%MSG%).")
                         .replaceAll(String("%SRC%"), source.toString())
                         .replaceAll(String("%DEST%"), target.toString())
                         .replaceAll(String("%MSG%"), getWin32ErrorText(code)),
                     nullptr);
}

bool CFileOperations::deleteFile(const IURI& file, bool toRecycleBin)
{
    if (!isDeletable(file)) return false;
    if (toRecycleBin) return shellDeleteUndoable(file);
    const std::wstring path = pathOf(file);
    return isAbsolutePath(path) && deleteFileAtPath(path);
}

bool CFileOperations::deleteFolder(const IURI& folder, bool toRecycleBin)
{
    if (!isDeletable(folder)) return false;
    if (toRecycleBin) return shellDeleteUndoable(folder);
    const std::wstring path = pathOf(folder);
    return isAbsolutePath(path) && removeFolderAtPath(path);
}

bool CFileOperations::deleteFolderTree(const IURI& folder, bool toRecycleBin)
{
    if (!isDeletable(folder)) return false;
    if (toRecycleBin) return shellDeleteUndoable(folder);
    const std::wstring path = pathOf(folder);
    return isAbsolutePath(path) && !isRootPath(path) && deleteTreeAtPath(path);
}

bool CFileOperations::deleteFileAtPath(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    bool readAttributes = attributes != INVALID_FILE_ATTRIBUTES;
    if (readAttributes) SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    if (DeleteFileW(path.c_str())) return true;
    DWORD code = GetLastError();
    if (readAttributes) SetFileAttributesW(path.c_str(), attributes);
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return false;
    throw CError(message("tavu.CFileSystem.DeleteFileFailed", "Error deleting the file '%FILE%' (%MSG%).")
                     .replaceAll(String("%FILE%"), fromWide(path))
                     .replaceAll(String("%MSG%"), getWin32ErrorText(code)));
}

bool CFileOperations::removeFolderAtPath(const std::wstring& path)
{
    if (RemoveDirectoryW(path.c_str())) return true;
    DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return false;
    throw CError(message("tavu.CFileSystem.DeleteFolderFailed", "Error deleting folder '%FOLDER%' (%MSG%).")
                     .replaceAll(String("%FOLDER%"), fromWide(path))
                     .replaceAll(String("%MSG%"), getWin32ErrorText(code)));
}

bool CFileOperations::removeLinkAtPath(const std::wstring& path)
{
    // Windows removes a folder link with RemoveDirectoryW; a link that the system shows as a
    // folder link but stores as a file link (Wine maps host links so) goes with DeleteFileW.
    if (RemoveDirectoryW(path.c_str()) || DeleteFileW(path.c_str())) return true;
    return removeFolderAtPath(path);
}

bool CFileOperations::deleteTreeAtPath(const std::wstring& path)
{
    DWORD own = attributesOf(path);
    if (own != INVALID_FILE_ATTRIBUTES && (own & FILE_ATTRIBUTE_REPARSE_POINT))
        return removeLinkAtPath(withoutTrailingSeparators(path));

    const std::wstring folder = withSeparator(path);
    WIN32_FIND_DATAW entry;
    SearchHandle search = startSearch(folder + L"*", entry);
    if (search) {
        do {
            const std::wstring name = entry.cFileName;
            const bool isDirectory = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            const bool isLink = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            if (!isDirectory) deleteFileAtPath(folder + name);
            else if (name == L"." || name == L"..") continue;
            else if (isLink) removeLinkAtPath(folder + name);
            else deleteTreeAtPath(folder + name + L"\\");
        } while (FindNextFileW(search.get(), &entry));
        search.reset();
    }
    return removeFolderAtPath(folder);
}

bool CFileOperations::createFolder(const IURI& folder, bool failIfExists)
{
    const String uriText = folder.toString();
    std::wstring folderText = wide(uriText);
    if (folderText.empty() || (folderText.back() != L'/' && folderText.back() != L'\\')) folderText += L'/';
    const String folderURIText = fromWide(folderText);
    std::wstring path = pathOf(folder);
    if (!isAbsolutePath(path)) throwCreateFolderError(folderURIText, ERROR_INVALID_NAME);

    const DWORD existing = attributesOf(path);
    if (existing != INVALID_FILE_ATTRIBUTES && !(existing & FILE_ATTRIBUTE_DIRECTORY))
        throw CError(message("tavu.CFileSystem.CreateFolderFailed.FolderIsFile",
                             "Error creating folder '%DIR%' - the URI specified is not a folder.")
                         .replaceAll(String("%DIR%"), uriText));
    if (existing != INVALID_FILE_ATTRIBUTES) {
        if (!failIfExists) return true;
        throw CError(message("tavu.CFileSystem.CreateFolderFailed.FolderExists", "Error creating folder '%DIR%' (%MSG%).")
                         .replaceAll(String("%DIR%"), uriText)
                         .replaceAll(String("%MSG%"), getWin32ErrorText(ERROR_ALREADY_EXISTS)));
    }

    path = withSeparator(path);
    const std::size_t first = path.find_first_of(L"/\\");
    if (path.find_first_of(L"/\\", first + 1) == std::wstring::npos) {
        // A drive root: it exists or it does not; nothing here can make it.
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
        if (failIfExists) throwCreateFolderError(folderURIText, ERROR_ALREADY_EXISTS);
        return true;
    }
    path = withoutTrailingSeparators(path);
    for (std::size_t at = path.find_first_of(L"/\\"); at != std::wstring::npos; at = path.find_first_of(L"/\\", at + 1))
        if (at > 0) CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    if (CreateDirectoryW(path.c_str(), nullptr)) return true;
    DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS && !failIfExists) return true;
    throwCreateFolderError(folderURIText, code);
}

bool CFileOperations::shellDeleteUndoable(const IURI& item)
{
    const std::wstring path = pathOf(item);
    // The shell takes a folder with everything in it, so a root would cost the whole volume.
    if (!isAbsolutePath(path) || hasShellWildcard(path) || isRootPath(path))
        throw CInvalidArgError(String("uri"), String("CFileSystem::shellDeleteUndoable"));

    // The shell wants the item's own name, not a folder path with a separator at its end.
    std::wstring list = path.size() > 3 ? withoutTrailingSeparators(path) : path;
    int result = 0;
    if (getWindowsVersion().isNT()) {
        result = shellDelete(list);
    } else {
        // A character the code page lacks is left out or made "?": the shell would be handed
        // another file's name or a pattern.
        String narrow = toCodePage(fromWide(list));
        if (wide(narrow) != list) throw CInvalidArgError(String("uri"), String("CFileSystem::shellDeleteUndoable"));
        result = shellDeleteAnsi(narrow);
    }
    if (result == 0) return true;
    if (attributesOf(path) == INVALID_FILE_ATTRIBUTES) return false;
    throw CError(message("tavu.CFileSystem.shellDeleteUndoable", "Error deleting file '%FILE%' (%MSG%).")
                     .replaceAll(String("%FILE%"), pathes_->toWindowsPath(item, true))
                     .replaceAll(String("%MSG%"), CStringFormat(String("shell error %d")).addInt32(result).str()));
}

} // namespace tavu::win32
