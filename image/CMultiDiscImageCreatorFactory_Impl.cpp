/*
 * Keeps creator factories in the order they were added and asks them in turn until one makes a
 * creator. The list holds one reference for each entry, taken in AddFactory and given back in
 * RemoveFactory or the destructor.
 */
#include "image/CMultiDiscImageCreatorFactory_Impl.h"

#include <algorithm>
#include <new>

namespace orbx {

CMultiDiscImageCreatorFactory_Impl::~CMultiDiscImageCreatorFactory_Impl()
{
    for (IDiscImageCreatorFactory* f : factories_)
        f->Release();
}

bool CMultiDiscImageCreatorFactory_Impl::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == iid::DiscImageCreatorFactory) {
        *out = static_cast<IDiscImageCreatorFactory*>(this);
        AddRef();
        return true;
    }
    return CInterface_Impl::QueryInterface(interfaceNumber, out);
}

IDiscImageCreator* CMultiDiscImageCreatorFactory_Impl::Create(IProject* project, IStatusDevice* statusDevice)
{
    for (IDiscImageCreatorFactory* f : factories_)
        if (IDiscImageCreator* creator = f->Create(project, statusDevice))
            return creator;
    return nullptr;
}

void CMultiDiscImageCreatorFactory_Impl::AddFactory(IDiscImageCreatorFactory* factory)
{
    if (!factory)
        return;
    try {
        // The entry goes in before the reference is taken, so a failed growth leaves no reference
        // behind.
        factories_.push_back(factory);
    } catch (const std::bad_alloc&) {
        return;
    }
    factory->AddRef();
}

void CMultiDiscImageCreatorFactory_Impl::RemoveFactory(IDiscImageCreatorFactory* factory)
{
    auto it = std::find(factories_.begin(), factories_.end(), factory);
    if (it == factories_.end())
        return;
    // The entry goes before the release, which may destroy the factory. A factory added twice
    // keeps its later entry.
    factories_.erase(it);
    factory->Release();
}

void CMultiDiscImageCreatorFactory_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & 1)
        delete this;
    else
        this->~CMultiDiscImageCreatorFactory_Impl();
}

} // namespace orbx
