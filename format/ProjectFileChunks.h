#pragma once
// The chunk ids of the project file and the packing of its time records.
#include "format/ChunkId.h"

#include <cstdint>

namespace orbx::projectfile {

inline constexpr char kFileTag[] = "vorprj";
inline constexpr std::uint32_t kVersionWord0 = 2;
inline constexpr std::int32_t kVersion = 1;

inline constexpr std::uint32_t VERS = chunkId("VERS"), fPRJ = chunkId("fPRJ"), ID = chunkId("ID"),
                               SUB = chunkId("SUB"), fPPS = chunkId("fPPS"), fPRP = chunkId("fPRP"),
                               DATA = chunkId("DATA"), fPRM = chunkId("fPRM"), DCAT = chunkId("DCAT"),
                               DTYP = chunkId("DTYP"), DCID = chunkId("DCID"), FLAG = chunkId("FLAG"),
                               fCMP = chunkId("fCMP"), TYPE = chunkId("TYPE"), fFS = chunkId("fFS"),
                               FS = chunkId("FS"), LABL = chunkId("LABL"), fKID = chunkId("fKID"),
                               fFDR = chunkId("fFDR"), fLEF = chunkId("fLEF"), fNOD = chunkId("fNOD"),
                               HEAD = chunkId("HEAD"), NAME = chunkId("NAME"), CNME = chunkId("CNME"),
                               DSRC = chunkId("DSRC"), fSEG = chunkId("fSEG"), URL = chunkId("URL"),
                               META = chunkId("META"), fFLT = chunkId("fFLT"), FID = chunkId("FID"),
                               FPRP = chunkId("FPRP"), MET2 = chunkId("MET2"), IMF = chunkId("IMF"),
                               TRGT = chunkId("TRGT");

// The zone of a time slot that has none.
inline constexpr std::int64_t kNoZone = std::int64_t(0xE000000000000001ull);
inline constexpr std::uint8_t kNoZoneCode = 0x80;
inline constexpr std::int64_t kZoneStep = 600'000'000'000;  // ten minutes in nanoseconds
inline constexpr std::int64_t kZoneRounding = 500'000'000;

inline constexpr std::uint32_t kFolderHeadSize = 31;
inline constexpr std::uint32_t kLeafHeadSize = 39;
inline constexpr std::uint32_t kMetaSize = 32;

// Payloads the reader takes into memory are below 2 GiB, the most one read moves.
inline constexpr std::uint64_t kMaxPayload = 0x7FFFFFFF;

// Rounds half a second towards the nearer step on both sides of zero, so that a zone read
// back and written again keeps its code (truncating after adding would pull western zones
// a step eastward at every save).
inline std::uint8_t zoneCode(std::int64_t zone)
{
    if (zone == kNoZone)
        return kNoZoneCode;
    if (zone >= 0)
        return std::uint8_t((zone + kZoneRounding) / kZoneStep);
    const std::uint64_t magnitude = 0 - std::uint64_t(zone);
    return std::uint8_t(0 - std::uint8_t((magnitude + kZoneRounding) / std::uint64_t(kZoneStep)));
}

inline std::int64_t zoneFromCode(std::uint8_t code)
{
    return code == kNoZoneCode ? kNoZone : std::int64_t(std::int8_t(code)) * kZoneStep;
}

} // namespace orbx::projectfile
