#pragma once
#include "tavu/IStreamFactory.h"

namespace tavu {

// The process-wide opener of streams: a factory over an ordered list of factories, asked
// in registration order, the first stream made winning.
class IStreamManager : public virtual IStreamFactory {
public:
    // Appends factory (not null) and holds a reference; a factory may stand twice.
    virtual void registerFactory(IStreamFactory* factory) = 0;    // slot 0
    // Removes the first entry holding this very object; an unknown one is ignored.
    virtual void unregisterFactory(IStreamFactory* factory) = 0;  // slot 1
};

// The registry's stream manager, made on first use. The returned pointer is the registry's
// own and stays valid until the registry is torn down.
P<IStreamManager>& getStreamManager();

} // namespace tavu
