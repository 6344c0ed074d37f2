#pragma once
// The program's own operator new. It keeps the largest single request since the last reset,
// and with ORBX_FUZZ_GUARD=1 in the environment it places every allocation so that its last
// byte is the last accessible one before an inaccessible page: an overrun of a buffer the
// library made then crashes at its first byte instead of writing a neighbour's heap.
#include <cstddef>

namespace fuzz {

void resetLargestAllocation();
// The largest single operator new request since the last reset, in bytes.
std::size_t largestAllocation();

// Whether this process places allocations before inaccessible pages (fixed at its first
// allocation, from the environment).
bool guardedAllocations();

} // namespace fuzz
