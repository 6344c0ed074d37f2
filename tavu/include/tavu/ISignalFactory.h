#pragma once
#include "tavu/IBase.h"
#include "tavu/P.h"

namespace tavu {

class ISignal;

class ISignalFactory : public virtual IBase {
public:
    // A new signal, not set.
    virtual P<ISignal> createSignal() = 0;                     // slot 0
};

// Hands the first reference of a new platform signal factory to `out`.
void createSignalFactory(P<ISignalFactory>& out);

// The registry's signal factory, made on first use. The returned pointer is the registry's
// own and stays valid until the registry is torn down.
P<ISignalFactory>& getSignalFactory();

} // namespace tavu
