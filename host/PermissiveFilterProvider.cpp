#include "host/PermissiveFilterProvider.h"

#include "host/OrbxLibrary.h"

#include "core/InterfaceNumbers.h"
#include "project/IBuildOptionsFilter.h"
#include "project/IOptionsFilter.h"

namespace host {

PermissiveFilterProvider::~PermissiveFilterProvider()
{
    // The listeners that remain hear that the provider goes.
    std::vector<Entry> left;
    left.swap(listeners_);
    for (const Entry& e : left) {
        e.listener->OnDetached(static_cast<orbx::IOptionsFilterProvider*>(this));
        if (e.owned)
            e.listener->Release();
    }
}

std::int32_t PermissiveFilterProvider::Release()
{
    if (--count_ > 0)
        return count_;
    delete this;
    return 0;
}

bool PermissiveFilterProvider::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == orbx::iid::Main || interfaceNumber == orbx::iid::OptionsFilterProvider
        || interfaceNumber == orbx::iid::OptionsFilterProviderAndListener) {
        *out = static_cast<orbx::IOptionsFilterProvider*>(this);
    } else if (interfaceNumber == orbx::iid::OptionsFilterProviderListener) {
        *out = static_cast<orbx::IOptionsFilterProviderListener*>(this);
    } else {
        return false;
    }
    AddRef();
    return true;
}

orbx::IOptionsFilter* PermissiveFilterProvider::GetOptionsFilter()
{
    orbx::Ref<orbx::IBuildOptionsFilter> builder =
        library_.make<orbx::IBuildOptionsFilter>("ORBX_Project_CreateBuildOptionsFilter", orbx::iid::BuildOptionsFilter);
    if (!builder)
        return nullptr;
    builder->Begin();
    builder->Finish();
    return builder->GetFilter();
}

void PermissiveFilterProvider::AddListener(orbx::IOptionsFilterProviderListener* listener)
{
    if (!listener)
        return;
    listeners_.push_back({listener, false});
    listener->OnAttached(static_cast<orbx::IOptionsFilterProvider*>(this));
}

void PermissiveFilterProvider::AddOwnedListener(orbx::IOptionsFilterProviderListener* listener)
{
    if (!listener)
        return;
    listener->AddRef();
    listeners_.push_back({listener, true});
    listener->OnAttached(static_cast<orbx::IOptionsFilterProvider*>(this));
}

void PermissiveFilterProvider::RemoveListener(orbx::IOptionsFilterProviderListener* listener)
{
    auto found = listeners_.end();
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
        if (it->listener == listener && (it->owned || found == listeners_.end())) {
            found = it;
            if (it->owned)
                break;
        }
    if (found == listeners_.end())
        return;
    const Entry entry = *found;
    listeners_.erase(found);
    entry.listener->OnDetached(static_cast<orbx::IOptionsFilterProvider*>(this));
    if (entry.owned)
        entry.listener->Release();
}

void PermissiveFilterProvider::NotifyFilterChanged()
{
    const std::vector<Entry> now = listeners_;
    for (const Entry& e : now)
        e.listener->OnFilterChanged(this);
}

void PermissiveFilterProvider::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(orbx::DestroyFlags::Free))
        delete this;
    else
        this->~PermissiveFilterProvider();
}

bool PermissiveFilterProvider::OnAttached(orbx::IInterface*) { return true; }
void PermissiveFilterProvider::OnDetached(orbx::IInterface*) {}
void PermissiveFilterProvider::OnFilterChanged(orbx::IOptionsFilterProvider*) {}

} // namespace host
