#include "tavu/win32/validFileNames.h"

#include "tavu/CURI.h"
#include "tavu/stringConv.h"

#include <array>
#include <cwctype>
#include <string>
#include <string_view>

namespace tavu::win32 {

namespace {

constexpr std::wstring_view forbiddenInName = L"<>:\"/\\|?*";
constexpr std::wstring_view forbiddenInPath = L"<>:\"\\|?*";
constexpr wchar_t firstPrintable = 0x20;
constexpr wchar_t deleteChar = 0x7F;
constexpr std::array<std::wstring_view, 4> plainDeviceNames = {L"CON", L"PRN", L"AUX", L"NUL"};
constexpr std::array<std::wstring_view, 2> numberedDeviceNames = {L"COM", L"LPT"};

std::wstring wide(const String& text)
{
    if (text.isNull() || text.isEmpty()) return std::wstring();
    String utf16 = toWChar(text);
    return std::wstring(wideText(utf16), static_cast<std::size_t>(utf16.byteLength()) / sizeof(wchar_t));
}

bool isForbidden(wchar_t c, std::wstring_view set)
{
    return c < firstPrintable || c == deleteChar || set.find(c) != std::wstring_view::npos;
}

// What stands in for one character that must go.
std::wstring standIn(wchar_t c, const String& replacement, const std::wstring& wideReplacement)
{
    if (replacement.isNull()) return wide(CURI::escapeCodePoint(c));
    return wideReplacement;
}

void trimSpaces(std::wstring& text)
{
    std::size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) {
        text.clear();
        return;
    }
    text.erase(text.find_last_not_of(L' ') + 1);
    text.erase(0, first);
}

bool equalsIgnoreCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towupper(a[i]) != std::towupper(b[i])) return false;
    return true;
}

bool isDeviceName(std::wstring_view base)
{
    for (std::wstring_view device : plainDeviceNames)
        if (equalsIgnoreCase(base, device)) return true;
    if (base.size() != 4 || base[3] < L'1' || base[3] > L'9') return false;
    for (std::wstring_view device : numberedDeviceNames)
        if (equalsIgnoreCase(base.substr(0, 3), device)) return true;
    return false;
}

// A replacement that cannot itself bring back a trailing dot or a device name (empty, all
// spaces or holding a dot) gives way to the percent-encoding.
bool isSafeFiller(const std::wstring& replacement, const String& original)
{
    if (original.isNull()) return false;
    if (replacement.find(L'.') != std::wstring::npos) return false;
    return replacement.find_first_not_of(L' ') != std::wstring::npos;
}

// One name between separators: no trailing dots (which also covers "." and ".."), and no
// device name before the first dot. Spaces around the name are gone already.
void guardName(std::wstring& name, const String& replacement, const std::wstring& wideReplacement)
{
    const std::wstring dotFiller =
        isSafeFiller(wideReplacement, replacement) || (!replacement.isNull() && wideReplacement.empty())
            ? wideReplacement
            : wide(CURI::escapeCodePoint(L'.'));
    while (!name.empty() && name.back() == L'.') {
        std::size_t kept = name.find_last_not_of(L'.');
        std::size_t start = kept == std::wstring::npos ? 0 : kept + 1;
        std::size_t dots = name.size() - start;
        name.erase(start);
        for (std::size_t i = 0; i < dots; ++i) name += dotFiller;
        std::size_t last = name.find_last_not_of(L' ');
        name.erase(last == std::wstring::npos ? 0 : last + 1);
    }
    std::size_t dot = name.find(L'.');
    std::wstring_view base = std::wstring_view(name).substr(0, dot == std::wstring::npos ? name.size() : dot);
    while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
    if (base.empty() || !isDeviceName(base)) return;
    std::size_t end = base.size();
    if (isSafeFiller(wideReplacement, replacement)) {
        name.insert(end, wideReplacement);
    } else {
        std::wstring escaped = wide(CURI::escapeCodePoint(name[end - 1]));
        name.replace(end - 1, 1, escaped);
    }
}

std::wstring replaceForbidden(const std::wstring& text, std::wstring_view set, const String& replacement,
                              const std::wstring& wideReplacement, std::size_t keptColon)
{
    std::wstring result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (!isForbidden(c, set) || i == keptColon) result += c;
        else result += standIn(c, replacement, wideReplacement);
    }
    return result;
}

} // namespace

String makeValidFileName(const String& name, const String& replacement)
{
    const std::wstring wideReplacement = wide(replacement);
    std::wstring result = replaceForbidden(wide(name), forbiddenInName, replacement, wideReplacement, std::wstring::npos);
    trimSpaces(result);
    if (!result.empty()) guardName(result, replacement, wideReplacement);
    return fromWChar(result.c_str(), static_cast<std::int32_t>(result.size()));
}

String makeValidPath(const String& path, const String& replacement, bool keepDriveColon)
{
    const std::wstring wideReplacement = wide(replacement);
    const std::wstring text = wide(path);
    std::size_t keptColon = std::wstring::npos;
    if (keepDriveColon) {
        std::size_t drivePosition = !text.empty() && text[0] == L'/' ? 2 : 1;
        if (drivePosition < text.size() && text[drivePosition] == L':') keptColon = drivePosition;
    }
    std::wstring replaced = replaceForbidden(text, forbiddenInPath, replacement, wideReplacement, keptColon);
    trimSpaces(replaced);
    std::wstring result;
    result.reserve(replaced.size());
    std::size_t start = 0;
    while (true) {
        std::size_t slash = replaced.find(L'/', start);
        std::wstring name = replaced.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start);
        if (!name.empty()) guardName(name, replacement, wideReplacement);
        result += name;
        if (slash == std::wstring::npos) break;
        result += L'/';
        start = slash + 1;
    }
    return fromWChar(result.c_str(), static_cast<std::int32_t>(result.size()));
}

} // namespace tavu::win32
