#pragma once
// What IManager slot 38 fills, fields in this order without gaps.
#include <cstdint>

namespace orbx {

inline constexpr std::size_t kProcessorTextSize = 255;

#pragma pack(push, 1)
struct ProcessorInfoRecord {
    std::uint32_t frequency;  // nothing fills it
    std::int32_t family;
    std::int32_t model;
    std::int32_t stepping;
    char brandName[kProcessorTextSize];
    char vendor[kProcessorTextSize];
};
#pragma pack(pop)

} // namespace orbx
