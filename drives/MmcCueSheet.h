#pragma once
// The MMC cue sheet of the disc-at-once recorders, SCSI and ATAPI: the lead-in, the first
// track's index 0 at the start of its pregap, an index 0 for every later track with a pregap
// of at least a block, every track's index 1, and the lead-out, 8 bytes an entry (CTL/ADR, TNO,
// INDEX, DATA FORM, SCMS, MIN, SEC, FRAME). The recorder classes differ only in who writes the
// first pregap and in the control bytes of the lead-in; the form says which.
#include <cstdint>

class TrackList;

struct MmcCueSheetForm {
    // The first track's index 0 carries 0x14 for a mode-1 track and 0x01 otherwise (the drive
    // generates that pregap) instead of the track's own data form.
    bool generatedFirstPregap = false;
    // As generatedFirstPregap, with each mode's own generated form: 0x14 mode 1, 0x24 mode 2,
    // 0x01 audio, 0 any other.
    bool generatedFirstPregapByMode = false;
    // The lead-in and the lead-out are audio (0x01) whatever the first track is.
    bool audioLeadIn = false;
    // With audioLeadIn: the first track's index 0 keeps that track's own control byte (0x41
    // for modes 1 to 3, 0x01 audio, 0 any other) instead of the lead-in's.
    bool firstPregapOwnControl = false;
    // A track of a mode without a data form gets control and data form 0; otherwise it is a
    // data track (0x41) with the data form of the track before it.
    bool unknownModeBlank = false;
    // What the trace heading says after the class name.
    const char* heading = " :: PrepareDAO\n";
};

// The 1,600 bytes a recorder takes: the sheet of 99 tracks, each with a pregap, fills it.
constexpr std::uint32_t kMmcCueSheetBytes = 1600;

// Builds the sheet of tracks in sheet (its kMmcCueSheetBytes cleared first) and traces it under
// traceName. The number of entries, or 0 when the list is empty or does not fit.
std::uint32_t BuildMmcCueSheet(const TrackList& tracks, std::uint8_t* sheet, const char* traceName,
                               const MmcCueSheetForm& form = {});
