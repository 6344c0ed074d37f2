#include "project/TypeIdCompare.h"

#include "orbx/IString.h"

#include <type_traits>

namespace orbx {

namespace {

unsigned folded(wchar_t c) noexcept
{
    unsigned u = static_cast<unsigned>(static_cast<std::make_unsigned_t<wchar_t>>(c));
    return (u >= L'a' && u <= L'z') ? u - (L'a' - L'A') : u;
}

} // namespace

int CompareTypeIds(const wchar_t* a, const wchar_t* b) noexcept
{
    static const wchar_t empty[] = L"";
    if (!a)
        a = empty;
    if (!b)
        b = empty;
    for (;; ++a, ++b) {
        unsigned x = folded(*a);
        unsigned y = folded(*b);
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

bool TypeIdsEqual(IString* a, IString* b) noexcept
{
    if (!a || !b)
        return a == b;
    return CompareTypeIds(a->GetW(), b->GetW()) == 0;
}

} // namespace orbx
