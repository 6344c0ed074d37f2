/*
 * Replaces the speed list and the two conversions between speed factor and KB/s, which must use
 * the same 177.
 */
#include "drives/Dev_Toshiba_SDR1002.h"

namespace {
const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 0};
} // namespace

Dev_Toshiba_SDR1002::Dev_Toshiba_SDR1002(ScsiManager* manager) : Dev_Panasonic7585(manager, "Dev_Toshiba_SDR1002") {}
Dev_Toshiba_SDR1002::~Dev_Toshiba_SDR1002() = default;

const std::uint32_t* Dev_Toshiba_SDR1002::defaultSpeeds() const { return kDefaultSpeeds; }

std::int32_t Dev_Toshiba_SDR1002::speedFactorOf(std::uint32_t kilobytesPerSecond) const
{
    // Division rounds down: 708 gives 4, but 707 gives 3.
    return static_cast<std::int32_t>(kilobytesPerSecond / 177);
}

std::uint32_t Dev_Toshiba_SDR1002::codeWriteSpeed(std::int16_t speedCode) const
{
    // Code 4, if normalized to 4, gives 708.
    return static_cast<std::uint32_t>(NormalizeSpeedFactor(speedCode)) * 177 & 0xFFFF;
}
