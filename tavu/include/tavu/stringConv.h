#pragma once
// Conversions between String and text in a given storage encoding. A null text pointer gives
// the shared null string of the result's class; lengths of -1 mean zero-terminated text.
#include "tavu/String.h"

#include <cstdint>

namespace tavu {

String fromCodePage(const char* text, std::int32_t byteLength = -1);
String fromLatin1(const char* text, std::int32_t length = -1);
// length counts wchar_t units.
String fromWChar(const wchar_t* text, std::int32_t length = -1);
String fromUTF16(const void* data, std::int32_t byteLength = -1);
// count counts code points.
String fromUTF32(const std::uint32_t* data, std::int32_t count = -1);
String fromUTF8(const void* data, std::int32_t byteLength = -1);
// Wide copies that end at the first zero character of the text.
String fromUTF16AsWChar(const void* data, std::int32_t byteLength);
String fromUTF8AsWChar(const void* data, std::int32_t byteLength);
// Take over a zero-terminated buffer made with new[]; the string releases it.
String adoptCodePage(char* text);
String adoptWChar(wchar_t* text);
// Refers to the caller's text, which must outlive the string; length in wchar_t units.
String refWChar(const wchar_t* text, std::int32_t length);

// The text stored in the named encoding with a terminator. The same object when it already is.
String toCodePage(const String& string);
String toLatin1(const String& string);
String toUTF8(const String& string);
// Its data is a zero-terminated wchar_t text ready for wide platform calls.
String toWChar(const String& string);
String terminatedCopy(const String& string);

// The zero-terminated wide text of a string in UTF-16 (as made by toWChar).
inline const wchar_t* wideText(const String& utf16) { return reinterpret_cast<const wchar_t*>(utf16.data()); }
inline const char* narrowText(const String& terminated) { return reinterpret_cast<const char*>(terminated.data()); }

} // namespace tavu
