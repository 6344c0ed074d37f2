#pragma once
#include <cstdint>

namespace tavu {

// Euclid's algorithm on the signed values with truncating remainders, so the sign of the
// result follows the remainders (4 and -6 give -2). Either argument 0 gives 1, not the other
// argument: callers combine periods, where 0 means none.
std::int32_t greatestCommonDivisor(std::int32_t a, std::int32_t b);

// The number of bytes before the first zero byte.
std::int32_t cstrLength(const char* text);

} // namespace tavu
