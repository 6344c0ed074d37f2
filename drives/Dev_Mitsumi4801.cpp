#include "drives/Dev_Mitsumi4801.h"

namespace {
const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 0};
}

const std::uint32_t* Dev_Mitsumi4801::getWriteSpeeds() { return speedsOr(kDefaultSpeeds); }
bool Dev_Mitsumi4801::canErase() { return false; }
bool Dev_Mitsumi4801::canEraseQuick() { return false; }
bool Dev_Mitsumi4801::eraseDisc() { return notSupported() == 0; }
bool Dev_Mitsumi4801::eraseQuick() { return notSupported() == 0; }

std::int32_t Dev_Mitsumi4801::writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t track, std::uint8_t a,
                                         std::uint8_t b, std::int32_t blocks, std::int32_t address,
                                         std::uint8_t flagBit1, std::uint8_t leaveOpen)
{
    return Dev_ATAPIRecorder::writeTrack(kind, mode, track, a, b, blocks, address, flagBit1, leaveOpen);
}

std::int32_t Dev_Mitsumi4801::fixation(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t track)
{
    return Dev_ATAPIRecorder::fixation(a, b, c, track);
}
