#pragma once
// The keys of an options object and what their values mean. Hosts and the writer agree on
// these numbers, so they never change.
#include <array>
#include <cstdint>

namespace orbx {

enum class OptionKey : std::int32_t {
    Simulate = 1,             // 0 or 1
    WriteImageFile = 2,       // 0 or 1
    WriteDisc = 3,            // 0 or 1
    Verify = 4,               // 0 or 1
    WriteMode = 5,            // bits of WriteModeBit
    WriteSpeed = 6,           // multiple of the base speed of the disc type's category
    ZeroFillOnReadError = 7,  // 0 or 1
    BufferSize = 8,           // bytes of the writer's transfer buffer
    EjectAfterWrite = 9,      // 0 or 1
    CheckDiscChange = 10,     // 0 or 1
    CheckBeforeWrite = 11,    // 0 or 1
    LockTray = 12,            // 0 or 1
    UnderrunProtection = 13,  // 0 or 1
    WriteSpeedKBS = 14,       // KB/s; wins over WriteSpeed when present
    SessionReadMode = 15,     // read mode of the session layout
    ForceCalibration = 16,    // 0 or 1
    FormatMode = 17,          // 0, 1 or 2
    PadAreaEnd = 18,          // 0 or 1
    EraseMode = 19,           // 0 none, 1 quick, 2 full
};

// The number that IOptions and IOptionsFilter take.
constexpr std::int32_t keyNumber(OptionKey key) { return static_cast<std::int32_t>(key); }

// The bits of a WriteMode value (0..3).
enum class WriteModeBit : std::int32_t {
    TrackAtOnce = 1,  // clear: session-at-once
    Finalise = 2,     // clear: the disc stays appendable
};

constexpr bool isTrackAtOnce(std::int32_t writeMode)
{
    return (writeMode & static_cast<std::int32_t>(WriteModeBit::TrackAtOnce)) != 0;
}

constexpr bool finalisesDisc(std::int32_t writeMode)
{
    return (writeMode & static_cast<std::int32_t>(WriteModeBit::Finalise)) != 0;
}

// How creators rank the four write modes when they choose a default: each row names the
// modes from most to least preferred, and the default is the row's first mode that the
// filter allows.
inline constexpr std::array<std::array<std::int32_t, 4>, 4> kWriteModePreferences{{
    {3, 2, 1, 0},  // finalise, track-at-once first
    {2, 3, 0, 1},  // finalise, session-at-once first
    {1, 0, 3, 2},  // leave open, track-at-once first
    {0, 1, 2, 3},  // leave open, session-at-once first
}};

} // namespace orbx
