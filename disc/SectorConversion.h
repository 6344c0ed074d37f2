#pragma once
// Block streams of one sector layout turned into another by cutting bytes from the head and
// tail of every block or adding zero bytes there.
//
// Every function builds its streams through the library manager's factories and reads no
// data itself. A stream passed in stays the caller's; a stream returned carries one
// reference for the caller; streams made on the way are released. The status device (may be
// null) goes to the streams made. Null comes back when the manager is not there or a
// factory runs out of memory.
#include "disc/SectorFormat.h"

#include <cstdint>

namespace orbx {

class IBlockReadStream;
class IReadStream;
class IStatusDevice;

// With fromReadMode false the stream is in the format and the result in the read mode;
// with true the other way round. User data read as user data (read mode 4, format 8 or 10)
// and pairs that differ by nothing give the stream itself. A pair that cannot be converted
// gives as many zero blocks as the stream has, of the size of the result's side: the read
// mode's, or the format's when converting into the format (the read mode's when the
// format has no size); the stream's data are not used.
IBlockReadStream* CreateSectorFormatConverter(IBlockReadStream* stream, SectorFormat format, ReadMode mode,
                                              bool fromReadMode, IStatusDevice* sd);

// The stream itself for equal modes; otherwise raw 2352-byte blocks (to 0 or 2), 2448-byte
// blocks whose sub-channel part is zero where the source had none (to 1 or 3), or 2048-byte
// user data (any other mode).
IBlockReadStream* ConvertTrackStreamReadMode(IBlockReadStream* stream, ReadMode from, ReadMode to,
                                             IStatusDevice* sd);

// CreateSectorFormatConverter on byte streams: the input is cut into blocks of the read
// mode's size (fromReadMode) or the format's, converted, and read out one block at a time.
IReadStream* CreateTrackStreamInFormat(IReadStream* stream, SectorFormat format, ReadMode mode, bool fromReadMode,
                                       IStatusDevice* sd);

// The 2324 bytes of form-2 user data of every block of a stream in format 0, 9, 12, 13 or
// 14; null for any other format.
IReadStream* CreateForm2PayloadStream(IReadStream* stream, SectorFormat format, IStatusDevice* sd);

// One piece of a session, read in the read mode, in the target format. A piece whose
// track type the target cannot hold is zero blocks of the target's size with zeroFallback,
// else null.
IBlockReadStream* ConvertSessionAreaStream(IBlockReadStream* piece, ReadMode mode, TrackType type,
                                           SectorFormat target, bool zeroFallback, IStatusDevice* sd);

} // namespace orbx
