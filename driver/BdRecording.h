#pragma once
// The recording slots of the BD-R and BD-RE tables. BD is written like DVD-R but without a
// write parameters page: every track is reserved before it is written, and the last session
// of a disc to be finalized is closed with the finalizing function.
#include "driver/DriverContext.h"

// The write speed alone (the drive's own write performances).
bool SetWriteOptionsBd(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options);
// One readiness test and OPC; then the write loop starts its first write afresh. The second
// forces OPC.
bool BeginTaoBd(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
bool BeginTaoBdOpcForced(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
// Every track of the session reserved, skipBlocks from the first track's start.
bool BeginSaoBd(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
// RESERVE TRACK of the track's length and its next writable address.
bool OpenTrackBd(MediaObject* object, orbx::IInterface* track, const WriteOptions* options, bool lastSession,
                 std::uint32_t* status, std::uint32_t* nextWritable);
// SYNCHRONIZE CACHE, then CLOSE function 6 for the last session of a disc to be finalized
// and 2 otherwise, with up to 30 minutes for the unit to be ready. Both "EndSAO" and "EndTAO".
bool EndSessionBd(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument);
