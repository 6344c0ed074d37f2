#pragma once
#include <cstdint>

namespace tavu::win32 {

// One byte of the system's ANSI code page as one UTF-16 unit (precomposed forms); 0 when the
// byte does not convert on its own (a lone lead byte of a double-byte code page).
std::uint16_t codePageCharToWChar(std::uint8_t byte);

} // namespace tavu::win32
