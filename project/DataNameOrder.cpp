#include "project/DataNameOrder.h"

#include <cstring>

namespace orbx {

namespace {

inline std::uint32_t fold(wchar_t c)
{
    std::uint32_t u = static_cast<std::uint16_t>(c);
    return (u >= 'a' && u <= 'z') ? u - ('a' - 'A') : u;
}

} // namespace

int compareFoldedNames(const wchar_t* a, std::uint32_t aLength, const wchar_t* b, std::uint32_t bLength)
{
    std::uint32_t n = aLength < bLength ? aLength : bLength;
    for (std::uint32_t i = 0; i < n; ++i) {
        // The names of one folder often share a long front, which needs no folding.
        if (a[i] == b[i])
            continue;
        std::uint32_t x = fold(a[i]), y = fold(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return aLength == bLength ? 0 : (aLength < bLength ? -1 : 1);
}

bool equalNamesExactly(const wchar_t* a, std::uint32_t aLength, const wchar_t* b, std::uint32_t bLength)
{
    return aLength == bLength && (aLength == 0 || std::memcmp(a, b, aLength * sizeof(wchar_t)) == 0);
}

} // namespace orbx
