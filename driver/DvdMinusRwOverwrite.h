#pragma once
// The random-access slots of a DVD-RW, sequential or in restricted overwrite, and the three
// recording slots in which the restricted-overwrite table differs from the sequential one.
// A restricted-overwrite disc is written in fixed packets of 16 blocks after a quick format
// (format type 15h); the quick grow (13h) extends the formatted part of such a disc.
#include <cstdint>

#include "driver/DriverContext.h"

// The quick-format descriptor: the drive's own 15h descriptor as it lists it, else one of
// the full format's block count (0 without one) with type 15h and a parameter of 16.
// formatted: the current capacity descriptor reads formatted or no medium; maxBlocks its
// block count. False when the capacities cannot be read or say nothing of the medium.
bool ReadRestrictedOverwriteFormat(MediaObject* object, std::uint8_t descriptor[8], std::uint32_t* maxBlocks,
                                   bool* formatted);

// "BeginTAO" of restricted overwrite: a quick format before every track-at-once write.
bool BeginTaoDvdMinusRwRo(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
// "OpenTrack" of restricted overwrite: page 05 for fixed packets of the track, then its next
// writable address; the track is then open (firstWritePending 1, writeDataMode 4).
bool OpenTrackDvdMinusRwRo(MediaObject* object, orbx::IInterface* track, const WriteOptions* options,
                           bool lastSession, std::uint32_t* status, std::uint32_t* nextWritable);

// "EnumFormats" of area 1: the whole disc formatted quickly; on a formatted restricted-
// overwrite disc whose track 1 is not yet written to its end, also the quick grow.
orbx::IEnum* EnumFormatsDvdMinusRw(MediaObject* object, std::int32_t area);
orbx::IEnum* EnumFormatsDvdMinusRwRo(MediaObject* object, std::int32_t area);
// "FormatRATrack": the quick format (the quick grow for an entry of a variant other than 0),
// Number of Blocks 0 and, refused, 0xFFFFFFFF; with or without Immed, then the wait.
bool FormatRATrackDvdMinusRw(MediaObject* object, std::int32_t area, orbx::IRAAreaFormat* format,
                             MediaProgress progress, void* argument);
bool FormatRATrackDvdMinusRwNoImmed(MediaObject* object, std::int32_t area, orbx::IRAAreaFormat* format,
                                    MediaProgress progress, void* argument);

// "CloseRASession": close the session unless the last one is complete, with Immed and up to
// 20 minutes for the unit. The variants close with Immed (Immed) or under 1800 s (Timed),
// then wait for the buffer and the disc information; the Checked ones first skip a complete
// last session as the default does.
bool CloseRASessionDvdMinusRw(MediaObject* object, std::int32_t area, MediaProgress progress, void* argument);
bool CloseRASessionDvdMinusRwImmed(MediaObject* object, std::int32_t area, MediaProgress progress, void* argument);
bool CloseRASessionDvdMinusRwTimed(MediaObject* object, std::int32_t area, MediaProgress progress, void* argument);
bool CloseRASessionDvdMinusRwCheckedImmed(MediaObject* object, std::int32_t area, MediaProgress progress,
                                          void* argument);
bool CloseRASessionDvdMinusRwCheckedTimed(MediaObject* object, std::int32_t area, MediaProgress progress,
                                          void* argument);

// "OpenRATrack": the streaming speeds, then page 05 for fixed packets of track area from a
// cleared page.
bool OpenRATrackDvdMinusRw(MediaObject* object, std::int32_t area, std::uint32_t readKBps, std::uint32_t writeKBps);

// "CloseRATrack": the recorder flush; the variant also closes track area and waits.
bool CloseRATrackDvdMinusRw(MediaObject* object, std::int32_t area);
bool CloseRATrackDvdMinusRwClose(MediaObject* object, std::int32_t area);

// "GetRACaps": feature 2Fh's DVD-RW bit for writing and verifying, then the properties.
bool GetRACapsDvdMinusRw(MediaObject* object, RACaps* caps);

// "ReadTrackState" of track area (true with the defaults above track 1): its size, the
// blocks used, and the usability flags from the format state.
bool ReadTrackStateDvdMinusRw(MediaObject* object, std::int32_t area, TrackState* state);
bool ReadTrackStateDvdMinusRwRo(MediaObject* object, std::int32_t area, TrackState* state);
