#pragma once
// Conversions between the wrapper's two subject forms. Both read their input up to its first
// zero character and never fail: what cannot be decoded (a lone surrogate, a byte that starts
// no valid UTF-8 sequence) is left out of the result.
#include <string>

namespace regex {

std::string wstringToUtf8(const std::wstring& text);
std::wstring utf8ToWstring(const std::string& text);

} // namespace regex
