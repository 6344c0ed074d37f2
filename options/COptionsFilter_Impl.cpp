#include "options/COptionsFilter_Impl.h"

#include <algorithm>

namespace orbx {

namespace {

template <class Rules> auto lowerBound(Rules& rules, std::int32_t key)
{
    return std::lower_bound(rules.begin(), rules.end(), key,
                            [](const auto& entry, std::int32_t k) { return entry.first < k; });
}

} // namespace

void COptionsFilter_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~COptionsFilter_Impl();
}

const COptionFilter* COptionsFilter_Impl::ruleOf(std::int32_t key) const
{
    auto at = lowerBound(rules_, key);
    return at != rules_.end() && at->first == key ? at->second.get() : nullptr;
}

bool COptionsFilter_Impl::IsValid(std::int32_t key, std::int32_t value)
{
    const COptionFilter* rule = ruleOf(key);
    return !rule || rule->IsValid(value);
}

bool COptionsFilter_Impl::Correct(std::int32_t key, std::int32_t value, std::int32_t* out)
{
    const COptionFilter* rule = ruleOf(key);
    if (out)
        *out = rule ? rule->Correct(value) : value;
    return true;
}

bool COptionsFilter_Impl::GetDefault(std::int32_t key, std::int32_t* out)
{
    const COptionFilter* rule = ruleOf(key);
    if (!rule)
        return false;
    if (out)
        *out = rule->Default();
    return true;
}

std::int32_t COptionsFilter_Impl::GetKeyCount()
{
    return static_cast<std::int32_t>(rules_.size());
}

std::int32_t COptionsFilter_Impl::GetKeyAt(std::int32_t index)
{
    if (index < 0 || index >= GetKeyCount())
        return -1;
    return rules_[static_cast<std::size_t>(index)].first;
}

void COptionsFilter_Impl::SetFilter(std::int32_t key, const COptionFilter* rule)
{
    std::unique_ptr<COptionFilter> copy = rule ? rule->Clone() : nullptr;
    auto at = lowerBound(rules_, key);
    if (at != rules_.end() && at->first == key)
        at->second = std::move(copy);
    else
        rules_.emplace(at, key, std::move(copy));
}

} // namespace orbx
