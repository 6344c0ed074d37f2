#include "options/COptionsFilterProvider_Impl.h"

#include "core/ErrorBoundary.h"

#include <algorithm>

namespace orbx {

COptionsFilterProvider_Impl::~COptionsFilterProvider_Impl()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // Each entry leaves the list before it hears OnDetached, so that a listener that calls
    // back into the provider there cannot be detached twice.
    while (!listeners_.empty()) {
        Entry entry = listeners_.front();
        listeners_.erase(listeners_.begin());
        entry.listener->OnDetached(providerFace());
        if (entry.owned)
            entry.listener->Release();
    }
}

void COptionsFilterProvider_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~COptionsFilterProvider_Impl();
}

bool COptionsFilterProvider_Impl::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    switch (interfaceNumber) {
    case iid::Main:
    case iid::OptionsFilterProvider:
    case iid::OptionsFilterProviderAndListener:
        *out = providerFace();
        break;
    case iid::OptionsFilterProviderListener:
        *out = static_cast<IOptionsFilterProviderListener*>(this);
        break;
    default:
        return false;
    }
    AddRef();
    return true;
}

IOptionsFilter* COptionsFilterProvider_Impl::GetOptionsFilter()
{
    return nullptr;
}

void COptionsFilterProvider_Impl::add(IOptionsFilterProviderListener* listener, bool owned)
{
    if (!listener)
        return;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!guarded(false, [&] { listeners_.push_back({listener, owned}); return true; }))
        return;
    if (owned)
        listener->AddRef();
    listener->OnAttached(providerFace());
}

void COptionsFilterProvider_Impl::AddListener(IOptionsFilterProviderListener* listener)
{
    add(listener, false);
}

void COptionsFilterProvider_Impl::AddOwnedListener(IOptionsFilterProviderListener* listener)
{
    add(listener, true);
}

void COptionsFilterProvider_Impl::RemoveListener(IOptionsFilterProviderListener* listener)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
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
    entry.listener->OnDetached(providerFace());
    if (entry.owned)
        entry.listener->Release();
}

void COptionsFilterProvider_Impl::NotifyFilterChanged()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // By index: a listener may add or remove listeners from inside the call.
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i].listener->OnFilterChanged(providerFace());
}

bool COptionsFilterProvider_Impl::OnAttached(IInterface*)
{
    return true;
}

void COptionsFilterProvider_Impl::OnDetached(IInterface*) {}

void COptionsFilterProvider_Impl::OnFilterChanged(IOptionsFilterProvider*) {}

} // namespace orbx
