#include "drvdb/DatabaseFile.h"

#include "core/FilePathFunctions.h"
#include "core/Win32.h"
#include "drvdb/CError.h"
#include "drvdb/DatabaseText.h"
#include "tavu/utfConversion.h"

#include <memory>

namespace drvdb {

namespace {

class FileHandle {
public:
    explicit FileHandle(HANDLE h) : h_(h) {}
    ~FileHandle()
    {
        if (h_ != INVALID_HANDLE_VALUE)
            CloseHandle(h_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

[[noreturn]] void throwSystemError() { throw CError(ErrorCode::System, static_cast<std::int32_t>(GetLastError())); }

} // namespace

std::string readDatabaseFile(const std::string& url, std::int64_t maxBytes)
{
    std::string path;
    if (!fileUrlToPath(url, &path))
        throw CError(ErrorCode::BadContent);
    std::unique_ptr<std::uint16_t[]> wide(tavu::utf8ToUtf16(path.c_str(), -1));
    if (!wide || !wide[0])
        throw CError(ErrorCode::BadContent);
    // The long form from kLongPathThreshold characters on is LongPathCreateFile's.
    FileHandle file(orbx::LongPathCreateFile(reinterpret_cast<const wchar_t*>(wide.get()), GENERIC_READ, FILE_SHARE_READ,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE)
        throwSystemError();
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size))
        throwSystemError();
    if (size.QuadPart > maxBytes)
        throw CError(ErrorCode::BadContent);
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() && !ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
        throwSystemError();
    if (read != bytes.size())
        throw CError(ErrorCode::BadContent);
    return bytes;
}

} // namespace drvdb
