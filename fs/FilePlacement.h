#pragma once
// Where the data of a directory's files goes in a build's sector space. The files of a
// VIDEO_TS or AUDIO_TS folder lie one after the other in DVD-video order; with the volume's
// flag 0x4000 a VIDEO_TS folder under the root takes its sectors from the DVD-video folder
// layout. Every location is reported to every hierarchy of the volume.
#include <cstdint>

namespace orbx {

class CISODirectory;
class CISOVolume;

// The order key of a file of a DVD folder by its name: VIDEO_TS.IFO/VOB/BUP 0 to 2, title set
// n from 20n + 10 (IFO) over 20n + 11 + part (VOB) to 20n + 21 (BUP), others 1048576.
std::int32_t DVDVideoOrderKey(const char* name);

// flags bit 0: presets are ignored and every file is placed anew. False, reported, when a
// file finds no room (-107) or the DVD-video layout failed.
bool PlaceDirectoryFiles(CISOVolume* volume, CISODirectory* directory, std::uint32_t flags);

} // namespace orbx
