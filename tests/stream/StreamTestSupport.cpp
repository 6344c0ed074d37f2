#include "StreamTestSupport.h"

#include "tests/support/LibraryEnvironment.h"

#include "core/CString_Impl.h"
#include "core/CodePage.h"
#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"

#include <gtest/gtest.h>

namespace streamtest {

namespace {

const bool gLibrary = orbxtest::registerLibraryEnvironment(orbxtest::AsProjectManager::No);

void removeTree(const std::wstring& dir)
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
                removeTree(full);
            else {
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(h, &data));
        FindClose(h);
    }
    RemoveDirectoryW(dir.c_str());
}

} // namespace

std::vector<unsigned char> pattern(std::size_t size, std::uint64_t from)
{
    std::vector<unsigned char> v(size);
    for (std::size_t i = 0; i < size; ++i)
        v[i] = patternByte(from + i);
    return v;
}

TempDir::TempDir()
{
    static int counter = 0;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path_ = std::wstring(temp) + L"orbx-stream-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
    if (!path_.empty() && path_.back() == L'\\')
        path_.pop_back();
    CreateDirectoryW(path_.c_str(), nullptr);
}

TempDir::~TempDir()
{
    removeTree(path_);
}

std::wstring TempDir::write(const std::wstring& name, std::size_t size) const
{
    return write(name, pattern(size));
}

std::wstring TempDir::write(const std::wstring& name, const std::vector<unsigned char>& bytes) const
{
    std::wstring full = file(name);
    HANDLE h = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    if (!bytes.empty())
        WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(h);
    return full;
}

std::vector<unsigned char> readFile(const std::wstring& path)
{
    std::vector<unsigned char> bytes;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return bytes;
    LARGE_INTEGER size{};
    GetFileSizeEx(h, &size);
    bytes.resize(std::size_t(size.QuadPart));
    DWORD got = 0;
    if (!bytes.empty())
        ReadFile(h, bytes.data(), DWORD(bytes.size()), &got, nullptr);
    CloseHandle(h);
    return bytes;
}

std::uint64_t fileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info))
        return ~0ull;
    return (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

orbx::Ref<orbx::IString> wstr(const std::wstring& text)
{
    return orbx::Ref<orbx::IString>::adopt(orbx::CString_Impl::fromWide(
        text.c_str(), static_cast<std::uint32_t>(orbx::CodePage::Utf8), static_cast<std::int32_t>(text.size())));
}

orbx::Ref<orbx::IString> str(const char* utf8)
{
    return orbx::Ref<orbx::IString>::adopt(
        orbx::CString_Impl::fromNarrow(utf8, static_cast<std::uint32_t>(orbx::CodePage::Utf8), orbx::kToTerminator));
}

std::string narrow(orbx::IString* s)
{
    if (!s)
        return "<null>";
    orbx::Ref<orbx::IString> utf8 = orbx::Ref<orbx::IString>::adopt(
        orbx::CString_Impl::fromWide(s->GetW(), static_cast<std::uint32_t>(orbx::CodePage::Utf8), -1));
    return utf8 ? utf8->GetA() : "<null>";
}

AlignedBuffer::AlignedBuffer(std::size_t size)
    : data_(static_cast<unsigned char*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)))
{
}

AlignedBuffer::~AlignedBuffer()
{
    VirtualFree(data_, 0, MEM_RELEASE);
}

} // namespace streamtest
