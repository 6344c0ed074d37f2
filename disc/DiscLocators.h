#pragma once
// The texts that name a drive's disc, a session or a track so that the "mmcdisc:" and
// "embobj:" schemes open them again as block streams:
//   mmcdisc:/<host adapter>/<target>/<unit>/<format name>        the whole disc
//   embobj:<disc locator>#flat:slice(<first byte>,<bytes>)      a session or track
// Slices count bytes of the disc locator's stream, blocks times the format's block size.
// The builders do not fail: an unreadable drive gives the numbers 0/0/0, a format without a
// block size a slice of 0 bytes at 0.
#include <cstdint>
#include <string>

namespace orbx {

class ICDReader;
class ICDRom;
class ISession;
class IString;
class ITrack;

// "mmcdisc:/%d/%d/%d/" of the drive's address.
std::string MakeDriveLocator(ICDReader* drive);
// The drive locator followed by the sector format's name.
std::string MakeTrackTypeName(ICDReader* drive, std::int32_t sectorFormat);
// "embobj:" + container + "#flat:slice(start x blockSize, length x blockSize)".
std::string MakeSliceLocator(const std::string& container, std::int32_t start, std::int32_t length,
                             std::int32_t blockSize);

// The same as string objects of the library's manager, one reference for the caller; null
// only when no manager exists or it has no memory.
IString* MakeDiscLocator(ICDReader* drive, std::int32_t sectorFormat);
IString* MakeSessionLocator(ISession* session, std::int32_t sectorFormat);
IString* MakeTrackLocator(ITrack* track, std::int32_t sectorFormat);

} // namespace orbx
