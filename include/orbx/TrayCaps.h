#pragma once
// What a drive's tray can do (ICDReader slot 22).
#include <cstdint>

#pragma pack(push, 1)
struct TrayCaps {
    std::uint8_t canCloseTray;
    std::uint8_t canEject;
    std::uint32_t loadingMechanism;
};
#pragma pack(pop)
static_assert(sizeof(TrayCaps) == 6, "byte-packed");
