/*
 * Records DVD-R and DVD-RW in two ways, incrementally track by track or a whole session at once,
 * by editing the drive's write parameters page and then reserving, closing or flushing. The page
 * in the drive carries state from call to call: the options step writes it afresh, and the track
 * and session starts read it back and change only some fields, so the simulation and underrun bits
 * chosen first survive. The DriverContext holds the rest: the blocks to skip, the data mode, the
 * pending first write and the cue sheet flag. Options come first, then a start that reserves
 * space, then the data, then the matching close or flush. Most steps stop at the first failure,
 * but a refused calibration, layer break or unchecked close does not end the operation.
 */
#include "driver/DvdMinusRecording.h"

#include <algorithm>
#include <cstring>

#include "device/DriverCommand.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcModePages.h"
#include "device/MmcSpeeds.h"
#include "orbx/ICDR.h"
#include "orbx/ISession.h"
#include "orbx/ITrack.h"
#include "driver/DvdRecordingOps.h"
#include "driver/RecordingCommands.h"
#include "driver/RecordingWaits.h"
#include "orbx/WriteOptions.h"
#include "orbx/WriterCaps.h"

namespace {

// The limits of the buffer wait after each RESERVE TRACK. Single tracks and whole sessions share
// them through reserveAndWait.
constexpr std::uint32_t kReserveWaitMs = 120'000;
constexpr int kReserveWaitPolls = 100;
constexpr std::uint32_t kDiscInformationWaitMs = 4;

// Page 05 fields (byte 0 is the page code).
constexpr std::uint8_t kBufe = 0x40, kLsV = 0x20, kTestWrite = 0x10, kFixedPackets = 0x20;
// The write type, track mode and block type sit in the low four bits of bytes 2, 3 and 4.
// kIncremental is 0, so OR-ing it in changes nothing: the low bits must be cleared first.
constexpr std::uint8_t kIncremental = 0, kSessionAtOnce = 2, kDvdTrackMode = 5, kMode1Blocks = 8;
constexpr std::uint8_t kPacketBlocks = 16, kPauseLength = 150;

// The result is false in every case, so a failing step can post its error and leave in one return
// statement.
bool reported(DriverContext* context)
{
    PostScsiError(context);
    return false;
}

void performOpc(DriverContext* context, bool force)
{
    // Whether the drive calibrated is its own affair: a refusal leaves its default power.
    MMCPerformOPC(context, force);
}

// A page copy that goes back to the heap on every path.
struct Page {
    // Null until GetWriteParametersPage fills it. operator[] does not check for that, so index a
    // Page only after the read succeeded, and hand it on by reference, since its destructor frees
    // the buffer.
    std::uint8_t* bytes = nullptr;
    ~Page() { FreeReply(bytes); }
    std::uint8_t& operator[](int i) { return bytes[i]; }
};

// Big-endian in bytes 10 to 13: 16 blocks become 00 00 00 10.
void setPacketSize(Page& page, std::uint32_t blocks)
{
    page[10] = static_cast<std::uint8_t>(blocks >> 24);
    page[11] = static_cast<std::uint8_t>(blocks >> 16);
    page[12] = static_cast<std::uint8_t>(blocks >> 8);
    page[13] = static_cast<std::uint8_t>(blocks);
}

// Big-endian in bytes 14 and 15: 150 blocks become 00 96.
void setPauseLength(Page& page, std::uint16_t blocks)
{
    page[14] = static_cast<std::uint8_t>(blocks >> 8);
    page[15] = static_cast<std::uint8_t>(blocks);
}

// Replaces only the top two bits of byte 3. 0x25 stays 0x25 for the last session and becomes 0xE5
// when another may follow.
void setMultiSession(Page& page, bool lastToFinalize)
{
    page[3] = static_cast<std::uint8_t>((page[3] & 0x3F) | (lastToFinalize ? 0x00 : 0xC0));
}

// Drives differ in which packet fields they take: each refusal gives up one more of them,
// the pause length first, then the link size, then fixed packets.
bool writePageWithFallBacks(DriverContext* context, Page& page)
{
    // At most four sends. The changes add up, so the last one goes out without pause length, link
    // size or fixed packets, and a refusal of that one is final. The caller's page keeps whatever
    // was given up.
    for (int attempt = 0;; ++attempt) {
        if (SetWriteParametersPage(context, page.bytes))
            return true;
        switch (attempt) {
        case 0:
            setPauseLength(page, 0);
            break;
        case 1:
            // The link size in byte 5 counts only while its valid bit in byte 2 is set, so both go
            // together.
            page[2] &= static_cast<std::uint8_t>(~kLsV);
            page[5] = 0;
            break;
        case 2:
            // Without the fixed-packet bit a packet size has no meaning, so it is zeroed too: byte
            // 3 goes from 0x25 to 0x05.
            page[3] &= static_cast<std::uint8_t>(~kFixedPackets);
            setPacketSize(page, 0);
            break;
        default:
            return false;
        }
    }
}

// The page is read back and dropped, and the result is ignored, so a failed read cannot fail the
// caller.
void traceCurrentPage(DriverContext* context)
{
    Page again;
    GetWriteParametersPage(context, &again.bytes);
}

bool setWriteOptions(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options, int speedMode)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!options || !context)
        return false;
    // Speed comes before the page: a refusal here leaves the write parameters untouched.
    if (!MMCSetSpeed(object, options, LastSessionEnd(disc), speedMode))
        return false;
    Page page;
    if (!GetWriteParametersPage(context, &page.bytes))
        return false;
    // Saved before the clear, because the drive's own underrun setting must stand when its
    // capabilities do not list the protection.
    const std::uint8_t bufe = page[2] & kBufe;
    ClearWriteParametersPage(page.bytes);
    page[2] = static_cast<std::uint8_t>(bufe | kIncremental);
    // Gives 0x25 with the Multi-session bits at 0. They are filled in later, by the track or
    // session start, which knows its session.
    page[3] = kFixedPackets | kDvdTrackMode;
    page[4] = kMode1Blocks;
    setPacketSize(page, kPacketBlocks);
    setPauseLength(page, kPauseLength);

    // The user's choice counts only if the capabilities can be read and include the protection.
    // Then byte 2 gets 0x40, or 0x00 with underrunProtectionOff set.
    WriterCaps caps{};
    if (GetWriterCapsDvdMinusR(object, &caps) && caps.burnProof)
        page[2] = static_cast<std::uint8_t>((page[2] & ~kBufe) | (options->underrunProtectionOff ? 0 : kBufe));
    // The only place that asks for a simulated write. Later edits of byte 2 must keep bit 0x10, or
    // a simulation would turn into a real recording.
    if (options->simulate)
        page[2] |= kTestWrite;
    if (!writePageWithFallBacks(context, page))
        return false;
    traceCurrentPage(context);
    return true;
}

bool beginSao(MediaObject* object, orbx::IInterface* sessionObject, const WriteOptions* options, bool forceOpc)
{
    DriverContext* context = object ? object->context : nullptr;
    auto* session = static_cast<orbx::ISession*>(sessionObject);
    if (!options || !context || !session)
        return false;
    {
        // The inner block frees this copy before the calibration and the reservations, which can
        // take long.
        Page page;
        if (!GetWriteParametersPage(context, &page.bytes))
            return false;
        // Clears the link bit and the write type but keeps the underrun and test bits: 0x70
        // becomes 0x52.
        page[2] = static_cast<std::uint8_t>((page[2] & ~(kLsV | 0x0F)) | kSessionAtOnce);
        page[3] = static_cast<std::uint8_t>((page[3] & ~(kFixedPackets | 0x0F)) | kDvdTrackMode);
        setMultiSession(page, IsLastSessionToFinalize(session));
        page[5] = 0;
        setPacketSize(page, 0);
        setPauseLength(page, 0);
        // Sent without fall-backs: the fields those would give up are already zero here, so a
        // refusal ends the start.
        if (!SetWriteParametersPage(context, page.bytes))
            return false;
    }
    traceCurrentPage(context);
    if (!TestDriveReady(context))
        return false;
    // Runs only once the page is accepted and the drive is ready, and before any track is
    // reserved.
    performOpc(context, forceOpc);
    return ReserveSessionForWriting(object, session);
}

// endAddress serves only as a flag for the flush: zero or not. The steps must keep their order,
// since the close has to follow the cached data, and the disc information is asked for only after
// the buffer has drained.
bool closeTrack(MediaObject* object, orbx::IInterface* trackObject, std::uint32_t endAddress, bool immediate)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context)
        return false;
    auto* track = static_cast<orbx::ITrack*>(trackObject);
    // Blocks still in the cache when the flush fails never reach the disc.
    if (!FlushRecorder(context, track, endAddress != 0))
        return reported(context);
    // A refused close is reported, but the drive may have closed the track all the same: the
    // waits decide.
    if (!(immediate ? MMCCloseTrackImmedOf(context, track) : MMCCloseTrackOf(context, track, 420)))
        PostScsiError(context);
    if (!WaitDriveBufferEmpty(context, 240'000, 200, nullptr, nullptr, nullptr))
        return reported(context);
    return MMCWaitDiscInformation(context, kDiscInformationWaitMs);
}

bool endTaoCloseSession(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument,
                        std::uint32_t waitMs, int polls, bool checked)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context)
        return false;
    // When unchecked, a refusal is neither posted nor returned, and the two waits alone give the
    // result. When checked, it is posted and ends the call before any wait.
    const bool closed = MMCCloseSessionImmedOf(context, static_cast<orbx::ISession*>(session));
    if (checked && !closed)
        return reported(context);
    if (!WaitDriveBufferEmpty(context, waitMs, polls, progress, argument, nullptr))
        return reported(context);
    return MMCWaitDiscInformation(context, kDiscInformationWaitMs);
}

} // namespace

// A driver without the waitForCompletion slot counts as not ready, so the starts fail before they
// reserve anything.
bool TestDriveReady(DriverContext* context)
{
    const MediaDriver* driver = context ? context->driver : nullptr;
    return driver && driver->waitForCompletion &&
           driver->waitForCompletion(context, 0, 4, nullptr, nullptr, nullptr, nullptr, 0);
}

std::uint32_t LastSessionEnd(orbx::IInterface* disc)
{
    auto* cdr = static_cast<orbx::ICDR*>(disc);
    if (!cdr || cdr->GetSessionCount() <= 0)
        return 0;
    orbx::ISession* last = cdr->GetSession(cdr->GetSessionCount() - 1);
    if (!last)
        return 0;
    // Both values are read before Release, as the session may not outlive it. The sum is taken in
    // 64 bits and cut to 32 only on return.
    const std::int64_t end = last->GetStart() + last->GetLength();
    last->Release();
    return static_cast<std::uint32_t>(end);
}

namespace {

// A refused reservation skips the wait. Nothing is posted here, and the length goes to the drive
// as its low 32 bits.
bool reserveAndWait(DriverContext* context, orbx::ITrack* track)
{
    return MMCReserveTrack(context, static_cast<std::uint32_t>(track->GetLength())) &&
           WaitDriveBufferEmpty(context, kReserveWaitMs, kReserveWaitPolls, nullptr, nullptr, nullptr);
}

// A null address still sends the query and drops the answer, for callers that only need to know it
// succeeds. A table without the slot gives false.
bool firstWriteAddress(MediaObject* object, std::int32_t trackNumber, std::uint32_t* address)
{
    std::uint32_t ignored = 0;
    return object->table && object->table->getFirstWriteAddress &&
           object->table->getFirstWriteAddress(object, 0, 0, trackNumber, address ? address : &ignored);
}

} // namespace

bool ReserveTrackForWriting(MediaObject* object, orbx::ITrack* track, std::uint32_t* nextWritable)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context || !track || !reserveAndWait(context, track) ||
        !firstWriteAddress(object, track->GetTrackNumber(), nextWritable))
        return false;
    // Set only after the reservation, the wait and the address query all succeeded, so a failure
    // leaves both fields as they were.
    context->firstWritePending = 1;
    context->writeDataMode = 4;
    return true;
}

std::int32_t BlocksBeforeFirstTrack(orbx::ISession* session, orbx::ITrack* first)
{
    if (!first)
        return 0;
    // With the session at 1000 and the track at 1150 this gives 150; with the track at 900 it
    // gives 0. A null session counts as starting at 0.
    const std::int64_t before = first->GetStart() - (session ? session->GetStart() : 0);
    return before > 0 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(before)) : 0;
}

bool ReserveSessionForWriting(MediaObject* object, orbx::ISession* session)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context || !session)
        return false;
    // Reset first, so that a session without tracks does not keep the count of an earlier
    // recording.
    context->skipBlocks = 0;
    context->writeDataMode = 4;
    std::int32_t firstNumber = 0;
    const std::int32_t count = session->GetTrackCount();
    for (std::int32_t i = 0; i < count; ++i) {
        orbx::ITrack* track = session->GetTrack(i);
        if (!track)
            return false;
        // Taken while the first track is still held, since its number is needed after the loop,
        // when the track has been released.
        if (i == 0) {
            context->skipBlocks = BlocksBeforeFirstTrack(session, track);
            firstNumber = track->GetTrackNumber();
        }
        const bool reserved = reserveAndWait(context, track);
        // Released before the result is looked at, so a refused reservation does not leak the
        // track.
        track->Release();
        if (!reserved)
            return false;
    }
    // The address itself is dropped, but a failed query still fails the start, even though all
    // tracks are reserved by then.
    if (!firstWriteAddress(object, firstNumber, nullptr))
        return false;
    context->firstWritePending = 1;
    context->writeDataMode = 5;
    return true;
}

bool SetWriteOptionsDvdMinusR(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options)
{
    return setWriteOptions(object, disc, options, kSpeedModePerformance);
}

bool SetWriteOptionsDvdMinusRCdSpeed(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options)
{
    return setWriteOptions(object, disc, options, kSpeedModeCdSpeed);
}

bool BeginTaoDvdOpc(MediaObject* object, orbx::IInterface*, const WriteOptions*)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context)
        return false;
    // An earlier session-at-once start may have left a count here, which must not apply to
    // incremental tracks.
    context->skipBlocks = 0;
    performOpc(context, false);
    return true;
}

// The unnamed flag is ignored: whether the session is the last comes from the track itself,
// through IsLastSessionToFinalizeOf.
bool OpenTrackDvdMinusR(MediaObject* object, orbx::IInterface* trackObject, const WriteOptions* options, bool,
                        std::uint32_t* status, std::uint32_t* nextWritable)
{
    DriverContext* context = object ? object->context : nullptr;
    auto* track = static_cast<orbx::ITrack*>(trackObject);
    if (!options || !context || !track)
        return false;
    Page page;
    if (!GetWriteParametersPage(context, &page.bytes))
        return false;
    if (status)
        *status = 0;
    // Keeps the underrun and test bits set with the write options: 0x50 becomes 0x70.
    page[2] = static_cast<std::uint8_t>((page[2] & ~0x0F) | kLsV | kIncremental);
    // Keeps only bit 0x10, which wipes the Multi-session bits, so setMultiSession has to come
    // after this line: 0xC5 becomes 0x25, then 0xE5 if more sessions may follow.
    page[3] = static_cast<std::uint8_t>((page[3] & 0x10) | kFixedPackets | kDvdTrackMode);
    setMultiSession(page, IsLastSessionToFinalizeOf(track));
    page[4] = static_cast<std::uint8_t>((page[4] & 0xF0) | kMode1Blocks);
    page[5] = kPacketBlocks;
    setPacketSize(page, kPacketBlocks);
    setPauseLength(page, kPauseLength);
    // The chain stops at the first failure, so no track is reserved under a page the drive refused
    // in all its forms.
    return writePageWithFallBacks(context, page) && TestDriveReady(context) &&
           ReserveTrackForWriting(object, track, nextWritable);
}

bool BeginSaoDvdMinusR(MediaObject* object, orbx::IInterface* session, const WriteOptions* options)
{
    return beginSao(object, session, options, false);
}

bool BeginSaoDvdMinusROpcForced(MediaObject* object, orbx::IInterface* session, const WriteOptions* options)
{
    return beginSao(object, session, options, true);
}

namespace {

// Layer 0 of a dual-layer disc is set once and for good: only for a disc written in one
// session that the drive closes.
bool beginSaoDualLayer(MediaObject* object, orbx::IInterface* sessionObject, const WriteOptions* options,
                       bool minimum, bool forceOpc)
{
    auto* session = static_cast<orbx::ISession*>(sessionObject);
    // The result is not used: if the break cannot be set, for instance because it is already
    // fixed, recording goes on with the one on the disc. With layerBreak 0, a session of 3,000,000
    // blocks asks for 1,500,000, provided the current start is at most half the free blocks.
    if (options && session && session->GetNumber() == 1 && IsLastSessionToFinalize(session))
        SetDvdMinusRDlLayerBreak(object, static_cast<std::uint64_t>(session->GetLength()), options->layerBreak,
                                 minimum);
    return beginSao(object, sessionObject, options, forceOpc);
}

} // namespace

bool BeginSaoDvdMinusRDl(MediaObject* object, orbx::IInterface* session, const WriteOptions* options)
{
    return beginSaoDualLayer(object, session, options, false, false);
}

// A session of 800,000 blocks would split at 400,000; the minimum raises that to 524,288.
bool BeginSaoDvdMinusRDlMinimum(MediaObject* object, orbx::IInterface* session, const WriteOptions* options)
{
    return beginSaoDualLayer(object, session, options, true, false);
}

bool BeginSaoDvdMinusRDlOpcForced(MediaObject* object, orbx::IInterface* session, const WriteOptions* options)
{
    return beginSaoDualLayer(object, session, options, false, true);
}

bool CloseTrackDvdMinusR(MediaObject* object, orbx::IInterface* track, const WriteOptions*, bool, std::uint32_t,
                         std::uint32_t endAddress)
{
    return closeTrack(object, track, endAddress, true);
}

bool CloseTrackDvdMinusRTimed(MediaObject* object, orbx::IInterface* track, const WriteOptions*, bool,
                              std::uint32_t, std::uint32_t endAddress)
{
    return closeTrack(object, track, endAddress, false);
}

bool CloseTrackImmedWait(MediaObject* object, orbx::IInterface* trackObject, const WriteOptions*, bool, std::uint32_t,
                         std::uint32_t endAddress)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context)
        return false;
    auto* track = static_cast<orbx::ITrack*>(trackObject);
    if (!FlushRecorder(context, track, endAddress != 0))
        return reported(context);
    // A null track is closed under number 0. Unlike closeTrack, nothing is posted here on failure
    // and no disc information wait follows.
    return MMCCloseTrackSessionImmedWait(context, kCloseTrack, track ? track->GetTrackNumber() : 0, 4, nullptr,
                                         nullptr);
}

bool EndTaoCloseSessionWait(MediaObject* object, orbx::IInterface*, MediaProgress progress, void* argument)
{
    DriverContext* context = object ? object->context : nullptr;
    // The session argument is ignored and 0 is passed for its number.
    return context && MMCCloseTrackSessionImmedWait(context, kCloseSession, 0, 20, progress, argument);
}

bool EndTaoCloseSession420(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument)
{
    return endTaoCloseSession(object, session, progress, argument, 420'000, 400, false);
}

bool EndTaoCloseSession1200(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument)
{
    return endTaoCloseSession(object, session, progress, argument, 1'200'000, 1000, false);
}

bool EndTaoCloseSessionChecked(MediaObject* object, orbx::IInterface* session, MediaProgress progress,
                               void* argument)
{
    return endTaoCloseSession(object, session, progress, argument, 1'200'000, 1000, true);
}

bool EndSaoSynchronizeWait(MediaObject* object, orbx::IInterface*, MediaProgress progress, void* argument)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context)
        return false;
    // Cleared before the flush, so the flag is down even when the flush fails.
    context->cueSheetSent = 0;
    return MMCSynchronizeCacheImmedWait(context, 30, progress, argument);
}

bool EndSaoSynchronizeImmed180(MediaObject* object, orbx::IInterface*, MediaProgress progress, void* argument)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context)
        return false;
    context->cueSheetSent = 0;
    // The disc information is asked for only after the flush and its wait succeeded.
    return MMCSynchronizeCacheImmed(object, 180, progress, argument) &&
           MMCWaitDiscInformation(context, kDiscInformationWaitMs);
}

bool EndSaoSynchronizeImmed1800(MediaObject* object, orbx::IInterface*, MediaProgress progress, void* argument)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context)
        return false;
    context->cueSheetSent = 0;
    return MMCSynchronizeCacheImmed(object, 1800, progress, argument) &&
           MMCWaitDiscInformation(context, kDiscInformationWaitMs);
}

// Progress is not passed on: without Immed the drive answers only when the flush is done.
bool EndSaoSynchronize1800(MediaObject* object, orbx::IInterface*, MediaProgress, void*)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context)
        return false;
    context->cueSheetSent = 0;
    return MMCSynchronizeCache(object, 1800) && MMCWaitDiscInformation(context, kDiscInformationWaitMs);
}

namespace {

// SYNCHRONIZE CACHE under the opcode's own time-out, its failure reported.
bool synchronizeCache(DriverContext* context)
{
    // The other nine bytes are zero: Immed is off, and a zero address and block count cover the
    // whole cache.
    const std::uint8_t cdb[10] = {0x35};
    return ExecuteDriverCommand(context, 10, cdb, 0, 2, 0, true);
}

// The context must not be null, as both callers make sure. Unlike TestDriveReady, a failure is
// posted.
bool readyAfterFlush(DriverContext* context)
{
    const MediaDriver* driver = context->driver;
    if (driver && driver->waitForCompletion &&
        driver->waitForCompletion(context, 4, 4, nullptr, nullptr, nullptr, nullptr, 0))
        return true;
    return reported(context);
}

} // namespace

bool EndSaoSynchronizeReady(MediaObject* object, orbx::IInterface*, MediaProgress, void*)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context)
        return false;
    context->cueSheetSent = 0;
    // A failed flush skips both the readiness test and the disc information wait.
    return synchronizeCache(context) && readyAfterFlush(context) &&
           MMCWaitDiscInformation(context, kDiscInformationWaitMs);
}

bool EndSaoSynchronizeDiscInformation(MediaObject* object, orbx::IInterface*, MediaProgress, void*)
{
    DriverContext* context = object ? object->context : nullptr;
    return context && synchronizeCache(context) && MMCWaitDiscInformation(context, kDiscInformationWaitMs) &&
           readyAfterFlush(context);
}

bool EraseDiscDvdBlank(MediaObject* object, bool quick, MediaProgress progress, void* argument)
{
    // The state of the disc is not looked at here: given a context, the erase is requested at
    // once.
    DriverContext* context = object ? object->context : nullptr;
    // BLANK type 1 blanks the minimal area a recorder needs, type 0 the whole disc.
    return context && MMCBlank(context, quick ? 1 : 0, 50, progress, argument);
}
