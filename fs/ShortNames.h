#pragma once
// Short names made from a hash of the long name, with no memory of earlier names: for ISO
// 9660 (8.3), Joliet (64 units) and UDF (127 or 254 units). Pure functions.
#include <cstdint>
#include <string>

namespace orbx::shortnames {

// A 64-bit hash of the UTF-16 name that ignores case (names that differ only in case
// give the same digits).
std::uint64_t NameHash(const wchar_t* name, std::size_t n);

// The 8-bit form of one unit: d-characters stay, small letters become capitals, others
// are folded through the ISO table by their low byte.
char ShortNameCharacter(wchar_t c);

// Each answers the characters written (the return value's size); empty for an empty name.
std::string IsoShortName(const wchar_t* name, std::size_t n, bool isDirectory);
std::wstring JolietShortName(const wchar_t* name, std::size_t n);
// width 16 limits the name to 127 units and the extension to 123; other widths to 254 and
// 246. A counter of 1 or more always gives the hashed form, offset by the counter.
std::wstring UdfShortName(const wchar_t* name, std::size_t n, int width, std::uint32_t counter);

} // namespace orbx::shortnames
