#pragma once
// How the file-system objects read the snapshot of one entry that FindFirstFileW gives.
#include "tavu/IFileObject.h"
#include "tavu/String.h"
#include "tavu/win32/windowsApi.h"

#include <cstdint>

namespace tavu::win32 {

inline bool isFolderEntry(const WIN32_FIND_DATAW& data)
{
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

inline std::int64_t entrySize(const WIN32_FIND_DATAW& data)
{
    return static_cast<std::int64_t>((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
}

FileObjectFlags entryFlags(const WIN32_FIND_DATAW& data);
String entryName(const WIN32_FIND_DATAW& data);

} // namespace tavu::win32
