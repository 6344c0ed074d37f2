#include "drives/DC_File.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint32_t kNoPosition = 0xFFFFFFFF;

} // namespace

DC_File::DC_File() = default;

DC_File::~DC_File()
{
    close();
    // A buffer that could not be written is lost either way; the handle must not stay open.
    release();
    std::free(chunkBuffer_);
}

const char* DC_File::getErrorText()
{
    static char text[512];
    const DWORD error = GetLastError();
    text[0] = 0;
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                   MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
    return text;
}

std::uint32_t DC_File::offset() const { return std::uint32_t(cursor_ - ioBuffer_); }

// The buffer goes back to its own place in the file, and only as far as it holds data: after
// a read the handle stands behind the buffer, and zeros past the data would lengthen the file.
bool DC_File::flush()
{
    const std::uint32_t filled = std::max(validBytes_, offset());
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(base_);
    DWORD written = 0;
    const bool ok = SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) &&
                    WriteFile(handle_, ioBuffer_, filled, &written, nullptr) && written == filled;
    dirty_ = 0;
    return ok;
}

// Loads the bytes behind the cursor; written bytes go out first, or they would be lost.
bool DC_File::refill()
{
    if (dirty_ && !flush())
        return false;
    base_ += offset();
    std::memset(ioBuffer_, 0, ioSize_);
    cursor_ = ioBuffer_;
    validBytes_ = 0;
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(base_);
    DWORD got = 0;
    if (!SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) || !ReadFile(handle_, ioBuffer_, ioSize_, &got, nullptr))
        return false;
    validBytes_ = got;
    return true;
}

void DC_File::release()
{
    if (handle_)
        CloseHandle(handle_);
    handle_ = nullptr;
    std::free(ioBuffer_);
    ioBuffer_ = cursor_ = nullptr;
    ioSize_ = validBytes_ = 0;
    base_ = 0;
    dirty_ = 0;
}

void DC_File::close()
{
    if (!handle_)
        return;
    if (dirty_ && ioBuffer_ && !flush())
        return;
    release();
}

void DC_File::useHandle(HANDLE handle, const char* path, std::uint32_t bufferBytes)
{
    close();
    release();
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return;
    ioBuffer_ = static_cast<std::uint8_t*>(std::calloc(bufferBytes ? bufferBytes : 1, 1));
    if (!ioBuffer_) {
        CloseHandle(handle);
        return;
    }
    handle_ = handle;
    std::snprintf(path_, sizeof path_, "%s", path);
    cursor_ = ioBuffer_;
    ioSize_ = bufferBytes ? bufferBytes : 1;
}

bool DC_File::rewind()
{
    if (!handle_ || (dirty_ && !flush()))
        return false;
    validBytes_ = 0;
    cursor_ = ioBuffer_;
    base_ = 0;
    return SetFilePointer(handle_, 0, nullptr, FILE_BEGIN) == 0;
}

bool DC_File::seekEnd()
{
    if (!handle_ || (dirty_ && !flush()))
        return false;
    validBytes_ = 0;
    cursor_ = ioBuffer_;
    LARGE_INTEGER end{};
    if (!SetFilePointerEx(handle_, LARGE_INTEGER{}, &end, FILE_END))
        return false;
    base_ = std::uint64_t(end.QuadPart);
    return true;
}

bool DC_File::seek(std::int32_t offset, std::int32_t whence)
{
    if (!handle_ || !ioBuffer_ || ioSize_ == 0 || (dirty_ && !flush()))
        return false;
    std::int64_t target = offset;
    if (whence == 1)
        target += tell();
    else if (whence == 2)
        target += getSize();
    if (target < 0)
        return false;
    const std::int64_t base = target / ioSize_ * ioSize_;
    std::memset(ioBuffer_, 0, ioSize_);
    base_ = std::uint64_t(base);
    cursor_ = ioBuffer_ + (target - base);
    validBytes_ = 0;
    LARGE_INTEGER at;
    at.QuadPart = base;
    DWORD got = 0;
    if (!SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) || !ReadFile(handle_, ioBuffer_, ioSize_, &got, nullptr))
        return false;
    validBytes_ = got;
    return true;
}

std::uint32_t DC_File::tell()
{
    if (!handle_)
        return kNoPosition;
    return std::uint32_t(base_ + offset());
}

bool DC_File::write(const void* data, std::int32_t length)
{
    if (!handle_ || !ioBuffer_)
        return false;
    const auto* from = static_cast<const std::uint8_t*>(data);
    bool ok = true;
    while (length > 0) {
        const std::uint32_t piece = std::min<std::uint32_t>(ioSize_ - offset(), std::uint32_t(length));
        std::memcpy(cursor_, from, piece);
        cursor_ += piece;
        from += piece;
        length -= std::int32_t(piece);
        dirty_ = 1;
        if (offset() == ioSize_) {
            ok = flush();
            base_ += ioSize_;
            cursor_ = ioBuffer_;
            validBytes_ = 0;
            std::memset(ioBuffer_, 0, ioSize_);
        }
    }
    validBytes_ = offset();
    return ok;
}

bool DC_File::read(void* data, std::int32_t length)
{
    if (!handle_ || !ioBuffer_)
        return false;
    auto* to = static_cast<std::uint8_t*>(data);
    while (length > 0) {
        if (validBytes_ <= offset() && !refill())
            return false;
        const std::uint32_t piece = std::min<std::uint32_t>(ioSize_ - offset(), std::uint32_t(length));
        std::memcpy(to, cursor_, piece);
        cursor_ += piece;
        to += piece;
        length -= std::int32_t(piece);
    }
    return true;
}

bool DC_File::isOpen() { return handle_ != nullptr; }

bool DC_File::remove()
{
    release();
    return DeleteFileA(path_) != 0;
}

const char* DC_File::getPath() { return path_; }

std::uint32_t DC_File::getSize()
{
    std::uint8_t isDirectory = 0;
    std::uint32_t size = 0;
    return GetFileInfo(path_, &isDirectory, &size, nullptr, nullptr) ? size : 0;
}

std::uint32_t DC_File::getFreeSpace()
{
    std::int16_t drive = -1;
    if (path_[0] != '.' && std::isalpha(static_cast<unsigned char>(path_[0])) && path_[1] == ':')
        drive = std::int16_t(std::toupper(static_cast<unsigned char>(path_[0])) - 'A' + 1);
    return GetDriveFreeSpace(drive);
}

void DC_File::requestAsync() {}

std::int16_t DC_File::pollCommand() { return 0; }

std::uint8_t* DC_File::readChunk(std::int32_t length)
{
    if (chunkSize_ == 0) {
        chunkBuffer_ = static_cast<std::uint8_t*>(std::malloc(kChunkBytes));
        if (!chunkBuffer_) {
            std::fputs("\n*** out of memory ***\n", stdout);
            return nullptr;
        }
        chunkSize_ = kChunkBytes;
    }
    // A length beyond the buffer would be read past its end.
    if (length < 0 || std::uint32_t(length) > chunkSize_)
        return nullptr;
    return read(chunkBuffer_, length) ? chunkBuffer_ : nullptr;
}

std::uint32_t GetDriveFreeSpace(std::int16_t drive)
{
    char root[4] = "A:\\";
    if (drive >= 1 && drive <= 26) {
        root[0] = char('A' + drive - 1);
    } else {
        const char* current = GetCurrentDirectoryText();
        if (!std::isalpha(static_cast<unsigned char>(current[0])) || current[1] != ':')
            return 0;
        root[0] = current[0];
    }
    // The 32-bit product of sectors, bytes and clusters wraps above 4 GiB; the 64-bit count
    // saturates instead.
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExA(root, &available, nullptr, nullptr))
        return 0;
    return available.QuadPart > 0xFFFFFFFFull ? 0xFFFFFFFFu : std::uint32_t(available.QuadPart);
}

const char* GetCurrentDirectoryText()
{
    static char text[257];
    const DWORD n = GetCurrentDirectoryA(sizeof text - 1, text);
    if (n == 0 || n >= sizeof text - 1)
        text[0] = 0;
    return text;
}

bool GetFileInfo(const char* path, std::uint8_t* isDirectory, std::uint32_t* size, std::uint8_t* hidden,
                 std::uint8_t* archive)
{
    if (!path || !*path)
        return false;
    const size_t n = std::strlen(path);
    if (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && (n == 2 || (n == 3 && path[2] == '\\'))) {
        *isDirectory = 1;
        if (size)
            *size = 0;
        if (hidden)
            *hidden = 0;
        if (archive)
            *archive = 0;
        return true;
    }
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(path, &found);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    *isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
    if (size)
        *size = found.nFileSizeLow;
    if (hidden)
        *hidden = (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) ? 1 : 0;
    if (archive)
        *archive = (found.dwFileAttributes & FILE_ATTRIBUTE_ARCHIVE) ? 1 : 0;
    return true;
}
