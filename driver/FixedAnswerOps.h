#pragma once
// Media operations whose whole implementation is one constant answer. The static tables hold
// them where a disc type has nothing to do for the operation, and the alternatives lists name
// them at their positions, so that a drive database can choose them as well.
#include <cstdint>

#include "driver/MediaDriver.h"

namespace fixed_answer {
std::int32_t noCapacity(MediaObject*);
bool noFirstWriteAddress(MediaObject*, std::int32_t trackType, std::int32_t sectorType, std::int32_t track,
                         std::uint32_t* address);
bool beginDone(MediaObject*, orbx::IInterface* session, const WriteOptions*);
bool openTrackDone(MediaObject*, orbx::IInterface* track, const WriteOptions*, bool lastSession,
                   std::uint32_t* status, std::uint32_t* nextWritable);
bool closeTrackDone(MediaObject*, orbx::IInterface* track, const WriteOptions*, bool lastSession,
                    std::uint32_t status, std::uint32_t endAddress);
bool endTaoDone(MediaObject*, orbx::IInterface* session, MediaProgress, void*);
bool closeRaSessionDone(MediaObject*, std::int32_t area, MediaProgress, void*);
bool noManufacturer(MediaObject*, MediaManufacturerRecord*);
orbx::IEnum* noWriteSpeeds(MediaObject*);
} // namespace fixed_answer
