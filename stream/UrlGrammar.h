#pragma once
// Pieces shared by the parsers of the "basedisc:", "mmcdisc:" and "embobj:" URLs: the
// sector-mode names, the patterns and the decimal fields.
#include <cstdint>
#include <string>
#include <vector>

namespace regex {
class IRegEx;
}

namespace orbx {

// The disc layer's sector type of a sector-mode name ("mode1" 8, "mode2" 13, "mode2form1"
// 10, "mode2form2" 12, "audio" -3, "raw" 0; names in any letter case), -1 for any other text.
std::int32_t SectorTypeFromModeName(const std::string& name);
// Bytes per sector of the same names (2048, 2336, 2048, 2328, 2352, 2352), 0 for any other.
std::uint32_t SectorSizeFromModeName(const std::string& name);

// Compiles one of the grammar's fixed patterns, case-insensitive; a pattern that does not
// compile is a fault of the library and throws std::logic_error.
void CompileUrlPattern(regex::IRegEx& pattern, const char* text);

// A field of ASCII decimal digits read as a number of at most max. False for an empty text,
// any other character and a value above max, so that a field too wide for its number can
// never wrap round to another value.
bool ParseDecimalField(const std::string& digits, std::uint64_t max, std::uint64_t& out);

} // namespace orbx
