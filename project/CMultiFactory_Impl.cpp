#include "project/CMultiFactory_Impl.h"

#include "orbx/IString.h"
#include "orbx/IFactory.h"

#include <new>

namespace orbx {

namespace {

std::wstring keyOf(IString* typeId)
{
    const wchar_t* text = typeId ? typeId->GetW() : nullptr;
    return text ? std::wstring(text) : std::wstring();
}

} // namespace

CMultiFactory_Impl::~CMultiFactory_Impl() = default;

IInterface* CMultiFactory_Impl::Create(IString* typeId)
{
    try {
        auto it = entries_.find(keyOf(typeId));
        if (it == entries_.end())
            return nullptr;
        return it->second.factory->Create();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void CMultiFactory_Impl::Add(IFactory* factory)
{
    add(factory);
}

bool CMultiFactory_Impl::add(IFactory* factory)
{
    if (!factory)
        return true;
    Ref<IString> typeId = Ref<IString>::adopt(factory->GetType());
    try {
        // try_emplace leaves the map as it is when the id is taken: the first one wins.
        entries_.try_emplace(keyOf(typeId.get()), Entry{typeId, Ref<IFactory>(factory)});
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void CMultiFactory_Impl::Remove(IFactory* factory)
{
    if (!factory)
        return;
    Ref<IString> typeId = Ref<IString>::adopt(factory->GetType());
    try {
        auto it = entries_.find(keyOf(typeId.get()));
        if (it != entries_.end())
            entries_.erase(it);
    } catch (const std::bad_alloc&) {
    }
}

void CMultiFactory_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CMultiFactory_Impl();
}

} // namespace orbx
