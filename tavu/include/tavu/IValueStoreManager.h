#pragma once
#include "tavu/IValueStoreFactory.h"

namespace tavu {

// The process-wide opener of settings stores: a factory over an ordered list of factories,
// asked in registration order, the first store made winning.
class IValueStoreManager : public virtual IValueStoreFactory {
public:
    // Appends factory (not null) and holds a reference; no duplicate test.
    virtual void registerFactory(IValueStoreFactory* factory) = 0;    // slot 0
    // Removes the first entry holding this very object; an unknown one is ignored.
    virtual void unregisterFactory(IValueStoreFactory* factory) = 0;  // slot 1
};

// The registry's manager, made on first use with the registry, XML and JSON factories in
// that order. The returned pointer is the registry's own.
P<IValueStoreManager>& getValueStoreManager();

} // namespace tavu
