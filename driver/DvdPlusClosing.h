#pragma once
// The write options and the ends of a DVD+R or DVD+R DL write: the session closed, or the disc finalized when the
// session is the disc's last one to be finalized, with the drive database's alternatives
// (retries while the drive is not ready, a plain close when finalizing is refused, zero blocks
// up to the compatible size of layer 0), and the layer steps that run before a dual-layer
// session written at once. The node is the session the operation received; it may be null.
#include <cstdint>

#include "driver/DriverContext.h"

namespace orbx {
class ISession;
}
struct WriteOptions;

// Finalizes (function 5, track 0) or closes the node's session (function 2), with Immed or
// under 600 s; while the drive answers NOT READY and attempts are left, sleeps 6 s through the
// library's sleep and sends again. Any other failure ends it at once.
bool CloseWithRetry(DriverContext* context, orbx::ISession* node, bool finalize, bool immed, int attempts);
// Finalizes the last session (with fallback: a refused finalize is followed by a plain close)
// or closes it, one or ten attempts, then waits for the drive's buffer and for the disc.
bool CloseSessionOrFinalize(MediaObject* object, orbx::ISession* node, MediaProgress progress, void* argument,
                            bool fallback, bool immed, bool tenAttempts);
// Moves the boundary of a final session's layer 0 down to the end of its data (never below the
// compatible minimum) and closes; a refused close is mended by zero blocks up to the minimum
// and a second close with fallback.
bool PadAndCloseSession(MediaObject* object, orbx::ISession* node, MediaProgress progress, void* argument, bool immed,
                        bool tenAttempts);

// "EndTAO" of the DVD+R tables (also an "EndSAO" alternative): cache flush, then finalize or
// close the session with Immed and up to 30 minutes of waiting.
bool CloseDvdPlusSession(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument);
// Cache flush, then finalize (function 6; its refusal still waits) or close without Immed.
bool FinalizeOrCloseSession(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument);
// "EndSAO" of the DVD+R tables: cache flush, the first track closed over the first 20 per cent
// of the progress (50 for a session that is not final), then the session closed or the disc
// finalized over the rest.
bool EndDvdPlusSAO(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument);
// The "EndSAO" alternatives that close the first track first, then the session.
bool CloseTrackThenSession(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument,
                           bool syncImmed, bool tenAttempts);
bool CloseTrackThenPadded(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument,
                          bool syncImmed, bool tenAttempts);

// The alternatives as slots, by (immed or syncImmed, tenAttempts): (1, 0), (0, 0), (0, 1).
template <bool Immed, bool Ten>
bool CloseSessionOrFinalizeSlot(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument);
template <bool Immed, bool Ten>
bool PadAndCloseSessionSlot(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument);
template <bool SyncImmed, bool Ten>
bool CloseTrackThenSessionSlot(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument);
template <bool SyncImmed, bool Ten>
bool CloseTrackThenPaddedSlot(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument);

// The layer step before a dual-layer session is written at once: only for the first session
// when it is the disc's last one to be finalized. DVD-R DL: the shifted middle area (with the
// 0x80000-block minimum when asked); DVD+R DL: the layer boundary (forceMinimum: never below
// the read compatibility address). True when the layer was set; false when the step did not
// apply, sent nothing or was refused (the write goes on either way).
bool DvdMinusRDlLayerStep(MediaObject* object, orbx::ISession* session, const WriteOptions* options, bool minimum);
bool DvdPlusRDlLayerStep(MediaObject* object, orbx::ISession* session, const WriteOptions* options,
                         bool forceMinimum);

// "SetWriteOptions" of DVD+R, DVD+R DL and DVD+RW: the speed (from the drive's own write
// performances, or SET CD SPEED first), then page 05 cleared for incremental writing with the
// options' test write and underrun protection. A drive that refuses the page still gives true.
bool SetWriteOptionsDvdPlusR(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options);
bool SetWriteOptionsDvdPlusRCdSpeed(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options);

// "BeginSAO" of DVD+R: page 05 for a session written at once (Multi-session from the final
// test), the readiness test, OPC (forced or not; its result does not decide), the first track's
// start as skipBlocks and its first writable address asked, the buffer wait; then the write
// loop's first write is pending in data mode 5. No track is reserved.
bool BeginDvdPlusSAO(MediaObject* object, orbx::IInterface* session, const WriteOptions* options, bool forceOpc);
// The "BeginSAO" slots: DVD+R without and with forced OPC; DVD+R DL with the layer step first
// (OPC not forced, forced, and with the minimum layer 0).
bool BeginDvdPlusSAOSlot(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
bool BeginDvdPlusSAOForcedOpc(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
bool BeginDvdPlusRDlSAO(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
bool BeginDvdPlusRDlSAOForcedOpc(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
bool BeginDvdPlusRDlSAOMinimum(MediaObject* object, orbx::IInterface* session, const WriteOptions* options);
