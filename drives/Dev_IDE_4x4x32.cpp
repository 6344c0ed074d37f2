#include "drives/Dev_IDE_4x4x32.h"

namespace {
const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 0};
}

const std::uint32_t* Dev_IDE_4x4x32::getWriteSpeeds() { return speedsOr(kDefaultSpeeds); }

std::int32_t Dev_IDE_4x4x32::fixation(std::uint8_t, std::uint8_t, std::uint8_t c, std::uint8_t track)
{
    return fixationAfterClose(c, track, true);
}
