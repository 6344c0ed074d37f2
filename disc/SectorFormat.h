#pragma once
// The byte arithmetic between the block layouts of orbx/SectorFormat.h.
#include "orbx/SectorFormat.h"

#include <cstdint>

namespace orbx {

// Bytes per block of a format; 0 for -2, for 4 to 7 and outside -3..14.
std::int32_t GetSectorFormatBlockSize(SectorFormat format);

// 2352 for read modes 0 and 2, 2448 for 1 and 3, 2048 for every other value.
std::int32_t GetReadModeBlockSize(ReadMode mode);

// By how many bytes a block in the read mode is longer than one in the format at its head
// and at its tail (negative: shorter). Both outputs are set to 0 first; false for pairs that
// cannot be converted. Read modes outside 0 to 4 count as 0; formats outside -3..14 count
// as 0 with the raw read modes and cannot be converted to user data.
bool GetSectorFormatCut(SectorFormat format, ReadMode mode, std::int32_t* head, std::int32_t* tail);

// The format that blocks of this size hold for the track type, -1 when none fits. For
// 2352-byte blocks the answer names the track's kind of data (8, 9, -3 or 0), not a
// 2352-byte layout.
SectorFormat GetSectorFormatFromBlockSize(std::int32_t blockSize, TrackType type);

// Whether a track whose native format is native can serve a stream in the wanted format:
// the raw formats 0 to 3 take any track, 8 only 8, 9 any of 9 to 14, each of 10 to 14 any
// of 10 to 14, audio only audio; every other format takes none.
bool SectorFormatAccepts(SectorFormat wanted, SectorFormat native);

// The name that locators and source URLs carry: "audio", "mode1", "mode2", "mode2form1",
// "mode2form2", or "raw" for every other value. The text is static.
const char* GetSectorFormatName(SectorFormat format);

} // namespace orbx
