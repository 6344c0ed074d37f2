#pragma once
// The base of every listener: a source of notifications tells a listener when it is
// registered and when it is removed or the source goes away.
#include "orbx/IInterface.h"

namespace orbx {

class IListener : public IInterface {
public:
    // source: the object that the listener was registered with, as that object's main face.
    // The answer is handed back by the sources whose registration returns one (the data and
    // El Torito components); the others ignore it.
    virtual bool OnAttached(IInterface* source) = 0;                         // slot 3
    virtual void OnDetached(IInterface* source) = 0;                         // slot 4

protected:
    ~IListener() = default;
};

} // namespace orbx
