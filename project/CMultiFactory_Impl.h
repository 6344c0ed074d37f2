#pragma once
// The registry of factories by type id, ordered and matched with only a-z folded onto A-Z.
// The first factory registered under an id keeps it. No lock.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IMultiFactory.h"
#include "project/TypeIdCompare.h"

#include <map>
#include <string>

namespace orbx {

class CMultiFactory_Impl final : public CInterface_Impl<IMultiFactory, iid::MultiFactory> {
public:
    CMultiFactory_Impl() = default;

    IInterface* Create(IString* typeId) override;                            // slot 3
    // Without memory for the entry nothing is registered.
    void Add(IFactory* factory) override;                                    // slot 4
    void Remove(IFactory* factory) override;                                 // slot 5
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 6

    // Add, answering false when memory ran out for the entry (a type id that is taken already
    // counts as done: the first registration wins).
    bool add(IFactory* factory);

private:
    ~CMultiFactory_Impl() override;

    struct Entry {
        Ref<IString> typeId;       // the reference that the factory's GetType gave
        Ref<IFactory> factory;
    };
    // Keyed by the wide text of the id up to its terminating zero.
    std::map<std::wstring, Entry, TypeIdLess> entries_;
};

} // namespace orbx
