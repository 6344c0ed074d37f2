#pragma once
// The file systems of a data disc by name and as the flags with which the volume picks its
// naming rules and UDF revision: at most one ISO level and one UDF revision in a set, and
// all ones where no combination is possible.
#include <cstdint>

namespace orbx {

namespace fs_flag {
inline constexpr std::uint32_t IsoLevel1 = 0x0001;
inline constexpr std::uint32_t IsoLevel2 = 0x0002;
inline constexpr std::uint32_t Romeo = 0x0004;
inline constexpr std::uint32_t Joliet = 0x0018;
inline constexpr std::uint32_t Udf102 = 0x0080;
inline constexpr std::uint32_t Udf150 = 0x0100;
inline constexpr std::uint32_t Udf200 = 0x0200;
inline constexpr std::uint32_t Udf201 = 0x0400;
inline constexpr std::uint32_t Udf250 = 0x0800;
inline constexpr std::uint32_t Udf260 = 0x1000;
inline constexpr std::uint32_t DvdVideoLayout = 0x4000;
inline constexpr std::uint32_t IsoLevelMask = 0x0007;
inline constexpr std::uint32_t UdfRevisionMask = 0x1F80;
inline constexpr std::uint32_t None = 0xFFFFFFFFu;  // no combination is possible
} // namespace fs_flag

// The names of the ISO levels 0 to 2; null outside.
const char* isoLevelName(std::uint32_t level);
// The name of a UDF revision (0x102 ... 0x260); null for any other value.
const char* udfRevisionName(std::int32_t revision);

// The level or revision whose name equals the text exactly (letter case counts); false,
// out untouched, for any other text.
bool isoLevelOfName(const char* name, std::uint32_t& level);
bool udfRevisionOfName(const char* name, std::int32_t& revision);

// The flag of a concrete file-system name, letter case ignored; fs_flag::None for a null
// text, a generic name ("ISO9660", "UDF", ...) and anything else.
std::uint32_t filesystemFlagOfName(const char* name);

} // namespace orbx
