#include "drives/Dev_HP6020.h"

namespace {
const std::uint32_t kDefaultSpeeds[] = {1, 2, 0};
}

const std::uint32_t* Dev_HP6020::getWriteSpeeds()
{
    const std::uint32_t* listed = ScsiDevice::getWriteSpeeds();
    return listed[0] == 0 ? kDefaultSpeeds : listed;
}

std::uint32_t Dev_HP6020::getDefaultSpeed() { return 6; }
std::uint16_t Dev_HP6020::ejectTray() { return ScsiCdDevice::ejectTray(); }
std::uint16_t Dev_HP6020::loadTray() { return ScsiCdDevice::loadTray(); }

std::int32_t Dev_HP6020::getWriteParameters(std::uint32_t, WriteParameters* out) { return getAllPages(out, 108); }

std::int32_t Dev_HP6020::setWriteParameters(const WriteParameters* in, std::uint32_t withPage21)
{
    return setAllPages(in, withPage21);
}

std::int16_t Dev_HP6020::speedFromReply(std::uint8_t v) { return v == 1 ? 0 : v == 4 || v == 6 ? 6 : 1; }

void Dev_HP6020::putSpeed(std::uint8_t* b, std::int16_t code)
{
    // Byte 108 is still the all-pages reply's: the drive's own speed.
    const std::uint8_t reported = b[108];
    switch (code) {
    case 0: b[18] = 1, b[20] = 1; break;
    case 1: b[18] = 2, b[20] = 2; break;
    case 2: b[18] = 2, b[20] = reported == 2 ? 6 : 2; break;
    case 6:
    case 99: b[18] = 2, b[20] = 6; break;
    default: b[18] = 2, b[20] = 2; break;
    }
}
