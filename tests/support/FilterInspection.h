#pragma once
// What an option filter says about a key, in the terms the tests compare: which of a few
// candidate values it allows, its default, and whether it lists the key at all.
#include "orbx/IOptionsFilter.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace orbxtest {

inline bool listsKey(orbx::IOptionsFilter* f, std::int32_t key)
{
    for (std::int32_t i = 0, n = f->GetKeyCount(); i < n; ++i)
        if (f->GetKeyAt(i) == key)
            return true;
    return false;
}

// The candidates that the filter allows for the key, in the candidates' order.
inline std::vector<std::int32_t> allowedOf(orbx::IOptionsFilter* f, std::int32_t key,
                                           std::initializer_list<std::int32_t> candidates)
{
    std::vector<std::int32_t> out;
    for (std::int32_t v : candidates)
        if (f->IsValid(key, v))
            out.push_back(v);
    return out;
}

inline std::optional<std::int32_t> defaultOf(orbx::IOptionsFilter* f, std::int32_t key)
{
    std::int32_t v = 0;
    if (!f->GetDefault(key, &v))
        return std::nullopt;
    return v;
}

// Held at value: only that value is allowed (of the candidates), and it is the default.
inline bool heldAt(orbx::IOptionsFilter* f, std::int32_t key, std::int32_t value)
{
    return allowedOf(f, key, {-1, 0, 1, 2, 3}) == std::vector<std::int32_t>{value} && defaultOf(f, key) == value;
}

} // namespace orbxtest
