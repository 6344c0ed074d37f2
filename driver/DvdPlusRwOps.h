#pragma once
// The slots of the DVD+RW table that belong to the disc itself: its format type 26h, which the
// drive runs in the background and which every write starts with, the format entries, the
// opening of the disc for random writing (which restarts a suspended background format), the
// session close, the capabilities and the state of the disc's single area. Every operation
// takes the media object of DVD+RW first and never throws.
#include <cstdint>

#include "driver/DriverContext.h"

struct RACaps;
struct TrackState;

// The type 26h descriptor as the drive lists it in READ FORMAT CAPACITIES, or, when it lists
// none, one built from the track size of track 1 (track 0xFF when that fails; 0 when both
// fail). currentBlocks and formatted come from the current capacity descriptor; false when
// the capacities cannot be read or name no medium.
bool ChooseDvdPlusRwFormat(MediaObject* object, std::uint8_t descriptor[8], std::uint32_t* currentBlocks,
                           bool* formatted);

// "BeginSAO" and "BeginTAO": FORMAT UNIT with the chosen descriptor unchanged and Immed, then
// the wait until the drive is ready again.
bool StartDvdPlusRwFormat(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);

// "EnumFormats" of area 1: one entry covering the chosen descriptor's blocks, and while the
// background format is suspended a second one (variant 1) that restarts it. The first form
// gives the blocks as the first range (the disc formatted), the second as the second range
// (the blocks still to be formatted).
orbx::IEnum* EnumFormatsDvdPlusRw(MediaObject* object, std::int32_t area);
orbx::IEnum* EnumFormatsDvdPlusRwToFormat(MediaObject* object, std::int32_t area);

// "FormatRATrack": FORMAT UNIT of the entry's block count (the restart bit set for an entry
// of variant 1), with or without Immed, then the wait with the caller's progress.
bool FormatRATrackDvdPlusRw(MediaObject* object, std::int32_t area, orbx::IRAAreaFormat* format,
                            MediaProgress progress, void* argument);
bool FormatRATrackDvdPlusRwNoImmed(MediaObject* object, std::int32_t area, orbx::IRAAreaFormat* format,
                                   MediaProgress progress, void* argument);

// "CloseRASession": close the session with Immed and wait up to 30 minutes for the drive; the
// other forms wait for the drive's buffer and the disc information, after a close with Immed
// or one without under a 3600-second time-out.
bool CloseRASessionDvdPlusRw(MediaObject* object, std::int32_t area, MediaProgress progress, void* argument);
bool CloseRASessionImmedBufferWait(MediaObject* object, std::int32_t area, MediaProgress progress, void* argument);
bool CloseRASessionBufferWait(MediaObject* object, std::int32_t area, MediaProgress progress, void* argument);

// "OpenRATrack": the streaming speeds and OPC, then the restart of a suspended background
// format (always tried by the Restart form; never by the SpeedOnly form). Always true.
bool OpenRATrackDvdPlusRw(MediaObject* object, std::int32_t area, std::uint32_t readKBps, std::uint32_t writeKBps);
bool OpenRATrackDvdPlusRwRestart(MediaObject* object, std::int32_t area, std::uint32_t readKBps,
                                 std::uint32_t writeKBps);
bool OpenRATrackSpeedOnly(MediaObject* object, std::int32_t area, std::uint32_t readKBps, std::uint32_t writeKBps);

// "GetRACaps": feature 2Ah and the "Caps_*" properties. True.
bool GetRACapsDvdPlusRw(MediaObject* object, RACaps* caps);

// "ReadTrackState" of area 1, with the background format's progress in flags [0] and [1].
// The Incomplete form marks a formatted disc whose background format still runs as not yet
// covered (flags [0], used 0).
bool ReadTrackStateDvdPlusRw(MediaObject* object, std::int32_t area, TrackState* state);
bool ReadTrackStateDvdPlusRwIncomplete(MediaObject* object, std::int32_t area, TrackState* state);
