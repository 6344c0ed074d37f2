#pragma once
// The one exception of the drive database: a code and, for failed system calls, the
// system's error code. The driver mapper catches it; nothing above it sees one.
#include <cstdint>
#include <exception>

namespace drvdb {

enum class ErrorCode : std::uint32_t {
    System = 0,          // an operating-system call failed; osError() holds its code
    NotADatabase = 1,    // no "driver-database" root, or a required attribute missing
    NewerReader = 2,     // "min-read-version" above what this reader understands
    NoSuchMapping = 3,   // no mapping with the requested id and kind
    BadContent = 4,      // a bad locator, a file too large or read short, a value of the wrong type
    XmlSyntax = 5,       // the text is not well-formed XML (a CXMLError)
};

class CError : public std::exception {
public:
    explicit CError(ErrorCode code, std::int32_t osError = -1) : code_(code), osError_(osError) {}
    ~CError() override = default;

    ErrorCode code() const { return code_; }
    // -1 when the failure was not a system call's.
    std::int32_t osError() const { return osError_; }
    const char* what() const noexcept override { return "drive database error"; }

private:
    ErrorCode code_;
    std::int32_t osError_;
};

} // namespace drvdb
