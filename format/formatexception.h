#pragma once
// Thrown where a file breaks the rules of its format in a way the reader recognises (a
// wrong tag, version or type): the reader answers null without a message and leaves the
// thread's last error alone. Carries nothing.
#include <exception>

namespace orbx {

class formatexception : public std::exception {
public:
    const char* what() const noexcept override { return "format"; }
};

} // namespace orbx
