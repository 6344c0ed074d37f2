/*
 * The handle can be moved but not copied, and close, the destructor and move assignment all
 * release it the same way. INVALID_HANDLE_VALUE, which FindFirstFileW returns on failure, marks
 * the empty state.
 */
#pragma once
// Owns one search handle of FindFirstFileW and ends the search with its scope.
#include "tavu/win32/windowsApi.h"

namespace tavu::win32 {

class FindHandle {
public:
    FindHandle() = default;
    explicit FindHandle(HANDLE handle) : handle_(handle) {}
    ~FindHandle() { close(); }
    FindHandle(FindHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID_HANDLE_VALUE; }
    FindHandle& operator=(FindHandle&& other) noexcept
    {
        // Without the test, moving an object onto itself would close the search it holds.
        if (this != &other) { close(); handle_ = other.handle_; other.handle_ = INVALID_HANDLE_VALUE; }
        return *this;
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;

    bool isValid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    void close()
    {
        if (isValid()) FindClose(handle_);
        // Makes a second close, such as the destructor's, do nothing.
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

} // namespace tavu::win32
