#pragma once
// The recording slots of the DVD-R, DVD-R DL and DVD-RW tables: the write parameters page of
// incremental and disc-at-once writing, track reservation and closing. Some serve the DVD+R
// and BD tables too.
// No operation here sends a close function that finalizes the disc: the Multi-session field
// of the page the tracks were written with tells the drive whether a next border may follow.
#include <cstdint>

#include "driver/DriverContext.h"

namespace orbx {
class ISession;
class ITrack;
} // namespace orbx

// Shared with the BD-R slots.
// One readiness test: driver operation 4 without a time-out, four polls.
bool TestDriveReady(DriverContext* context);
// The low 32 bits of the end of the disc object's last session (an orbx::ICDR), 0 without one.
std::uint32_t LastSessionEnd(orbx::IInterface* disc);
// RESERVE TRACK of the track's length, the buffer wait, the track's next writable address
// into nextWritable (when given); then the track is open: firstWritePending 1, writeDataMode 4.
bool ReserveTrackForWriting(MediaObject* object, orbx::ITrack* track, std::uint32_t* nextWritable);
// The session's blocks in front of its first track (the track's pregap), as many as a
// session-at-once write drops: the session's data begin at the session's start, which for a
// later session is far from block 0; low 32 bits, 0 for a track starting before its session.
std::int32_t BlocksBeforeFirstTrack(orbx::ISession* session, orbx::ITrack* first);
// Every track of the session reserved, each followed by the buffer wait, skipBlocks the blocks
// before the first track, the first track's next writable address asked; then firstWritePending 1 and
// writeDataMode 5. A failure leaves writeDataMode 4 and the skipBlocks reached.
bool ReserveSessionForWriting(MediaObject* object, orbx::ISession* session);

// The speed, then page 05 cleared and set for fixed packets of 16 blocks, with three
// fall-backs for drives that refuse parts of it. The first asks the drive's own write
// performances, the second SET CD SPEED first.
bool SetWriteOptionsDvdMinusR(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options);
bool SetWriteOptionsDvdMinusRCdSpeed(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options);

// OPC when the disc asks for it; skipBlocks 0; always true.
bool BeginTaoDvdOpc(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
// Page 05 for the track, one readiness test, RESERVE TRACK of its length and its next
// writable address.
bool OpenTrackDvdMinusR(MediaObject* object, orbx::IInterface* track, const WriteOptions* options, bool lastSession,
                        std::uint32_t* status, std::uint32_t* nextWritable);
// Page 05 for session-at-once, OPC, every track of the session reserved; skipBlocks from the
// first track's start. The second forces OPC.
bool BeginSaoDvdMinusR(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
bool BeginSaoDvdMinusROpcForced(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
// The dual-layer starts: the layer break for the disc's only session when it closes the disc,
// then BeginSaoDvdMinusR. With the minimum layer 0 holds at least 0x80000 blocks; the last
// forces OPC.
bool BeginSaoDvdMinusRDl(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
bool BeginSaoDvdMinusRDlMinimum(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
bool BeginSaoDvdMinusRDlOpcForced(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);

// Recorder flush, immediate CLOSE TRACK, the buffer and disc-information waits; the second
// closes without Immed under 420 s.
bool CloseTrackDvdMinusR(MediaObject* object, orbx::IInterface* track, const WriteOptions* options, bool lastSession,
                         std::uint32_t status, std::uint32_t endAddress);
bool CloseTrackDvdMinusRTimed(MediaObject* object, orbx::IInterface* track, const WriteOptions* options,
                              bool lastSession, std::uint32_t status, std::uint32_t endAddress);
// Recorder flush, then immediate CLOSE TRACK and up to 4 minutes for the unit to be ready.
bool CloseTrackImmedWait(MediaObject* object, orbx::IInterface* track, const WriteOptions* options, bool lastSession,
                         std::uint32_t status, std::uint32_t endAddress);

// Immediate CLOSE SESSION (function 2), up to 20 minutes for the unit to be ready.
bool EndTaoCloseSessionWait(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument);
// CLOSE SESSION of the session's number with Immed, a buffer wait of 420 s or 1200 s and a
// disc-information wait; the close's own answer is not looked at, except by the checked form.
bool EndTaoCloseSession420(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument);
bool EndTaoCloseSession1200(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument);
bool EndTaoCloseSessionChecked(MediaObject* object, orbx::IInterface* session, MediaProgress progress,
                               void* argument);

// SYNCHRONIZE CACHE with Immed and up to 30 minutes for the unit to be ready; the drive
// closes a session written at once itself.
bool EndSaoSynchronizeWait(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument);
// SYNCHRONIZE CACHE with Immed and a buffer wait of 180 s or 1800 s, or without Immed under
// 1800 s; then the disc-information wait.
bool EndSaoSynchronizeImmed180(MediaObject* object, orbx::IInterface* session, MediaProgress progress,
                               void* argument);
bool EndSaoSynchronizeImmed1800(MediaObject* object, orbx::IInterface* session, MediaProgress progress,
                                void* argument);
bool EndSaoSynchronize1800(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument);
// SYNCHRONIZE CACHE under the opcode's own time-out, then one readiness test and the
// disc-information wait; the second waits for the disc information before the readiness
// test and leaves the session-at-once flag alone.
bool EndSaoSynchronizeReady(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument);
bool EndSaoSynchronizeDiscInformation(MediaObject* object, orbx::IInterface* session, MediaProgress progress,
                                      void* argument);

// "EraseDisc" of the DVD-R tables and of CD on DVD writers: BLANK, minimal when quick, else
// the whole disc, and up to 50 minutes for the drive to be ready again.
bool EraseDiscDvdBlank(MediaObject* object, bool quick, MediaProgress progress, void* argument);
