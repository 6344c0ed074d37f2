#pragma once
// Shared pieces of the file-operation tests: text in both directions, and a scratch folder
// under the Windows temporary folder that the fixture removes again.
#include "tavu/CURI.h"
#include "tavu/String.h"
#include "tavu/stringConv.h"
#include "tavu/win32/windowsApi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fileops {

inline std::wstring wide(const tavu::String& s)
{
    if (s.isNull() || s.isEmpty()) return std::wstring();
    tavu::String w = tavu::toWChar(s);
    return std::wstring(tavu::wideText(w), static_cast<std::size_t>(w.byteLength() / 2));
}

inline tavu::String str(const std::wstring& s)
{
    return tavu::fromWChar(s.c_str(), static_cast<std::int32_t>(s.size()));
}

inline tavu::P<tavu::IURI> uri(const std::wstring& text)
{
    return tavu::P<tavu::IURI>::adopt(new tavu::CURI(str(text)));
}

// "file:///" URI text of a Windows path, "/" separated, without escaping (tests use plain names).
inline std::wstring fileURIText(std::wstring path)
{
    for (wchar_t& c : path)
        if (c == L'\\') c = L'/';
    return L"file:///" + path;
}

inline void writeFile(const std::wstring& path, const std::string& bytes)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << "cannot create test file";
    DWORD written = 0;
    if (!bytes.empty()) WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
}

inline std::string readFile(const std::wstring& path)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(h);
    return bytes;
}

inline bool isFile(const std::wstring& path)
{
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool isFolder(const std::wstring& path)
{
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

inline std::vector<std::wstring> listFolder(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(h, &data));
    FindClose(h);
    return names;
}

// Removes a tree without following links, so that a test that made a junction never reaches
// through it while cleaning up.
inline void removeTree(const std::wstring& path)
{
    DWORD a = GetFileAttributesW(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return;
    if ((a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT))
        for (const std::wstring& name : listFolder(path)) removeTree(path + L"\\" + name);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (a & FILE_ATTRIBUTE_DIRECTORY) RemoveDirectoryW(path.c_str());
    else DeleteFileW(path.c_str());
}

inline bool isLink(const std::wstring& path)
{
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The host's path of a Windows path under Wine, or empty elsewhere.
inline std::string hostPath(const std::wstring& path)
{
    using ToUnix = char*(CDECL*)(const wchar_t*);
    auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    const char* unixPath = toUnix ? toUnix(path.c_str()) : nullptr;
    return unixPath ? std::string(unixPath) : std::string();
}

// Starts one of the host's tools under Wine (/bin/ln, /bin/rm); false when none starts. Wine
// hands out no waitable handle for a host process: callers watch for what it makes.
inline bool startHostTool(const wchar_t* tool, const std::string& commandLine)
{
    std::wstring command(commandLine.begin(), commandLine.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(tool, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    if (process.hProcess) CloseHandle(process.hProcess);
    if (process.hThread) CloseHandle(process.hThread);
    return true;
}

inline bool waitFor(const std::wstring& path, bool present)
{
    for (int tries = 0; tries < 200 && (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) != present; ++tries)
        Sleep(25);
    return (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) == present;
}

enum class LinkKind { none, system, host };

// A symbolic link at `link` to `target`. Windows makes it itself; under Wine, whose own calls
// make none, the host's ln makes one, which Wine shows as a reparse point but cannot remove
// without reaching through it.
inline LinkKind makeLink(const std::wstring& link, const std::wstring& target, bool folder)
{
    CreateSymbolicLinkW(link.c_str(), target.c_str(), folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
    if (isLink(link)) return LinkKind::system;
    const std::string unixLink = hostPath(link);
    const std::string unixTarget = hostPath(target);
    if (unixLink.empty() || unixTarget.empty()) return LinkKind::none;
    if (!startHostTool(L"Z:\\bin\\ln", "ln -s \"" + unixTarget + "\" \"" + unixLink + "\"")) return LinkKind::none;
    return waitFor(link, true) ? LinkKind::host : LinkKind::none;
}

// A drive letter of the Wine prefix mapped onto a folder, for the length of a test: a root that
// a test may see emptied without harm. Wine's drives are links in the prefix's "dosdevices"
// folder; elsewhere ok() is false.
class MappedDrive {
public:
    // `folder` must hold `marker`, by which the mapping is seen to work.
    MappedDrive(const std::wstring& folder, const std::wstring& marker)
    {
        const std::string drives = hostPath(L"C:\\");  // <prefix>/dosdevices/c:/
        const std::string target = hostPath(folder);
        if (drives.size() < 3 || target.empty()) return;
        for (wchar_t letter = L'Q'; letter <= L'Y' && !letter_; ++letter) {
            const std::wstring root = std::wstring(1, letter) + L":\\";
            if (GetFileAttributesW(root.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
            const std::string link = drives.substr(0, drives.size() - 3) + static_cast<char>(letter - L'A' + 'a') + ":";
            if (!startHostTool(L"Z:\\bin\\ln", "ln -s \"" + target + "\" \"" + link + "\"")) return;
            if (waitFor(root + marker, true)) {
                letter_ = letter;
                link_ = link;
            }
        }
    }
    ~MappedDrive()
    {
        if (!letter_) return;
        startHostTool(L"Z:\\bin\\rm", "rm -f \"" + link_ + "\"");
        waitFor(root(), false);
    }
    MappedDrive(const MappedDrive&) = delete;
    MappedDrive& operator=(const MappedDrive&) = delete;

    bool ok() const { return letter_ != 0; }
    wchar_t letter() const { return letter_; }
    std::wstring root() const { return std::wstring(1, letter_) + L":\\"; }

private:
    wchar_t letter_ = 0;
    std::string link_;
};

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        std::wstring base = temp;
        if (!base.empty() && base.back() == L'\\') base.pop_back();
        for (unsigned n = GetCurrentProcessId() * 7919u + GetTickCount();; ++n) {
            root_ = base + L"\\fileops" + std::to_wstring(n);
            if (CreateDirectoryW(root_.c_str(), nullptr)) break;
        }
    }
    void TearDown() override { removeTree(root_); }

    std::wstring path(const std::wstring& relative) const { return root_ + L"\\" + relative; }
    std::wstring fileURI(const std::wstring& relative) const { return fileURIText(path(relative)); }

    std::wstring root_;
};

} // namespace fileops

#include "tavu/CObject.h"
#include "tavu/ICopyProgressListener.h"

#include <functional>
#include <utility>

namespace fileops {

// Records every progress call and answers what its rule says (go on by default).
class RecordingListener : public tavu::CObject, public virtual tavu::ICopyProgressListener {
public:
    using Rule = std::function<bool(std::uint64_t done, std::uint64_t total)>;
    explicit RecordingListener(Rule rule = nullptr) : rule_(std::move(rule)) {}

    bool progress(std::uint64_t done, std::uint64_t total) override
    {
        calls.emplace_back(done, total);
        return rule_ ? rule_(done, total) : true;
    }
    bool fileProgress(const tavu::String& name, std::uint64_t done, std::uint64_t total) override
    {
        names.push_back(wide(name));
        calls.emplace_back(done, total);
        return rule_ ? rule_(done, total) : true;
    }

    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    std::vector<std::wstring> names;

private:
    Rule rule_;
};

inline tavu::P<RecordingListener> listener(RecordingListener::Rule rule = nullptr)
{
    return tavu::P<RecordingListener>::adopt(new RecordingListener(std::move(rule)));
}

inline std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131u + i / 977u) & 0xFF);
    return bytes;
}

} // namespace fileops
