#pragma once
// A folder tree that a test makes on the host under the temporary folder, with files of
// chosen sizes and times; removed with everything in it.
#include <windows.h>

#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace projecttest {

using orbx::Ref;

class HostTree {
public:
    HostTree()
    {
        static int counter = 0;
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        root_ = std::wstring(temp) + L"orbx-populate-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++counter);
        CreateDirectoryW(root_.c_str(), nullptr);
    }
    ~HostTree() { removeAll(root_); }
    HostTree(const HostTree&) = delete;
    HostTree& operator=(const HostTree&) = delete;

    void folder(const std::wstring& rel) { CreateDirectoryW(path(rel).c_str(), nullptr); }
    // A file of size bytes whose modification, creation and access times are the given
    // FILETIME ticks (0 leaves a time as the system set it).
    void file(const std::wstring& rel, std::size_t size, std::uint64_t written = 0, std::uint64_t created = 0)
    {
        HANDLE h = CreateFileW(path(rel).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        std::string bytes(size, 'r');
        DWORD done = 0;
        if (size)
            WriteFile(h, bytes.data(), DWORD(size), &done, nullptr);
        FILETIME w = ticks(written), c = ticks(created);
        SetFileTime(h, created ? &c : nullptr, nullptr, written ? &w : nullptr);
        CloseHandle(h);
    }
    // "file:///C:/.../rel"; rel may end in a wildcard.
    Ref<orbx::IString> url(const std::wstring& rel) const
    {
        return adopt(manager()->PathToFileUrl(wstr(path(rel)).get()));
    }

    std::wstring path(const std::wstring& rel) const { return rel.empty() ? root_ : root_ + L"\\" + rel; }

private:
    static FILETIME ticks(std::uint64_t t) { return FILETIME{DWORD(t), DWORD(t >> 32)}; }
    static void removeAll(const std::wstring& dir)
    {
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &data);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = data.cFileName;
                if (name == L"." || name == L"..")
                    continue;
                std::wstring full = dir + L"\\" + name;
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    removeAll(full);
                else
                    DeleteFileW(full.c_str());
            } while (FindNextFileW(h, &data));
            FindClose(h);
        }
        RemoveDirectoryW(dir.c_str());
    }

    std::wstring root_;
};

} // namespace projecttest
