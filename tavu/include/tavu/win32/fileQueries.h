#pragma once
// The system object's questions about files and folders. A "file" URI is answered here,
// through the given paths object and Windows; any other URI by the process-wide file-system
// manager.
#include <cstdint>

namespace tavu {
class IPathes;
class IURI;
}

namespace tavu::win32 {

// Only a file that can be opened counts; a folder gives false.
bool fileExists(IPathes& pathes, const IURI& uri);
bool folderExists(IPathes& pathes, const IURI& uri);
// The size of the first entry the path finds (a folder gives 0); nothing found throws
// CFileNotFoundError for the URI.
std::uint64_t getFileSize(IPathes& pathes, const IURI& uri);

// Pauses at least this long between attempts.
constexpr std::int32_t MinimumFileAccessPollMs = 100;

// Tries to open the file exclusively until it succeeds or timeoutMs (negative: no limit) has
// run out, every pollMs milliseconds, waiting through the library's sleep. With mustExist
// false a missing file is created by the attempt and deleted again; an existing file is
// never touched. A URI of another scheme gives false at once; one without a parent folder
// throws CInvalidArgError.
bool waitForFileAccess(IPathes& pathes, const IURI& uri, std::int32_t timeoutMs, std::int32_t pollMs, bool mustExist);

} // namespace tavu::win32
