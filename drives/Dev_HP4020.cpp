#include "drives/Dev_HP4020.h"

namespace {
const std::uint32_t kDefaultSpeeds[] = {1, 2, 0};
}

const std::uint32_t* Dev_HP4020::getWriteSpeeds()
{
    const std::uint32_t* listed = ScsiDevice::getWriteSpeeds();
    return listed[0] == 0 ? kDefaultSpeeds : listed;
}

std::uint32_t Dev_HP4020::getDefaultSpeed() { return 2; }

std::int32_t Dev_HP4020::getWriteParameters(std::uint32_t, WriteParameters* out) { return getAllPages(out, 106); }

std::int32_t Dev_HP4020::setWriteParameters(const WriteParameters* in, std::uint32_t withPage21)
{
    return setAllPages(in, withPage21);
}

std::int16_t Dev_HP4020::speedFromReply(std::uint8_t v) { return v == 1 ? 0 : v == 4 ? 2 : 1; }

void Dev_HP4020::putSpeed(std::uint8_t* b, std::int16_t code)
{
    b[20] = 0;
    switch (code) {
    case 0: b[18] = 1; break;
    case 1: b[18] = 2; break;
    case 2:
    case 6:
    case 99: b[18] = 4; break;
    default: break;  // the byte as the reply left it
    }
}
