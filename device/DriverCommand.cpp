#include "device/DriverCommand.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "orbx/DriveExports.h"
#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "core/Library.h"
#include "orbx/OrbxExports.h"
#include "device/MmcConfiguration.h"
#include "device/ScsiBaseDevice.h"
#include "device/SenseInfo.h"
#include "driver/DriveWait.h"
#include "driver/TrayCaps.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"

namespace {

constexpr std::uint32_t kSenseBytes = 32;
constexpr std::uint32_t kSenseDumpPerLine = 8;
constexpr std::uint32_t kPollSleepMs = 2;
constexpr std::uint8_t kTestUnitReady = 0x00;
constexpr std::uint32_t kReadyPollMs = 1000;

orbx::IString* makeString(DriverContext* context, const std::string& text)
{
    return context && context->owner ? context->owner->CreateString(text.c_str(), -1) : nullptr;
}

void postText(DriverContext* context, const std::string& text)
{
    if (context && context->statusDevice && !context->statusDevice->IsFiltered(driver_command::kPlainMessage))
        PostPlainMessage(context, makeString(context, text));
}

// UNIT ATTENTION "not ready to ready change, medium may have changed": what the context knows
// of the old disc's features no longer holds.
bool mediumMayHaveChanged(DriverContext* context)
{
    SenseInfo info;
    GetSenseInfo(context, &info);
    return info.key == 6 && info.asc == 0x28 && info.ascq == 0;
}

void postOsError(DriverContext* context)
{
    if (const std::uint32_t os = context->recorder->getOsError())
        postText(context, "OSError:" + std::to_string(static_cast<int>(os)) + ".\n");
}

} // namespace

void PostDriverMessage(DriverContext* context, std::int32_t id, orbx::IString* text)
{
    using namespace driver_command;
    orbx::IStatusDevice* device = context ? context->statusDevice : nullptr;
    if (text && device && !device->IsFiltered(id)) {
        if (orbx::IProperties* properties = device->CreateProperties()) {
            properties->SetProperty("MESSAGE", static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(text)),
                                    static_cast<std::int32_t>(orbx::PropertyType::Interface));
            device->Message(kMessageClass, kMessageLevel, id, properties);
            properties->Release();
        }
    }
    if (text)
        text->Release();
}

void ForgetDriveRefusal(DriverContext* context)
{
    if (context && context->recorder)
        context->recorder->forgetRefusal();
}

bool PostDriveRefusal(DriverContext* context, orbx::IStatusDevice* device, std::int32_t context1,
                      std::int32_t context2, SenseInfo* sense)
{
    constexpr std::int32_t kDriveCommandFailed = -125;
    if (sense)
        *sense = SenseInfo{};
    const ScsiBaseDevice::Refusal* refusal =
        context && context->recorder ? context->recorder->lastRefusal() : nullptr;
    if (!refusal)
        return false;
    const SenseInfo info = DecodeSense(refusal->sense, sizeof refusal->sense);
    if (sense)
        *sense = info;
    if (!device || device->IsFiltered(kDriveCommandFailed))
        return true;
    orbx::IProperties* parameters = device->CreateProperties();
    if (!parameters)
        return true;
    auto put = [&](const char* name, std::uint32_t value) {
        parameters->SetProperty((std::string("%_") + name + "%").c_str(), value,
                                static_cast<std::int32_t>(orbx::PropertyType::Int));
        parameters->SetProperty(name, value, static_cast<std::int32_t>(orbx::PropertyType::Int));
    };
    put("OPCODE", refusal->opcode);
    put("SENSEKEY", static_cast<std::uint32_t>(info.key));
    put("ASC", static_cast<std::uint32_t>(info.asc));
    put("ASCQ", static_cast<std::uint32_t>(info.ascq));
    device->Message(context1, context2, kDriveCommandFailed, parameters);
    parameters->Release();
    return true;
}

bool ExecuteDriverCommand(DriverContext* context, int cdbLength, const std::uint8_t* cdb,
                          std::uint32_t transferLength, int direction, int timeoutSeconds, bool report)
{
    if (!context || !context->recorder || !cdb)
        return false;
    ScsiBaseDevice& recorder = *context->recorder;
    const std::uint8_t opcode = cdb[0];
    const bool ownTimeout = timeoutSeconds > 0;
    std::uint32_t previous = 0;
    if (ownTimeout)
        previous = recorder.setCommandTimeout(opcode, static_cast<std::uint32_t>(timeoutSeconds));
    const std::uint16_t status = recorder.executeCdb(cdbLength, cdb, transferLength, direction);
    if (ownTimeout)
        recorder.setCommandTimeout(opcode, previous);
    // A command sent again after the medium's unit attention passed, but the disc may be
    // another one.
    if (recorder.takeMediumChangeNotice() || (status != 0 && mediumMayHaveChanged(context)))
        DropCachedFeatures(context);
    if (status == 0)
        return true;
    if (report) {
        postText(context, FormatHexDumpText(cdb, static_cast<std::uint32_t>(cdbLength), static_cast<std::uint32_t>(cdbLength)));
        postOsError(context);
    }
    return false;
}

orbx::IString* FormatScsiError(DriverContext* context)
{
    const std::uint8_t* sense = GetSenseData(context);
    if (!sense)
        return nullptr;
    const SenseLayout layout = SenseLayoutOf(sense);
    // The sense says how much of it there is; never more than the buffer holds.
    std::uint32_t dumpBytes = 8;
    if (layout != SenseLayout::Unknown)
        dumpBytes = std::min<std::uint32_t>(sense[7] + 8u, kSenseBytes);
    const std::string dump = FormatHexDumpText(sense, dumpBytes, kSenseDumpPerLine);
    char source[32];
    std::snprintf(source, sizeof source, "[%d:%d]", context->recorder->getHostAdapter(),
                  context->recorder->getTargetId());
    std::string text = std::string("SCSI_ERROR from ") + source + ": ";
    if (layout == SenseLayout::Unknown) {
        text += "UNKNOWN RESPONSE\nDump:\n" + dump;
    } else {
        const SenseInfo info = DecodeSense(sense, kSenseBytes);
        char codes[32];
        std::snprintf(codes, sizeof codes, "(%1X:%02X/%02X)\nDump:\n", info.key, info.asc, info.ascq);
        text += std::string(SenseKeyName(info.key)) + " - " + AscAscqText(info.asc, info.ascq) + codes + dump;
    }
    return makeString(context, text);
}

std::int32_t GetDriverCommandTimeout(DriverContext* context, int opcode)
{
    return static_cast<std::int32_t>(context->recorder->getCommandTimeout(static_cast<std::uint8_t>(opcode)));
}

std::int32_t SetDriverCommandTimeout(DriverContext* context, int opcode, int seconds)
{
    const auto code = static_cast<std::uint8_t>(opcode);
    const auto value = static_cast<std::uint32_t>(seconds);
    std::uint32_t previous = context->recorder->setCommandTimeout(code, value);
    if (context->reader)
        previous = context->reader->setCommandTimeout(code, value);
    return static_cast<std::int32_t>(previous);
}

std::int64_t DriverClockSeconds() { return tavu::win32::currentTimeMicros() / 1000000; }

int WaitAsyncCommand(DriverContext* context, std::int64_t startTimeSeconds, int limitSeconds,
                     const ExpectedSense* list, int count)
{
    for (;;) {
        switch (context->recorder->pollCommand()) {
        case 0: return 2;
        case -1: {
            SenseInfo info;
            GetSenseInfo(context, &info);
            for (int i = 0; i < count; ++i)
                if (list[i].key == info.key && list[i].asc == info.asc && list[i].ascq == info.ascq)
                    return 0;
            PostPlainMessage(context, FormatScsiError(context));
            postOsError(context);
            return 1;
        }
        case 1: break;
        default: return 1;
        }
        const std::int64_t elapsed =
            static_cast<std::int64_t>(static_cast<double>(tavu::win32::currentTimeMicros()) / 1e6 -
                                      static_cast<double>(startTimeSeconds) + 0.5);
        if (elapsed > limitSeconds) {
            // Left to run, the command would keep every later one of this drive queued
            // behind it in the module.
            context->recorder->abandonCommand(static_cast<std::uint32_t>(limitSeconds));
            postText(context, std::string(context->recorder->getErrorText()) + "\n");
            return 1;
        }
        context->recorder->awaitCommand(kPollSleepMs);
    }
}

namespace {

bool postTimeoutNotice(void* owner, const char* text)
{
    auto* context = static_cast<DriverContext*>(owner);
    if (!context->statusDevice || context->statusDevice->IsFiltered(driver_command::kPlainMessage))
        return false;
    postText(context, std::string(text) + "\n");
    return true;
}

} // namespace

void RouteTimeoutNotices(DriverContext* context)
{
    if (context->recorder)
        context->recorder->setTimeoutNotice(postTimeoutNotice, context);
    if (context->reader)
        context->reader->setTimeoutNotice(postTimeoutNotice, context);
}

bool IsDriveReady(DriverContext* context)
{
    // A drive that is becoming ready, or busy with a long operation, has a disc it will soon
    // answer for: asked again once a second, for as long as TEST UNIT READY may take.
    ScsiBaseDevice& recorder = *context->recorder;
    const std::int64_t start = tavu::win32::currentTimeMicros();
    const std::int64_t limit = std::int64_t(recorder.getCommandTimeout(kTestUnitReady)) * 1000000;
    for (;;) {
        if (recorder.testUnitReady() == 0)
            return true;
        SenseInfo sense;
        GetSenseInfo(context, &sense);
        if (!IsBusyNotReady(sense) || tavu::win32::currentTimeMicros() - start >= limit)
            break;
        tavu::win32::sleep(kReadyPollMs);
    }
    PostPlainMessage(context, FormatScsiError(context));
    return false;
}

namespace {

// The disc-in-drive message of the code with the sense's key, ASC, ASCQ and "%s: %s" of their
// names, which its text names.
void postDiscStateMessage(DriverContext* context, std::int32_t code, const SenseInfo& sense)
{
    orbx::IStatusDevice* device = context->statusDevice;
    orbx::IManager* manager = orbx::driveStackManager();
    // The caller that gets nothing from the drive learns why (no disc, becoming ready) from
    // the last error, also when no status device listens.
    if (!device || device->IsFiltered(code) || !manager) {
        ORBX_SetLastError(code, nullptr);
        return;
    }
    orbx::IProperties* parameters = device->CreateProperties();
    if (!parameters) {
        ORBX_SetLastError(code, nullptr);
        return;
    }
    char text[512];
    std::snprintf(text, sizeof text, "%s: %s", SenseKeyName(sense.key), AscAscqText(sense.asc, sense.ascq));
    orbx::IString* message = manager->CreateString(text, -1);
    // Each parameter under its placeholder name and its plain name, as the messages take them.
    auto put = [&](const char* name, std::uint32_t value, orbx::PropertyType type) {
        parameters->SetProperty((std::string("%_") + name + "%").c_str(), value, static_cast<std::int32_t>(type));
        parameters->SetProperty(name, value, static_cast<std::int32_t>(type));
    };
    put("SENSEKEY", static_cast<std::uint32_t>(sense.key), orbx::PropertyType::Int);
    put("ASC", static_cast<std::uint32_t>(sense.asc), orbx::PropertyType::Int);
    put("ASCQ", static_cast<std::uint32_t>(sense.ascq), orbx::PropertyType::Int);
    if (message)
        put("MESSAGE", static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(message)),
            orbx::PropertyType::Interface);
    device->Message(0, 1, code, parameters);
    ORBX_SetLastError(code, parameters);
    parameters->Release();
    if (message)
        message->Release();
}

bool lastSense(DriverContext* context, SenseInfo* sense)
{
    if (!context || !context->driver || !context->driver->getSenseInfo)
        return false;
    context->driver->getSenseInfo(context, sense);
    return true;
}

} // namespace

void BuildDriveErrorMessage(DriverContext* context)
{
    SenseInfo sense;
    if (lastSense(context, &sense))
        postDiscStateMessage(context, SenseToDiscState(&sense), sense);
}

void BuildDiscErrorMessage(DriverContext* context, const SenseInfo& sense)
{
    constexpr std::int32_t kDiscError = -91;
    if (context)
        postDiscStateMessage(context, kDiscError, sense);
}

bool WaitDriveBufferEmpty(DriverContext* context, std::uint32_t timeoutMs, int pollCount, WaitProgress progress,
                          void* argument, WaitStatus* status)
{
    if (!context || !context->driver || !context->driver->waitForCompletion)
        return false;
    WaitStopEntry noMedium{-1, 0x3A, -1, 0};
    return context->driver->waitForCompletion(context, timeoutMs, pollCount, progress, argument, status, &noMedium, 1);
}

bool CanCloseTray(MediaObject* object)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context || !context->driver || !context->driver->getTrayCaps)
        return false;
    TrayCaps caps{};
    return context->driver->getTrayCaps(context, &caps) && caps.canCloseTray != 0;
}

bool MMCInquiry(DriverContext* context, std::uint8_t out[44])
{
    const std::uint8_t cdb[6] = {0x12, 0, 0, 0, 44, 0};
    if (!ExecuteDriverCommand(context, 6, cdb, 44, 0, 0, true)) {
        PostPlainMessage(context, FormatScsiError(context));
        return false;
    }
    const std::uint8_t* reply = context->recorder->getTransferBuffer();
    std::copy(reply, reply + 44, out);
    return true;
}

extern "C" orbx::IString* __stdcall ORBX_SCSISenseToString(int senseKey, int asc, int ascq)
{
    orbx::IManager* manager = orbx::driveStackManager();
    if (!manager)
        return nullptr;
    char text[512];
    std::snprintf(text, sizeof text, "%s: %s", SenseKeyName(senseKey), AscAscqText(asc, ascq));
    return manager->CreateString(text, -1);
}
