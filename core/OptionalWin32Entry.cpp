#include "core/OptionalWin32Entry.h"

namespace orbx {

namespace {

template <class F> void lookUp(HMODULE module, const char* name, F& target)
{
    target = module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

} // namespace

OptionalWin32Entry& OptionalWin32Entry::instance()
{
    static OptionalWin32Entry entry;
    return entry;
}

void OptionalWin32Entry::resolve()
{
    HMODULE k = GetModuleHandleA("kernel32.dll");
    lookUp(k, "GetVolumePathNameW", getVolumePathName);
    lookUp(k, "CreateFileW", createFile);
    lookUp(k, "GetDiskFreeSpaceW", getDiskFreeSpace);
    lookUp(k, "GetDriveTypeW", getDriveType);
    lookUp(k, "GetFullPathNameW", getFullPathName);
    lookUp(k, "GetFileAttributesExW", getFileAttributesExW);
    lookUp(k, "GetFileAttributesExA", getFileAttributesExA);
    lookUp(k, "GetFileSizeEx", getFileSizeEx);
    lookUp(k, "SetFilePointerEx", setFilePointerEx);
    lookUp(k, "DeleteFileW", deleteFile);
    lookUp(k, "FindFirstFileW", findFirstFile);
    lookUp(k, "FindNextFileW", findNextFile);
    lookUp(k, "GetTempPathW", getTempPath);
    lookUp(k, "GetTempFileNameW", getTempFileName);
    lookUp(k, "GetFileAttributesW", getFileAttributes);
    lookUp(k, "LoadLibraryW", loadLibrary);
}

std::uint32_t GetTempPathOptional(std::uint32_t bufferLength, wchar_t* buffer)
{
    auto f = OptionalWin32Entry::instance().getTempPath;
    return f ? f(bufferLength, buffer) : 0;
}

std::uint32_t GetTempFileNameOptional(const wchar_t* path, const wchar_t* prefix, std::uint32_t unique,
                                      wchar_t* buffer)
{
    auto f = OptionalWin32Entry::instance().getTempFileName;
    return f ? f(path, prefix, unique, buffer) : 0;
}

} // namespace orbx
