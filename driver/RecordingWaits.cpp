#include "driver/RecordingWaits.h"

#include "device/MmcDiscInfo.h"
#include "tavu/win32/sleep.h"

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
