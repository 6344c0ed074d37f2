#pragma once
// What the two readings of "ReadCDStructure" (MMC and the older drives) share: the frame
// around them and the reads that store a reply in the record. Internal to driver/.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "device/CDInfoRecord.h"
#include "driver/DriverContext.h"

namespace disc_structure {

// MMC-6 6.27 READ TRACK INFORMATION, the 34-byte reply.
using TrackInfoEntry = std::array<std::uint8_t, orbx::kTrackInformationSize>;

std::uint32_t be32(const std::uint8_t* at);
void put32(std::uint8_t* at, std::uint32_t v);
std::uint32_t trackNumberOf(const TrackInfoEntry& entry);

// Replace the record's buffer of that kind (freeing the old one) and its count.
void storeTracks(orbx::CDInfoRecord& record, const std::vector<TrackInfoEntry>& entries);
void storeToc(orbx::CDInfoRecord& record, std::uint8_t* toc, std::uint32_t count);
bool readToc(DriverContext* context, orbx::CDInfoRecord& record);
bool readSessionInfo(DriverContext* context, orbx::CDInfoRecord& record);
bool readFullToc(DriverContext* context, orbx::CDInfoRecord& record);
bool readCdText(DriverContext* context, orbx::CDInfoRecord& record);
void readPma(DriverContext* context, orbx::CDInfoRecord& record);
// "GetCapacity" of the disc type's table; READ CAPACITY's last address beyond DVD.
void readCapacity(DriverContext* context, orbx::CDInfoRecord& record);

} // namespace disc_structure

// Fills the record; false fails the reading.
using StructureFiller = std::function<bool(DriverContext*, std::uint32_t flags, orbx::CDInfoRecord&)>;
// Exclusive access, message 6, the readiness test, the tray locked around fill, message 7 or
// -91, the record handed to a new ICDInfo or freed.
orbx::ICDInfo* ReadStructureFramed(DriverContext* context, std::uint32_t flags, const StructureFiller& fill);
