#pragma once
// The DVD-RAM slots: a disc written at random without write parameters, track reservation or
// session closing, formatted with the full format (type 00h) and described by the Random
// Writable feature (20h).
#include <cstdint>

#include "driver/DriverContext.h"

// The first full-format descriptor the drive lists; formatted from the current capacity
// descriptor. False, with a report, when the capacities cannot be read, say nothing of the
// medium, or list no full format.
bool ChooseDvdRamFormat(DriverContext* context, std::uint8_t descriptor[8], bool* formatted);

// "GetWriterCaps": written when the drive lists the DVD-RAM profile; disc-at-once and random
// writes by default, then the "Caps_*" properties.
bool GetWriterCapsDvdRam(MediaObject* object, WriterCaps* caps);
// "GetCapacity": the size of the last track of the last session; 0 when unknown.
std::int32_t GetCapacityDvdRam(MediaObject* object);
// "SetWriteOptions": nothing to set; the drive ready and the disc information readable.
bool SetWriteOptionsDvdRam(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options);
// "EndSAO" and "CloseTrack": SYNCHRONIZE CACHE with Immed and up to 240 s for the buffer.
bool EndSaoDvdRam(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument);
bool CloseTrackDvdRam(MediaObject* object, orbx::IInterface* track, const WriteOptions* options, bool lastSession,
                      std::uint32_t status, std::uint32_t endAddress);
// "OpenTrack": a DVD-RAM is written from block 0.
bool OpenTrackDvdRam(MediaObject* object, orbx::IInterface* track, const WriteOptions* options, bool lastSession,
                     std::uint32_t* status, std::uint32_t* nextWritable);

// "EnumFormats": one entry of the full format, whatever the area.
orbx::IEnum* EnumFormatsDvdRam(MediaObject* object, std::int32_t area);
// "FormatRATrack": FORMAT UNIT with Immed of the full format with the entry's block count,
// then the wait; a refused format is not sent again.
bool FormatRATrackDvdRam(MediaObject* object, std::int32_t area, orbx::IRAAreaFormat* format,
                         MediaProgress progress, void* argument);
// "OpenRATrack": the streaming speeds alone; true.
bool OpenRATrackDvdRam(MediaObject* object, std::int32_t area, std::uint32_t readKBps, std::uint32_t writeKBps);
// "GetRACaps": everything when the drive reports Random Writable, then the properties.
bool GetRACapsDvdRam(MediaObject* object, RACaps* caps);
// "ReadTrackState" of area 1: its size from Random Writable's last block, the feature's
// current bit in flags[2], usable when formatted. False without the feature.
bool ReadTrackStateDvdRam(MediaObject* object, std::int32_t area, TrackState* state);
// "EraseDisc": the full or quick erase of an overwritable disc.
bool EraseDiscDvdRam(MediaObject* object, bool quick, MediaProgress progress, void* argument);
