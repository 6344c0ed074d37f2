#pragma once
// What a drive's tray can do: driver operation 16.
#include <cstdint>

#include "driver/MediaDriver.h"

#pragma pack(push, 1)
struct TrayCaps {
    std::uint8_t canCloseTray;
    std::uint8_t canEject;
    std::uint32_t loadingMechanism;
};
#pragma pack(pop)
static_assert(sizeof(TrayCaps) == 6, "byte-packed");

// canEject from the drive (the Eject bit of the Removable Medium feature, else of the
// capabilities page 0x2A); canCloseTray only from the drive property "Caps_CloseTray". A drive
// that answers neither is described by "Caps_Eject", "Caps_CloseTray" and
// "Caps_LoadingMechanism"; false when it has none of them either.
bool GetTrayCaps(DriverContext* context, TrayCaps* out);
