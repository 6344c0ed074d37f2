#include "tavu/win32/CPathes.h"

#include "tavu/CError.h"
#include "tavu/CGlobalObjFactory.h"
#include "tavu/CURI.h"
#include "tavu/stringConv.h"
#include "tavu/win32/FileHandle.h"
#include "tavu/win32/versionTests.h"
#include "tavu/win32/windowsApi.h"

#include <shlwapi.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavu {

void createPathes(P<IPathes>& out)
{
    out = P<IPathes>::adopt(new win32::CPathes);
}

P<IPathes>& getPathes()
{
    static const char key = 0;
    return CGlobalObjFactory::access<IPathes>(&key, createPathes);
}

} // namespace tavu

namespace tavu::win32 {

namespace {

std::wstring wide(const String& text)
{
    String utf16 = toWChar(text);
    return std::wstring(wideText(utf16), static_cast<std::size_t>(utf16.length()));
}

String fromWide(const std::wstring& text)
{
    return fromWChar(text.data(), static_cast<std::int32_t>(text.size()));
}

void replaceAll(std::wstring& text, wchar_t from, wchar_t to)
{
    for (wchar_t& c : text)
        if (c == from) c = to;
}

[[noreturn]] void throwLongPathError(const std::wstring& path)
{
    throw CError(String("Error: Windows path is longer than MAX_PATH and the limit cannot be circumvented (path='") +
                     fromWide(path) + "').",
                 String());
}

// The segments of a decoded path after its dot segments are gone, lower-cased. A trailing
// "/" leaves no empty segment behind.
std::vector<std::wstring> foldedSegments(const String& decodedPath)
{
    String path = decodedPath;
    CURI::removeDotSegments(path);
    std::wstring text = wide(path);
    if (!text.empty()) CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    std::vector<std::wstring> segments;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(L'/', start);
        if (end == std::wstring::npos) end = text.size();
        segments.emplace_back(text, start, end - start);
        start = end + 1;
    }
    if (segments.size() > 1 && segments.back().empty()) segments.pop_back();
    return segments;
}

} // namespace

String CPathes::toWindowsPath(const IURI& uri, bool textForOtherSchemes)
{
    if (uri.isEmpty()) return String(L"");
    if (!uri.isScheme(String("file")) && uri.hasScheme()) return textForOtherSchemes ? uri.toString() : String(L"");

    std::wstring path = wide(uri.getPath());
    if (!path.empty() && path[0] == L'/') path.erase(0, 1);
    if (uri.hasHost()) {
        std::wstring host = wide(uri.getHost());
        if (!host.empty()) path = L"\\\\" + host + L"\\" + path;
    }
    replaceAll(path, L'/', L'\\');
    if (path.size() < static_cast<std::size_t>(LongPathThreshold)) return fromWide(path);

    if (!isWindowsNT()) throwLongPathError(path);
    if (path.compare(0, 2, L"\\\\") == 0) return fromWide(L"\\\\?\\UNC\\" + path.substr(2));
    if (path.size() > 1 && path[1] == L':') return fromWide(L"\\\\?\\" + path);
    throwLongPathError(path);
}

P<IURI> CPathes::toURI(const String& path)
{
    std::wstring text = wide(path);
    if (text.compare(0, 4, L"\\\\?\\") == 0) {
        text.erase(0, 4);
        if (text.compare(0, 4, L"UNC\\") == 0) text = L"\\\\" + text.substr(4);
    }
    replaceAll(text, L'\\', L'/');

    const String none;
    if (text.compare(0, 2, L"//") == 0) {
        std::size_t slash = text.find(L'/', 2);
        if (slash == std::wstring::npos)
            return P<IURI>::adopt(new CURI(String("file"), none, fromWide(text.substr(2)), none, none, none, none));
        return P<IURI>::adopt(new CURI(String("file"), fromWide(text.substr(slash)), fromWide(text.substr(2, slash - 2)),
                                       none, none, none, none));
    }
    if (text.size() > 1 && text[1] == L':')
        return P<IURI>::adopt(new CURI(String("file"), fromWide(L"/" + text), String(L""), none, none, none, none));
    return P<IURI>::adopt(new CURI(none, fromWide(text), none, none, none, none, none));
}

bool CPathes::isRelative(const String& path)
{
    String utf16 = toWChar(path);
    return PathIsRelativeW(wideText(utf16)) == TRUE;
}

String CPathes::getSeparator()
{
    return String("\\");
}

bool CPathes::exists(const IURI& uri)
{
    String path = toWindowsPath(uri, false);
    if (path.isEmpty()) return false;
    String utf16 = toWChar(path);
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    if (isWindowsNT()) share |= FILE_SHARE_DELETE;
    FileHandle file(CreateFileW(wideText(utf16), 0, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.isValid();
}

bool CPathes::isValidFileName(const String& name, String& found)
{
    static constexpr std::wstring_view Forbidden = L"\"*/:<>?\\|";
    bool valid = true;
    std::wstring collected = wide(found);
    for (wchar_t c : wide(name)) {
        if (Forbidden.find(c) == std::wstring_view::npos) continue;
        valid = false;
        if (!collected.empty()) collected += L", ";
        collected += c;
    }
    if (!valid) found = fromWide(collected);
    return valid;
}

bool CPathes::isInside(const IURI& item, const IURI& folder)
{
    if (item.isRelative() || folder.isRelative()) return false;
    if (!(item.getScheme() == folder.getScheme())) return false;
    // On decoded paths without dot segments and on whole segments: an escaped or a ".."
    // path must not reach out of the folder, nor "dirx" count as inside "dir".
    std::vector<std::wstring> itemSegments = foldedSegments(item.getPath());
    std::vector<std::wstring> folderSegments = foldedSegments(folder.getPath());
    if (!folder.isFolder()) return itemSegments == folderSegments;
    if (itemSegments.size() < folderSegments.size()) return false;
    for (std::size_t i = 0; i < folderSegments.size(); ++i)
        if (itemSegments[i] != folderSegments[i]) return false;
    return true;
}

String CPathes::expandEnvironmentStrings(const String& text)
{
    String source = toWChar(text);
    DWORD capacity = EnvironmentBufferSize;
    for (;;) {
        std::unique_ptr<wchar_t[]> buffer(new wchar_t[capacity]);
        DWORD needed = ExpandEnvironmentStringsW(wideText(source), buffer.get(), capacity);
        if (needed == 0) throw CError(String("error expanding environmental string"), String());
        // A text that does not fit is expanded again into a buffer of the size Windows asked.
        if (needed <= capacity) return fromWChar(buffer.get());
        capacity = needed;
    }
}

String CPathes::unexpandEnvironmentStrings(const String& path)
{
    String source = toWChar(path);
    std::unique_ptr<wchar_t[]> buffer(new wchar_t[EnvironmentBufferSize]);
    if (!PathUnExpandEnvStringsW(wideText(source), buffer.get(), EnvironmentBufferSize))
        throw CError(String("error unexpanding environmental string"), String());
    return fromWChar(buffer.get());
}

} // namespace tavu::win32
