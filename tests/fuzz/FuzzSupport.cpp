/*
 * Gives drivers two places to put an input: memory closed off by an inaccessible page, and a
 * temporary file named after the process. The manager handed out here belongs to the library
 * environment, which is registered during static initialisation, ahead of the test run.
 */
#include "FuzzSupport.h"

#include "tests/support/LibraryEnvironment.h"

#include "orbx/OrbxExports.h"
#include "core/ProjectManager.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace fuzz {

namespace {

constexpr std::size_t kGuardedSize = 4 << 20;

const bool gLibrary = orbxtest::registerLibraryEnvironment(orbxtest::AsProjectManager::Yes);

} // namespace

orbx::IManager* manager() { return orbxtest::libraryManager(); }

GuardedBytes::GuardedBytes()
{
    base_ = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, kGuardedSize + 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    if (base_) VirtualProtect(base_ + kGuardedSize, 4096, PAGE_NOACCESS, &old);
}

GuardedBytes::~GuardedBytes()
{
    if (base_) VirtualFree(base_, 0, MEM_RELEASE);
}

bool GuardedBytes::place(const Bytes& bytes, const std::uint8_t*& data)
{
    if (!base_ || bytes.size() > kGuardedSize) return false;
    // An input of 100 bytes starts at offset 4194204, so its last byte touches the closed page. An
    // empty input gets the closed page's own address.
    std::uint8_t* at = base_ + kGuardedSize - bytes.size();
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    data = at;
    return true;
}

InputFile::InputFile(const wchar_t* extension)
{
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    // GetTempPathW ends its result with a backslash. Holders with the same extension in one
    // process share a path.
    path_ = std::wstring(base) + L"orbx-fuzz-" + std::to_wstring(GetCurrentProcessId()) + extension;
}

InputFile::~InputFile() { DeleteFileW(path_.c_str()); }

void InputFile::write(const Bytes& bytes)
{
    HANDLE h = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (h != INVALID_HANDLE_VALUE) {
        if (!bytes.empty()) WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(h);
    }
}

} // namespace fuzz
