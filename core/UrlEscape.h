#pragma once
// Percent-encoding of narrow URL text. Each function writes nothing when out is null and
// returns the size needed, terminator included.
#include <cstdint>

namespace orbx {

// Every byte outside 'A'-'Z', 'a'-'z', '0'-'9', '_', '.', '-' as '%' and two lowercase
// hexadecimal digits.
std::int32_t UrlEscape(const char* text, char* out);
// As UrlEscape, keeping '/', '\', ':' and '?' and writing every '\' as '/'.
std::int32_t UrlEscapePath(const char* text, char* out);

} // namespace orbx
