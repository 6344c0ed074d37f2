#pragma once
#include <cstdint>
#include <exception>

namespace chf {

// Which raw-stream operation failed.
enum class StreamErrorCode : std::int32_t {
    Tell = 0,    // the position cannot be told
    Size = 1,    // the size cannot be told
    Seek = 2,    // the position cannot be set (memory stream: outside 0..size)
    Write = 3,   // a write failed or wrote less than asked
    Read = 4,    // a read failed or would pass the end
    Shrink = 5,  // the end cannot be cut; the memory stream cannot get memory
    Grow = 6,    // the end cannot be moved out
};

// A failure of a raw stream (memory or file). Callers that only care that something failed
// catch std::exception.
class CStreamError : public std::exception {
public:
    // systemError: the operating system's error code of the failure, 0 when it has none (a
    // memory stream). It travels with the exception because the releases that run while it
    // unwinds may overwrite the thread's own error.
    explicit CStreamError(StreamErrorCode code, std::uint32_t systemError = 0)
        : code_(code), systemError_(systemError)
    {
    }
    StreamErrorCode code() const { return code_; }
    std::uint32_t systemError() const { return systemError_; }
    const char* what() const noexcept override;

private:
    StreamErrorCode code_;
    std::uint32_t systemError_;
};

} // namespace chf
