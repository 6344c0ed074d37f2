#pragma once
#include <cstddef>

namespace fuzz {

void resetLargestAllocation();
// The largest single operator new request since the last reset, in bytes.
std::size_t largestAllocation();

} // namespace fuzz
