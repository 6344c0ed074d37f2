#pragma once
// A failure of the multi-part file stream: which of its operations failed (its error code)
// and the Windows error of that moment.
#include <cstdint>
#include <exception>
#include <string>

namespace orbx {

class CMultiPartWinFileStreamException : public std::exception {
public:
    // The message is made here: "Error Code: <code>, OS Error: (0x<8 hex digits>) " and the
    // system's own text for the OS error (empty when the system has none).
    CMultiPartWinFileStreamException(std::uint32_t osError, std::int32_t code);

    std::uint32_t GetOSError() const { return osError_; }
    std::int32_t GetCode() const { return code_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::uint32_t osError_;
    std::int32_t code_;
    std::string message_;
};

} // namespace orbx
