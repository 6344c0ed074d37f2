#pragma once
#include "tavu/IBase.h"
#include "tavu/P.h"

namespace tavu {

class ISimpleThreadLocalStorage;

class ISimpleThreadLocalStorageFactory : public virtual IBase {
public:
    // A new storage over a platform slot of its own.
    virtual P<ISimpleThreadLocalStorage> create() = 0;        // slot 0
};

// Hands the first reference of a new platform factory to `out`.
void createSimpleThreadLocalStorageFactory(P<ISimpleThreadLocalStorageFactory>& out);

// The registry's factory, made on first use. The returned pointer is the registry's own.
P<ISimpleThreadLocalStorageFactory>& getSimpleThreadLocalStorageFactory();

} // namespace tavu
