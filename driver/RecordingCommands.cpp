#include "driver/RecordingCommands.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "orbx/IStatusDevice.h"
#include "device/AspiRequestBlocks.h"
#include "device/DriverCommand.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcFormat.h"
#include "device/SenseInfo.h"
#include "orbx/ICDR.h"
#include "orbx/ISession.h"
#include "orbx/ITrack.h"
#include "driver/RecordingWaits.h"
#include "driver/TrackWriteCodes.h"
#include "tavu/ByteReader.h"

namespace {

constexpr std::uint8_t kCloseTrackSessionOpcode = 0x5B;
constexpr std::uint8_t kSynchronizeCacheOpcode = 0x35;
constexpr std::uint8_t kReadDiscInformationOpcode = 0x51;
constexpr int kNoData = 2;
constexpr int kDataIn = 0;
constexpr std::uint32_t kDiscInformationBytes = 34;
constexpr std::uint32_t kDiscInformationWaitMs = 4;
constexpr int kBufferWaitPolls = 50;
constexpr std::int32_t kFlushCacheMessage = 57;
constexpr std::int32_t kFlushCacheDoneMessage = 58;
constexpr std::int32_t kNotReady = 2;
constexpr std::int32_t kFlushNotSupported = -1;  // the drive classes' answer without a flush

void report(DriverContext* context) { PostPlainMessage(context, FormatScsiError(context)); }

bool reported(DriverContext* context)
{
    report(context);
    return false;
}

std::int32_t senseKey(DriverContext* context)
{
    SenseInfo info;
    GetSenseInfo(context, &info);
    return info.key;
}

bool sendCloseTrackSession(DriverContext* context, bool immediate, int function, int track, int timeoutSeconds)
{
    const std::uint8_t cdb[10] = {kCloseTrackSessionOpcode,
                                  static_cast<std::uint8_t>(immediate ? 0x01 : 0x00),
                                  static_cast<std::uint8_t>(function & 7),
                                  0,
                                  static_cast<std::uint8_t>((track >> 8) & 0xFF),
                                  static_cast<std::uint8_t>(track & 0xFF)};
    return ExecuteDriverCommand(context, 10, cdb, 0, kNoData, timeoutSeconds, true);
}

bool sendSynchronizeCache(DriverContext* context, bool immediate)
{
    const std::uint8_t cdb[10] = {kSynchronizeCacheOpcode, static_cast<std::uint8_t>(immediate ? 0x02 : 0x00)};
    return ExecuteDriverCommand(context, 10, cdb, 0, kNoData, 0, false);
}

int minutesToMs(int minutes) { return std::max(minutes, 0) * 60000; }

// The wait after an immediate command: WaitForUnitReady must give ready.
bool waitUnitReady(DriverContext* context, int minutes, WaitProgress progress, void* argument)
{
    if (WaitForUnitReady(context, static_cast<std::uint32_t>(minutesToMs(minutes)), progress, argument, nullptr) !=
        kUnitReady)
        return reported(context);
    return true;
}

// The buffer wait and the disc information read that end a cache flush.
bool afterSynchronizeCache(DriverContext* context, int seconds, WaitProgress progress, void* argument)
{
    const auto ms = static_cast<std::uint32_t>(std::max(seconds, 0)) * 1000u;
    if (!WaitDriveBufferEmpty(context, ms, kBufferWaitPolls, progress, argument, nullptr))
        return reported(context);
    return MMCWaitDiscInformation(context, kDiscInformationWaitMs);
}

void postFlushMessage(DriverContext* context, std::int32_t id)
{
    orbx::IStatusDevice* device = context->statusDevice;
    if (device && !device->IsFiltered(id))
        device->Message(1, 2, id, nullptr);
}

} // namespace

bool DiscReadsEmpty(DriverContext* context)
{
    std::uint8_t* data = nullptr;
    if (!MMCReadDiscInformation(context, &data, false, true))
        return false;
    const bool empty = (data[2] & 0x03) == 0;
    FreeReply(data);
    return empty;
}

bool MMCCloseTrackSession(DriverContext* context, int function, int track, int timeoutSeconds)
{
    return sendCloseTrackSession(context, false, function, track, timeoutSeconds) || reported(context);
}

bool MMCCloseTrackSessionImmed(DriverContext* context, int function, int track)
{
    return sendCloseTrackSession(context, true, function, track, 0) || reported(context);
}

bool MMCCloseTrackOf(DriverContext* context, orbx::ITrack* track, int timeoutSeconds)
{
    return MMCCloseTrackSession(context, kCloseTrack, track ? track->GetTrackNumber() : 0, timeoutSeconds);
}

bool MMCCloseTrackImmedOf(DriverContext* context, orbx::ITrack* track)
{
    return MMCCloseTrackSessionImmed(context, kCloseTrack, track ? track->GetTrackNumber() : 0);
}

bool MMCCloseSessionOf(DriverContext* context, orbx::ISession* session, int timeoutSeconds)
{
    return MMCCloseTrackSession(context, kCloseSession, session ? session->GetNumber() : 0, timeoutSeconds);
}

bool MMCCloseSessionImmedOf(DriverContext* context, orbx::ISession* session)
{
    return MMCCloseTrackSessionImmed(context, kCloseSession, session ? session->GetNumber() : 0);
}

bool MMCCloseTrackSessionImmedWait(DriverContext* context, int function, int track, int minutes,
                                   WaitProgress progress, void* argument)
{
    if (!sendCloseTrackSession(context, true, function, track, 0) && senseKey(context) != kNotReady)
        return reported(context);
    return waitUnitReady(context, minutes, progress, argument);
}

bool MMCCloseSession(DriverContext* context)
{
    if (!sendCloseTrackSession(context, false, kCloseSession, 0, 0))
        return reported(context);
    const MediaDriver* driver = context->driver;
    if (!driver || !driver->waitForCompletion ||
        !driver->waitForCompletion(context, kDiscInformationWaitMs, 4, nullptr, nullptr, nullptr, nullptr, 0))
        return reported(context);
    return MMCWaitDiscInformation(context, kDiscInformationWaitMs);
}

bool IsLastSessionToFinalize(orbx::ISession* session)
{
    if (!session)
        return false;
    orbx::ICDR* disc = session->GetDisc();
    if (!disc)
        return false;
    const bool last = session->GetNumber() == disc->GetSessionCount() && disc->IsFinalized();
    disc->Release();
    return last;
}

bool IsLastSessionToFinalizeOf(orbx::ITrack* track)
{
    orbx::ISession* session = track ? track->GetSession() : nullptr;
    if (!session)
        return false;
    const bool last = IsLastSessionToFinalize(session);
    session->Release();
    return last;
}

bool MMCReserveTrack(DriverContext* context, std::uint32_t blocks)
{
    const std::uint8_t cdb[10] = {0x53,
                                  0,
                                  0,
                                  0,
                                  0,
                                  static_cast<std::uint8_t>(blocks >> 24),
                                  static_cast<std::uint8_t>(blocks >> 16),
                                  static_cast<std::uint8_t>(blocks >> 8),
                                  static_cast<std::uint8_t>(blocks)};
    return ExecuteDriverCommand(context, 10, cdb, 0, kNoData, 0, true) || reported(context);
}

bool MMCSynchronizeCache(MediaObject* object, int seconds)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context || !context->recorder)
        return false;
    const std::int32_t kept = SetDriverCommandTimeout(context, kSynchronizeCacheOpcode, seconds);
    const bool sent = sendSynchronizeCache(context, false);
    if (kept >= 0)
        SetDriverCommandTimeout(context, kSynchronizeCacheOpcode, kept);
    return sent && afterSynchronizeCache(context, seconds, nullptr, nullptr);
}

void EndFailedWrite(DriverContext* context)
{
    if (!context || !context->recorder)
        return;
    context->cueSheetSent = 0;
    context->skipBlocks = 0;
    sendSynchronizeCache(context, false);
}

bool MMCSynchronizeCacheImmed(MediaObject* object, int seconds, WaitProgress progress, void* argument)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context || !context->recorder)
        return false;
    return sendSynchronizeCache(context, true) && afterSynchronizeCache(context, seconds, progress, argument);
}

bool MMCSynchronizeCacheImmedWait(DriverContext* context, int minutes, WaitProgress progress, void* argument)
{
    // The drive object sent the flush again while the drive said it was busy: one still busy
    // past the flush's time-out never took it.
    if (!sendSynchronizeCache(context, true)) {
        SenseInfo sense;
        GetSenseInfo(context, &sense);
        if (sense.key != kNotReady || IsBusyNotReady(sense))
            return reported(context);
    }
    return waitUnitReady(context, minutes, progress, argument);
}

bool FlushRecorder(DriverContext* context, orbx::ITrack* track, bool lastTrack)
{
    if (!context || !context->recorder)
        return true;
    postFlushMessage(context, kFlushCacheMessage);
    const std::uint8_t last = lastTrack ? 1 : 0;
    std::int32_t status = 0;
    if (track) {
        const std::int32_t writeMode = TrackTypeToDevWriteMode(nullptr, track->GetTrackType());
        status = context->recorder->closeTrack(1, 1, static_cast<std::uint8_t>(track->GetTrackNumber()), last,
                                               static_cast<std::uint8_t>(writeMode), 1);
    } else {
        status = context->recorder->closeTrack(1, 1, 0, last, 0, 1);
    }
    // A class without a flush of its own sends nothing and answers "not supported": no drive
    // failed then, and the command that follows the flush (if any) closes for it.
    if (status != 0 && status != kFlushNotSupported)
        return false;
    postFlushMessage(context, kFlushCacheDoneMessage);
    return true;
}

bool MMCBlank(DriverContext* context, int blankType, int minutes, WaitProgress progress, void* argument)
{
    const std::uint8_t cdb[12] = {0xA1, static_cast<std::uint8_t>(blankType | 0x10)};
    bool refused = false;
    std::array<std::uint8_t, aspi::kSenseBytes> refusal{};
    if (!ExecuteDriverCommand(context, 12, cdb, 0, kNoData, 0, true)) {
        const std::int32_t key = senseKey(context);
        if (key != 0 && key != kNotReady)
            return reported(context);
        refused = true;
        std::memcpy(refusal.data(), context->recorder->getSenseBuffer(), refusal.size());
    }
    if (!waitUnitReady(context, minutes, progress, argument))
        return false;
    // A drive that refused without saying why, or as not ready, may never have started: a
    // unit that is ready again says nothing about the disc, only an empty disc shows that it
    // blanked. The report names the refusal, not the read that found the disc unchanged.
    if (refused && !DiscReadsEmpty(context)) {
        std::memcpy(context->recorder->getSenseBuffer(), refusal.data(), refusal.size());
        return reported(context);
    }
    return true;
}

bool MMCFormatUnitWait(DriverContext* context, const std::uint8_t descriptor[8], int minutes, WaitProgress progress,
                       void* argument)
{
    // The format reports its own failure; a NOT READY one is the start of the format.
    if (!MMCFormatUnitCode1(context, descriptor, true) && senseKey(context) != kNotReady)
        return false;
    return waitUnitReady(context, minutes, progress, argument);
}

bool MMCPerformOPC(DriverContext* context, bool force)
{
    if (!context || !context->recorder)
        return false;
    std::uint8_t cdb[10] = {kReadDiscInformationOpcode, 0, 0, 0, 0, 0, 0, 0, kDiscInformationBytes, 0};
    if (!ExecuteDriverCommand(context, 10, cdb, kDiscInformationBytes, kDataIn, 0, true))
        return reported(context);
    tavu::ByteReader first(context->recorder->getTransferBuffer(), kDiscInformationBytes);
    const std::uint16_t length = first.u16BEAt(0);
    const std::uint8_t opcTables = first.u8At(33);
    cdb[7] = static_cast<std::uint8_t>(length >> 8);
    cdb[8] = static_cast<std::uint8_t>(length);
    if (!ExecuteDriverCommand(context, 10, cdb, length, kDataIn, 0, true))
        return reported(context);
    if (opcTables == 0 && !force)
        return true;
    const std::uint8_t opc[10] = {0x54, 0x01};
    return ExecuteDriverCommand(context, 10, opc, 0, kNoData, 0, true) || reported(context);
}

bool MMCPerformOPCForced(DriverContext* context) { return MMCPerformOPC(context, true); }

bool MMCPerformOPCIfNeeded(DriverContext* context) { return MMCPerformOPC(context, false); }
