#include "driver/CdErase.h"

#include "device/DriverCommand.h"
#include "device/SenseInfo.h"
#include "driver/RecordingCommands.h"

namespace {

constexpr std::uint32_t kEraseWaitMs = 6000000;  // 100 minutes
constexpr int kEraseWaitPolls = 6000;            // once a second

void setExclusive(DriverContext* context, bool exclusive)
{
    if (context->driver && context->driver->setExclusiveAccess)
        context->driver->setExclusiveAccess(context, exclusive);
}

bool blank(DriverContext* context, bool quick, MediaProgress progress, void* argument)
{
    const std::uint8_t cdb[12] = {0xA1, static_cast<std::uint8_t>(0x10 | (quick ? 1 : 0))};
    if (ExecuteDriverCommand(context, 12, cdb, 0, 2, 0, true))
        return WaitDriveBufferEmpty(context, kEraseWaitMs, kEraseWaitPolls, progress, argument, nullptr);
    SenseInfo sense;
    GetSenseInfo(context, &sense);
    if (sense.key != 0)
        return false;
    // Refused without a cause: the drive may have started, or may never have. Wait, and let
    // only an empty disc say that it blanked.
    return WaitDriveBufferEmpty(context, kEraseWaitMs, kEraseWaitPolls, progress, argument, nullptr) &&
           DiscReadsEmpty(context);
}

} // namespace

bool EraseDiscCD(MediaObject* object, bool quick, MediaProgress progress, void* argument, bool useDriveClass)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context || !context->recorder)
        return false;
    setExclusive(context, true);
    bool done = false;
    try {
        done = !quick && useDriveClass ? context->recorder->eraseDisc() : blank(context, quick, progress, argument);
        if (!done)
            PostPlainMessage(context, FormatScsiError(context));
    } catch (...) {
        setExclusive(context, false);
        throw;
    }
    setExclusive(context, false);
    return done;
}

bool EraseDiscBlank(MediaObject* object, bool quick, MediaProgress progress, void* argument)
{
    return EraseDiscCD(object, quick, progress, argument, false);
}

bool EraseDiscDriveClass(MediaObject* object, bool quick, MediaProgress progress, void* argument)
{
    return EraseDiscCD(object, quick, progress, argument, true);
}
