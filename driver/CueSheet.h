#pragma once
// The SEND CUE SHEET parameter data of a CD session written at once: ADR 1 entries only
// (lead-in, an index 0 where a track has a pregap, index 1 of every track, lead-out).
#include <cstdint>

#include "driver/DriverContext.h"
#include "driver/SessionLayout.h"

// What the cue sheet is built from: the session's layout (kept by the source) and the
// session's number on the disc.
class ICueLayoutSource {
public:
    virtual const orbx::SessionLayout* GetCueLayout() = 0;
    virtual std::int32_t GetCueSessionNumber() = 0;

protected:
    ~ICueLayoutSource() = default;
};

// The most bytes a cue sheet takes; the sheet must have room for them.
inline constexpr std::uint32_t kMaxCueSheetBytes = 800;

// Builds the sheet (zero-filled to kMaxCueSheetBytes first) and posts its hex dump; returns
// its size in bytes, or 0 when a track cannot be described (a data form the sub-channel
// mode has none for, a session without tracks, an address before -150, or more entries than
// the sheet holds). leadInForm and leadOutForm 0xFF take the form from the first and last
// track's type. noControl gives the lead-in and lead-out CTL/ADR 0x01.
std::uint32_t BuildCueSheet(MediaObject* object, std::int32_t subChannelMode, ICueLayoutSource& source,
                            std::uint8_t* sheet, bool noControl, std::int32_t leadInForm, std::int32_t leadOutForm);
