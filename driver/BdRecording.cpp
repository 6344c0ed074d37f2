#include "driver/BdRecording.h"

#include "device/DriverCommand.h"
#include "device/MmcSpeeds.h"
#include "device/SpeedFactor.h"
#include "orbx/ISession.h"
#include "orbx/ITrack.h"
#include "driver/DvdMinusRecording.h"
#include "driver/RecordingCommands.h"
#include "orbx/WriteOptions.h"

namespace {

constexpr int kFinalizeDisc = 6;

bool beginTao(MediaObject* object, const WriteOptions* options, bool forceOpc)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!options || !context || !TestDriveReady(context))
        return false;
    // A refused calibration leaves the drive at its own write power.
    MMCPerformOPC(context, forceOpc);
    context->skipBlocks = 0;
    context->firstWritePending = 1;
    context->writeDataMode = 5;
    return true;
}

} // namespace

bool SetWriteOptionsBd(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options)
{
    if (!options || !object)
        return false;
    return MMCSetSpeed(object, options, LastSessionEnd(disc), kSpeedModePerformance);
}

bool BeginTaoBd(MediaObject* object, orbx::IInterface*, const WriteOptions* options)
{
    return beginTao(object, options, false);
}

bool BeginTaoBdOpcForced(MediaObject* object, orbx::IInterface*, const WriteOptions* options)
{
    return beginTao(object, options, true);
}

bool BeginSaoBd(MediaObject* object, orbx::IInterface* sessionObject, const WriteOptions* options)
{
    DriverContext* context = object ? object->context : nullptr;
    auto* session = static_cast<orbx::ISession*>(sessionObject);
    if (!options || !context || !session || !TestDriveReady(context))
        return false;
    MMCPerformOPC(context, false);
    return ReserveSessionForWriting(object, session);
}

bool OpenTrackBd(MediaObject* object, orbx::IInterface* trackObject, const WriteOptions* options, bool,
                 std::uint32_t*, std::uint32_t* nextWritable)
{
    DriverContext* context = object ? object->context : nullptr;
    auto* track = static_cast<orbx::ITrack*>(trackObject);
    return options && context && track && TestDriveReady(context) &&
           ReserveTrackForWriting(object, track, nextWritable);
}

bool EndSessionBd(MediaObject* object, orbx::IInterface* sessionObject, MediaProgress progress, void* argument)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context || !MMCSynchronizeCache(object, 1800))
        return false;
    auto* session = static_cast<orbx::ISession*>(sessionObject);
    const int function = IsLastSessionToFinalize(session) ? kFinalizeDisc : kCloseSession;
    return MMCCloseTrackSessionImmedWait(context, function, 0, 30, progress, argument);
}
