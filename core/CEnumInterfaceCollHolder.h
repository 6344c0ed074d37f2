#pragma once
// A CEnumInterfaceColl that owns its container and one reference on every element, so it
// needs no owner; its clones keep it alive instead.
#include "core/CEnumInterfaceColl.h"

#include <utility>

namespace orbx {

template <class Container, class It = typename Container::iterator>
class CEnumInterfaceCollHolder : public CEnumInterfaceColl<It> {
public:
    // Adopts the container and the one reference that each element already carries.
    explicit CEnumInterfaceCollHolder(Container&& elements)
        : CEnumInterfaceColl<It>(It(), It(), It(), nullptr), elements_(std::move(elements))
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

} // namespace orbx
