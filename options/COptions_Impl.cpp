#include "options/COptions_Impl.h"

#include "core/CEnumInterfaceCollHolder.h"
#include "core/ErrorBoundary.h"
#include "orbx/IOptionsListener.h"

#include <algorithm>
#include <memory>

namespace orbx {

std::int32_t COptions_Impl::CConstInt32::GetValue()
{
    return value_;
}

void COptions_Impl::CConstInt32::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CConstInt32();
}

COptions_Impl::~COptions_Impl()
{
    // Each entry leaves the list before it hears OnDetached, so that a listener that calls
    // back into the options there cannot be detached twice.
    while (!listeners_.empty()) {
        Entry entry = listeners_.front();
        listeners_.erase(listeners_.begin());
        entry.listener->OnDetached(this);
        if (entry.owned)
            entry.listener->Release();
    }
}

void COptions_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~COptions_Impl();
}

void COptions_Impl::SetValue(std::int32_t key, std::int32_t value)
{
    // By index: a listener that registers or removes listeners inside the call must not
    // leave this loop on a freed entry.
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i].listener->OnValueChanging(this, key, value);
    guardedVoid([&] { values_[key] = value; });
}

std::int32_t COptions_Impl::GetValue(std::int32_t key)
{
    auto at = values_.find(key);
    return at == values_.end() ? 0 : at->second;
}

bool COptions_Impl::HasValue(std::int32_t key)
{
    return values_.find(key) != values_.end();
}

IEnum* COptions_Impl::EnumKeys()
{
    using Elements = std::vector<IInterface*>;
    Elements keys;
    // Releases the boxes made so far when the enumerator cannot be had.
    auto releaseAll = [](Elements* elements) {
        for (IInterface* element : *elements)
            element->Release();
    };
    std::unique_ptr<Elements, decltype(releaseAll)> keeper(&keys, releaseAll);
    return guarded<IEnum*>(nullptr, [&]() -> IEnum* {
        keys.reserve(values_.size());
        for (const auto& value : values_)
            keys.push_back(new CConstInt32(value.first));
        auto* enumerator = new CEnumInterfaceCollHolder<Elements>(std::move(keys));
        keys.clear();
        return enumerator;
    });
}

IOptions* COptions_Impl::Clone()
{
    return guarded<IOptions*>(nullptr, [&]() -> IOptions* {
        auto* copy = new COptions_Impl();
        try {
            copy->values_ = values_;
        } catch (...) {
            copy->Release();
            throw;
        }
        return copy;
    });
}

void COptions_Impl::add(IOptionsListener* listener, bool owned)
{
    if (!listener)
        return;
    if (!guarded(false, [&] { listeners_.push_back({listener, owned}); return true; }))
        return;
    if (owned)
        listener->AddRef();
    listener->OnAttached(this);
}

void COptions_Impl::AddListener(IOptionsListener* listener)
{
    add(listener, false);
}

void COptions_Impl::AddOwnedListener(IOptionsListener* listener)
{
    add(listener, true);
}

void COptions_Impl::RemoveListener(IOptionsListener* listener)
{
    auto of = [listener](bool owned) {
        return [listener, owned](const Entry& e) { return e.listener == listener && e.owned == owned; };
    };
    auto at = std::find_if(listeners_.begin(), listeners_.end(), of(true));
    if (at == listeners_.end())
        at = std::find_if(listeners_.begin(), listeners_.end(), of(false));
    if (at == listeners_.end())
        return;
    Entry entry = *at;
    listeners_.erase(at);
    entry.listener->OnDetached(this);
    if (entry.owned)
        entry.listener->Release();
}

} // namespace orbx
