#include "drives/Dev_Plextor_PX_W1210S.h"

namespace {
const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 6, 8, 10, 12, 0};
} // namespace

const char* Dev_Plextor_PX_W1210S::traceName() const { return "Dev_Plextor_PX_W1210S"; }
const std::uint32_t* Dev_Plextor_PX_W1210S::defaultSpeeds() const { return kDefaultSpeeds; }
