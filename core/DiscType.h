#pragma once
// The disc-type numbering of the whole library, its names, categories and the rules that
// say what each type allows.
#include <cstdint>
#include <initializer_list>

namespace orbx {

inline constexpr std::int32_t kDiscTypeCount = 20;
inline constexpr std::int32_t kUnknownDiscType = -1;

enum class DiscCategory : std::int32_t {
    Unknown = -1,
    CD = 0,
    DVD = 1,
    BD = 2,
    HDDVD = 3,
};
inline constexpr std::int32_t kDiscCategoryCount = 4;

// How a type is overwritten.
enum class OverwriteClass : std::int32_t {
    ReadOnly = -2,
    Unknown = -1,
    Sequential = 0,  // written once, in order
    InPlace = 1,
};

bool isKnownDiscType(std::int32_t type);

// A set of disc types as one bit per type.
constexpr std::uint32_t discTypeSet(std::initializer_list<int> types)
{
    std::uint32_t bits = 0;
    for (int t : types)
        bits |= 1u << t;
    return bits;
}
bool inDiscTypeSet(std::uint32_t set, std::int32_t type);
// "UNKNOWN" for every value outside 0-19.
const char* discTypeName(std::int32_t type);
DiscCategory discTypeCategory(std::int32_t type);
const char* discCategoryName(DiscCategory category);
std::int32_t primaryDiscType(std::int32_t type);
// The kB/s of speed factor 1; HD DVD uses the DVD value. 0 for an unknown type.
double baseSpeedKBps(std::int32_t type);

bool IsDiscTypeReadOnly(std::int32_t type);
// Differs from the exported rewriteable test, which adds 15 and 19.
bool IsRewritableDiscType(std::int32_t type);
// overwritableInPlace decides only for DVD-RW (7).
OverwriteClass GetDiscTypeOverwriteClass(std::int32_t type, bool overwritableInPlace);

} // namespace orbx
