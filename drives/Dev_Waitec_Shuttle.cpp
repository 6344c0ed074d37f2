/*
 * Gives the Philips raw recorder a fallback speed list and routes session closing through its
 * shared fixationAfterClose.
 */
#include "drives/Dev_Waitec_Shuttle.h"

namespace {
const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 6, 8, 0};
}

const std::uint32_t* Dev_Waitec_Shuttle::getWriteSpeeds() { return speedsOr(kDefaultSpeeds); }

std::int32_t Dev_Waitec_Shuttle::fixation(std::uint8_t, std::uint8_t, std::uint8_t c, std::uint8_t track)
{
    return fixationAfterClose(c, track, false);
}
