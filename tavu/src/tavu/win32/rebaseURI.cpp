#include "tavu/win32/rebaseURI.h"

#include "tavu/CURI.h"
#include "tavu/stringConv.h"
#include "tavu/win32/validFileNames.h"

#include <string>
#include <string_view>

namespace tavu::win32 {

namespace {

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

bool isUsableFolder(const IURI& folder)
{
    return !folder.isEmpty() && !folder.isRelative() && folder.isFolder();
}

String withoutLeadingSlash(const String& path)
{
    std::wstring text = wide(path);
    if (!text.empty() && text[0] == L'/') text.erase(0, 1);
    return fromWide(text);
}

bool isDotSegment(std::wstring_view segment)
{
    return segment == L"." || segment == L"..";
}

// The decoded path must continue the folder's own path, and no name below it may be "." or
// ".." once "\" counts as a separator too, as Windows reads it.
bool liesIn(const IURI& result, const IURI& folder)
{
    if (!result.isScheme(folder.getScheme())) return false;
    if (result.hasAuthority() != folder.hasAuthority()) return false;
    if (folder.hasAuthority() && !(result.getAuthority() == folder.getAuthority())) return false;
    std::wstring base = wide(folder.getPath());
    std::wstring path = wide(result.getPath());
    if (path.compare(0, base.size(), base) != 0) return false;
    std::wstring_view rest = std::wstring_view(path).substr(base.size());
    while (!rest.empty()) {
        std::size_t end = rest.find_first_of(L"/\\");
        if (isDotSegment(rest.substr(0, end))) return false;
        if (end == std::wstring_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return true;
}

// An item beside or above the source folder comes out of makeRelative as "../...".
bool climbsOut(const IURI& relative)
{
    std::wstring path = wide(relative.getPath());
    return path == L".." || path.compare(0, 3, L"../") == 0;
}

P<IURI> relativeFromPath(const String& path, const String& fragment)
{
    return P<IURI>::adopt(new CURI(String(), path, String(), String(), String(), String(), fragment));
}

} // namespace

P<IURI> rebaseURI(const IURI& item, const IURI& fromFolder, const IURI& toFolder)
{
    if (item.isEmpty()) return P<IURI>();
    const bool itemIsAbsolute = !item.isRelative();
    if (itemIsAbsolute && !isUsableFolder(fromFolder)) return P<IURI>();
    if (!isUsableFolder(toFolder)) return P<IURI>();

    P<IURI> reference = item.clone();
    if (itemIsAbsolute) {
        reference->makeRelative(fromFolder);
        if (!reference->isRelative() || climbsOut(*reference)) return P<IURI>();
    }

    if (toFolder.isScheme(String("file")) && !(fromFolder.getScheme() == toFolder.getScheme())) {
        String path = makeValidPath(withoutLeadingSlash(reference->getPath()), String(), false);
        reference = relativeFromPath(path.replaceAll(String("%"), String("_")), String());
    } else if ((toFolder.isScheme(String("wpd")) || toFolder.isScheme(String("wmd"))) && toFolder.hasFragment()) {
        reference = relativeFromPath(withoutLeadingSlash(reference->getPath()), toFolder.getFragment());
    }

    reference->resolve(toFolder);
    if (!liesIn(*reference, toFolder)) return P<IURI>();
    return reference;
}

} // namespace tavu::win32
