#pragma once
// The library's thin layer over the kernel32 file functions: names of kLongPathThreshold
// characters or more reach the system in extended-length form, and the wide functions are
// called through the optional entry points (OptionalWin32Entry), with the fallbacks said
// below when one is missing. None of these sets the library's last error.
#include "core/Win32.h"

#include <cstdint>
#include <string>

namespace orbx {

class IReadStreamLocator;
class IString;

// Names this long or longer get the "\\?\" form.
inline constexpr std::size_t kLongPathThreshold = 240;

// A drive or UNC name of kLongPathThreshold characters or more in "\\?\" form: its '/'
// become '\' and its "." and ".." parts are resolved first (the system resolves neither in
// that form; ".." never climbs above the drive or the share). A shorter name takes that form
// too when one of its parts is named as a device (nul.txt, AUX, COM1.log), which the system
// would open instead of the file, or ends in a dot or a blank, which the system would drop.
// Other shorter names, names already in that form and relative names are returned unchanged.
std::wstring ToLongPath(const std::wstring& name);

// CreateFileW with the long form; INVALID_HANDLE_VALUE when the entry point is missing.
HANDLE LongPathCreateFile(const wchar_t* name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                          DWORD creation, DWORD flags, HANDLE templateFile);
// DeleteFileW with the long form; FALSE when the entry point is missing.
BOOL LongPathDeleteFile(const wchar_t* name);
// FindFirstFileW with the long form; INVALID_HANDLE_VALUE when either find entry point is missing.
HANDLE LongPathFindFirstFile(const wchar_t* name, WIN32_FIND_DATAW* data);
BOOL LongPathFindNextFile(HANDLE find, WIN32_FIND_DATAW* data);
// INVALID_FILE_ATTRIBUTES when the entry point is missing.
DWORD LongPathGetFileAttributes(const wchar_t* name);
// The W form with the long name, else the A form with the narrow text; without both the
// system's last error is 1 and the answer FALSE.
BOOL LongPathGetFileAttributesEx(IString* name, GET_FILEEX_INFO_LEVELS level, void* info);
// 0 when the entry point is missing.
DWORD LongPathGetFullPathName(const wchar_t* name, DWORD bufferLength, wchar_t* buffer, wchar_t** filePart);

// The present file position.
BOOL FileGetPosition(HANDLE file, std::int64_t* position);
// Moves the file pointer by distance from method (FILE_BEGIN, FILE_CURRENT, FILE_END).
BOOL FileSetPointer64(HANDLE file, std::int64_t distance, DWORD method);
BOOL FileGetSizeEx(HANDLE file, std::int64_t* size);

// The following make string objects: a new reference, or null on any failure.

IString* GetModuleFilePath(HMODULE module);
// The root of the volume that holds path.
IString* GetVolumePathForFile(IString* path);
// 2^62 on NTFS; 2^32 - 1 on any other file system or when the volume is not found.
std::uint64_t GetMaximumFileSizeForPath(const wchar_t* name);
// The local path of a "file" URI (scheme in any letter case), decoded and with '\'; a
// host becomes "\\host\". Null for any other scheme.
IString* FileUriToPath(IString* uri);
// The wide form of what FileUriToPath gives, without a text object; false where that gives
// null.
bool FileUriToWidePath(const char* uri, std::wstring& path);
IString* FileUriToPathOfLocator(IReadStreamLocator* locator);
// LoadLibraryW with the wide text, else LoadLibraryA with the narrow one.
HMODULE LoadLibraryForString(IString* name);
BOOL IsRunningUnderWow64();
// The wide forms one after the other; narrow form UTF-8.
IString* ConcatStrings(IString* a, IString* b);

} // namespace orbx
