#pragma once
#include <cstdint>

namespace tavu {

// The current time in milliseconds since 1900-01-01 00:00 UTC: the time base of the
// library's time stamps.
std::int64_t currentTimeMillis();

} // namespace tavu
