#pragma once
// UTF-8 / UTF-16 conversion on plain buffers and standard strings, for code that works outside
// the string classes. Undecodable bytes or units are left out; nothing throws but allocation.
#include <cstdint>
#include <string>

namespace tavu {

// A new zero-terminated UTF-8 buffer (release with delete[]); byteLength -1 reads up to the
// first zero unit; outByteCount (may be null) receives the length without the terminator.
std::uint8_t* utf16ToUtf8(const void* utf16, std::int32_t byteLength, std::int32_t* outByteCount = nullptr);
// A new zero-terminated UTF-16 buffer (release with delete[]); byteLength -1 reads up to the
// first zero byte; outByteCount (may be null) receives the byte length without the terminator.
std::uint16_t* utf8ToUtf16(const void* utf8, std::int32_t byteLength, std::int32_t* outByteCount = nullptr);

// Both read their input up to its first zero character.
std::string wstringToUtf8(std::wstring text);
std::wstring utf8ToWstring(std::string utf8);

// The index (in 16-bit units) of wide at which the UTF-8 byte offset of the same text lies;
// -1 when the offset falls inside a character or beyond the text.
std::int32_t utf8OffsetToUtf16Index(const std::string& utf8, const std::wstring& wide, std::int32_t byteOffset);

} // namespace tavu
