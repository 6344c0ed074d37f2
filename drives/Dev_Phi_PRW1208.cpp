#include "drives/Dev_Phi_PRW1208.h"

namespace {
const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 6, 8, 10, 12, 0};
}

const std::uint32_t* Dev_Phi_PRW1208::getWriteSpeeds() { return speedsOr(kDefaultSpeeds); }

std::int32_t Dev_Phi_PRW1208::fixation(std::uint8_t, std::uint8_t, std::uint8_t c, std::uint8_t track)
{
    return fixationCloseOnly(c, track);
}
