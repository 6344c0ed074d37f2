#pragma once
// The registry of creator factories (interface 100): Create asks them in registration order
// and answers the first creator made. No lock: the list must not change while it is asked.
#include "orbx/IDiscImageCreatorFactory.h"

namespace orbx {

class IMultiDiscImageCreatorFactory : public IDiscImageCreatorFactory {
public:
    // Appends it with a reference of its own; the same factory may be added twice.
    virtual void AddFactory(IDiscImageCreatorFactory* factory) = 0;          // slot 4
    // Removes the first entry of that pointer and drops its reference.
    virtual void RemoveFactory(IDiscImageCreatorFactory* factory) = 0;       // slot 5
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 6

protected:
    ~IMultiDiscImageCreatorFactory() = default;
};

} // namespace orbx
