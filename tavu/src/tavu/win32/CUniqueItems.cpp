#include "tavu/win32/CUniqueItems.h"

#include "tavu/CError.h"
#include "tavu/CException.h"
#include "tavu/CMersenneTwisterRandomNumberGenerator.h"
#include "tavu/CStringFormat.h"
#include "tavu/CURI.h"
#include "tavu/cast.h"
#include "tavu/stringConv.h"
#include "tavu/win32/CSpecialFolders.h"
#include "tavu/win32/win32Error.h"
#include "tavu/win32/windowsApi.h"

#include <utility>

namespace tavu::win32 {

namespace {

std::wstring wide(const String& text)
{
    if (text.isNull() || text.isEmpty()) return std::wstring();
    String utf16 = toWChar(text);
    return std::wstring(wideText(utf16), static_cast<std::size_t>(utf16.byteLength()) / sizeof(wchar_t));
}

bool isFolderAt(const std::wstring& path)
{
    std::wstring trimmed = path;
    while (trimmed.size() > 3 && (trimmed.back() == L'\\' || trimmed.back() == L'/')) trimmed.pop_back();
    DWORD attributes = GetFileAttributesW(trimmed.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

CUniqueItems::CUniqueItems(P<IPathes> pathes) : pathes_(pathes), operations_(std::move(pathes)) {}

P<IURI> CUniqueItems::candidate(const IURI& folder, const String& format, const String& prefix, const String& suffix)
{
    std::uint32_t number = getRandomNumberGenerator()->nextUInt32();
    String name = CStringFormat(format).doString(prefix).doInt(number, false).doString(suffix).str();
    CURI reference(String(), name, String(), String(), String(), String(), String());
    // Resolving against a folder named without its closing "/" would put the item beside it.
    if (!folder.isFolder()) return P<IURI>::adopt(new CURI(CURI(folder.toString() + "/"), reference));
    return P<IURI>::adopt(new CURI(folder, reference));
}

P<IURI> CUniqueItems::createUniqueFile(const IURI& folder, const String& prefix, const String& suffix)
{
    if (!isFolderAt(wide(pathes_->toWindowsPath(folder, false)))) operations_.createFolder(folder, false);
    DWORD lastError = ERROR_SUCCESS;
    for (std::uint32_t attempt = 0; attempt < MaxAttempts; ++attempt) {
        P<IURI> file = candidate(folder, String("%s%08X%s"), prefix, suffix);
        String path = toWChar(pathes_->toWindowsPath(*file, false));
        HANDLE handle = CreateFileW(wideText(path), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
            return file;
        }
        lastError = GetLastError();
    }
    throwWin32Error(lastError, String("Error creating unique file name. %ERRORDESC%"), nullptr);
}

P<IURI> CUniqueItems::createUniqueFolder(const IURI& folder, const String& prefix, const String& suffix)
{
    String lastFailure;
    for (std::uint32_t attempt = 0; attempt < MaxAttempts; ++attempt) {
        P<IURI> candidateFolder = candidate(folder, String("%s%08X%s/"), prefix, suffix);
        try {
            operations_.createFolder(*candidateFolder, true);
            return candidateFolder;
        } catch (const CException& e) {
            lastFailure = e.getMessage();
        }
    }
    // The text of the last failure, not a description of "no error": giving up is a failure.
    throw CError(String("Error creating unique folder name. ") + lastFailure);
}

P<IURI> CUniqueItems::createTempFile(IArray& remembered, const String& prefix, const String& suffix)
{
    P<IURI> file = createUniqueFile(*CSpecialFolders(pathes_).getTempFolder(), prefix, suffix);
    remembered.append(file.get());
    return file;
}

P<IURI> CUniqueItems::createTempFolder(const String& prefix, const String& suffix)
{
    return createUniqueFolder(*CSpecialFolders(pathes_).getTempFolder(), prefix, suffix);
}

void CUniqueItems::deleteTempFiles(IArray& remembered)
{
    for (std::int32_t i = 0; i < remembered.getCount(); ++i) {
        IURI* file = dynamicCast<IURI>(remembered.get(i));
        if (file && pathes_->exists(*file)) operations_.deleteFile(*file, false);
    }
    remembered.clear();
}

} // namespace tavu::win32
