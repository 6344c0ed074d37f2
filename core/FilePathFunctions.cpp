#include "core/FilePathFunctions.h"

#include "core/CString_Impl.h"
#include "core/CodePage.h"
#include "core/ErrorBoundary.h"
#include "orbx/IString.h"
#include "core/OptionalWin32Entry.h"
#include "orbx/Ref.h"
#include "core/UrlFunctions.h"
#include "orbx/IReadStreamLocator.h"
#include "orbx/OrbxExports.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <vector>

namespace orbx {

namespace {

constexpr wchar_t kLongPrefix[] = L"\\\\?\\";
constexpr wchar_t kLongUncPrefix[] = L"\\\\?\\UNC";
constexpr std::uint64_t kNtfsMaximumFileSize = 1ull << 62;
constexpr std::uint64_t kOtherMaximumFileSize = 0xFFFFFFFFull;
constexpr DWORD kModulePathCapacity = 32769;
constexpr DWORD kVolumeNameCapacity = 261;

const OptionalWin32Entry& entry()
{
    return OptionalWin32Entry::instance();
}

// The parts after root, "." dropped and ".." taking the previous part away.
std::wstring resolveDots(const std::wstring& root, const std::wstring& rest)
{
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = rest.find(L'\\', start);
        if (end == std::wstring::npos)
            end = rest.size();
        std::wstring part = rest.substr(start, end - start);
        if (part == L"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    std::wstring out = root;
    for (const std::wstring& p : parts)
        out.append(L"\\").append(p);
    if (!rest.empty() && rest.back() == L'\\' && !parts.empty())
        out.push_back(L'\\');
    if (parts.empty())
        out.push_back(L'\\');
    return out;
}

std::wstring wideOf(const std::string& utf8OrAnsi)
{
    // No byte of either code page makes more than one UTF-16 unit, so one call into a
    // buffer of the text's length does what a measuring call and a converting one would.
    std::wstring w(utf8OrAnsi.size() + 1, L'\0');
    for (UINT codePage : {UINT(CP_UTF8), UINT(CP_ACP)}) {
        DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
        int n = MultiByteToWideChar(codePage, flags, utf8OrAnsi.c_str(), -1, w.data(), int(w.size()));
        if (n > 0) {
            w.resize(std::size_t(n) - 1);
            return w;
        }
    }
    return {};
}

IString* wideString(const wchar_t* text, std::int32_t length = -1)
{
    return CString_Impl::fromWide(text, static_cast<std::uint32_t>(CodePage::Ansi), length);
}

bool sameLetters(const wchar_t* a, const wchar_t* b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (std::towupper(a[i]) != std::towupper(b[i]))
            return false;
    return true;
}

// Whether Windows opens the part (n characters) as a device: CON, PRN, AUX, NUL, COM0-9,
// LPT0-9, CONIN$ and CONOUT$, with any extension and blanks before it.
bool isDeviceName(const wchar_t* part, std::size_t n)
{
    std::size_t base = 0;
    while (base < n && part[base] != L'.' && part[base] != L':')
        ++base;
    while (base > 0 && part[base - 1] == L' ')
        --base;
    if (base == 3)
        for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL"})
            if (sameLetters(part, device, 3))
                return true;
    if (base == 4 && (sameLetters(part, L"COM", 3) || sameLetters(part, L"LPT", 3)))
        return (part[3] >= L'0' && part[3] <= L'9') || part[3] == L'\u00B9' || part[3] == L'\u00B2' || part[3] == L'\u00B3';
    return (base == 6 && sameLetters(part, L"CONIN$", 6)) || (base == 7 && sameLetters(part, L"CONOUT$", 7));
}

// A name that reaches what it names only in the "\\?\" form, which takes every part as it
// is: Windows opens a part named as a device as that device, so that a file another system
// gave such a name reads as nothing at all, and drops a part's trailing dots and blanks, so
// that such a name leads to another file or to none.
bool needsLiteralForm(const std::wstring& name)
{
    std::size_t start = 0;
    while (start < name.size()) {
        std::size_t end = name.find_first_of(L"\\/", start);
        if (end == std::wstring::npos)
            end = name.size();
        const std::size_t n = end - start;
        const bool dots = (n == 1 && name[start] == L'.') || (n == 2 && name[start] == L'.' && name[start + 1] == L'.');
        if (n > 0 && !dots && (name[end - 1] == L'.' || name[end - 1] == L' '))
            return true;
        if (isDeviceName(name.c_str() + start, n))
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

std::wstring ToLongPath(const std::wstring& name)
{
    if (name.rfind(kLongPrefix, 0) == 0 || (name.size() < kLongPathThreshold && !needsLiteralForm(name)))
        return name;
    std::wstring s = name;
    std::replace(s.begin(), s.end(), L'/', L'\\');
    if (s.rfind(L"\\\\", 0) == 0) {
        // \\server\share stays the root that ".." cannot leave.
        std::size_t server = s.find(L'\\', 2);
        std::size_t share = server == std::wstring::npos ? std::wstring::npos : s.find(L'\\', server + 1);
        std::wstring root = share == std::wstring::npos ? s : s.substr(0, share);
        std::wstring rest = share == std::wstring::npos ? std::wstring() : s.substr(share + 1);
        std::wstring resolved = share == std::wstring::npos ? root : resolveDots(root, rest);
        return kLongUncPrefix + resolved.substr(1);
    }
    if (s.size() >= 2 && s[1] == L':') {
        std::wstring rest = s.substr(2);
        if (!rest.empty() && rest.front() == L'\\')
            rest.erase(0, 1);
        return kLongPrefix + resolveDots(s.substr(0, 2), rest);
    }
    return name;
}

HANDLE LongPathCreateFile(const wchar_t* name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                          DWORD creation, DWORD flags, HANDLE templateFile)
{
    if (!entry().createFile || !name)
        return INVALID_HANDLE_VALUE;
    std::wstring longName = guarded<std::wstring>({}, [&] { return ToLongPath(name); });
    return entry().createFile(longName.c_str(), access, share, security, creation, flags, templateFile);
}

BOOL LongPathDeleteFile(const wchar_t* name)
{
    if (!entry().deleteFile || !name)
        return FALSE;
    std::wstring longName = guarded<std::wstring>({}, [&] { return ToLongPath(name); });
    return entry().deleteFile(longName.c_str());
}

HANDLE LongPathFindFirstFile(const wchar_t* name, WIN32_FIND_DATAW* data)
{
    if (!entry().findFirstFile || !entry().findNextFile || !name)
        return INVALID_HANDLE_VALUE;
    std::wstring longName = guarded<std::wstring>({}, [&] { return ToLongPath(name); });
    return entry().findFirstFile(longName.c_str(), data);
}

BOOL LongPathFindNextFile(HANDLE find, WIN32_FIND_DATAW* data)
{
    if (!entry().findFirstFile || !entry().findNextFile)
        return FALSE;
    return entry().findNextFile(find, data);
}

DWORD LongPathGetFileAttributes(const wchar_t* name)
{
    if (!entry().getFileAttributes || !name)
        return INVALID_FILE_ATTRIBUTES;
    std::wstring longName = guarded<std::wstring>({}, [&] { return ToLongPath(name); });
    return entry().getFileAttributes(longName.c_str());
}

BOOL LongPathGetFileAttributesEx(IString* name, GET_FILEEX_INFO_LEVELS level, void* info)
{
    if (!name)
        return FALSE;
    if (entry().getFileAttributesExW) {
        std::wstring longName = guarded<std::wstring>({}, [&] { return ToLongPath(name->GetW()); });
        return entry().getFileAttributesExW(longName.c_str(), level, info);
    }
    if (entry().getFileAttributesExA)
        return entry().getFileAttributesExA(name->GetA(), level, info);
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}

DWORD LongPathGetFullPathName(const wchar_t* name, DWORD bufferLength, wchar_t* buffer, wchar_t** filePart)
{
    if (!entry().getFullPathName || !name)
        return 0;
    std::wstring longName = guarded<std::wstring>({}, [&] { return ToLongPath(name); });
    return entry().getFullPathName(longName.c_str(), bufferLength, buffer, filePart);
}

BOOL FileGetPosition(HANDLE file, std::int64_t* position)
{
    if (entry().setFilePointerEx) {
        LARGE_INTEGER zero{}, now{};
        if (!entry().setFilePointerEx(file, zero, &now, FILE_CURRENT))
            return FALSE;
        *position = now.QuadPart;
        return TRUE;
    }
    DWORD low = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
    if (low == INVALID_SET_FILE_POINTER)
        return FALSE;
    *position = low;
    return TRUE;
}

BOOL FileSetPointer64(HANDLE file, std::int64_t distance, DWORD method)
{
    if (entry().setFilePointerEx) {
        LARGE_INTEGER d;
        d.QuadPart = distance;
        return entry().setFilePointerEx(file, d, nullptr, method);
    }
    LONG high = static_cast<LONG>(distance >> 32);
    SetLastError(NO_ERROR);
    DWORD low = SetFilePointer(file, static_cast<LONG>(distance & 0xFFFFFFFF), &high, method);
    return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

BOOL FileGetSizeEx(HANDLE file, std::int64_t* size)
{
    if (entry().getFileSizeEx) {
        LARGE_INTEGER s{};
        if (!entry().getFileSizeEx(file, &s))
            return FALSE;
        *size = s.QuadPart;
        return TRUE;
    }
    DWORD high = 0;
    SetLastError(NO_ERROR);
    DWORD low = GetFileSize(file, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return FALSE;
    *size = (std::int64_t(high) << 32) | low;
    return TRUE;
}

IString* GetModuleFilePath(HMODULE module)
{
    return guarded<IString*>(nullptr, [&]() -> IString* {
        HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        if (kernel && GetProcAddress(kernel, "GetModuleFileNameW")) {
            std::wstring buffer(kModulePathCapacity + 1, L'\0');
            DWORD n = GetModuleFileNameW(module, buffer.data(), kModulePathCapacity);
            return n > 0 ? wideString(buffer.c_str(), static_cast<std::int32_t>(n)) : nullptr;
        }
        std::string buffer(kModulePathCapacity + 1, '\0');
        DWORD n = GetModuleFileNameA(module, buffer.data(), kModulePathCapacity);
        return n > 0 ? CString_Impl::fromNarrow(buffer.c_str(), static_cast<std::uint32_t>(CodePage::Ansi), n)
                     : nullptr;
    });
}

IString* GetVolumePathForFile(IString* path)
{
    if (!path)
        return nullptr;
    return guarded<IString*>(nullptr, [&]() -> IString* {
        wchar_t scratch = 0;
        wchar_t* filePart = nullptr;
        DWORD n = LongPathGetFullPathName(path->GetW(), 0, &scratch, &filePart);
        if (n == 0)
            return nullptr;
        std::wstring full(std::size_t(n) + 1, L'\0');
        DWORD m = LongPathGetFullPathName(path->GetW(), n, full.data(), &filePart);
        if (m == 0 || m >= n + 1)
            return nullptr;
        full.resize(m);
        if (!entry().getVolumePathName)
            return nullptr;
        std::wstring volume(std::size_t(m) + 1, L'\0');
        if (!entry().getVolumePathName(ToLongPath(full).c_str(), volume.data(), m + 1))
            return nullptr;
        return wideString(volume.c_str());
    });
}

std::uint64_t GetMaximumFileSizeForPath(const wchar_t* name)
{
    if (!name)
        return kOtherMaximumFileSize;
    Ref<IString> path = Ref<IString>::adopt(wideString(name));
    Ref<IString> root = Ref<IString>::adopt(GetVolumePathForFile(path.get()));
    if (!root)
        return kOtherMaximumFileSize;
    wchar_t volumeName[kVolumeNameCapacity] = {};
    wchar_t fileSystem[kVolumeNameCapacity] = {};
    DWORD maxComponent = 0, flags = 0;
    UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS);
    BOOL ok = GetVolumeInformationW(root->GetW(), volumeName, kVolumeNameCapacity, nullptr, &maxComponent, &flags,
                                    fileSystem, kVolumeNameCapacity);
    SetErrorMode(previous);
    if (!ok)
        return kOtherMaximumFileSize;
    return std::wstring(fileSystem) == L"NTFS" ? kNtfsMaximumFileSize : kOtherMaximumFileSize;
}

bool FileUriToWidePath(const char* text, std::wstring& wide)
{
    return guarded(false, [&] {
        if (!text || !UrlHasScheme(text, "file"))
            return false;
        // Each part is found once, as a view of the text: a build turns the URI of every
        // file it holds into a path.
        std::string_view host, path;
        UrlHostView(text, host);
        UrlPathView(text, path);
        std::string whole;
        if (!host.empty())
            whole.append("\\\\").append(host).append("\\");
        whole.append(path);
        // Unescaping never lengthens the text.
        std::string decoded(whole.size() + 1, '\0');
        UrlUnescape(whole.c_str(), decoded.data());
        decoded.resize(std::strlen(decoded.c_str()));
        std::replace(decoded.begin(), decoded.end(), '/', '\\');
        wide = wideOf(decoded);
        return !wide.empty() || decoded.empty();
    });
}

IString* FileUriToPath(IString* uri)
{
    if (!uri)
        return nullptr;
    return guarded<IString*>(nullptr, [&]() -> IString* {
        std::wstring wide;
        if (!FileUriToWidePath(uri->GetA(), wide))
            return nullptr;
        return wideString(wide.c_str(), static_cast<std::int32_t>(wide.size()));
    });
}

IString* FileUriToPathOfLocator(IReadStreamLocator* locator)
{
    if (!locator)
        return nullptr;
    Ref<IString> name = Ref<IString>::adopt(locator->GetFullName());
    return FileUriToPath(name.get());
}

HMODULE LoadLibraryForString(IString* name)
{
    if (!name)
        return nullptr;
    if (entry().loadLibrary)
        return entry().loadLibrary(name->GetW());
    return LoadLibraryA(name->GetA());
}

BOOL IsRunningUnderWow64()
{
    using IsWow64Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto isWow64 = kernel ? reinterpret_cast<IsWow64Fn>(
                                reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")))
                          : nullptr;
    BOOL answer = FALSE;
    if (!isWow64 || !isWow64(GetCurrentProcess(), &answer))
        return FALSE;
    return answer;
}

IString* ConcatStrings(IString* a, IString* b)
{
    if (!a || !b)
        return nullptr;
    return guarded<IString*>(nullptr, [&]() -> IString* {
        std::wstring joined = std::wstring(a->GetW()) + b->GetW();
        return CString_Impl::fromWide(joined.c_str(), static_cast<std::uint32_t>(CodePage::Utf8),
                                      static_cast<std::int32_t>(joined.size()));
    });
}

} // namespace orbx

extern "C" std::uint64_t ORBX_GetMaximumFileSize(orbx::IString* path)
{
    return orbx::GetMaximumFileSizeForPath(path ? path->GetW() : nullptr);
}
