#pragma once
// Driver operation "ReadCDStructure": what disc is in the drive and how it is laid out (disc
// information, sessions, tracks, TOC, PMA, CD-TEXT, capacity, layers) as a new ICDInfo.
#include <cstdint>

#include "driver/DriverContext.h"

namespace orbx {
struct CDInfoRecord;
}

// What the caller asks for beyond the disc information and the disc type.
namespace structure_flags {
constexpr std::uint32_t kPma = 0x001, kSessionInfo = 0x004, kToc = 0x008, kTracks = 0x010, kCapacity = 0x020,
                        kFullToc = 0x040, kCdText = 0x080, kLayers = 0x400;
} // namespace structure_flags

// Variant bits of the older drives' reading.
namespace older_drive {
constexpr std::uint32_t kProbeWithRead = 1, kDetectDataModes = 2, kAssumeCdRom = 4;
constexpr std::uint32_t kMmcReaderVariant = kDetectDataModes;            // "MMCRDEF-DRV"
constexpr std::uint32_t kScsiReaderVariant = kProbeWithRead | kAssumeCdRom;  // "SCIRDEF-DRV"
} // namespace older_drive

// Each runs with exclusive access and the tray locked; message 6 first, then 7 with the disc
// type or -91; null on failure (the drive error reported when it is not ready).
orbx::ICDInfo* ReadCDStructureMMC(DriverContext* context, std::uint32_t flags);
orbx::ICDInfo* ReadCDStructureMmcReader(DriverContext* context, std::uint32_t flags);
orbx::ICDInfo* ReadCDStructureScsiReader(DriverContext* context, std::uint32_t flags);
// The older drives' reading with any set of variant bits.
orbx::ICDInfo* ReadCDStructureOlder(DriverContext* context, std::uint32_t flags, std::uint32_t variant);

// CD: one layer of 0 blocks. DVD: the layers of READ DISC STRUCTURE format 0. Others: none.
void ReadLayerSizes(DriverContext* context, orbx::CDInfoRecord* record);

// 2 when a Mode 2 test read (Form 1, Form 2, formless) of lba succeeds through the CD-ROM
// table's "Read", else 1, or 2 when discInformation is given and its disc type byte (8) names
// CD-I or CD-ROM XA.
std::int32_t DetectTrackDataMode(DriverContext* context, std::int64_t lba, const std::uint8_t* discInformation);
