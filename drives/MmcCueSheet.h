#pragma once
// The MMC cue sheet of the SCSI recorders whose host writes the first pregap itself: the
// lead-in, the first track's index 0 at the start of its pregap, an index 0 for every later
// track with a pregap of at least a block, every track's index 1, and the lead-out, 8 bytes an
// entry (CTL/ADR, TNO, INDEX, DATA FORM, SCMS, MIN, SEC, FRAME).
#include <cstdint>

class TrackList;

struct MmcCueSheetForm {
    // The first track's index 0 carries 0x14 for a mode-1 track and 0x01 otherwise (the drive
    // generates that pregap) instead of the track's own data form.
    bool generatedFirstPregap = false;
};

// The 1,600 bytes a recorder takes: a lead-in, two entries for each of 98 tracks, the first
// pregap and the lead-out fill it.
constexpr std::uint32_t kMmcCueSheetBytes = 1600;

// Builds the sheet of tracks in sheet (its kMmcCueSheetBytes cleared first) and traces it under
// traceName. The number of entries, or 0 when the list is empty or does not fit.
std::uint32_t BuildMmcCueSheet(const TrackList& tracks, std::uint8_t* sheet, const char* traceName,
                               const MmcCueSheetForm& form = {});
