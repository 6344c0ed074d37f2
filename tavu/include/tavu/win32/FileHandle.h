#pragma once
// Owns one kernel handle of a file or device and closes it with its scope.
#include "tavu/win32/windowsApi.h"

namespace tavu::win32 {

class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() { close(); }
    FileHandle(FileHandle&& other) noexcept : handle_(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept
    {
        if (this != &other) { close(); handle_ = other.release(); }
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool isValid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    HANDLE release() { HANDLE h = handle_; handle_ = INVALID_HANDLE_VALUE; return h; }
    // True when a valid handle was closed.
    bool close()
    {
        if (!isValid()) return false;
        CloseHandle(release());
        return true;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

} // namespace tavu::win32
