#include "tavu/win32/localFiles.h"

#include "tavu/IURI.h"
#include "tavu/stringConv.h"
#include "tavu/win32/win32Error.h"
#include "tavu/win32/windowsApi.h"

#include <string>

namespace tavu::win32 {

bool isLocalFileURI(const IURI& uri)
{
    return (!uri.hasScheme() || uri.isScheme(String("file"))) && uri.hasPath() && !uri.getPath().isEmpty();
}

String toLocalPath(const IURI& uri)
{
    String decoded = toWChar(uri.getPath());
    std::wstring path(wideText(decoded), static_cast<std::size_t>(decoded.byteLength() / 2));
    // "/C:/..." names a drive; the slash before the letter is no part of the Windows path.
    if (path.size() >= 3 && path[0] == L'/' && path[2] == L':') path.erase(0, 1);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    if (uri.hasHost() && !uri.getHost().isEmpty()) {
        String host = toWChar(uri.getHost());
        path = std::wstring(L"\\\\") + wideText(host) + path;
    }
    return fromWChar(path.data(), static_cast<std::int32_t>(path.size()));
}

void replaceLocalFile(const IURI& source, const IURI& target)
{
    String from = toWChar(toLocalPath(source));
    String to = toWChar(toLocalPath(target));
    if (!MoveFileExW(wideText(from), wideText(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throwWin32Error(GetLastError(), String(), nullptr);
}

void deleteLocalFileQuietly(const IURI& uri)
{
    String path = toWChar(toLocalPath(uri));
    DeleteFileW(wideText(path));
}

} // namespace tavu::win32
