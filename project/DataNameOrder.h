#pragma once
// The order of names in a data tree: 16-bit code units compared one by one after mapping
// 'a'..'z' onto 'A'..'Z' (nothing else is folded), a key that is a prefix of the other first.
#include <cstdint>

namespace orbx {

// Negative, 0 or positive as a sorts before, with or after b.
int compareFoldedNames(const wchar_t* a, std::uint32_t aLength, const wchar_t* b, std::uint32_t bLength);
bool equalNamesExactly(const wchar_t* a, std::uint32_t aLength, const wchar_t* b, std::uint32_t bLength);

} // namespace orbx
