#pragma once
// The code pages that the library's strings are made with.
#include <cstdint>

namespace orbx {

enum class CodePage : std::uint32_t {
    Ansi = 0,      // the system's ANSI code page
    Utf8 = 65001,
};

// "Up to the terminator" as a length argument.
inline constexpr std::uint32_t kToTerminator = 0xFFFFFFFFu;

} // namespace orbx
