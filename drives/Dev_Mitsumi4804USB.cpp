#include "drives/Dev_Mitsumi4804USB.h"

namespace {
const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 0};
}

const std::uint32_t* Dev_Mitsumi4804USB::getWriteSpeeds() { return speedsOr(kDefaultSpeeds); }

std::int32_t Dev_Mitsumi4804USB::fixation(std::uint8_t, std::uint8_t, std::uint8_t c, std::uint8_t track)
{
    return fixationAfterClose(c, track, true);
}
