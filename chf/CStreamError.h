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
    explicit CStreamError(StreamErrorCode code) : code_(code) {}
    StreamErrorCode code() const { return code_; }
    const char* what() const noexcept override;

private:
    StreamErrorCode code_;
};

} // namespace chf
