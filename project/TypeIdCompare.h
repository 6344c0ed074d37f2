#pragma once
// Type ids and component type names are compared code unit by code unit with only the
// letters a to z folded onto A to Z; the first difference decides by unsigned value and
// the terminating zero ends the text.
#include <string>

namespace orbx {

class IString;

// Negative, 0 or positive as a sorts before, with or after b. Null sorts as empty text.
int CompareTypeIds(const wchar_t* a, const wchar_t* b) noexcept;
// Both null, or both texts equal by the comparison above.
bool TypeIdsEqual(IString* a, IString* b) noexcept;

// Orders wide texts by CompareTypeIds, for ordered maps keyed by type id.
struct TypeIdLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const noexcept
    {
        return CompareTypeIds(a.c_str(), b.c_str()) < 0;
    }
};

} // namespace orbx
