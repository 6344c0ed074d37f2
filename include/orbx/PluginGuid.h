#pragma once
// Identifiers of the IUnknown-style plug-in interfaces, laid out as Windows GUIDs are.
#include <cstdint>
#include <cstring>

namespace orbx {

struct PluginGuid {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];

    bool operator==(const PluginGuid& o) const { return std::memcmp(this, &o, sizeof(*this)) == 0; }
};
static_assert(sizeof(PluginGuid) == 16);

namespace guid {
inline constexpr PluginGuid Unknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr PluginGuid ConstFormatAudioStream{0x94E57DFE, 0xD8EB, 0x452D,
                                                   {0x83, 0xF6, 0x73, 0x04, 0x25, 0xC7, 0x57, 0xCA}};
inline constexpr PluginGuid AudioFormatList{0xB713C852, 0xDFAB, 0x4B74,
                                            {0x9F, 0x82, 0x4B, 0x4E, 0x6A, 0xF4, 0x40, 0x40}};
inline constexpr PluginGuid ProgressUpdate{0xAD031A60, 0x330B, 0x462A,
                                           {0xA4, 0x1B, 0xEA, 0x7B, 0xAC, 0x1F, 0x82, 0xE0}};
} // namespace guid

} // namespace orbx
