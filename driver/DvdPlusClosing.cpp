/*
 * Ends DVD+R recordings by closing tracks and sessions or finalizing the disc, and prepares the
 * session-at-once and incremental writes that come before. Whether a session is closed or the disc
 * finalized follows from isFinal, which the closers and the write setup share. The closers build
 * on one another: CloseWithRetry sends the command, CloseSessionOrFinalize adds fallback and
 * waits, PadAndCloseSession adds layer layout and zero padding, and the track-first versions flush
 * and close the first track beforehand. Template slots bind the flags so that each variant has the
 * plain four-argument signature. For dual-layer discs the layer boundary is set before the session
 * starts.
 */
#include "driver/DvdPlusClosing.h"

#include <algorithm>

#include "device/DriverCommand.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcModePages.h"
#include "device/MmcSpeeds.h"
#include "device/SenseInfo.h"
#include "orbx/ISession.h"
#include "orbx/ITrack.h"
#include "driver/DvdMinusRecording.h"
#include "driver/DvdRecordingOps.h"
#include "driver/ProgressRelay.h"
#include "driver/RecordingCommands.h"
#include "driver/RecordingSectors.h"
#include "driver/RecordingWaits.h"
#include "orbx/WriteOptions.h"
#include "orbx/WriterCaps.h"
#include "tavu/ByteReader.h"
#include "tavu/win32/sleep.h"

namespace {

// CLOSE TRACK/SESSION functions that finalize a DVD+R: with the minimal radius, and whole.
constexpr int kFinalizeMinimalRadius = 5, kFinalizeWholeDisc = 6;
// Applies only to closes without Immed, where the command itself lasts as long as the work. With
// Immed, the waits below cover the time.
constexpr int kCloseSeconds = 600;
constexpr std::uint32_t kNotReadyRetryMs = 6000;
constexpr std::int32_t kNotReady = 2;
// Two hours for a close or finalize; the wait after a track close that precedes padding gets 20
// minutes. Both pairs work out at 1200 ms a poll.
constexpr std::uint32_t kCloseWaitMs = 7200000;
constexpr int kCloseWaitPolls = 6000;
constexpr std::uint32_t kPaddedTrackWaitMs = 1200000;
constexpr int kPaddedTrackWaitPolls = 1000;
constexpr std::uint32_t kSessionCompleteMs = 360000;
constexpr std::uint32_t kDiscInformationMs = 4;
constexpr int kCacheFlushSeconds = 1800;
// 524,288 blocks, the end that a session is padded to when the drive names no other.
constexpr std::uint32_t kMinimumLayerZero = 0x80000;
// Track number 0xFF addresses the invisible track, the blank space that follows the recorded ones.
constexpr int kInvisibleTrack = 0xFF;

// Unchecked cast: the pointer must be null or really an ISession.
orbx::ISession* sessionOf(orbx::IInterface* session) { return static_cast<orbx::ISession*>(session); }

// A null session counts as not final, so the callers close a session instead of finalizing the
// disc.
bool isFinal(orbx::ISession* session) { return session && IsLastSessionToFinalize(session); }

// The session's first track with a reference, or null.
orbx::ITrack* firstTrack(orbx::ISession* session)
{
    return session && session->GetTrackCount() > 0 ? session->GetTrack(0) : nullptr;
}

// Gives 0 when there is no track. The number is read before Release, after which the track must
// not be touched.
std::int32_t firstTrackNumber(orbx::ISession* session)
{
    orbx::ITrack* track = firstTrack(session);
    if (!track)
        return 0;
    const std::int32_t number = track->GetTrackNumber();
    track->Release();
    return number;
}

DriverContext* contextOf(MediaObject* object) { return object ? object->context : nullptr; }

} // namespace

// attempts includes the first try. Nothing is posted on failure; that is left to the caller, who
// may still have a fallback.
bool CloseWithRetry(DriverContext* context, orbx::ISession* node, bool finalize, bool immed, int attempts)
{
    if (!context || attempts < 1)
        return false;
    for (int left = attempts;; ) {
        bool closed;
        // The node matters only for a session close; finalizing acts on the disc and ignores it.
        if (finalize)
            closed = immed ? MMCCloseTrackSessionImmed(context, kFinalizeMinimalRadius, 0)
                           : MMCCloseTrackSession(context, kFinalizeMinimalRadius, 0, kCloseSeconds);
        else
            closed = immed ? MMCCloseSessionImmedOf(context, node) : MMCCloseSessionOf(context, node, kCloseSeconds);
        if (closed)
            return true;
        // Counted before the sense is looked at, so the last failure returns without sleeping. Ten
        // attempts sleep nine times at most, 54 seconds in all.
        if (--left < 1)
            return false;
        SenseInfo sense;
        GetSenseInfo(context, &sense);
        // Only a drive that is not ready is worth waiting for; any other sense key would fail the
        // same way again.
        if (sense.key != kNotReady)
            return false;
        tavu::win32::sleep(kNotReadyRetryMs);
    }
}

bool CloseSessionOrFinalize(MediaObject* object, orbx::ISession* node, MediaProgress progress, void* argument,
                            bool fallback, bool immed, bool tenAttempts)
{
    DriverContext* context = contextOf(object);
    if (!context)
        return false;
    // tenAttempts changes two things: the number of tries here and, at the end, which wait
    // confirms the close.
    const int attempts = tenAttempts ? 10 : 1;
    if (isFinal(node)) {
        if (!CloseWithRetry(context, node, true, immed, attempts)) {
            // Posted even if the fallback then succeeds, so a posted error doesn't mean the
            // function returned false. The fallback has its own full set of attempts.
            PostScsiError(context);
            // The disc stays appendable, but the session is closed.
            if (!fallback || !CloseWithRetry(context, node, false, immed, attempts))
                return false;
        }
    } else if (!CloseWithRetry(context, node, false, immed, attempts)) {
        PostScsiError(context);
        return false;
    }
    if (!WaitDriveBufferEmpty(context, kCloseWaitMs, kCloseWaitPolls, progress, argument, nullptr)) {
        PostScsiError(context);
        return false;
    }
    // The patient variant waits up to six minutes for the session to read as complete; the other
    // only waits for disc information.
    return tenAttempts ? MMCWaitSessionComplete(context, kSessionCompleteMs)
                       : MMCWaitDiscInformation(context, kDiscInformationMs);
}

bool PadAndCloseSession(MediaObject* object, orbx::ISession* node, MediaProgress progress, void* argument, bool immed,
                        bool tenAttempts)
{
    DriverContext* context = contextOf(object);
    if (!context)
        return false;
    // First guess at where the recording ends: start 0 and length 1000 give 1016. For a final
    // session the drive's own next writable address replaces it below, if valid.
    std::uint32_t end =
        node ? static_cast<std::uint32_t>(node->GetStart() + node->GetLength() + 16) : 16;
    std::uint32_t minimum = kMinimumLayerZero;
    if (isFinal(node)) {
        std::uint8_t track[40];
        // If the drive can't describe this track, the guessed end and the default minimum stay in
        // force.
        if (MMCReadTrackInformationEx(context, kInvisibleTrack, 1, track)) {
            tavu::ByteReader r(track, sizeof track);
            if (r.u8At(7) & 0x01)
                end = r.u32BEAt(12);
            // Replaces the default minimum only when it is not zero and bit 7 of byte 6 is clear.
            const std::uint32_t compatibility = r.u32BEAt(36);
            if (!(r.u8At(6) & 0x80) && compatibility)
                minimum = compatibility;
        }
        // The first layer must hold both the data and the padding, so the larger counts: an end of
        // 1016 and a minimum of 524,288 give 524,288.
        const std::uint32_t target = std::max(minimum, end);
        std::uint8_t* boundary = nullptr;
        if (MMCReadDVDStructure(context, 0x20, 0, 0, 0, &boundary, 12, 0)) {
            tavu::ByteReader r(boundary, 12);
            // Both values are taken out before the reply is freed.
            const bool fixed = r.u8At(4) & 0x80;
            const std::uint32_t layerZero = r.u32BEAt(8);
            FreeReply(boundary);
            // The boundary is only ever moved down, and only while the drive hasn't fixed it. A
            // failure here doesn't stop the close.
            if (!fixed && layerZero > target)
                SetDvdPlusLayerBoundary(context, target);
        }
    }
    // Tried without fallback first. With it, a refused finalize would end as a mere session close
    // and the padding below would never get its chance.
    if (CloseSessionOrFinalize(object, node, progress, argument, false, immed, tenAttempts))
        return true;
    // Padding makes sense only if the recording ends short of the minimum. With an end of 1016 and
    // a minimum of 524,288, zeros are written between the two, and the second try may fall back to
    // closing just the session.
    if (end < minimum && WriteZeroBlocks(object, end, minimum))
        return CloseSessionOrFinalize(object, node, progress, argument, true, immed, tenAttempts);
    return false;
}

bool CloseDvdPlusSession(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument)
{
    DriverContext* context = contextOf(object);
    // The cache is flushed before any close, so that all data has reached the disc; a failed flush
    // stops here.
    if (!context || !MMCSynchronizeCache(object, kCacheFlushSeconds))
        return false;
    const int function = isFinal(sessionOf(session)) ? kFinalizeMinimalRadius : kCloseSession;
    return MMCCloseTrackSessionImmedWait(context, function, 0, 30, progress, argument);
}

bool FinalizeOrCloseSession(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument)
{
    DriverContext* context = contextOf(object);
    if (!context || !MMCSynchronizeCache(object, kCacheFlushSeconds))
        return false;
    if (isFinal(sessionOf(session))) {
        // A refused finalize may still be running in the drive: the wait decides.
        if (!MMCCloseTrackSession(context, kFinalizeWholeDisc, 0, kCloseSeconds))
            PostScsiError(context);
    } else if (!MMCCloseTrackSession(context, kCloseSession, 0, kCloseSeconds)) {
        PostScsiError(context);
        return false;
    }
    if (WaitForUnitReady(context, kCloseWaitMs, progress, argument, nullptr) == kUnitReady)
        return true;
    PostScsiError(context);
    return false;
}

bool EndDvdPlusSAO(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument)
{
    DriverContext* context = contextOf(object);
    if (!context)
        return false;
    orbx::ISession* node = sessionOf(session);
    const bool final = isFinal(node);
    // Read once and used for both commands below; it is 0 when the session has no track.
    const std::int32_t track = firstTrackNumber(node);
    if (!MMCSynchronizeCacheImmedWait(context, 4, nullptr, nullptr))
        return false;
    // Finalizing takes far longer than closing a track; a session close about as long.
    const double trackShare = final ? 0.2 : 0.5;
    // The two relays split one progress bar: for a final session the first covers 0 to 20 percent
    // and the second starts at 20 with a share of 0.8; otherwise both get half. They live on this
    // stack frame, so the commands must finish with them before returning, which is why the
    // waiting forms are used.
    ProgressRelay first{0.0, trackShare, argument, progress};
    ProgressRelay rest{trackShare * 100.0, 1.0 - trackShare, argument, progress};
    // Without a caller's progress no relay function is passed either, so ForwardScaledProgress
    // doesn't run with an empty target. The track has to be closed before its session.
    if (!MMCCloseTrackSessionImmedWait(context, kCloseTrack, track, 4, progress ? ForwardScaledProgress : nullptr,
                                       &first))
        return false;
    return MMCCloseTrackSessionImmedWait(context, final ? kFinalizeMinimalRadius : kCloseSession, track, 30,
                                         progress ? ForwardScaledProgress : nullptr, &rest);
}

namespace {

// Steps 1 and 2 of both track-first closers: the cache flushed (its result does not decide),
// then the first track closed.
bool flushAndCloseFirstTrack(MediaObject* object, orbx::ISession* node, bool syncImmed)
{
    DriverContext* context = contextOf(object);
    if (!context)
        return false;
    if (syncImmed)
        MMCSynchronizeCacheImmed(object, 120, nullptr, nullptr);
    else
        FlushRecorder(context, nullptr, false);
    orbx::ITrack* track = firstTrack(node);
    // A session without tracks passes null on here. The reference is dropped right after the
    // command, whatever its result.
    const bool closed = MMCCloseTrackImmedOf(context, track);
    if (track)
        track->Release();
    // Covers only the close. Without a context the function has already returned, and no error is
    // posted.
    if (!closed)
        PostScsiError(context);
    return closed;
}

} // namespace

bool CloseTrackThenSession(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument,
                           bool syncImmed, bool tenAttempts)
{
    orbx::ISession* node = sessionOf(session);
    if (!flushAndCloseFirstTrack(object, node, syncImmed))
        return false;
    // object can be used directly, since flushAndCloseFirstTrack returns false for a null object
    // or context. The session close must wait until the drive is done with the track.
    if (!WaitDriveBufferEmpty(object->context, kCloseWaitMs, kCloseWaitPolls, nullptr, nullptr, nullptr)) {
        PostScsiError(object->context);
        return false;
    }
    // syncImmed serves twice: it chose the kind of flush and now decides whether the close is sent
    // with Immed.
    return CloseSessionOrFinalize(object, node, progress, argument, true, syncImmed, tenAttempts);
}

bool CloseTrackThenPadded(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument,
                          bool syncImmed, bool tenAttempts)
{
    orbx::ISession* node = sessionOf(session);
    if (!flushAndCloseFirstTrack(object, node, syncImmed))
        return false;
    if (!WaitDriveBufferEmpty(object->context, kPaddedTrackWaitMs, kPaddedTrackWaitPolls, nullptr, nullptr,
                              nullptr)) {
        PostScsiError(object->context);
        return false;
    }
    // The final close goes without Immed whatever syncImmed says; that flag only chose the flush.
    return PadAndCloseSession(object, node, progress, argument, false, tenAttempts);
}

// Binding the flags as template arguments gives each combination its own function of the same
// four-argument type, so it can be stored as a plain function pointer.
template <bool Immed, bool Ten>
bool CloseSessionOrFinalizeSlot(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument)
{
    return CloseSessionOrFinalize(object, sessionOf(session), progress, argument, true, Immed, Ten);
}

template <bool Immed, bool Ten>
bool PadAndCloseSessionSlot(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument)
{
    return PadAndCloseSession(object, sessionOf(session), progress, argument, Immed, Ten);
}

template <bool SyncImmed, bool Ten>
bool CloseTrackThenSessionSlot(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument)
{
    return CloseTrackThenSession(object, session, progress, argument, SyncImmed, Ten);
}

template <bool SyncImmed, bool Ten>
bool CloseTrackThenPaddedSlot(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument)
{
    return CloseTrackThenPadded(object, session, progress, argument, SyncImmed, Ten);
}

// The template bodies live in a source file, so other files can link only against combinations
// instantiated here. A new pair of flags needs its own line below.
#define ORBX_CLOSING_SLOTS(Immed, Ten)                                                                        \
    template bool CloseSessionOrFinalizeSlot<Immed, Ten>(MediaObject*, orbx::IInterface*, MediaProgress, void*); \
    template bool PadAndCloseSessionSlot<Immed, Ten>(MediaObject*, orbx::IInterface*, MediaProgress, void*);     \
    template bool CloseTrackThenSessionSlot<Immed, Ten>(MediaObject*, orbx::IInterface*, MediaProgress, void*);  \
    template bool CloseTrackThenPaddedSlot<Immed, Ten>(MediaObject*, orbx::IInterface*, MediaProgress, void*);
ORBX_CLOSING_SLOTS(true, false)
ORBX_CLOSING_SLOTS(false, false)
ORBX_CLOSING_SLOTS(false, true)
#undef ORBX_CLOSING_SLOTS

namespace {

// The disc's only or first session, the last one and to be finalized: the one whose layers
// can still be laid out.
bool firstAndFinal(orbx::ISession* session) { return session && session->GetNumber() == 1 && isFinal(session); }

} // namespace

bool DvdMinusRDlLayerStep(MediaObject* object, orbx::ISession* session, const WriteOptions* options, bool minimum)
{
    // A negative length has to be turned away before the cast, which would make -1 an enormous
    // unsigned block count.
    if (!options || !firstAndFinal(session) || session->GetLength() < 0)
        return false;
    return SetDvdMinusRDlLayerBreak(object, static_cast<std::uint64_t>(session->GetLength()), options->layerBreak,
                                    minimum);
}

bool DvdPlusRDlLayerStep(MediaObject* object, orbx::ISession* session, const WriteOptions* options, bool forceMinimum)
{
    DriverContext* context = contextOf(object);
    // Refuses any session but the first and final one, since the layers can't be laid out anew
    // once another session exists.
    if (!context || !options || !firstAndFinal(session) || session->GetLength() < 0)
        return false;
    const std::uint32_t target = DvdPlusLayerTarget(context, static_cast<std::uint64_t>(session->GetLength()),
                                                    options->layerBreak, forceMinimum);
    return SetDvdPlusLayerBoundary(context, target);
}

namespace {

// Page 05 for incremental writing of DVD+R: the drive links the blocks itself, so there are
// no packets, link size or pause; only BUFE survives the clearing, and then only where the
// drive cannot say whether it protects against underruns.
bool setDvdPlusWriteOptions(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options, int speedMode)
{
    // The speed is required and its failure ends the call, whereas a refused page further down
    // does not.
    DriverContext* context = contextOf(object);
    if (!context || !options || !MMCSetSpeed(object, options, LastSessionEnd(disc), speedMode))
        return false;
    std::uint8_t* page = nullptr;
    if (!GetWriteParametersPage(context, &page))
        return false;
    const std::uint8_t bufe = page[2] & 0x40;
    ClearWriteParametersPage(page);
    page[2] = bufe;  // write type 0
    page[3] = 0x05;  // track mode 5, no next session, no fixed packets
    page[4] = 0x08;  // 2048-byte blocks
    WriterCaps caps{};
    // Overwrites all of byte 2, including the saved BUFE, so the Test Write bit has to be added
    // afterwards or it would be lost.
    if (GetDvdPlusWriterCaps(object, &caps, false) && caps.burnProof)
        page[2] = options->underrunProtectionOff ? 0x00 : 0x40;
    if (options->simulate)
        page[2] |= 0x10;
    // A drive that refuses the page writes with its own: the options are a wish here.
    const bool written = SetWriteParametersPage(context, page);
    FreeReply(page);
    // page is reused for a new copy after the first was freed, and the second is freed only if the
    // read succeeded.
    if (written && GetWriteParametersPage(context, &page))  // for the trace
        FreeReply(page);
    return true;
}

} // namespace

bool SetWriteOptionsDvdPlusR(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options)
{
    return setDvdPlusWriteOptions(object, disc, options, kSpeedModePerformance);
}

bool SetWriteOptionsDvdPlusRCdSpeed(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options)
{
    return setDvdPlusWriteOptions(object, disc, options, kSpeedModeCdSpeed);
}

bool BeginDvdPlusSAO(MediaObject* object, orbx::IInterface* session, const WriteOptions* options, bool forceOpc)
{
    DriverContext* context = contextOf(object);
    std::uint8_t* page = nullptr;
    if (!context || !options || !GetWriteParametersPage(context, &page))
        return false;
    orbx::ISession* node = sessionOf(session);
    // MMC-6 7.5 write parameters page: byte 2 BUFE, LS_V and Test Write kept, Write Type 2
    // (session at once); byte 3 Multi-session, FP 0, Track Mode 5; Audio Pause Length 0.
    page[2] = static_cast<std::uint8_t>((page[2] & 0xF0) | 0x02);
    // Multi-session bits 11 announce that another session may follow, 00 that none will. Bit 4 is
    // kept: with it clear, a final session gives 0x05 and any other 0xC5.
    page[3] = static_cast<std::uint8_t>((isFinal(node) ? 0x00 : 0xC0) | (page[3] & 0x10) | 0x05);
    page[14] = page[15] = 0;
    const bool written = SetWriteParametersPage(context, page);
    FreeReply(page);
    if (!written)
        return false;
    if (GetWriteParametersPage(context, &page))  // the drive's page as it stands now, for the trace
        FreeReply(page);
    // The drive must have finished with the page before calibration starts; a driver without this
    // entry can't begin the write.
    const MediaDriver* driver = context->driver;
    if (!driver || !driver->waitForCompletion ||
        !driver->waitForCompletion(context, 0, 4, nullptr, nullptr, nullptr, nullptr, 0))
        return false;
    MMCPerformOPC(context, forceOpc);
    orbx::ITrack* first = firstTrack(node);
    // Stored in the context before the last checks, so a failure below leaves skipBlocks and
    // sectorLayout already changed.
    context->skipBlocks = BlocksBeforeFirstTrack(node, first);
    context->sectorLayout = options->readMode;
    std::uint32_t address = 0;
    // Only the success of the query counts here; the address itself isn't used. Without a first
    // track, type and number are both 0.
    const bool addressed = object->table && object->table->getFirstWriteAddress &&
                           object->table->getFirstWriteAddress(object, first ? first->GetTrackType() : 0, 0,
                                                               first ? first->GetTrackNumber() : 0, &address);
    // Released before the result is examined, so no return path keeps the reference.
    if (first)
        first->Release();
    if (!addressed || !WaitDriveBufferEmpty(context, 120000, 50, nullptr, nullptr, nullptr))
        return false;
    // Marked only once the drive is ready, so a failed start doesn't look like an open write.
    context->firstWritePending = 1;
    context->writeDataMode = 5;
    return true;
}

bool BeginDvdPlusSAOSlot(MediaObject* object, orbx::IInterface* session, const WriteOptions* options)
{
    return BeginDvdPlusSAO(object, session, options, false);
}

bool BeginDvdPlusSAOForcedOpc(MediaObject* object, orbx::IInterface* session, const WriteOptions* options)
{
    return BeginDvdPlusSAO(object, session, options, true);
}

namespace {

bool dualLayerStart(MediaObject* object, orbx::IInterface* session, const WriteOptions* options, bool forceOpc,
                    bool forceMinimum)
{
    // A layer that cannot be set leaves the drive's own boundary; the write goes on.
    DvdPlusRDlLayerStep(object, sessionOf(session), options, forceMinimum);
    return BeginDvdPlusSAO(object, session, options, forceOpc);
}

} // namespace

// The three slots differ only in forced OPC and forced minimum; none of them asks for both.
bool BeginDvdPlusRDlSAO(MediaObject* object, orbx::IInterface* session, const WriteOptions* options)
{
    return dualLayerStart(object, session, options, false, false);
}

bool BeginDvdPlusRDlSAOForcedOpc(MediaObject* object, orbx::IInterface* session, const WriteOptions* options)
{
    return dualLayerStart(object, session, options, true, false);
}

bool BeginDvdPlusRDlSAOMinimum(MediaObject* object, orbx::IInterface* session, const WriteOptions* options)
{
    return dualLayerStart(object, session, options, false, true);
}
