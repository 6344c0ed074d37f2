#pragma once
// What a drive can do when reading one disc type: the record that "GetReaderCaps" fills.
// The caller allocates and clears it; queryFlags is its own input and survives the call.
// Byte-packed, as the media operations lay it out.
#include <cstdint>

#pragma pack(push, 1)
struct ReaderCaps {
    const std::int32_t* speedSteps;     // selectable read speed factors, ended by 0
    std::int32_t maxSpeedSetting;       // "Caps_ReadMaxSpeed"
    std::uint8_t canCloseTray;
    std::uint8_t readAudio;             // audio sectors can be read
    std::uint8_t readCDText;
    std::uint8_t readSubChannel;
    std::uint8_t readAudioAccurate;     // audio read with accurate positioning
    std::int32_t jitterOverlap;         // overlap of the jitter correction of audio extraction
    std::uint8_t read;                  // the disc type can be read
    double maxSpeed;                    // effective maximum read speed factor
    double maxSpeedSettingF;            // from the drive properties
    double baseRate;                    // kB/s of speed 1 in the disc type's category
    std::uint32_t queryFlags;           // bit 0: measure the maximum speed when nothing sets it
    std::uint32_t maxTransferLength;    // the table's QueryMaxTransferLength
};
#pragma pack(pop)
static_assert(sizeof(ReaderCaps) == 50, "the media operations' layout");

// The caller's read options of one disc type.
struct ReadOptions {
    std::int32_t speedFactor = 0;    // 0: the drive's maximum
    std::int32_t jitterOverlap = 0;  // blocks; kept by the drive object, not read by the media drivers
};
