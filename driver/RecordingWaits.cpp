#include "driver/RecordingWaits.h"

#include "device/DriverCommand.h"
#include "device/MmcDiscInfo.h"
#include "driver/DriveWait.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"

namespace {

constexpr int kTestUnitReady = 0x00;
constexpr int kUnitReadyTimeoutSeconds = 6;
constexpr std::int64_t kPollPeriodMs = 1000;
constexpr std::uint32_t kRequestSenseBytes = 18;

std::int64_t nowMs() { return tavu::win32::currentTimeMicros() / 1000; }

bool testUnitReady(DriverContext* context)
{
    const std::uint8_t cdb[6] = {kTestUnitReady};
    return ExecuteDriverCommand(context, 6, cdb, 0, 2, 0, false);
}

bool discInformationReadable(DriverContext* context)
{
    std::uint8_t* data = nullptr;
    if (!MMCReadDiscInformation(context, &data, false, false))
        return false;
    FreeReply(data);
    return true;
}

// The progress of the failed poll, or of REQUEST SENSE for drives that leave it out there.
double pollProgress(DriverContext* context, const SenseInfo& seen)
{
    if (seen.progress >= 0)
        return seen.progress;
    const std::uint8_t cdb[6] = {0x03, 0, 0, 0, kRequestSenseBytes, 0};
    if (!ExecuteDriverCommand(context, 6, cdb, kRequestSenseBytes, 0, 0, false))
        return -1;
    return GetSenseProgress(context->recorder->getTransferBuffer(), kRequestSenseBytes);
}

} // namespace

int WaitForUnitReady(DriverContext* context, std::uint32_t timeoutMs, WaitProgress progress, void* argument,
                     SenseInfo* record)
{
    if (record)
        *record = SenseInfo{0, 0, 0, 0};
    if (!context || !context->recorder)
        return kUnitDriveError;
    const std::int32_t kept = SetDriverCommandTimeout(context, kTestUnitReady, kUnitReadyTimeoutSeconds);
    const std::int64_t start = nowMs();
    SenseInfo seen;
    int result = kUnitReady;
    for (;;) {
        const std::int64_t pollStart = nowMs();
        if (testUnitReady(context) && discInformationReadable(context))
            break;
        GetSenseInfo(context, &seen);
        if ((seen.key != 0 && seen.key != 2 && seen.key != 6) || seen.asc == 0x3A) {
            result = kUnitDriveError;
            break;
        }
        if (progress)
            progress(argument, pollProgress(context, seen) / 65536.0 * 100.0);
        // Once a second at most: a drive busy for minutes is not flooded with commands.
        const std::int64_t sincePoll = nowMs() - pollStart;
        if (sincePoll < kPollPeriodMs)
            tavu::win32::sleep(static_cast<std::uint32_t>(kPollPeriodMs - sincePoll));
        if (nowMs() - start > static_cast<std::int64_t>(timeoutMs)) {
            result = kUnitTimeout;
            break;
        }
    }
    if (kept >= 0)
        SetDriverCommandTimeout(context, kTestUnitReady, kept);
    if (record && result == kUnitDriveError)
        *record = seen;
    return result;
}

bool MMCWaitSessionComplete(DriverContext* context, std::uint32_t timeoutMs)
{
    if (timeoutMs == 0)
        return false;
    const std::int64_t start = nowMs();
    while (nowMs() - start < static_cast<std::int64_t>(timeoutMs)) {
        std::uint8_t* data = nullptr;
        if (MMCReadDiscInformation(context, &data, false, true)) {
            const int lastSessionState = (data[2] >> 2) & 3;
            FreeReply(data);
            if (lastSessionState != 1)
                return lastSessionState != 2;
        }
        tavu::win32::sleep(static_cast<std::uint32_t>(kPollPeriodMs));
    }
    return false;
}

bool MMCWaitDiscInformation(DriverContext* context, std::uint32_t timeoutMs)
{
    std::uint32_t slept = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::uint8_t* data = nullptr;
        if (MMCReadDiscInformation(context, &data, false, true)) {
            FreeReply(data);
            return true;
        }
        const auto due = static_cast<std::uint32_t>(static_cast<double>(attempt) * timeoutMs / 4.0);
        if (due > slept) {
            tavu::win32::sleep(due - slept);
            slept = due;
        }
    }
    return false;
}
