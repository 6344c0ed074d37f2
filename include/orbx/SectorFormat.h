#pragma once
// The two numberings of block layouts that the whole library and its hosts share.
//
// A SectorFormat is the layout of a track or of a stream of blocks: a whole 2352-byte CD
// sector, one with sub-channel bytes behind it, or only the user data of a mode-1 or mode-2
// sector (ECMA-130 for modes 1 and 2, CD-ROM XA for mode 2 forms 1 and 2). A ReadMode says
// how a disc area was read from a drive or stored in an image: raw sectors, raw sectors
// with 96 sub-channel bytes, or 2048-byte user data. A TrackType is the kind of data a
// track holds. All three travel as signed 32-bit integers through the interfaces.
#include <cstdint>

namespace orbx {

using SectorFormat = std::int32_t;
using ReadMode = std::int32_t;
using TrackType = std::int32_t;

namespace sector_format {
inline constexpr SectorFormat Audio = -3;         // 2352 bytes of samples
inline constexpr SectorFormat RawNoSize = -2;     // converted as a raw sector, no size of its own
inline constexpr SectorFormat RawUnknown = -1;    // also the answer for an unknown name
inline constexpr SectorFormat Raw = 0;            // sync, header and the whole rest: 2352
inline constexpr SectorFormat Raw16 = 1;          // raw sector and 16 further bytes: 2368
inline constexpr SectorFormat RawSub = 2;         // raw sector and 96 sub-channel bytes: 2448
inline constexpr SectorFormat RawSubAlt = 3;      // the same bytes as 2
inline constexpr SectorFormat Mode1 = 8;          // mode-1 user data: 2048
inline constexpr SectorFormat Mode2 = 9;          // all behind sync and header: 2336
inline constexpr SectorFormat Mode2Form1 = 10;    // form-1 user data: 2048
inline constexpr SectorFormat Mode2Form1Sub = 11; // sub-header and form-1 user data: 2056
inline constexpr SectorFormat Mode2Form2 = 12;    // form-2 user data and EDC: 2328
inline constexpr SectorFormat Mode2Alt = 13;      // as 9
inline constexpr SectorFormat Mode2Alt2 = 14;     // as 9
} // namespace sector_format

namespace read_mode {
inline constexpr ReadMode Raw = 0;          // 2352-byte raw sectors (2 reads the same way)
inline constexpr ReadMode RawSub = 1;       // 2448-byte raw sectors with sub-channel (3 the same)
inline constexpr ReadMode UserData = 4;     // 2048-byte user data, also every other value
} // namespace read_mode

namespace track_type {
inline constexpr TrackType Mode1 = 1;
inline constexpr TrackType Mode2 = 2;
inline constexpr TrackType Audio = 3;
inline constexpr TrackType RawUnknown = 4;  // the lead-in area of a session
} // namespace track_type

} // namespace orbx
