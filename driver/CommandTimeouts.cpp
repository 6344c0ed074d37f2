#include "driver/CommandTimeouts.h"

#include "orbx/IModePage.h"
#include "device/MmcConfiguration.h"
#include "device/MmcDiscInfo.h"
#include "device/ScsiBaseDevice.h"

namespace {
constexpr int kTimeoutFeature = 0x0105;
constexpr int kTimeoutPage = 0x1D;
constexpr std::uint8_t kGroupOneOpcodes[] = {0x46, 0x5A, 0x55};
constexpr std::uint32_t kDefaultSeconds = 240;
constexpr std::uint32_t kGroupOneDefaultSeconds = 5;
// The reply header and the feature descriptor's own header.
constexpr int kFeatureReplyBytes = 12;

// The group-1 minimum time-out of page 0x1D; 0 when the drive does not report one.
std::uint32_t groupOneTimeout(DriverContext* context)
{
    // A drive without the feature may answer the one-feature query with the header alone;
    // only its descriptor shows that the drive has it.
    std::uint8_t* feature = nullptr;
    if (!MMCGetFeature(context, kTimeoutFeature, &feature, kFeatureReplyBytes))
        return 0;
    const bool reported = (feature[8] << 8 | feature[9]) == kTimeoutFeature;
    FreeReply(feature);
    if (!reported)
        return 0;
    if (!context->driver || !context->driver->modeSense)
        return 0;
    orbx::IModePage* page = context->driver->modeSense(context, kTimeoutPage, 10, -1);
    if (!page)
        return 0;
    std::uint32_t seconds = 0;
    if (page->GetLength() >= 8) {
        const std::uint8_t* data = page->GetData();
        seconds = static_cast<std::uint32_t>(data[6] << 8 | data[7]);
    }
    page->Release();
    return seconds;
}
} // namespace

void SetupCommandTimeouts(DriverContext* context)
{
    if (!context || !context->recorder)
        return;
    ScsiBaseDevice* recorder = context->recorder;
    const std::uint32_t g = groupOneTimeout(context);
    if (g >= 1 && g <= 14) {
        for (std::uint8_t opcode : kGroupOneOpcodes)
            recorder->setCommandTimeout(opcode, g);
    } else {
        recorder->setAllCommandTimeouts(kDefaultSeconds);
        for (std::uint8_t opcode : kGroupOneOpcodes)
            recorder->setCommandTimeout(opcode, kGroupOneDefaultSeconds);
    }
    if (context->reader)
        for (int opcode = 0; opcode < 256; ++opcode)
            context->reader->setCommandTimeout(static_cast<std::uint8_t>(opcode),
                                               recorder->getCommandTimeout(static_cast<std::uint8_t>(opcode)));
}
