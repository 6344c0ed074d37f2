#include "options/COptionsFilterChain_Impl.h"

#include "core/ErrorBoundary.h"

#include <algorithm>

namespace orbx {

COptionsFilterChain_Impl::~COptionsFilterChain_Impl()
{
    for (IOptionsFilter* member : members_)
        member->Release();
}

void COptionsFilterChain_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~COptionsFilterChain_Impl();
}

bool COptionsFilterChain_Impl::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == iid::OptionsFilter) {
        *out = static_cast<IOptionsFilter*>(this);
        AddRef();
        return true;
    }
    return CInterface_Impl::QueryInterface(interfaceNumber, out);
}

bool COptionsFilterChain_Impl::IsValid(std::int32_t key, std::int32_t value)
{
    if (incomplete_)
        return false;
    for (IOptionsFilter* member : members_)
        if (!member->IsValid(key, value))
            return false;
    return true;
}

bool COptionsFilterChain_Impl::throughAll(std::int32_t key, std::int32_t& value)
{
    for (IOptionsFilter* member : members_) {
        std::int32_t corrected = value;
        if (!member->Correct(key, value, &corrected))
            return false;
        value = corrected;
    }
    return true;
}

// A member's correction counts only when the whole chain accepts it in turn. Members that
// always correct (COptionsFilter_Impl) settle it in the first pass; members that may
// refuse, such as nested chains or a host's filters, may leave it to their defaults.
bool COptionsFilterChain_Impl::Correct(std::int32_t key, std::int32_t value, std::int32_t* out)
{
    if (incomplete_)
        return false;
    if (members_.empty()) {
        if (out)
            *out = value;
        return true;
    }
    for (IOptionsFilter* member : members_) {
        std::int32_t candidate = value;
        if (member->Correct(key, value, &candidate) && throughAll(key, candidate)) {
            if (out)
                *out = candidate;
            return true;
        }
    }
    for (IOptionsFilter* member : members_) {
        std::int32_t candidate = 0;
        if (member->GetDefault(key, &candidate) && throughAll(key, candidate)) {
            if (out)
                *out = candidate;
            return true;
        }
    }
    return false;
}

bool COptionsFilterChain_Impl::GetDefault(std::int32_t key, std::int32_t* out)
{
    if (incomplete_)
        return false;
    for (IOptionsFilter* member : members_) {
        std::int32_t candidate = 0;
        if (member->GetDefault(key, &candidate) && Correct(key, candidate, &candidate)) {
            if (out)
                *out = candidate;
            return true;
        }
    }
    return false;
}

std::int32_t COptionsFilterChain_Impl::GetKeyCount()
{
    return static_cast<std::int32_t>(keys_.size());
}

std::int32_t COptionsFilterChain_Impl::GetKeyAt(std::int32_t index)
{
    if (index < 0 || index >= GetKeyCount())
        return -1;
    return keys_[static_cast<std::size_t>(index)];
}

std::vector<std::int32_t> COptionsFilterChain_Impl::collectKeys() const
{
    std::vector<std::int32_t> keys;
    for (IOptionsFilter* member : members_) {
        std::int32_t count = member->GetKeyCount();
        for (std::int32_t i = 0; i < count; ++i)
            keys.push_back(member->GetKeyAt(i));
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

void COptionsFilterChain_Impl::AddFilter(IOptionsFilter* filter)
{
    if (!filter || std::find(members_.begin(), members_.end(), filter) != members_.end())
        return;
    const bool added = guarded(false, [&] {
        members_.push_back(filter);
        try {
            keys_ = collectKeys();
        } catch (...) {
            members_.pop_back();
            throw;
        }
        filter->AddRef();
        return true;
    });
    if (!added)
        incomplete_ = true;
}

void COptionsFilterChain_Impl::RemoveFilter(IOptionsFilter* filter)
{
    auto at = std::find(members_.begin(), members_.end(), filter);
    if (at == members_.end())
        return;
    members_.erase(at);
    // Without memory for the new set the old one stays: it still holds every key of the
    // members that remain.
    guardedVoid([&] { keys_ = collectKeys(); });
    filter->Release();
}

} // namespace orbx
