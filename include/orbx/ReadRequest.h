#pragma once
// A request of the media operation "Read": which sectors, in which sector type, with which
// READ CD selection. The disc objects and the stream readers build it; the media drivers only
// read it (a request handed to "Read" is never changed). ICDReader_Internal slot 27 takes it.
#include <cstdint>

struct ReadRequest;

// Called after each failed attempt at one sector with the request, the attempt (1 to 3), the
// sector's address, the bytes per sector, 0 and the buffer that holds what the drive gave.
// A result of 1 takes the buffer's contents as the sector.
using ReadErrorHandler = std::int32_t (*)(const ReadRequest* request, std::int32_t attempt, std::uint64_t lba,
                                          std::uint32_t bytesPerSector, std::uint32_t zero, void* buffer);

// Sector types: -3 audio, 8 Mode 1, 9 Mode 2, 10 Mode 2 Form 1, 12 Mode 2 Form 2, 11, 13 and
// 14 Mode 2 with sub-header, 0 to 3, -1 and -2 raw (1 with the Q sub-channel, 2 and 3 with 96
// sub-channel bytes).
namespace sector_type {
constexpr std::int32_t kAudio = -3, kRaw = 0, kRawQ = 1, kRawPw = 2, kRawRw = 3, kMode1 = 8, kMode2 = 9,
                       kMode2Form1 = 10, kMode2Form1WithSubheader = 11, kMode2Form2 = 12, kMode2WithEdc = 13,
                       kMode2Subheader = 14;
} // namespace sector_type

// READ CD byte 9 (the low byte of readCdFlags; byte 10, the sub-channel selection, above it).
namespace read_cd {
constexpr std::uint32_t kSync = 0x80, kSubheader = 0x40, kHeader = 0x20, kUserData = 0x10, kEdcEcc = 0x08,
                        kC2AndBlockErrors = 0x04, kC2Errors = 0x02;
} // namespace read_cd

struct ReadRequest {
    std::int64_t lba = 0;
    std::int64_t count = 0;
    std::int32_t sectorType = 0;
    std::uint32_t readCdFlags = 0;
    std::uint8_t checkSectorType = 0;  // the drive must verify the type; without a destination a probe
    ReadErrorHandler errorHandler = nullptr;
    void* callbackContext = nullptr;   // for the handler, through the request
    std::uint32_t reserved = 0;        // passed through unchanged
};
