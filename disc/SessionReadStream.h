#pragma once
// A session described by its record, read as one block stream in a chosen sector format.
#include "disc/SectorFormat.h"

namespace orbx {

class IBlockReadStream;
class IStatusDevice;
struct SessionLayout;

// source holds the session in the record's read mode: the record's lead-in blocks, the
// first track's pregap, then every track in order. The result holds the lead-in piece and
// every track in the target format, and in front of each track (its pregap included) as
// many zero blocks as lie between it and the previous end, whatever the source holds
// there; block 0 is the session's first lead-in block. A piece that the target cannot hold
// is zero blocks. A record without a block size (0) reads whole blocks of the source. No
// tracks give an empty stream. Null when the manager is not there,
// memory runs out, or a track starts before the end of the one before it.
//
// The source and the record stay the caller's; the result carries one reference for it.
IBlockReadStream* CreateSessionReadStream(IBlockReadStream* source, const SessionLayout* layout,
                                          SectorFormat target, IStatusDevice* sd);

} // namespace orbx
