#pragma once
// The names of a DVD-video folder's files: VIDEO_TS.IFO/.VOB/.BUP for the video manager
// (title set 0) and VTS_nn_p.IFO/.VOB/.BUP for title sets 1 to 99, part 0 being a title set's
// menu VOB (and its IFO and BUP) and parts 1 to 9 its title VOBs.
#include <cstdint>

namespace orbx {

enum class DVDVideoFileKind : std::int32_t { IFO = 0, VOB = 1, BUP = 2 };

// Whether name is a DVD-video file name; each out pointer may be null. "VIDEO_TS." in any
// case gives title set 0 and leaves *part alone. Other names follow the scanf rules of
// "VTS_%02d_%1d.%3s": "VTS_", "_" and "." exactly as written, numbers of fewer digits, only
// the first three characters of the extension; title set and part are written once they are
// in range, even when the extension then proves unknown.
bool ClassifyDVDVideoFileName(const char* name, DVDVideoFileKind* kind, std::int32_t* titleSet,
                              std::int32_t* part);

} // namespace orbx
