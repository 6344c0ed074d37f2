#pragma once
// What GetDeviceInfo reports of a drive: its INQUIRY texts, its address, the driver's name with
// the drive class, its drive letter and its host adapter.
#include <cstdint>

#pragma pack(push, 1)
struct DriveInfo {
    std::uint8_t deviceType;      // INQUIRY byte 0 & 0x1F
    char vendor[9];
    char product[17];
    char revision[5];
    char vendorProduct[25];
    std::uint8_t hostAdapter;
    std::uint8_t target;
    std::uint8_t lun;
    char name[32];                // the driver's name, the drive-class name from its first blank
    std::uint8_t inquiryVersion;  // INQUIRY byte 2
    std::uint8_t inquiryFlags;    // INQUIRY byte 1
    char driveLetter[260];
    char adapterId[17];
    std::uint32_t maxTransferLength;
};
#pragma pack(pop)
static_assert(sizeof(DriveInfo) == 1 + 9 + 17 + 5 + 25 + 3 + 32 + 2 + 260 + 17 + 4, "byte-packed");
