#pragma once
// What GetMechanismStatus takes from the header of the drive's mechanism status; the host
// gives the values their meaning.
#include <cstdint>

#pragma pack(push, 1)
struct MechanismStatus {
    std::uint32_t headerValue;  // header bytes 2 to 5, big-endian
    std::uint8_t doorOpen;      // byte 1, bit 4
    std::uint32_t headerBits;   // (byte 0 >> 4) & 3
};
#pragma pack(pop)
static_assert(sizeof(MechanismStatus) == 9, "byte-packed");
