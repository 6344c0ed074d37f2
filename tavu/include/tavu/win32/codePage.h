#pragma once
#include <cstdint>

namespace tavu::win32 {

// One byte of the system's ANSI code page as one UTF-16 unit (precomposed forms); 0 when the
// byte does not convert on its own (a lone lead byte of a double-byte code page).
std::uint16_t codePageCharToWChar(std::uint8_t byte);

// One UTF-16 unit as text of the system's ANSI code page: the bytes written to out (room
// bytes at most), 0 when the code page has no exact form for it (no best-fit substitutes).
std::int32_t wcharToCodePageChars(std::uint16_t unit, char* out, std::int32_t room);

// The longest character of the system's ANSI code page, in bytes.
std::int32_t codePageMaxCharSize();

} // namespace tavu::win32
