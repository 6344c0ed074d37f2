#pragma once
// OSTA compressed Unicode (UDF 2.1.1): byte 0 the compression identifier, 8 for one byte per
// character or 16 for two, most significant byte first; the characters follow. Every UDF name
// and d-string is stored so.
#include <cstdint>
#include <string>

namespace fs::udf {

// The characters of count bytes into out (room for count - 1 characters); -1 for an unknown
// compression identifier, 0 for fewer than two bytes. At width 16 a last odd byte becomes the
// high half of a character whose low half is 0.
int UncompressUnicode(std::uint64_t count, const std::uint8_t* bytes, wchar_t* out);
// Identifier byte, then the characters (the high byte dropped at width 8); the bytes written,
// or -1 for an identifier other than 8 or 16.
int CompressUnicode(std::uint64_t count, int compression, const wchar_t* characters, std::uint8_t* out);
// The text of a d-string field or a file identifier, ending at its first zero character;
// empty for an unknown compression identifier.
std::wstring DecodeDString(const std::uint8_t* bytes, std::uint64_t count);

} // namespace fs::udf
