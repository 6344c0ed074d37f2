#pragma once
// Who made the disc in the drive, as "ReadMediaManufacturerInfo" reports it: caller-allocated,
// packed without gaps, every field the operation does not fill left 0.
#include <cstdint>

#pragma pack(push, 1)
struct MediaSpeedEntry {
    double speedFactor;
    std::uint32_t value;
};

struct MediaManufacturerRecord {
    std::int32_t discType;           // DiscTypeIndex
    std::int64_t capacity;           // the table's "GetCapacity", sign-extended
    char manufacturerId[32];         // as read from the disc, zero-filled
    char mediaTypeId[8];             // zero-filled
    std::uint8_t productRevision;
    std::uint32_t speedCount;        // valid entries of speeds
    MediaSpeedEntry speeds[52];      // in the disc's order
};
#pragma pack(pop)
static_assert(sizeof(MediaManufacturerRecord) == 681, "the media operations' layout");
