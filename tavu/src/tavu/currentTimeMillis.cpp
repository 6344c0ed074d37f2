#include "tavu/currentTimeMillis.h"

#include <chrono>

namespace tavu {

namespace {
// From 1900-01-01 to 1970-01-01: 70 years with 17 leap days.
constexpr std::int64_t MillisFrom1900To1970 = (70LL * 365 + 17) * 24 * 60 * 60 * 1000;
}

std::int64_t currentTimeMillis()
{
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() + MillisFrom1900To1970;
}

} // namespace tavu
