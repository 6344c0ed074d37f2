#pragma once
// A CEnumInterfaceColl that owns its container and one reference on every element, so it
// needs no owner; its clones keep it alive instead.
#include "core/CEnumInterfaceColl.h"

#include <new>
#include <utility>
#include <vector>

namespace orbx {

template <class Container, class It = typename Container::iterator>
class CEnumInterfaceCollHolder : public CEnumInterfaceColl<It> {
public:
    // Adopts the container and the one reference that each element already carries. A keeper
    // that is not null is referenced as long as the enumeration lives.
    explicit CEnumInterfaceCollHolder(Container&& elements, IInterface* keeper = nullptr)
        : CEnumInterfaceColl<It>(It(), It(), It(), keeper), elements_(std::move(elements))
    {
        this->setRange(elements_.begin(), elements_.end());
    }

protected:
    ~CEnumInterfaceCollHolder() override
    {
        for (auto* element : elements_)
            if (element)
                element->Release();
    }

    IInterface* rangeKeeper() override { return this; }

private:
    Container elements_;
};

// An enumeration of a copy of items, each referenced, that also keeps keeper (the object the
// list belongs to); changes of the list after the call do not reach it. Null without memory.
template <class T>
IEnum* EnumSnapshot(const std::vector<T*>& items, IInterface* keeper)
{
    std::vector<IInterface*> held;
    try {
        held.reserve(items.size());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (T* item : items) {
        if (item)
            item->AddRef();
        held.push_back(item);
    }
    auto* made = new (std::nothrow) CEnumInterfaceCollHolder<std::vector<IInterface*>>(std::move(held), keeper);
    if (!made)
        for (IInterface* item : held)
            if (item)
                item->Release();
    return made;
}

} // namespace orbx
