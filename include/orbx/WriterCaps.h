#pragma once
// What a drive can do when writing one disc type: the record that "GetWriterCaps" fills.
// The caller allocates and clears it; queryFlags is its own input and survives the call.
// Byte-packed, as the media operations lay it out; every byte not named here stays 0.
#include <cstdint>

#pragma pack(push, 1)
struct WriterCaps {
    const std::int32_t* speedSteps;     // standard speed factors up to maxSpeedSetting, ended by 0
    std::int32_t maxSpeedSetting;       // "Caps_WriteMaxSpeed"
    std::uint8_t burnProof;             // buffer-underrun protection
    std::uint8_t dao;                   // disc-at-once
    std::uint8_t daoSubChannel;         // disc-at-once with sub-channel data
    std::uint8_t sao;                   // session-at-once (cue sheet)
    std::uint8_t realSao;               // raw session-at-once with multisession
    std::uint8_t daoRaw;                // raw disc-at-once, 2352-byte sectors
    std::uint8_t daoRawMs;              // raw disc-at-once with a following session
    std::uint8_t simulateRealSao;       // test write in raw session-at-once
    std::uint8_t simulate;              // test write
    std::uint8_t write;                 // the disc type can be written
    std::uint8_t tao;                   // track-at-once
    std::uint8_t taoMs;                 // track-at-once with a following session
    double maxSpeed;                    // effective maximum speed factor
    double maxSpeedSettingF;
    const double* settingSpeedSteps;
    const double* maxSpeedSteps;
    std::uint8_t quickErase;            // minimal blanking
    std::uint8_t daoMs;                 // disc-at-once with a following session
    std::uint8_t simulateDao;           // test write in disc-at-once
    std::uint8_t randomWritable;
    std::uint32_t queryFlags;           // bit 0: measure the maximum speed when nothing sets it
    std::uint8_t readCompatibilityLayer0Size;
    std::uint32_t maxTransferLength;
};
#pragma pack(pop)

static_assert(sizeof(WriterCaps) == 57, "the record's layout is shared with the drive object");
