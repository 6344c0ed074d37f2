#include "stream/CFileWriteStream.h"

#include "core/FilePathFunctions.h"
#include "orbx/IString.h"
#include "stream/StreamMessage.h"
#include "stream/StreamStatusDevice.h"

#include <algorithm>

namespace orbx {

CFileWriteStream::CFileWriteStream(IStatusDevice* sd, IString* path, std::uint32_t mode)
    : mode_(mode), statusDevice_(holdStatusDevice(sd)), path_(path)
{
    if (!querySize()) {
        failed_ = true;
        report(GetLastError());
    }
}

CFileWriteStream::~CFileWriteStream()
{
    closeHandle();
}

void CFileWriteStream::report(std::uint32_t windowsError)
{
    reportFileError(statusDevice_.get(), path_.get(), windowsError);
}

void CFileWriteStream::closeHandle()
{
    if (isOpen()) {
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }
}

bool CFileWriteStream::open()
{
    if (isOpen())
        return !failed_;
    bool createNew = (mode_ & static_cast<std::uint32_t>(WriteStreamMode::CreateNew)) != 0;
    DWORD disposition = createNew ? (created_ ? OPEN_EXISTING : CREATE_ALWAYS) : OPEN_ALWAYS;
    file_ = path_ ? LongPathCreateFile(path_->GetW(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                                       FILE_ATTRIBUTE_NORMAL, nullptr)
                  : INVALID_HANDLE_VALUE;
    if (!isOpen()) {
        DWORD error = path_ ? GetLastError() : ERROR_INVALID_PARAMETER;
        report(error);
        failed_ = true;
        return false;
    }
    if (createNew)
        created_ = true;
    position_ = 0;
    failed_ = !querySize();
    return !failed_;
}

bool CFileWriteStream::querySize()
{
    if (isOpen()) {
        std::int64_t size = 0;
        if (!FileGetSizeEx(file_, &size))
            return false;
        size_ = static_cast<std::uint64_t>(size);
        return true;
    }
    if (!path_) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (LongPathGetFileAttributesEx(path_.get(), GetFileExInfoStandard, &info)) {
        size_ = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        return true;
    }
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) {
        size_ = 0;
        return true;
    }
    if (error == ERROR_INVALID_FUNCTION) {
        // Neither attribute function exists: measure through a handle.
        if (GetFileAttributesA(path_->GetA()) != INVALID_FILE_ATTRIBUTES) {
            HANDLE h = LongPathCreateFile(path_->GetW(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            std::int64_t size = 0;
            bool ok = h != INVALID_HANDLE_VALUE && FileGetSizeEx(h, &size);
            if (h != INVALID_HANDLE_VALUE)
                CloseHandle(h);
            if (ok)
                size_ = static_cast<std::uint64_t>(size);
            return ok;
        }
        if (GetLastError() == ERROR_FILE_NOT_FOUND) {
            size_ = 0;
            return true;
        }
    }
    return false;
}

std::uint32_t CFileWriteStream::Write(const void* data, std::uint32_t length)
{
    if (!open() || failed_)
        return 0;
    const std::uint64_t end = position_ + length;
    if (end > size_) {
        // Setting the end first makes the system allocate the file's new tail in one step.
        FileSetPointer64(file_, std::int64_t(end), FILE_BEGIN);
        BOOL ended = SetEndOfFile(file_);
        DWORD error = GetLastError();
        FileSetPointer64(file_, std::int64_t(position_), FILE_BEGIN);
        if (!ended) {
            report(error);
            failed_ = true;
            return 0;
        }
        size_ = end;
    }
    DWORD written = 0;
    if (!WriteFile(file_, data, length, &written, nullptr)) {
        report(GetLastError());
        failed_ = true;
        return 0;
    }
    // A file system that takes part of a write has run out of room without an error of its
    // own; the bytes it took leave a file that is short of what the caller sized it for.
    if (written != length) {
        report(ERROR_DISK_FULL);
        failed_ = true;
        return 0;
    }
    position_ = end;
    return written;
}

bool CFileWriteStream::WriteExact(const void* data, std::uint32_t length)
{
    return Write(data, length) == length;
}

bool CFileWriteStream::SetSize(std::uint64_t bytes)
{
    if (!open())
        return false;
    const std::uint64_t position = std::min(position_, bytes);
    if (!FileSetPointer64(file_, std::int64_t(bytes), FILE_BEGIN) || !SetEndOfFile(file_)
        || !FileSetPointer64(file_, std::int64_t(position), FILE_BEGIN)) {
        const DWORD error = GetLastError();
        // The stream goes on where it stood, whatever the failed step left of the pointer.
        FileSetPointer64(file_, std::int64_t(position_), FILE_BEGIN);
        report(error);
        return false;
    }
    size_ = bytes;
    position_ = position;
    return true;
}

bool CFileWriteStream::Skip(std::uint32_t bytes)
{
    if (!open() || !FileSetPointer64(file_, bytes, FILE_CURRENT))
        return false;
    position_ += bytes;
    return true;
}

bool CFileWriteStream::Rewind()
{
    if (!open() || !FileSetPointer64(file_, 0, FILE_BEGIN))
        return false;
    position_ = 0;
    return true;
}

std::uint64_t CFileWriteStream::GetPosition()
{
    return isOpen() ? position_ : 0;
}

std::uint64_t CFileWriteStream::GetSize()
{
    // While the file is open only this stream changes it (others may only read), so the size
    // it keeps is the file's.
    if (isOpen())
        return size_;
    if (!querySize()) {
        report(GetLastError());
        failed_ = true;
        return 0;
    }
    return size_;
}

bool CFileWriteStream::Flush()
{
    return !isOpen() || FlushFileBuffers(file_);
}

bool CFileWriteStream::Close()
{
    bool closed = !failed_;
    if (isOpen()) {
        // The system may report here a write it had taken into its cache and could not store.
        if (!CloseHandle(file_)) {
            report(GetLastError());
            failed_ = true;
            closed = false;
        }
        file_ = INVALID_HANDLE_VALUE;
    }
    return closed;
}

bool CFileWriteStream::HasFailed() { return failed_; }
bool CFileWriteStream::IsGood() { return !failed_; }

} // namespace orbx
