#pragma once
// The exceptions of the file-system code. They carry no data: the class alone says what went
// wrong. They are thrown by value, caught by reference to CException or to a subclass, and
// turned into a last error at the orbx surface (core/ErrorBoundary.h); none crosses a slot.
#include <exception>

namespace fs {

// A block source cannot deliver the blocks asked for; also the base of the whole family.
class CException : public std::exception {
public:
    ~CException() override = default;
    const char* what() const noexcept override { return "fs::CException"; }
};

} // namespace fs
