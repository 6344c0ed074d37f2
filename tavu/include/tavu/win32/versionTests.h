#pragma once
// Tests of the Windows version. They read the version record afresh at each call, through a
// provider that tests replace to reach the branches of systems outside the NT family.
#include <cstdint>

namespace tavu::win32 {

// The fields of the system's version record that the tests read.
struct WindowsVersion {
    static constexpr std::uint32_t PlatformNT = 2;

    std::uint32_t platformId = 0;
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;

    bool isNT() const { return platformId == PlatformNT; }
};

// Fills `out`; false when the system gives no version record.
using VersionProvider = bool (*)(WindowsVersion& out);

// The version record of the installed provider; all zero when it fails.
WindowsVersion getWindowsVersion();

// Installs `provider` (null restores the system's own) and returns the one it replaces.
VersionProvider setVersionProvider(VersionProvider provider);

// Means "never on this platform" in the version tests.
constexpr std::uint32_t NoVersion = 0xFFFFFFFFu;

// On the NT platform the NT pair is used, elsewhere the other pair; a pair with NoVersion in
// either place gives false. Otherwise true when the system's version is at least the pair.
bool isOSVersionAtLeast(const WindowsVersion& version, std::uint32_t ntMajor, std::uint32_t ntMinor,
                        std::uint32_t otherMajor, std::uint32_t otherMinor);
bool isOSVersionAtLeast(std::uint32_t ntMajor, std::uint32_t ntMinor, std::uint32_t otherMajor,
                        std::uint32_t otherMinor);

// The NT platform with exactly that major version and at least that minor version.
bool isNTMajorVersion(const WindowsVersion& version, std::uint32_t major, std::uint32_t minor);
bool isNTMajorVersion(std::uint32_t major, std::uint32_t minor);

bool isWindowsNT();

} // namespace tavu::win32
