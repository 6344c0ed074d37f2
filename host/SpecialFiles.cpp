#include "host/SpecialFiles.h"

namespace host {

namespace {

// The reparse tags of the special files WSL makes.
constexpr DWORD kTagUnixSocket = 0x80000023;
constexpr DWORD kTagFifo = 0x80000024;
constexpr DWORD kTagCharacterDevice = 0x80000025;
constexpr DWORD kTagBlockDevice = 0x80000026;
// What Wine answers for opening a socket ("a device which does not exist").
constexpr DWORD kNoSuchDevice = 433;

} // namespace

std::wstring literalPath(const std::wstring& path)
{
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        return path;
    if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/'))
        return L"\\\\?\\" + path;
    if (path.compare(0, 2, L"\\\\") == 0 && path.compare(0, 4, L"\\\\.\\") != 0)
        return L"\\\\?\\UNC\\" + path.substr(2);
    return path;
}

std::string specialKind(const std::wstring& path, const WIN32_FIND_DATAW* found)
{
    if (found && (found->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        switch (found->dwReserved0) {
        case kTagUnixSocket: return "a socket";
        case kTagFifo: return "a pipe (FIFO)";
        case kTagCharacterDevice:
        case kTagBlockDevice: return "a device";
        default: return {};
        }
    }
    if (found && (found->nFileSizeLow || found->nFileSizeHigh))
        return {};
    HANDLE handle = CreateFileW(literalPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError() == kNoSuchDevice ? "a socket" : std::string();
    std::string kind;
    BY_HANDLE_FILE_INFORMATION information{};
    switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE: kind = "a pipe (FIFO)"; break;
    case FILE_TYPE_CHAR: kind = "a device"; break;
    default:
        // A block device opens as a disk, but has no file's information.
        if (!GetFileInformationByHandle(handle, &information))
            kind = "a device";
        break;
    }
    CloseHandle(handle);
    return kind;
}

} // namespace host
