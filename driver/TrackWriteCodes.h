#pragma once
// The track-mode and write-mode codes that the drive-class recorder objects take for a track,
// from the track's type (1 mode-1 data, 2 mode-2 data, 3 audio) and its sector format.
#include <cstdint>

#include "driver/DriverContext.h"

// Sector format -3 (audio) 15, 8 (mode 1) 1, 10 (mode 2 form 1) 2, 13 (mode 2) 3; any other
// format by the track type: data 3, audio 4, else -1. The media object is not read.
std::int32_t TrackModeFromSectorFormat(MediaObject* object, std::int32_t trackType, std::int32_t sectorFormat);
// Data tracks 0, audio 4, any other type -1. The media object is not read.
std::int32_t TrackTypeToDevWriteMode(MediaObject* object, std::int32_t trackType);
