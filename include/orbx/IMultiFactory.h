#pragma once
// The registry of factories by type id. Ids are matched with only a-z folded onto A-Z; the
// first factory registered under an id keeps it. No lock.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IFactory;
class IString;

class IMultiFactory : public IInterface {
public:
    // The registered factory's Create result; null when nothing has that id.
    virtual IInterface* Create(IString* typeId) = 0;                         // slot 3
    // Registered (referenced) unless its id is taken already; then nothing changes.
    virtual void Add(IFactory* factory) = 0;                                 // slot 4
    // Removes whatever factory is registered under this factory's type id.
    virtual void Remove(IFactory* factory) = 0;                              // slot 5
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 6

protected:
    ~IMultiFactory() = default;
};

} // namespace orbx
