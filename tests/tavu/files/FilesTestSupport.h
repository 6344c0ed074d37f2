#pragma once
// Fixtures of the file tests: a scratch folder under the Windows temporary folder that is
// removed again, files made through the Win32 API, and URIs of their paths.
#include "tavu/CURI.h"
#include "tavu/IPathes.h"
#include "tavu/String.h"
#include "tavu/stringConv.h"
#include "tavu/win32/windowsApi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace files {

inline tavu::String str(const std::wstring& s)
{
    return tavu::fromWChar(s.c_str(), static_cast<std::int32_t>(s.size()));
}

inline std::wstring wide(const tavu::String& s)
{
    if (s.isEmpty()) return std::wstring();
    tavu::String w = tavu::toWChar(s);
    return std::wstring(tavu::wideText(w), static_cast<std::size_t>(w.length()));
}

inline tavu::P<tavu::IURI> fileURI(const std::wstring& path)
{
    return tavu::getPathes()->toURI(str(path));
}

inline tavu::P<tavu::IURI> uri(const char* text)
{
    return tavu::P<tavu::IURI>::adopt(new tavu::CURI(tavu::String(text)));
}

inline void writeFile(const std::wstring& path, const std::string& bytes)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << "cannot create test file";
    DWORD written = 0;
    if (!bytes.empty()) WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
}

// A file of `size` bytes of which none is written: the file system keeps it sparse.
inline void makeSparseFile(const std::wstring& path, std::int64_t size)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end{};
    end.QuadPart = size;
    EXPECT_TRUE(SetFilePointerEx(h, end, nullptr, FILE_BEGIN));
    EXPECT_TRUE(SetEndOfFile(h));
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

inline bool exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline void removeTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring path = folder + L"\\" + name;
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) removeTree(path);
            else DeleteFileW(path.c_str());
        } while (FindNextFileW(h, &data));
        FindClose(h);
    }
    RemoveDirectoryW(folder.c_str());
}

// A new empty folder for one test, removed with everything in it afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, temp);
        static unsigned counter = 0;
        path_ = std::wstring(temp) + L"orbx-files-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++counter);
        removeTree(path_);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~ScratchFolder() { removeTree(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

} // namespace files

namespace files {

inline std::string narrow(const tavu::String& s)
{
    std::wstring w = wide(s);
    return std::string(w.begin(), w.end());
}

} // namespace files
