#pragma once
#include <cstdint>

namespace tavu::win32 {

// The access a disk stream asks for; none asks for no access right at all.
enum class DiskAccess : std::uint32_t {
    none = 0,
    read = 1,
    write = 2,
    readWrite = 3,
};

constexpr bool includes(DiskAccess access, DiskAccess part)
{
    return (static_cast<std::uint32_t>(access) & static_cast<std::uint32_t>(part)) != 0;
}

} // namespace tavu::win32
