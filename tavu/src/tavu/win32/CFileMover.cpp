#include "tavu/win32/CFileMover.h"

#include "tavu/CFileError.h"
#include "tavu/CFileNotFoundError.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/CStringFormat.h"
#include "tavu/ICopyProgressListener.h"
#include "tavu/localize.h"
#include "tavu/stringConv.h"
#include "tavu/win32/CFileOperations.h"
#include "tavu/win32/win32Error.h"
#include "tavu/win32/windowsApi.h"

#include <cwctype>
#include <utility>

namespace tavu::win32 {

namespace {

// Names tried for the place an old target folder waits in while the new one moves in.
constexpr std::uint32_t MaxAsideAttempts = 100;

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

std::wstring withoutTrailingSeparators(std::wstring path)
{
    while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

std::wstring normalised(const std::wstring& path)
{
    std::wstring result = withoutTrailingSeparators(path);
    for (wchar_t& c : result) c = c == L'/' ? L'\\' : static_cast<wchar_t>(std::towupper(c));
    return result;
}

bool isClash(DWORD code)
{
    return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
}

std::uint64_t sizeOfFile(const std::wstring& path, const IURI& uri)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        throw CFileNotFoundError(&uri);
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

[[noreturn]] void throwMoveFileError(const std::wstring& source, const std::wstring& target, DWORD code)
{
    String text = localize(String("tavu.CSystem.MoveFileFailed"), String("Error moving file '%SRC%' to '%DEST%'."))
                      .replaceAll(String("%SRC%"), fromWide(source))
                      .replaceAll(String("%DEST%"), fromWide(target));
    text += CStringFormat(String(" (Code: %d, %s)")).doInt(code, false).doString(getWin32ErrorText(code)).str();
    throw CFileError(text, nullptr);
}

[[noreturn]] void throwMoveFolderError(const IURI& source, const IURI& target)
{
    throw CFileError(localize(String("tavu.CSystem.MoveFolderFailed"), String("Error moving folder '%SRC%' to '%DEST%'."))
                         .replaceAll(String("%SRC%"), source.toString())
                         .replaceAll(String("%DEST%"), target.toString()),
                     nullptr);
}

// Renames the old target folder to a free name beside it; empty when none could be taken.
std::wstring setAside(const std::wstring& target)
{
    const std::wstring base = withoutTrailingSeparators(target);
    const DWORD stamp = GetTickCount() ^ (GetCurrentThreadId() << 16);
    for (std::uint32_t attempt = 0; attempt < MaxAsideAttempts; ++attempt) {
        std::wstring aside = base + L"." + std::to_wstring(stamp + attempt) + L".old";
        if (MoveFileExW(base.c_str(), aside.c_str(), 0)) return aside;
        if (!isClash(GetLastError())) break;
    }
    return std::wstring();
}

} // namespace

CFileMover::CFileMover(P<IPathes> pathes) : pathes_(std::move(pathes)) {}

std::wstring CFileMover::pathOf(const IURI& uri) const
{
    return wide(pathes_->toWindowsPath(uri, false));
}

bool CFileMover::overlaps(const std::wstring& first, const std::wstring& second)
{
    const std::wstring a = normalised(first);
    const std::wstring b = normalised(second);
    const std::wstring& shorter = a.size() <= b.size() ? a : b;
    const std::wstring& longer = a.size() <= b.size() ? b : a;
    if (longer.compare(0, shorter.size(), shorter) != 0) return false;
    return longer.size() == shorter.size() || longer[shorter.size()] == L'\\' || shorter.back() == L'\\';
}

void CFileMover::moveFile(const IURI& source, const IURI& target, bool overwrite, ICopyProgressListener* listener)
{
    P<ICopyProgressListener> hold(listener);
    const std::wstring sourcePath = pathOf(source);
    const std::uint64_t size = sizeOfFile(sourcePath, source);
    const std::wstring targetPath = pathOf(target);
    if (sourcePath.empty() || targetPath.empty()) throw CInvalidArgError(String(), String());
    if (listener) listener->progress(0, size);

    // Replacing in place: the old target stays until the new one has taken its name.
    const DWORD flags = MOVEFILE_COPY_ALLOWED | (overwrite ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExW(sourcePath.c_str(), targetPath.c_str(), flags)) {
        DWORD code = GetLastError();
        const DWORD targetAttributes = GetFileAttributesW(targetPath.c_str());
        const bool readOnlyTarget = targetAttributes != INVALID_FILE_ATTRIBUTES &&
                                    !(targetAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                                    (targetAttributes & FILE_ATTRIBUTE_READONLY);
        if (!(overwrite && code == ERROR_ACCESS_DENIED && readOnlyTarget)) throwMoveFileError(sourcePath, targetPath, code);
        SetFileAttributesW(targetPath.c_str(), targetAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
        if (!MoveFileExW(sourcePath.c_str(), targetPath.c_str(), flags)) {
            code = GetLastError();
            SetFileAttributesW(targetPath.c_str(), targetAttributes);
            throwMoveFileError(sourcePath, targetPath, code);
        }
    }
    if (listener) listener->progress(size, size);
}

void CFileMover::moveFolder(const IURI& source, const IURI& target, bool overwrite)
{
    const std::wstring sourcePath = withoutTrailingSeparators(pathOf(source));
    const std::wstring targetPath = withoutTrailingSeparators(pathOf(target));
    if (sourcePath.empty() || targetPath.empty()) throw CInvalidArgError(String(), String());
    if (overlaps(sourcePath, targetPath)) throw CInvalidArgError(String("target"), String("CSystem::moveFolder"));

    if (MoveFileExW(sourcePath.c_str(), targetPath.c_str(), 0)) return;
    if (!overwrite || !isClash(GetLastError())) throwMoveFolderError(source, target);

    const std::wstring aside = setAside(targetPath);
    if (aside.empty()) throwMoveFolderError(source, target);
    if (!MoveFileExW(sourcePath.c_str(), targetPath.c_str(), 0)) {
        MoveFileExW(aside.c_str(), targetPath.c_str(), 0);
        throwMoveFolderError(source, target);
    }
    // The move is done; an old tree that will not go entirely stays beside it, nothing lost.
    try {
        CFileOperations::deleteTreeAtPath(aside);
    } catch (const CException&) {
    }
}

} // namespace tavu::win32
