#include "drives/Dev_Sony928.h"

namespace {
const std::uint32_t kSpeeds[] = {1, 2, 0};
}

const std::uint32_t* Dev_Sony928::getWriteSpeeds() { return kSpeeds; }
std::uint32_t Dev_Sony928::getDefaultSpeed() { return 8; }
bool Dev_Sony928::canLoadTray() { return false; }
