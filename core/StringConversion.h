#pragma once
// Small conversions between narrow and wide text for the library's C-style callers.
#include <cstddef>
#include <cstdint>

namespace orbx {

// Converts the terminated text into out (outSize bytes) with codePage; out, or null when
// out or text is null or the conversion fails. out[0] is 0 in every case with an out.
char* WideToMultiByte(char* out, const wchar_t* text, std::int32_t outSize, std::uint32_t codePage);

// New zero-terminated buffers from malloc that the caller frees; a negative length reads
// up to the terminator; outLength (may be null) receives the length without it, in bytes
// for UTF-8 and in units for UTF-16. Null when memory runs out.
char* Utf16ToUtf8Alloc(const wchar_t* text, std::int32_t byteLength, std::uint32_t* outLength);
wchar_t* Utf8ToUtf16Alloc(const char* text, std::int32_t byteLength, std::uint32_t* outLength);

std::size_t mbstowcs_wrapper(wchar_t* out, const char* text, std::size_t count);
std::size_t wcstombs_wrapper(char* out, const wchar_t* text, std::size_t count);

} // namespace orbx
