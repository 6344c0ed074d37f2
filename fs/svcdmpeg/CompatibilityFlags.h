#pragma once
// The compatibility flags of a packet record: a set bit means that the pack's layout still
// allows that disc format (or picture size). Readers and checks only ever clear bits.
#include <cstdint>

namespace svcdmpeg::flags {

constexpr std::uint32_t VideoCD11 = 0x0001;
constexpr std::uint32_t VideoCD20 = 0x0002;
constexpr std::uint32_t SuperVideoCD = 0x0004;
constexpr std::uint32_t SvcdPalSize = 0x0008;
constexpr std::uint32_t SvcdNtscSize = 0x0010;
constexpr std::uint32_t VcdPalSize = 0x0020;
constexpr std::uint32_t VcdNtscSize = 0x0040;
constexpr std::uint32_t Iso11172Pack = 0x0080;
constexpr std::uint32_t Iso13818Pack = 0x0100;
constexpr std::uint32_t VcdAligned = 0x1000; // video-CD structure, also cleared alone
constexpr std::uint32_t DvdVideo = 0x4000;

// What every record starts with; the pack bits are added by the pack header.
constexpr std::uint32_t Initial = 0x1FE7F;
constexpr std::uint32_t PackBits = 0x0180;

constexpr std::uint32_t Vcd = 0x1C03;           // both video-CD targets and their structure
constexpr std::uint32_t VcdStructure = 0x1C00;
constexpr std::uint32_t SvcdStructure = 0x2200;
constexpr std::uint32_t VcdAndSvcd = 0x3E07;
constexpr std::uint32_t BothStructures = 0x3E00;
constexpr std::uint32_t Svcd = 0x2204;          // the super video CD and its structure

} // namespace svcdmpeg::flags
