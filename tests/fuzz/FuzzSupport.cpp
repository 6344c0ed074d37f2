#include "FuzzSupport.h"

#include "tests/support/LibraryEnvironment.h"

#include "core/OrbxExports.h"
#include "project/ProjectManager.h"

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
    std::uint8_t* at = base_ + kGuardedSize - bytes.size();
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    data = at;
    return true;
}

} // namespace fuzz
