#include "tavu/win32/CSpecialFolders.h"

#include "tavu/IValueStore.h"
#include "tavu/stringConv.h"
#include "tavu/win32/CRegistryValueStore.h"
#include "tavu/win32/shellIdURI.h"
#include "tavu/win32/versionTests.h"
#include "tavu/win32/win32Error.h"
#include "tavu/win32/windowsApi.h"

#include <shlobj.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavu::win32 {

namespace {

// The work buffers of the path calls, in UTF-16 units (the call is offered one less).
constexpr DWORD FolderBufferUnits = 521;
constexpr std::size_t ShellPathUnits = 1040;
constexpr DWORD FirstTempPathUnits = 100;
constexpr int FirstTriedDrive = 2;
constexpr int LastDrive = 31;
constexpr int CsidlDocuments = CSIDL_PERSONAL;

// The CSIDL each special-folder number asks for, in the order of the numbers.
constexpr std::array<int, 12> FolderCsidls = {
    CSIDL_PERSONAL, CSIDL_MYMUSIC, CSIDL_MYVIDEO, CSIDL_MYPICTURES, CSIDL_PERSONAL, CSIDL_STARTUP,
    CSIDL_COMMON_PICTURES, CSIDL_COMMON_VIDEO, CSIDL_COMMON_MUSIC, CSIDL_PROFILE, CSIDL_NETHOOD, CSIDL_DRIVES,
};

// {F1B32785-6FBA-4FCF-9D55-7B8E7F157091}
constexpr GUID LocalAppDataFolderId = {0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};

using KnownFolderPathCall = HRESULT(WINAPI*)(const GUID&, DWORD, HANDLE, PWSTR*);

std::wstring wide(const String& text)
{
    if (text.isNull() || text.isEmpty()) return std::wstring();
    String utf16 = toWChar(text);
    return std::wstring(wideText(utf16), static_cast<std::size_t>(utf16.byteLength()) / sizeof(wchar_t));
}

String fromWide(const wchar_t* text, std::size_t length)
{
    return fromWChar(text, static_cast<std::int32_t>(length));
}

bool endsWithSeparator(const std::wstring& text)
{
    return !text.empty() && (text.back() == L'\\' || text.back() == L'/');
}

struct ShellMemoryFree {
    void operator()(void* memory) const { CoTaskMemFree(memory); }
};

} // namespace

CSpecialFolders::CSpecialFolders(P<IPathes> pathes) : pathes_(std::move(pathes)) {}

P<IURI> CSpecialFolders::folderURI(const String& path, wchar_t separator)
{
    std::wstring text = wide(path);
    if (!endsWithSeparator(text)) text += separator;
    return pathes_->toURI(fromWide(text.c_str(), text.size()));
}

String CSpecialFolders::shellFolderValue(const char* name)
{
    CRegistryValueStore store(HKEY_CURRENT_USER, String("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"),
                              StoreAccess::Read, 0);
    return store.loadString(String(name), String(), nullptr);
}

P<IURI> CSpecialFolders::firstFixedDrive()
{
    DWORD drives = GetLogicalDrives();
    for (int bit = FirstTriedDrive; bit <= LastDrive; ++bit) {
        if (!(drives & (1u << bit))) continue;
        const char root[] = {static_cast<char>('A' + bit), ':', '\\', '\0'};
        if (GetDriveTypeA(root) == DRIVE_FIXED) return pathes_->toURI(String(root));
    }
    return P<IURI>();
}

P<IURI> CSpecialFolders::getSpecialFolderURI(std::int32_t csidl)
{
    ITEMIDLIST* list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) || !list) return P<IURI>();
    std::unique_ptr<ITEMIDLIST, ShellMemoryFree> owned(list);
    std::vector<wchar_t> buffer(ShellPathUnits, L'\0');
    // A folder without a file-system path (the computer, the network) is named in the shell.
    if (!SHGetPathFromIDListW(list, buffer.data())) return makeShellIdURI(list, true);
    if (buffer[0] == L'\0') return P<IURI>();
    return folderURI(fromWide(buffer.data(), wcslen(buffer.data())), L'/');
}

P<IURI> CSpecialFolders::shellNamespaceURI(std::int32_t csidl)
{
    ITEMIDLIST* list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) || !list) return P<IURI>();
    std::unique_ptr<ITEMIDLIST, ShellMemoryFree> owned(list);
    return makeShellIdURI(list, true);
}

P<IURI> CSpecialFolders::getSpecialShellFolder(std::int32_t folder)
{
    const bool shellForm = folder >= 0 && folder <= static_cast<std::int32_t>(Folder::Profile);
    if (folder == static_cast<std::int32_t>(Folder::CommonMusic)) {
        if (P<IURI> found = getSpecialFolderURI(CSIDL_COMMON_MUSIC)) return found;
    } else if (shellForm) {
        if (P<IURI> found = shellNamespaceURI(FolderCsidls[static_cast<std::size_t>(folder)])) return found;
    }
    const bool documents = folder == static_cast<std::int32_t>(Folder::Documents) ||
                           folder == static_cast<std::int32_t>(Folder::DocumentsAgain);
    return documents ? P<IURI>() : shellNamespaceURI(CsidlDocuments);
}

P<IURI> CSpecialFolders::getAppDataFolder()
{
    HMODULE shell = GetModuleHandleW(L"shell32.dll");
    auto knownFolderPath =
        shell ? reinterpret_cast<KnownFolderPathCall>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetKnownFolderPath"))) : nullptr;
    PWSTR known = nullptr;
    if (knownFolderPath && SUCCEEDED(knownFolderPath(LocalAppDataFolderId, 0, nullptr, &known)) && known) {
        std::unique_ptr<wchar_t, ShellMemoryFree> owned(known);
        std::wstring text = known;
        if (text.empty() || text.back() != L'\\') text += L'\\';
        return pathes_->toURI(fromWide(text.c_str(), text.size()));
    }
    if (P<IURI> folder = getSpecialFolderURI(CSIDL_LOCAL_APPDATA)) return folder;
    String text = shellFolderValue("Local AppData");
    if (text.isNull()) text = shellFolderValue("AppData");
    if (!text.isEmpty()) return folderURI(text, L'\\');
    return getWindowsVersion().isNT() ? P<IURI>() : firstFixedDrive();
}

P<IURI> CSpecialFolders::getDesktopFolder()
{
    if (P<IURI> folder = getSpecialFolderURI(CSIDL_DESKTOPDIRECTORY)) return folder;
    String text = shellFolderValue("Desktop");
    return text.isNull() ? P<IURI>() : folderURI(text, L'\\');
}

P<IURI> CSpecialFolders::getSpecialFolder(std::int32_t folder)
{
    const bool known = folder >= 0 && folder < static_cast<std::int32_t>(FolderCsidls.size());
    if (known)
        if (P<IURI> found = getSpecialFolderURI(FolderCsidls[static_cast<std::size_t>(folder)])) return found;
    const bool documents = folder == static_cast<std::int32_t>(Folder::Documents) ||
                           folder == static_cast<std::int32_t>(Folder::DocumentsAgain);
    if (!documents)
        if (P<IURI> found = getSpecialFolderURI(CsidlDocuments)) return found;
    String text = shellFolderValue("Personal");
    if (!text.isNull())
        if (P<IURI> found = folderURI(text, L'\\')) return found;
    return getWindowsVersion().isNT() ? P<IURI>() : firstFixedDrive();
}

P<IURI> CSpecialFolders::getWindowsFolder()
{
    std::vector<wchar_t> buffer(FolderBufferUnits, L'\0');
    UINT length = GetWindowsDirectoryW(buffer.data(), FolderBufferUnits - 1);
    if (length == 0) throwWin32Error(GetLastError(), String(L""), nullptr);
    // A folder longer than the buffer reports the size it needs: read it again into that.
    if (length >= FolderBufferUnits - 1) {
        buffer.assign(length + 1, L'\0');
        length = GetWindowsDirectoryW(buffer.data(), length + 1);
        if (length == 0) throwWin32Error(GetLastError(), String(L""), nullptr);
    }
    return folderURI(fromWide(buffer.data(), length), L'\\');
}

P<IURI> CSpecialFolders::getCurrentFolder()
{
    DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) throwWin32Error(GetLastError(), String(L""), nullptr);
    std::vector<wchar_t> current(length + 1, L'\0');
    length = GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data());
    if (length == 0) throwWin32Error(GetLastError(), String(L""), nullptr);
    DWORD fullLength = GetFullPathNameW(current.data(), 0, nullptr, nullptr);
    if (fullLength == 0) throwWin32Error(GetLastError(), String(L""), nullptr);
    std::vector<wchar_t> full(fullLength + 1, L'\0');
    fullLength = GetFullPathNameW(current.data(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (fullLength == 0) throwWin32Error(GetLastError(), String(L""), nullptr);
    return folderURI(fromWide(full.data(), fullLength), L'\\');
}

P<IURI> CSpecialFolders::getTempFolder()
{
    std::vector<wchar_t> buffer;
    DWORD capacity = FirstTempPathUnits;
    DWORD length = 0;
    do {
        capacity *= 2;
        buffer.assign(capacity + 2, L'\0');
        length = GetTempPathW(capacity, buffer.data());
    } while (length + 1 >= capacity);
    std::wstring text(buffer.data(), length);
    if (length != 0 && !endsWithSeparator(text)) text += L'/';
    return pathes_->toURI(fromWide(text.c_str(), text.size()));
}

} // namespace tavu::win32
