#pragma once
#include "tavu/IBase.h"

namespace tavu {

// The opaque type of the markers that the resetable streams hand out. Each stream class
// derives its own marker interface from it, which adds the marked position.
class IStreamMarker : public virtual IBase {
public:
    // Has no behaviour in any marker; it only gives the interface a slot of its own.
    virtual void markerTag() const = 0;  // slot 0
};

} // namespace tavu
