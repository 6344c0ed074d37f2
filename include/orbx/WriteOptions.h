#pragma once
// The write settings a host hands to the drive object's disc write, passed unchanged to the
// media operations "SetWriteOptions", "BeginSAO", "BeginTAO", "OpenTrack" and "CloseTrack".
// The layout is part of the library's binary interface: byte-packed, no gaps, so the i32
// fields after the flags lie at odd offsets.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct WriteOptions {
    std::int32_t bufferBytes;           // transfer buffer size of the session writers
    std::int32_t speedFactor;           // multiple of the category's 1x rate; 0: speedKBs decides
    std::uint8_t simulate;              // test write
    std::uint8_t discAtOnce;
    std::uint8_t underrunProtectionOff; // 0: buffer-underrun-free recording is asked for
    std::uint8_t reserved;
    std::uint8_t keepDisc;
    std::uint8_t skipLostTest;
    std::uint8_t skipWriteCheck;
    std::uint8_t lockTray;
    std::int32_t readMode;              // block layout taken from a session written at once
    std::uint8_t noErrorFill;
    std::int32_t speedKBs;              // kB/s; when not 0 it replaces speedFactor
    std::uint64_t layerBreak;           // blocks of layer 0 on a dual-layer disc; 0: derived
    std::uint8_t forceCalibration;      // calibrate the laser power before writing
};
#pragma pack(pop)

static_assert(offsetof(WriteOptions, speedFactor) == 4);
static_assert(offsetof(WriteOptions, simulate) == 8);
static_assert(offsetof(WriteOptions, underrunProtectionOff) == 10);
static_assert(offsetof(WriteOptions, readMode) == 16);
static_assert(offsetof(WriteOptions, noErrorFill) == 20);
static_assert(offsetof(WriteOptions, speedKBs) == 21);
static_assert(offsetof(WriteOptions, layerBreak) == 25);
static_assert(offsetof(WriteOptions, forceCalibration) == 33);
static_assert(sizeof(WriteOptions) == 34);
