#pragma once
// The drive's features and profiles (MMC GET CONFIGURATION), the per-context feature cache
// through which most callers ask for single feature descriptors, and the disc-type detection
// that turns the current profile, or for drives without profiles the DVD book type, the disc
// information and a few features, into the library's disc type. Replies are outside input
// and are read through the bounds-checked reader; copies are new[] blocks freed with
// FreeReply (MmcDiscInfo.h).
#include <cstdint>

#include "driver/DriverContext.h"

namespace orbx {
struct CDInfoRecord;
}

// GET CONFIGURATION in two reads: the 8-byte header, then the whole reply (data length + 4,
// of which only the low 16 bits of the data length are trusted) or, with exact, wantedLength
// bytes. A reply shorter than wantedLength fails. The copy's bytes 0-3 are rewritten to its
// own length - 4. timeoutSeconds 0 or -1: the opcode's own time-out.
bool MMCGetConfiguration(DriverContext* context, int rt, int startingFeature, std::uint8_t** data, int wantedLength,
                         bool exact, int timeoutSeconds);
bool MMCGetConfigurationEx(DriverContext* context, int rt, int startingFeature, std::uint8_t** data,
                           int wantedLength, int timeoutSeconds);

// One feature through the context's cache, as a copy in the form of a GET CONFIGURATION reply
// holding that descriptor alone (8-byte header with the current profile in bytes 6-7). Codes
// from 0x120 on are never cached and always go to the drive; a code that failed once is
// absent and costs no further command. A cached copy shorter than wantedLength gives false.
bool MMCGetFeature(DriverContext* context, int featureCode, std::uint8_t** data, int wantedLength);
// The first filling of the cache from one read of all features.
bool LoadFeatureCache(DriverContext* context);
// Forgets the cached descriptors (the disc may have changed) but keeps the absent codes and
// the loaded flag, so that a missing feature still costs nothing.
void DropCachedFeatures(DriverContext* context);

// The profile list (feature 0) holds the profile.
bool MMCHasProfile(DriverContext* context, int profile);

// Disc type, name, family, category and erasable flag of the record from the current profile.
bool DetectDiscType(DriverContext* context, orbx::CDInfoRecord* record);
// For a drive without profiles: the DVD book type, else the CD rules.
bool DetectDVDMediaType(DriverContext* context, orbx::CDInfoRecord* record);
// CD-ROM, CD-R or CD-RW from the disc information and the CD-RW features; always true.
bool DetectCDMediaType(DriverContext* context, orbx::CDInfoRecord* record);
// The book type (high nibble of the physical format information's byte 0) as a disc type;
// -1 for one without. Book type 3 gives DVD-RW here, while the detection above names it
// "DVD-RW (RO)": their callers rely on each as it is.
int DvdBookTypeToDiscType(int bookType);
// The disc type of the disc description that driver operation 3 makes; -1 without one.
int GetCurrentDiscType(DriverContext* context);
