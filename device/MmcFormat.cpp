#include "device/MmcFormat.h"

#include <cstring>

#include "device/DriverCommand.h"

namespace {

constexpr std::uint32_t kParameterListBytes = 12;
constexpr int kFormatTimeoutSeconds = 1800;

} // namespace

bool MMCFormatUnit(DriverContext* context, const std::uint8_t descriptor[8], int formatCode, bool immediate)
{
    if (!context || !context->recorder || !descriptor)
        return false;
    const std::uint8_t cdb[6] = {0x04, static_cast<std::uint8_t>((formatCode & 0x0F) | 0x10)};
    std::uint8_t* list = context->recorder->getTransferBuffer();
    const std::uint8_t header[4] = {0, static_cast<std::uint8_t>(immediate ? 0x82 : 0x80), 0x00, 0x08};
    std::memcpy(list, header, sizeof header);
    std::memcpy(list + 4, descriptor, 8);
    if (!ExecuteDriverCommand(context, 6, cdb, kParameterListBytes, 1, immediate ? -1 : kFormatTimeoutSeconds,
                              true)) {
        PostPlainMessage(context, FormatScsiError(context));
        return false;
    }
    return true;
}

bool MMCFormatUnitCode1(DriverContext* context, const std::uint8_t descriptor[8], bool immediate)
{
    return MMCFormatUnit(context, descriptor, 1, immediate);
}
