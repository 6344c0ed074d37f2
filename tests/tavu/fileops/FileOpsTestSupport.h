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
