#include "drives/Dev_Cyber_CW018.h"

namespace {
const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 6, 8, 0};
}

const std::uint32_t* Dev_Cyber_CW018::getWriteSpeeds() { return speedsOr(kDefaultSpeeds); }

std::int32_t Dev_Cyber_CW018::fixation(std::uint8_t, std::uint8_t, std::uint8_t c, std::uint8_t track)
{
    return fixationWithPage(c, track);
}
