#include "drives/DriveErase.h"

#include "drives/ScsiDevice.h"
#include "tavu/win32/sleep.h"

namespace {
constexpr std::uint32_t kPollMs = 10000;
constexpr int kNone = 2;
} // namespace

EraseOutcome EraseByBlank(ScsiDevice& device, std::uint8_t blankingType)
{
    device.requestAsync();
    const std::uint8_t cdb[12] = {0xA1, static_cast<std::uint8_t>(blankingType & 0x07), 0};
    device.executeCdb(12, cdb, 0, kNone);
    for (std::uint32_t waited = 0; waited < kEraseWaitLimitMs; waited += kPollMs) {
        tavu::win32::sleep(kPollMs);
        const std::int16_t state = device.pollCommand();
        if (state == 0)
            return EraseOutcome::Erased;
        if (state < 0) {
            const std::uint8_t* sense = device.getSenseBuffer();
            return sense[12] == 0 && sense[13] == 0 ? EraseOutcome::ErasedNoSense : EraseOutcome::Failed;
        }
    }
    return EraseOutcome::Failed;
}
