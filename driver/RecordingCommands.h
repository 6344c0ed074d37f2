#pragma once
// The commands with which the recording paths end tracks and sessions, reserve tracks, flush
// the drive's cache, blank, format and calibrate: each through ExecuteDriverCommand, a
// failure reported as the FormatScsiError text (message 59) unless said otherwise. A time-out
// changed for one command or one wait is put back afterwards, also on failure. Immediate
// commands that the drive answers NOT READY count as started: the wait that follows decides.
#include <cstdint>

#include "driver/DriverContext.h"

namespace orbx {
class ISession;
class ITrack;
} // namespace orbx

// CLOSE TRACK/SESSION functions.
inline constexpr int kCloseTrack = 1;
inline constexpr int kCloseSession = 2;

// CLOSE TRACK/SESSION of function & 7 for the track number, under timeoutSeconds (0 the
// opcode's own).
bool MMCCloseTrackSession(DriverContext* context, int function, int track, int timeoutSeconds);
// The same with Immed, under the opcode's own time-out.
bool MMCCloseTrackSessionImmed(DriverContext* context, int function, int track);
// Close the track, or the session, of the object's number (0 without an object).
bool MMCCloseTrackOf(DriverContext* context, orbx::ITrack* track, int timeoutSeconds);
bool MMCCloseTrackImmedOf(DriverContext* context, orbx::ITrack* track);
bool MMCCloseSessionOf(DriverContext* context, orbx::ISession* session, int timeoutSeconds);
bool MMCCloseSessionImmedOf(DriverContext* context, orbx::ISession* session);
// With Immed, then WaitForUnitReady for up to minutes, its progress to the callback.
bool MMCCloseTrackSessionImmedWait(DriverContext* context, int function, int track, int minutes,
                                   WaitProgress progress, void* argument);
// Close the session without Immed, then a short completion wait and a disc information read.
bool MMCCloseSession(DriverContext* context);

// The session is the last of its disc and the disc is to be finalized; false without one.
bool IsLastSessionToFinalize(orbx::ISession* session);
// The same of the track's session.
bool IsLastSessionToFinalizeOf(orbx::ITrack* track);

// RESERVE TRACK of that many blocks.
bool MMCReserveTrack(DriverContext* context, std::uint32_t blocks);
// SYNCHRONIZE CACHE under a time-out of seconds (its failure is not reported), then the
// drive's buffer wait of seconds and a disc information read.
bool MMCSynchronizeCache(MediaObject* object, int seconds);
// After a write that failed: SYNCHRONIZE CACHE, so that the drive writes out what it holds and
// leaves its write state, and the session-at-once state of the context cleared. Nothing is
// closed: a write-once disc stays open where its medium allows. The drive's answer is not
// looked at, as the write has failed and been reported already.
void EndFailedWrite(DriverContext* context);
// The same with Immed under the opcode's own time-out, the buffer wait's progress to the
// callback.
bool MMCSynchronizeCacheImmed(MediaObject* object, int seconds, WaitProgress progress, void* argument);
// SYNCHRONIZE CACHE with Immed, then WaitForUnitReady for up to minutes.
bool MMCSynchronizeCacheImmedWait(DriverContext* context, int minutes, WaitProgress progress, void* argument);
// Posts "ids_flushcache", has the recorder drive class flush its cache (for the track, or for
// none), posts "ids_flushcache_done"; false, without the second message and without a report
// of its own, when the drive class's flush failed (its sense stays for the caller). A class
// that has no flush (it answers -1, not supported) counts as flushed. True without a recorder.
bool FlushRecorder(DriverContext* context, orbx::ITrack* track, bool lastTrack);

// BLANK of blankType with Immed, then WaitForUnitReady for up to minutes. A BLANK that fails
// with NO SENSE or NOT READY counts as started, but then succeeds only when the disc reads as
// empty afterwards.
bool MMCBlank(DriverContext* context, int blankType, int minutes, WaitProgress progress, void* argument);
// FORMAT UNIT of format code 1 with Immed and the caller's descriptor, then WaitForUnitReady
// for up to minutes.
bool MMCFormatUnitWait(DriverContext* context, const std::uint8_t descriptor[8], int minutes, WaitProgress progress,
                       void* argument);

// READ DISC INFORMATION gives disc status empty; a failed read is reported and gives false.
bool DiscReadsEmpty(DriverContext* context);

// READ DISC INFORMATION, first for 34 bytes and then for the length the drive gives; SEND OPC
// INFORMATION with DoOpc when the disc lists OPC tables or when forced.
bool MMCPerformOPC(DriverContext* context, bool force);
bool MMCPerformOPCForced(DriverContext* context);
bool MMCPerformOPCIfNeeded(DriverContext* context);
