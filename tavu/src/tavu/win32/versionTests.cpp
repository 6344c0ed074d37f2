#include "tavu/win32/versionTests.h"

#include "tavu/win32/windowsApi.h"

namespace tavu::win32 {

namespace {

bool systemVersion(WindowsVersion& out)
{
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    static_assert(sizeof(OSVERSIONINFOW) == 276, "the version record the system expects");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExW(&info)) return false;
#pragma GCC diagnostic pop
    out.platformId = info.dwPlatformId;
    out.major = info.dwMajorVersion;
    out.minor = info.dwMinorVersion;
    out.build = info.dwBuildNumber;
    return true;
}

VersionProvider g_provider = systemVersion;

bool atLeast(const WindowsVersion& version, std::uint32_t major, std::uint32_t minor)
{
    return version.major > major || (version.major == major && version.minor >= minor);
}

} // namespace

WindowsVersion getWindowsVersion()
{
    WindowsVersion version;
    if (!__atomic_load_n(&g_provider, __ATOMIC_ACQUIRE)(version)) return WindowsVersion();
    return version;
}

VersionProvider setVersionProvider(VersionProvider provider)
{
    return __atomic_exchange_n(&g_provider, provider ? provider : systemVersion, __ATOMIC_ACQ_REL);
}

bool isOSVersionAtLeast(const WindowsVersion& version, std::uint32_t ntMajor, std::uint32_t ntMinor,
                        std::uint32_t otherMajor, std::uint32_t otherMinor)
{
    std::uint32_t major = version.isNT() ? ntMajor : otherMajor;
    std::uint32_t minor = version.isNT() ? ntMinor : otherMinor;
    if (major == NoVersion || minor == NoVersion) return false;
    return atLeast(version, major, minor);
}

bool isOSVersionAtLeast(std::uint32_t ntMajor, std::uint32_t ntMinor, std::uint32_t otherMajor,
                        std::uint32_t otherMinor)
{
    return isOSVersionAtLeast(getWindowsVersion(), ntMajor, ntMinor, otherMajor, otherMinor);
}

bool isNTMajorVersion(const WindowsVersion& version, std::uint32_t major, std::uint32_t minor)
{
    if (!version.isNT() || major == NoVersion || minor == NoVersion) return false;
    return version.major == major && version.minor >= minor;
}

bool isNTMajorVersion(std::uint32_t major, std::uint32_t minor)
{
    return isNTMajorVersion(getWindowsVersion(), major, minor);
}

bool isWindowsNT()
{
    return getWindowsVersion().isNT();
}

} // namespace tavu::win32
