#include "tavu/valueUtils.h"

#include <cstring>

namespace tavu {

namespace {

// x rem -1 is 0; the division instruction would trap on the smallest value instead.
std::int32_t remainder(std::int32_t a, std::int32_t b)
{
    return b == -1 ? 0 : a % b;
}

} // namespace

std::int32_t greatestCommonDivisor(std::int32_t a, std::int32_t b)
{
    if (a == 0 || b == 0) return 1;
    std::int32_t r = remainder(a, b);
    while (r != 0) {
        a = b;
        b = r;
        r = remainder(a, b);
    }
    return b;
}

std::int32_t cstrLength(const char* text)
{
    return text ? static_cast<std::int32_t>(std::strlen(text)) : 0;
}

} // namespace tavu
