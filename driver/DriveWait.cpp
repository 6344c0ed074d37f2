/*
 * Polls the recorder with TEST UNIT READY until it is ready, a stop entry matches or the polls run
 * out. The sense of a failed poll is copied out first, then turned into a state, a code and a
 * percentage for the caller, and finally compared with the stop entries. A separate REQUEST SENSE
 * is sent when that sense holds no progress. The command's time-out is changed for the duration of
 * the wait and put back at the end.
 */
#include "driver/DriveWait.h"

#include "device/DriverCommand.h"
#include "device/ScsiBaseDevice.h"
#include "device/SenseInfo.h"
#include "driver/DriverContext.h"
#include "tavu/ByteReader.h"
#include "tavu/win32/sleep.h"

namespace {

constexpr std::uint32_t kSenseBytes = 32;
constexpr std::uint32_t kRequestSenseBytes = 18;
constexpr int kTestUnitReady = 0x00;
constexpr int kWaitTimeoutSeconds = 80;
constexpr float kShortestIntervalMs = 1000.0f;

// The progress in the reply of REQUEST SENSE, for drives that leave it out of the sense of
// the failed poll.
double requestedProgress(DriverContext* context)
{
    const std::uint8_t cdb[6] = {0x03, 0, 0, 0, kRequestSenseBytes, 0};
    if (!ExecuteDriverCommand(context, 6, cdb, kRequestSenseBytes, 0, 0, false))
        return -1;
    // The reply lands in the recorder's transfer buffer, so a wait that reports progress can
    // overwrite data an earlier command left there.
    return GetSenseProgress(context->recorder->getTransferBuffer(), kRequestSenseBytes);
}

bool matches(std::int32_t wanted, std::int32_t value) { return wanted == -1 || wanted == value; }

} // namespace

double GetSenseProgress(const std::uint8_t* sense, std::uint32_t length)
{
    if (!sense || SenseLayoutOf(sense) != SenseLayout::Fixed)
        return -1;
    return DecodeSense(sense, length).progress;
}

bool WaitForCompletion(DriverContext* context, std::uint32_t totalMs, std::int32_t polls, WaitProgress progress,
                       void* argument, WaitStatus* status, WaitStopEntry* stops, std::int32_t stopCount)
{
    if (!context || !context->recorder || polls <= 0)
        return false;
    const float interval = static_cast<float>(totalMs) / static_cast<float>(polls);
    if (status)
        status->percent = -1;
    const std::int32_t previous = SetDriverCommandTimeout(context, kTestUnitReady, kWaitTimeoutSeconds);
    ScsiBaseDevice& recorder = *context->recorder;

    bool ready = recorder.testUnitReady() == 0;
    std::uint32_t slept = 0;
    for (std::int32_t k = 0; !ready;) {
        // Fixed-format positions, as drives answer TEST UNIT READY.
        tavu::ByteReader sense(recorder.getSenseBuffer(), kSenseBytes);
        const SenseInfo seen{sense.u8At(2) & 0x0F, sense.u8At(12), sense.u8At(13), -1};
        if (status) {
            status->state = 1;
            status->code = SenseToDiscState(&seen);
            // Key 2 with ASC 4, or a mapped code of -90, is reported as state 2 with code 0; other
            // senses keep state 1 and their mapped code.
            if ((seen.key == 2 && seen.asc == 4) || status->code == -90) {
                status->state = 2;
                status->code = 0;
            }
        }
        if (progress || status) {
            double value = GetSenseProgress(recorder.getSenseBuffer(), kSenseBytes);
            if (value < 0)
                value = requestedProgress(context);
            // A raw value of 32768 gives 50 percent. An unknown -1 stays slightly below zero, so
            // test for a negative percentage, not for exactly -1.
            const double percent = value / 65536.0 * 100.0;
            if (progress)
                progress(argument, percent);
            if (status)
                status->percent = percent;
        }
        if (interval < kShortestIntervalMs)
            break;
        // The target counts from the start of the wait, so rounding does not add up. With 80000 ms
        // and 10 polls it is 0, 8000, 16000 and so on, and the sleep covers just the difference.
        const auto target = static_cast<std::uint32_t>(static_cast<float>(k) * interval);
        if (target > slept) {
            tavu::win32::sleep(target - slept);
            slept = target;
        }
        if (++k == polls)
            break;
        bool stop = false;
        for (std::int32_t i = 0; i < stopCount && stops && !stop; ++i) {
            WaitStopEntry& entry = stops[i];
            if (!matches(entry.asc, seen.asc) || !matches(entry.ascq, seen.ascq))
                continue;
            // The flag doubles as the result, so a caller reusing the array must set -1 again
            // first.
            if (seen.key != 0 || entry.flag == -1) {
                entry.flag = 1;
                stop = true;
            } else {
                entry.flag = 0;
            }
        }
        if (stop)
            break;
        ready = recorder.testUnitReady() == 0;
    }
    if (ready && status) {
        status->state = 0;
        status->code = 0;
    }
    if (previous >= 0)
        SetDriverCommandTimeout(context, kTestUnitReady, previous);
    return ready;
}
