#pragma once
// How a creator describes its image to its option-filter providers: the thirteen values
// from which the write options that suit the image on a drive are derived.
#include <cstdint>

namespace orbx {

// The kind common to all tracks of an image.
enum class TrackKind : std::int32_t {
    Mixed = -1,  // or, for erasing, none
    Audio = 0,
    Mode1 = 1,
    Mode2 = 2,
};

struct BuildParameters {
    std::int32_t existingSessions = 0;  // on the target disc, continued by the image
    std::int32_t newSessions = 0;       // written by the image
    std::int32_t existingTracks = 0;
    std::int32_t newTracks = 0;
    bool preferSessionAtOnce = false;   // the default write mode prefers session-at-once
    bool preferOpen = false;            // the default write mode leaves the disc appendable
    bool mustFinalise = false;          // the modes that leave the disc appendable are not offered
    std::int32_t imageKind = 1;         // 1 holds ZeroFillOnReadError at 0
    TrackKind trackKind = TrackKind::Mixed;
    bool eraseJob = false;              // the image only erases the disc
    bool formattingAllowed = false;     // FormatMode is left to the drive's standard filter
    bool formattingRequired = false;    // FormatMode is held at 2
    bool noTrackAtOnce = false;         // the track-at-once modes are not offered
};

} // namespace orbx
