#include "tavu/win32/fileQueries.h"

#include "tavu/CFileNotFoundError.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/IFileSystemManager.h"
#include "tavu/IPathes.h"
#include "tavu/IURI.h"
#include "tavu/stringConv.h"
#include "tavu/win32/FileHandle.h"
#include "tavu/win32/FindHandle.h"
#include "tavu/win32/sleep.h"
#include "tavu/win32/windowsApi.h"

#include <algorithm>

namespace tavu::win32 {

namespace {

bool isLocal(const IURI& uri)
{
    return uri.isScheme(String("file"));
}

bool startsWith(const wchar_t* text, std::int32_t length, const wchar_t* prefix)
{
    std::int32_t i = 0;
    for (; prefix[i] != L'\0'; ++i)
        if (i >= length || text[i] != prefix[i]) return false;
    return true;
}

bool endsWith(const wchar_t* text, std::int32_t length, const wchar_t* suffix)
{
    std::int32_t n = 0;
    while (suffix[n] != L'\0') ++n;
    if (n > length) return false;
    for (std::int32_t i = 0; i < n; ++i)
        if (text[length - n + i] != suffix[i]) return false;
    return true;
}

} // namespace

bool fileExists(IPathes& pathes, const IURI& uri)
{
    if (isLocal(uri)) return pathes.exists(uri);
    return getFileSystemManager()->fileExists(uri);
}

bool folderExists(IPathes& pathes, const IURI& uri)
{
    if (!isLocal(uri)) return getFileSystemManager()->folderExists(uri);
    String path = pathes.toWindowsPath(uri, false);
    if (path.isNull()) return false;
    String w = toWChar(path);
    const wchar_t* p = wideText(w);
    std::int32_t n = w.length();
    if (!startsWith(p, n, L"\\\\?\\")) {
        // The folder's own entry "." answers for the folder, for a drive root too.
        if (!endsWith(p, n, L"\\") && !endsWith(p, n, L"/")) w = w + L"\\";
        w = toWChar(w + L".");
    } else if (endsWith(p, n, L"\\") && !endsWith(p, n, L":\\")) {
        w = toWChar(fromWChar(p, n - 1));
    }
    DWORD attributes = GetFileAttributesW(wideText(w));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::uint64_t getFileSize(IPathes& pathes, const IURI& uri)
{
    if (!isLocal(uri)) return getFileSystemManager()->getFileSize(uri);
    String path = toWChar(pathes.toWindowsPath(uri, false));
    WIN32_FIND_DATAW data;
    FindHandle search(FindFirstFileW(wideText(path), &data));
    if (!search.isValid()) throw CFileNotFoundError(&uri);
    return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

bool waitForFileAccess(IPathes& pathes, const IURI& uri, std::int32_t timeoutMs, std::int32_t pollMs, bool mustExist)
{
    if (!isLocal(uri)) return false;
    P<IURI> parent = uri.getParent();
    String folder = parent ? pathes.toWindowsPath(*parent, false) : String();
    String path = toWChar(pathes.toWindowsPath(uri, false));
    if (folder.isNull() || folder.isEmpty() || path.isEmpty()) throw CInvalidArgError(String(), String());

    const bool limited = timeoutMs >= 0;
    std::int32_t remaining = timeoutMs;
    std::int32_t step = std::max(pollMs, MinimumFileAccessPollMs);
    if (limited && remaining < step) step = remaining;
    const DWORD creation = mustExist ? OPEN_EXISTING : OPEN_ALWAYS;

    for (;;) {
        HANDLE h = CreateFileW(wideText(path), GENERIC_READ | GENERIC_WRITE, 0, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Whether the attempt created the file is told only right after the call: closing the
        // handle may reset the code, and an existing file must never be taken for a new one.
        DWORD openError = GetLastError();
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            if (!mustExist && openError != ERROR_ALREADY_EXISTS) DeleteFileW(wideText(path));
            return true;
        }
        if (limited && (remaining <= 0 || step <= 0)) return false;
        sleep(static_cast<std::uint32_t>(step));
        if (limited) remaining -= std::max(step, MinimumFileAccessPollMs);
    }
}

} // namespace tavu::win32
