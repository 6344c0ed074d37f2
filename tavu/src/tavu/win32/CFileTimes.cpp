#include "tavu/win32/CFileTimes.h"

#include "tavu/IPathes.h"
#include "tavu/IURI.h"
#include "tavu/stringConv.h"
#include "tavu/win32/FileHandle.h"
#include "tavu/win32/fileTime.h"

namespace tavu::win32 {

CFileTimes::CFileTimes(const IURI& uri) : CFileTimes(read(uri)) {}

CFileTimes::CFileTimes(const Times& times) : tavu::CFileTimes(times.creation, times.lastAccess, times.lastWrite, true) {}

CFileTimes::Times CFileTimes::read(const IURI& uri)
{
    Times times;
    String path = toWChar(getPathes()->toWindowsPath(uri, false));
    if (path.isEmpty()) return times;
    // Sharing writes too, so that the times of a file that another opener is writing can be read.
    FileHandle file(CreateFileW(wideText(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                0, nullptr));
    if (!file.isValid()) return times;
    FILETIME creation, lastAccess, lastWrite;
    if (GetFileTime(file.get(), &creation, &lastAccess, &lastWrite)) {
        times.creation = fileTimeToMilliseconds(creation);
        times.lastAccess = fileTimeToMilliseconds(lastAccess);
        times.lastWrite = fileTimeToMilliseconds(lastWrite);
    }
    return times;
}

} // namespace tavu::win32
