#pragma once
// Wide-character kernel32 functions looked up by name on the first manager creation; a
// pointer stays null when the system lacks the function. They are never cleared.
#include "core/Win32.h"

#include <cstdint>

namespace orbx {

struct OptionalWin32Entry {
    decltype(&::GetVolumePathNameW) getVolumePathName = nullptr;
    decltype(&::CreateFileW) createFile = nullptr;
    decltype(&::GetDiskFreeSpaceW) getDiskFreeSpace = nullptr;
    decltype(&::GetDriveTypeW) getDriveType = nullptr;
    decltype(&::GetFullPathNameW) getFullPathName = nullptr;
    decltype(&::GetFileAttributesExW) getFileAttributesExW = nullptr;
    decltype(&::GetFileAttributesExA) getFileAttributesExA = nullptr;
    decltype(&::GetFileSizeEx) getFileSizeEx = nullptr;
    decltype(&::SetFilePointerEx) setFilePointerEx = nullptr;
    decltype(&::DeleteFileW) deleteFile = nullptr;
    decltype(&::FindFirstFileW) findFirstFile = nullptr;
    decltype(&::FindNextFileW) findNextFile = nullptr;
    decltype(&::GetTempPathW) getTempPath = nullptr;
    decltype(&::GetTempFileNameW) getTempFileName = nullptr;
    decltype(&::GetFileAttributesW) getFileAttributes = nullptr;
    decltype(&::LoadLibraryW) loadLibrary = nullptr;

    static OptionalWin32Entry& instance();
    // Looks every function up again, in a fixed order.
    void resolve();
};

// The entry of that name with the same arguments; 0 without calling anything when the
// system lacks it.
std::uint32_t GetTempPathOptional(std::uint32_t bufferLength, wchar_t* buffer);
std::uint32_t GetTempFileNameOptional(const wchar_t* path, const wchar_t* prefix, std::uint32_t unique,
                                      wchar_t* buffer);

} // namespace orbx
